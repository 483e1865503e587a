// The blitter seen from 68000 code: a program that blits and takes the
// blitter-finished interrupt, and a real disk that blits a picture.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "runtime/amiga.h"
#include "runtime/boot.h"
#include "runtime/interp.h"
#include "runtime/mem.h"
#include "runtime/run.h"
#include "tests/support/files.h"

namespace {

// The blit is over when BLTSIZE's write ends: DMACONR in the very next
// instruction shows it idle with BZERO, and the level-3 request is taken
// one instruction later, as any request raised by a register write.
TEST(BlitCpu, NextInstructionSeesTheBlitDoneAndTheInterruptFollows) {
    auto storage = std::make_unique<Machine>();
    Machine* m = amiga_init(storage.get());
    interp_init(m);
    auto code = read_bytes(std::string(CHIPSET_PROGRAMS_DIR) + "/blit_irq.bin");
    ASSERT_FALSE(code.empty());
    mem_dma_load(m, 0x1000, code.data(), code.size());
    m->cpu.pc = 0x1000;
    m->cpu.sr = 0x2700;
    m->cpu.a[7] = 0x70000;
    m->cpu.other_sp = 0x60000;
    for (int i = 0; i < 2 && !m->fatal; i++) amiga_run_frame(m);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(mem_read16(m, 0x300), 0u);            // the blit cleared the word
    EXPECT_EQ(mem_read16(m, 0x210), 0x2240u);       // DMACONR: BZERO, not busy, DMA bits
    EXPECT_EQ(mem_read16(m, 0x212), 0u);            // the addq waited for the handler
    EXPECT_TRUE(mem_read16(m, 0x214) & 0x0040);     // BLIT was pending in the handler
    EXPECT_EQ(m->cpu.sr & 0x0700, 0x0300);
}

// The disk's program (read by its boot block from byte 0x400 of the disk
// to 0x70000) copies a 64-pixel-wide, five-plane image of 64 lines, stored
// interleaved right after the background, into the interleaved 320 x 256
// background at line 16, byte 2, with BLTCON0 0x09F0 and no shift. The
// expected picture is worked out from the disk's own bytes.
TEST(BlitCpu, SimpleBlitDiskDrawsItsImageIntoTheBackground) {
    const std::string adf = std::string(SHARED_DIR) + "/disks/006.simple_blit/disk.adf";
    if (!std::filesystem::exists(adf)) GTEST_SKIP() << "no shared test data at " << adf;
    auto image = read_bytes(adf);
    ASSERT_EQ(image.size(), size_t(AMIGA_DISK_SIZE));

    constexpr uint32_t LOAD = 0x70000, DISK_AT = 0x400;
    constexpr uint32_t BACKGROUND = 0x701D4, ROW = 40, PLANES = 5, LINES = 256;
    constexpr uint32_t IMAGE = BACKGROUND + ROW * PLANES * LINES;  // 0x7C9D4
    constexpr uint32_t IMAGE_ROW = 8, IMAGE_ROWS = 64 * PLANES;
    constexpr uint32_t TARGET = BACKGROUND + 16 * ROW * PLANES + 2;
    auto disk_byte = [&](uint32_t addr) { return image[DISK_AT + addr - LOAD]; };
    // The program's blit, as its code gives it: A = the image, D = the target.
    ASSERT_EQ(disk_byte(0x7018E) << 8 | disk_byte(0x7018F), 0x0007);
    ASSERT_EQ(disk_byte(0x70190) << 8 | disk_byte(0x70191), IMAGE & 0xFFFF);
    ASSERT_EQ(disk_byte(0x70198) << 8 | disk_byte(0x70199), TARGET & 0xFFFF);
    ASSERT_EQ(disk_byte(0x7019E) << 8 | disk_byte(0x7019F), IMAGE_ROWS << 6 | IMAGE_ROW / 2);

    std::vector<uint8_t> want(IMAGE - BACKGROUND);
    for (uint32_t i = 0; i < want.size(); i++) want[i] = disk_byte(BACKGROUND + i);
    size_t changed = 0;
    for (uint32_t r = 0; r < IMAGE_ROWS; r++)
        for (uint32_t k = 0; k < IMAGE_ROW; k++) {
            uint8_t& b = want[TARGET - BACKGROUND + r * ROW + k];
            uint8_t src = disk_byte(IMAGE + r * IMAGE_ROW + k);
            changed += b != src;
            b = src;
        }
    ASSERT_GT(changed, 500u);  // the image really differs from what it covers

    auto storage = std::make_unique<Machine>();
    Machine* m = amiga_init(storage.get());
    amiga_attach(m, 0, image.data(), 0);
    amiga_insert(m, 0, 0);
    ASSERT_EQ(amiga_boot(m), 0) << m->fatal_msg;
    for (int i = 0; i < 10 && !m->fatal; i++) amiga_run_frame(m);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    std::vector<uint8_t> got(m->chip + BACKGROUND, m->chip + IMAGE);
    size_t wrong = 0;
    for (size_t i = 0; i < got.size(); i++) wrong += got[i] != want[i];
    EXPECT_EQ(wrong, 0u) << "bytes differing from the background with the image blitted in";
    EXPECT_EQ(m->blit.blit_zero, 0u);  // the copy produced non-zero words
}

}  // namespace
