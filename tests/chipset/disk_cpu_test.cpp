// A 68000 trackloader reading DF0 through the CIAs and disk DMA, decoding
// the MFM in 68000 code and checking the checksums the way games do.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "disk_fixture.h"
#include "runtime/mem.h"
#include "runtime/run.h"
#include "tests/support/files.h"

namespace {

TEST_F(DiskTest, TrackloaderSeeksReadsAndDecodesTwoTracks) {
    auto code = read_bytes(std::string(CHIPSET_PROGRAMS_DIR) + "/trackload.bin");
    ASSERT_FALSE(code.empty());
    mem_dma_load(m, 0x1000, code.data(), code.size());
    m->cpu.pc = 0x1000;
    m->cpu.sr = 0x2700;
    m->cpu.a[7] = 0x70000;
    m->cpu.other_sp = 0x60000;
    m->cia_b = CiaState{};        // port B as after power-on: inputs
    m->floppy.cylinder[0] = 7;    // the head is somewhere else
    fixture_log.clear();
    for (int i = 0; i < 20 && !m->fatal && !mem_read16(m, 0x408); i++) amiga_run_frame(m);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    ASSERT_EQ(mem_read16(m, 0x408), 1u) << "the loader did not finish";

    EXPECT_EQ(mem_read16(m, 0x400), 0u) << "header, checksum or sector errors";
    EXPECT_EQ(mem_read16(m, 0x402), 2u);
    EXPECT_EQ(mem_read16(m, 0x404), 0x7FFu) << "sectors seen on track 5";
    EXPECT_EQ(mem_read16(m, 0x406), 0x7FFu) << "sectors seen on track 6";
    for (int t : {5, 6}) {
        const uint8_t* want = image.data() + t * DISK_TRACK_BYTES;
        const uint8_t* got = m->chip + (t == 5 ? 0x30000 : 0x38000);
        EXPECT_TRUE(std::equal(want, want + DISK_TRACK_BYTES, got)) << "track " << t;
    }
    EXPECT_EQ(m->floppy.cylinder[0], 3);
    EXPECT_EQ(m->floppy.motor[0], 0);
    EXPECT_EQ(m->access_count, 2u);
    EXPECT_EQ(logged("disk DMA: DF0=disk1 cylinder 2 head 1 +6400 words -> RAM 0x020000"), 1);
    EXPECT_EQ(logged("disk DMA: DF0=disk1 cylinder 3 head 0 +6400 words -> RAM 0x020000"), 1);
}

}  // namespace
