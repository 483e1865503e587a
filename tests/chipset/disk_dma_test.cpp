// Disk DMA reads: where in the revolution a read starts, what lands in chip
// RAM, the interrupts and counters, and the programming errors that stop
// the machine.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "disk_fixture.h"
#include "runtime/mem.h"

namespace {

// The reads land here because ready_for_dma() sets DSKPT to 0x00010000; the two must stay equal.
constexpr uint32_t BUF = 0x10000;
// In each sector, words 2 and 3 are the two 0x4489 sync words and the header starts at word 4, so
// the expected starts below are sector offsets 3 and 4.
constexpr uint32_t SEC = DISK_SECTOR_WORDS;

// The revolution starts at cycle 0, so this is when the given word comes under the head. The cases
// that add 226 cycles still expect the same word.
uint64_t at_word(uint64_t word) { return word * DISK_WORD_CYCLES; }

struct ReadCase {
    const char* name;
    uint64_t cycles;      // CPU time of the DSKLEN write
    bool wordsync;
    uint8_t port;         // CIA-B port B: DF0 selected, motor on
    uint8_t cylinder;
    uint32_t words;
    // Twice the cylinder plus the head: port 0x73 pulls /SIDE low for the upper head, so cylinder
    // 40 gives 2 * 40 + 1 = 81.
    int track;            // expected track
    // With WORDSYNC the first word stored is the one after the match. From word 3 * SEC + 100 the
    // next match is at 4 * SEC + 2, so the copy starts at 4 * SEC + 3, the second sync word.
    uint32_t start;       // expected first word of the revolution
};

TEST_F(DiskTest, ReadStartsWhereTheDiskIsAndLandsInChipRam) {
    const ReadCase cases[] = {
        {"sync: mid-sector, from the next sector's second sync", at_word(3 * SEC + 100), true, 0x77, 0, 0x1900, 0, 4 * SEC + 3},
        {"sync: on a first sync word", at_word(5 * SEC + 2) + 226, true, 0x77, 0, 100, 0, 5 * SEC + 3},
        {"sync: on the second sync word, from the header", at_word(5 * SEC + 3), true, 0x77, 0, 100, 0, 5 * SEC + 4},
        {"sync: in the closing gap, wrapping to sector 0", at_word(6100), true, 0x77, 0, 100, 0, 3},
        {"no sync: the word under the head", at_word(1000) + 226, false, 0x77, 0, 50, 0, 1000},
        {"no sync: one word later", at_word(1001), false, 0x77, 0, 50, 0, 1001},
        {"no sync: later revolution, wrapping the track", 7 * DISK_REV_CYCLES + at_word(6249), false, 0x77, 0, 10, 0, 6249},
        {"longer than a revolution", at_word(17), false, 0x77, 0, 7000, 0, 17},
        {"upper head of cylinder 40", at_word(0), true, 0x73, 40, 600, 81, 3},
        {"lower head of cylinder 79", at_word(0), true, 0x77, 79, 600, 158, 3},
    };
    uint16_t track[DISK_TRACK_WORDS];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one machine, and the checks below compare exact values, so leftovers
        // from the previous case would fail them.
        m->paula.intreq = 0;
        m->paula.adkcon = 0;
        m->access_count = 0;
        fixture_log.clear();
        m->floppy.cylinder[0] = c.cylinder;
        ready_for_dma();
        // Bit 15 is clear, so this clears WORDSYNC and leaves the FAST bit set by ready_for_dma().
        if (!c.wordsync) reg(ADKCON, 0x0400);
        // A drive latches /MTR only when it becomes selected, so DF0 is deselected before the
        // case's port value is applied.
        port(0xFF);
        port(c.port);
        // The extra word is a guard behind the buffer. 0xEEEE has adjacent 1 bits, which MFM never
        // has, so track data cannot pass for it.
        std::memset(m->chip + BUF, 0xEE, 2 * c.words + 2);
        m->cycles = c.cycles;
        start_read(0x8000 | c.words);
        ASSERT_EQ(m->fatal, 0) << m->fatal_msg;

        disk_mfm_track(image.data(), c.track, track);
        uint32_t wrong = 0;
        // The modulo follows the disk round: 7000 words from word 17 pass the end of the track and
        // repeat its beginning.
        for (uint32_t i = 0; i < c.words; i++)
            wrong += mem_read16(m, BUF + 2 * i) != track[(c.start + i) % DISK_TRACK_WORDS];
        EXPECT_EQ(wrong, 0u);
        EXPECT_EQ(mem_read16(m, BUF + 2 * c.words), 0xEEEEu) << "written past the length";
        if (c.wordsync) {
            EXPECT_EQ(mem_read16(m, BUF), c.start % SEC == 3 ? 0x4489u : track[c.start]);
        }
        EXPECT_EQ(m->floppy.dskpt, BUF + 2 * c.words);
        EXPECT_EQ(uint32_t(m->floppy.dsklen), c.words);
        // Bit 1 is the block-finished interrupt; bit 12, the sync interrupt, is expected only with
        // WORDSYNC on.
        EXPECT_EQ(m->paula.intreq, c.wordsync ? 0x1002 : 0x0002);
        EXPECT_EQ(m->access_count, 1u);
        char line[128];
        std::snprintf(line, sizeof line, "disk DMA: DF0=disk1 cylinder %d head %d +%u words -> RAM 0x010000",
                      c.cylinder, c.track & 1, c.words);
        EXPECT_EQ(logged(line), 1);
    }
}

