// A machine with a patterned disk in DF0 for the floppy tests.
#pragma once
#include <vector>

#include "machine_fixture.h"
#include "runtime/boot.h"
#include "runtime/chipset/cia.h"
#include "runtime/chipset/custom.h"
#include "runtime/chipset/disk.h"

// A disk whose bytes differ everywhere, so a misplaced sector shows.
inline std::vector<uint8_t> patterned_image() {
    std::vector<uint8_t> image(AMIGA_DISK_SIZE);
    uint32_t x = 0x2545F491;
    for (auto& b : image) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        b = uint8_t(x >> 11);
    }
    return image;
}

// DF0 holds a read-only disk, DF1 is connected and empty, DF2 and DF3 lie
// beyond the game's two drives. CIA-B's port B is all outputs, every line
// high.
class DiskTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        image = patterned_image();
        amiga_attach(m, 0, image.data(), 0);
        amiga_insert(m, 0, 0);
        amiga_insert(m, 1, -1);
        cia_write(m, 1, 1, 0xFF);
        cia_write(m, 1, 3, 0xFF);
        m->cia_a.ddra = 0x03;
    }

public:  // table cases reach these from their lambdas
    void port(uint8_t v) { cia_write(m, 1, 1, v); }
    void reg(uint32_t r, uint32_t v) { custom_write(m, r, v, 0); }
    // DMA on, MFM reads with WORDSYNC on 0x4489, DF0 selected with its
    // motor running, the buffer at 0x10000.
    void ready_for_dma() {
        reg(DMACON, DMACON_SETCLR | DMACON_DMAEN | DMACON_DSKEN);
        reg(ADKCON, 0x8500);
        reg(DSKSYNC, 0x4489);
        reg(DSKPTH, 0x0001);
        reg(DSKPTL, 0x0000);
        port(0x77);
    }
    // The double write that starts a read.
    void start_read(uint32_t dsklen) {
        reg(DSKLEN, dsklen);
        reg(DSKLEN, dsklen);
    }
    uint32_t status() { return cia_read(m, 0, 0) & 0x3C; }

    std::vector<uint8_t> image;
};

