// A cleared machine with blitter DMA on and register helpers, for the
// blitter's tests.
#pragma once
#include <vector>

#include "machine_fixture.h"
#include "runtime/chipset/custom.h"
#include "runtime/chipset/regs.h"
#include "runtime/mem.h"

// Test blits read from SRC and write to DST; the 0x1000 bytes between them hold 2048 words before
// source data would reach the destination.
constexpr uint32_t SRC = 0x1000, DST = 0x2000;

class BlitTest : public MachineTest {
protected:
    void SetUp() override {
        MachineTest::SetUp();
        m->paula.dmacon = DMACON_DMAEN | DMACON_BLTEN;
        // All ones in both masks let channel A through whole; a one-word row is ANDed with both.
        reg(BLTAFWM, 0xFFFF);
        reg(BLTALWM, 0xFFFF);
    }
    void reg(uint32_t r, uint32_t v) { custom_write(m, r, v, 0); }
    // Takes the high register of a pair: 0x1FFFFC puts 0x001F in r and 0xFFFC in r + 2.
    void ptr(uint32_t r, uint32_t a) {
        reg(r, a >> 16);
        reg(r + 2, a & 0xFFFF);
    }
    void put(uint32_t a, const std::vector<uint16_t>& words) {
        for (uint16_t w : words) { mem_chip_write16(m, a, w); a += 2; }
    }
    std::vector<uint16_t> get(uint32_t a, size_t n) {
        std::vector<uint16_t> out;
        for (size_t i = 0; i < n; i++) out.push_back(uint16_t(mem_chip16(m, a + 2 * uint32_t(i))));
        return out;
    }
    uint32_t dmaconr() { return custom_read(m, DMACONR) & 0xFFFF; }
};