// Length 0 copies nothing and leaves DSKPT, but is still a finished read.
TEST_F(DiskTest, ZeroLengthReadOnlySignals) {
    ready_for_dma();
    std::memset(m->chip + BUF, 0xEE, 16);
    start_read(0x8000);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(mem_read16(m, BUF), 0xEEEEu);
    EXPECT_EQ(m->floppy.dskpt, BUF);
    // WORDSYNC is on, so the sync interrupt is raised as well, even though no word is copied.
    EXPECT_EQ(m->paula.intreq, 0x1002);
    EXPECT_EQ(m->access_count, 1u);
}

// Only a write with bit 15 following one with bit 15 starts a transfer,
// and a finished transfer leaves bit 15 clear, so each read takes two.
TEST_F(DiskTest, ReadStartsOnlyOnTheSecondWriteWithBit15) {
    ready_for_dma();
    const struct {
        uint32_t value;
        // Running total of reads after this write, not the number it starts.
        uint32_t reads;
    } writes[] = {{0x8010, 0}, {0x0000, 0}, {0x8010, 0}, {0x8010, 1}, {0x8010, 1}, {0x8010, 2}, {0x4000, 2}, {0x8010, 2}};
    for (const auto& w : writes) {
        reg(DSKLEN, w.value);
        EXPECT_EQ(m->access_count, w.reads) << std::hex << w.value;
    }
    // DSKPT is not reloaded between the reads, so two reads of 16 words move it on by 64 bytes.
    EXPECT_EQ(m->floppy.dskpt, BUF + 2 * 2 * 16);
}

TEST_F(DiskTest, PointerAndSyncRegisters) {
    reg(DSKPTH, 0xFFFF);
    reg(DSKPTL, 0x1235);
    reg(DSKSYNC, 0x9521);
    // The high word keeps its low five bits and the low word loses bit 0: 0xFFFF and 0x1235 give
    // 0x1F1234.
    EXPECT_EQ(m->floppy.dskpt, 0x1F1234u);
    EXPECT_EQ(m->floppy.dsksync, 0x9521);
}

// With FAST clear the read still goes ahead as MFM, said once.
TEST_F(DiskTest, SlowModeReadsAsMfmAndSaysSoOnce) {
    ready_for_dma();
    reg(ADKCON, 0x0100);
    start_read(0x8010);
    start_read(0x8010);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(m->access_count, 2u);
    EXPECT_EQ(logged("disk DMA with ADKCON FAST clear; read as MFM"), 1);
}

struct FatalCase {
    const char* name;
    // Runs after ready_for_dma(), so a case only has to spoil the one condition it tests.
    std::function<void(DiskTest&, Machine*)> setup;
    uint32_t dsklen;
    const char* message;
};

TEST_F(DiskTest, ProgrammingErrorsStopTheMachine) {
    const FatalCase cases[] = {
        {"DMA write", [](DiskTest&, Machine*) {}, 0xC010, "hardware disk DMA write (DSKLEN 0xC010) is not implemented"},
        {"disk DMA off", [](DiskTest& t, Machine*) { t.reg(0x096, 0x0010); }, 0x8010,
         "disk DMA started with DMACON 0x0200: DMAEN or DSKEN off"},
        {"master DMA off", [](DiskTest& t, Machine*) { t.reg(0x096, 0x0200); }, 0x8010,
         "disk DMA started with DMACON 0x0010: DMAEN or DSKEN off"},
        {"two drives", [](DiskTest& t, Machine*) { t.port(0x67); }, 0x8010, "disk DMA with 2 drives selected"},
        {"no drive", [](DiskTest& t, Machine*) { t.port(0xFF); }, 0x8010, "disk DMA with 0 drives selected"},
        {"empty drive", [](DiskTest& t, Machine*) { t.port(0xFF); t.port(0x6F); }, 0x8010,
         "disk DMA from DF1, which is empty"},
        {"drive beyond the count", [](DiskTest& t, Machine*) { t.port(0xFF); t.port(0x5F); }, 0x8010,
         "disk DMA from DF2, which is empty"},
        {"motor off", [](DiskTest& t, Machine*) { t.port(0xFF); t.port(0xF7); }, 0x8010,
         "disk DMA from DF0 with its motor off"},
        {"no sync word", [](DiskTest& t, Machine*) { t.reg(0x07E, 0x4124); }, 0x8010,
         "disk DMA: DF0 track 0 holds no sync word 0x4124"},
        {"no sync word, upper head", [](DiskTest& t, Machine* m) {
             // Cylinder 3 with the upper head is track 2 * 3 + 1 = 7. The length is 0 here, so the
             // sync search must fail even when nothing would be copied.
             m->floppy.cylinder[0] = 3;
             t.port(0x73);
             t.reg(0x07E, 0xAAAB);
         }, 0x8000, "disk DMA: DF0 track 7 holds no sync word 0xAAAB"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m->fatal = 0;
        m->fatal_msg[0] = 0;
        m->paula.intreq = 0;
        m->access_count = 0;
        // Without this, DF0 would stay selected after the motor-off case, ignore the new /MTR
        // level and report the wrong error in the next one.
        port(0xFF);
        ready_for_dma();
        c.setup(*this, m);
        std::memset(m->chip + BUF, 0xEE, 64);
        start_read(c.dsklen);
        EXPECT_EQ(m->fatal, 1);
        EXPECT_STREQ(m->fatal_msg, c.message);
        // A refused read must leave no trace: no data, no disk interrupt and no counted access.
        EXPECT_EQ(mem_read16(m, BUF), 0xEEEEu);
        EXPECT_EQ(m->paula.intreq & 0x1002, 0);
        EXPECT_EQ(m->access_count, 0u);
    }
}

}  // namespace
