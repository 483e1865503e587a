// The floppy drives through the CIA ports, the MFM track decoded the way a
// trackloader decodes it, and DMA reads with their refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "disk_fixture.h"
#include "runtime/boot.h"
#include "runtime/chipset/cia.h"
#include "runtime/chipset/custom.h"
#include "runtime/chipset/disk.h"
#include "runtime/mem.h"
#include "runtime/sched.h"

namespace {

constexpr uint32_t M55 = 0x55555555;

// Port B: bit 0 /STEP, 1 DIR, 2 /SIDE, 3-6 /SEL0-3, 7 /MTR. Status bits:
// 5 /RDY, 4 /TK0, 3 /WPRO, 2 /CHNG; the expected value is the lines left high.
struct SignalCase {
    const char* name;
    uint8_t start_cylinder;  // both connected drives
    std::vector<uint8_t> writes;
    int drive;
    uint8_t cylinder, motor;
    uint32_t status;
};

TEST_F(DiskTest, DriveSignals) {
    const SignalCase cases[] = {
        {"select with /MTR low starts the motor", 0, {0x77}, 0, 0, 1, 0x04},
        {"/MTR changes while selected are ignored", 0, {0x77, 0xF7}, 0, 0, 1, 0x04},
        {"select with /MTR high: motor off, /RDY low as the drive's id", 0, {0xF7}, 0, 0, 0, 0x04},
        {"a new selection latches /MTR again", 0, {0x77, 0xFF, 0xF7}, 0, 0, 0, 0x04},
        {"three steps inwards", 0, {0x75, 0x74, 0x75, 0x74, 0x75, 0x74, 0x75}, 0, 3, 1, 0x14},
        {"stepping out at cylinder 0 keeps 0", 0, {0x77, 0x76, 0x77}, 0, 0, 1, 0x04},
        {"stepping in at cylinder 79 keeps 79", 79, {0x75, 0x74, 0x75}, 0, 79, 1, 0x14},
        {"stepping out reaches track 0", 1, {0x77, 0x76, 0x77}, 0, 0, 1, 0x04},
        {"a step pulse while deselected moves nothing", 0, {0xFD, 0xFC, 0xFD}, 0, 0, 0, 0x3C},
        {"the falling /STEP edge does not step", 0, {0x75, 0x74}, 0, 0, 1, 0x04},
        {"empty drive, motor on: not ready, changed", 0, {0x6F}, 1, 0, 1, 0x28},
        {"empty drive, motor off: identifies", 0, {0xEF}, 1, 0, 0, 0x08},
        {"stepping an empty drive keeps its change latch", 0, {0x6D, 0x6C, 0x6D}, 1, 1, 1, 0x38},
        {"two drives selected pull their lines together", 0, {0x67}, 1, 0, 1, 0x00},
        // DF2 lies beyond the game's two drives: an empty mechanism whose
        // identification reads as no drive (/RDY high, motor on or off).
        {"beyond the count, motor off: no drive on /RDY", 0, {0xDF}, 2, 0, 0, 0x28},
        {"beyond the count, motor on: still not ready", 0, {0x5F}, 2, 0, 1, 0x28},
        {"beyond the count the head steps; the latch stays", 0, {0x5D, 0x5C, 0x5D}, 2, 1, 1, 0x38},
        {"beyond the count the head steps back to track 0", 0, {0x5D, 0x5C, 0x5D, 0x5F, 0x5E, 0x5F}, 2, 0, 1, 0x28},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m->floppy = FloppyState{};
        m->floppy.change_latch[1] = 1;  // DF1 was emptied
        m->floppy.change_latch[2] = 1;  // and DF2, as every boot empties it
        m->floppy.cylinder[0] = m->floppy.cylinder[1] = c.start_cylinder;
        port(0xFF);
        for (uint8_t w : c.writes) port(w);
        EXPECT_EQ(m->floppy.cylinder[c.drive], c.cylinder);
        EXPECT_EQ(m->floppy.motor[c.drive], c.motor);
        EXPECT_EQ(status(), c.status);
    }
}

// An insert sets the latch; the first step with the disk in clears it,
// in either direction and even at a stop.
TEST_F(DiskTest, ChangeLatchClearedByAStepWithADiskIn) {
    m->floppy.change_latch[0] = 1;
    port(0x77);
    EXPECT_EQ(status(), 0x00u);
    port(0x76);
    EXPECT_EQ(status(), 0x00u);
    port(0x77);
    EXPECT_EQ(status(), 0x04u);
    EXPECT_EQ(m->floppy.change_latch[0], 0);
    EXPECT_EQ(m->floppy.cylinder[0], 0);
}

TEST_F(DiskTest, WriteProtectFollowsTheWritableCopy) {
    std::vector<uint8_t> copy = image;
    amiga_attach(m, 1, copy.data(), 1);
    amiga_insert(m, 1, 1);
    port(0x6F);  // DF1, motor on
    EXPECT_EQ(status(), 0x0Cu);
    port(0xFF);
    port(0x77);  // DF0, read-only
    EXPECT_EQ(status(), 0x04u);
}

// The index pulse reaches CIA-B's FLAG once per revolution, only from a
// selected drive with its motor on and a disk in it.
TEST_F(DiskTest, IndexPulseOncePerRevolution) {
    struct Case {
        const char* name;
        uint8_t port;
        int pulses;
    } cases[] = {
        {"DF0 selected, motor on", 0x77, 10},
        {"DF0 selected, motor off", 0xF7, 0},
        {"DF0 motor on but deselected", 0xFF, 0},
        {"empty DF1, motor on", 0x6F, 0},
    };
    uint64_t t = m->done;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        port(0xFF);
        m->floppy.motor[0] = 0;
        if (c.port == 0xFF) port(0x77);
        port(c.port);
        int pulses = 0;
        uint64_t end = t + 10 * DISK_REV_CYCLES;
        while (t < end) {
            t += SCHED_LINE_CYCLES;
            sched_advance(m, t);
            if (m->cia_b.icr & 0x10) pulses++;
            m->cia_b.icr = 0;
        }
        EXPECT_EQ(pulses, c.pulses);
    }
}

// --- The MFM track -----------------------------------------------------

uint32_t long_at(const uint16_t* w, int i) { return uint32_t(w[i]) << 16 | w[i + 1]; }
uint32_t odd_even(const uint16_t* w, int i) {
    return (long_at(w, i) & M55) << 1 | (long_at(w, i + 2) & M55);
}

TEST(DiskMfm, OddEvenLongsCarryTheirClockBits) {
    struct Case {
        uint32_t value, last_in;
        uint16_t words[4];
        uint32_t last_out;
    } cases[] = {
        {0x00000000, 0, {0xAAAA, 0xAAAA, 0xAAAA, 0xAAAA}, 0},
        {0x00000000, 1, {0x2AAA, 0xAAAA, 0xAAAA, 0xAAAA}, 0},
        {0xFFFFFFFF, 0, {0x5555, 0x5555, 0x5555, 0x5555}, 1},
        {0x00000001, 0, {0xAAAA, 0xAAAA, 0xAAAA, 0xAAA9}, 1},
        {0x80000000, 0, {0x4AAA, 0xAAAA, 0xAAAA, 0xAAAA}, 0},  // odd bit 31 shows in the odd long
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        uint16_t w[6] = {0, 0, 0, 0, 0, 0xEEEE};
        int index = 1;
        uint32_t last = c.last_in;
        disk_put_odd_even(w, index, c.value, last);
        EXPECT_EQ(index, 5);
        for (int i = 0; i < 4; i++) EXPECT_EQ(w[1 + i], c.words[i]) << "word " << i;
        EXPECT_EQ(w[0], 0);
        EXPECT_EQ(w[5], 0xEEEE);
        EXPECT_EQ(last, c.last_out);
    }
}

// Every clock bit outside the sync words is 1 exactly when both data bits
// around it are 0; the sync words are the only places that break the rule.
void expect_valid_mfm(const uint16_t* w) {
    uint32_t prev = 0;
    for (int i = 0; i < DISK_TRACK_WORDS; i++) {
        bool sync = i % DISK_SECTOR_WORDS >= 2 && i % DISK_SECTOR_WORDS <= 3 && i < DISK_SECTORS * DISK_SECTOR_WORDS;
        for (int b = 15; b >= 1; b -= 2) {
            uint32_t clock = w[i] >> b & 1, next = w[i] >> (b - 1) & 1;
            if (!sync) {
                ASSERT_EQ(clock, uint32_t(!prev && !next)) << "word " << i << " bit " << b;
            }
            prev = next;
        }
    }
}

// Decodes the track as a trackloader does: checksums are the XOR of the
// raw MFM longs masked to their data bits.
void expect_track_decodes(const uint16_t* w, const uint8_t* image, int track) {
    expect_valid_mfm(w);
    for (int s = 0; s < DISK_SECTORS; s++) {
        SCOPED_TRACE("sector " + std::to_string(s));
        const uint16_t* sec = w + s * DISK_SECTOR_WORDS;
        EXPECT_EQ(sec[1], 0xAAAA);
        EXPECT_EQ(sec[2], 0x4489);
        EXPECT_EQ(sec[3], 0x4489);
        uint32_t header = odd_even(sec, 4);
        EXPECT_EQ(header, 0xFF000000u | uint32_t(track) << 16 | uint32_t(s) << 8 | uint32_t(11 - s));
        uint32_t sum = 0;
        for (int i = 0; i < 10; i++) sum ^= long_at(sec, 4 + 2 * i);
        for (int i = 0; i < 8; i++) EXPECT_EQ(long_at(sec, 8 + 2 * i) & M55, 0u) << "label";
        EXPECT_EQ(odd_even(sec, 24), sum & M55) << "header checksum";
        sum = 0;
        bool same = true;
        for (int i = 0; i < 128; i++) {
            sum ^= long_at(sec, 32 + 2 * i) ^ long_at(sec, 288 + 2 * i);
            uint32_t v = (long_at(sec, 32 + 2 * i) & M55) << 1 | (long_at(sec, 288 + 2 * i) & M55);
            same &= v == mem_be32(image + track * DISK_TRACK_BYTES + s * 512 + 4 * i);
        }
        EXPECT_EQ(odd_even(sec, 28), sum & M55) << "data checksum";
        EXPECT_TRUE(same) << "decoded data differ from the image";
    }
    for (int i = DISK_SECTORS * DISK_SECTOR_WORDS + 1; i < DISK_TRACK_WORDS; i++) ASSERT_EQ(w[i], 0xAAAA);
}

TEST(DiskMfm, EveryTrackDecodesToTheImage) {
    auto image = patterned_image();
    uint16_t w[DISK_TRACK_WORDS];
    for (int t = 0; t < 2 * DISK_CYLINDERS; t++) {
        SCOPED_TRACE("track " + std::to_string(t));
        disk_mfm_track(image.data(), t, w);
        expect_track_decodes(w, image.data(), t);
        if (HasFatalFailure()) return;
    }
}

// Sector data ending in a 1 bit turn the next gap's first word into
// 0x2AAA; ending in 0 they leave it 0xAAAA.
TEST(DiskMfm, GapAfterSectorFollowsItsLastDataBit) {
    std::vector<uint8_t> image(AMIGA_DISK_SIZE, 0);
    int track = 81;  // cylinder 40, head 1
    for (int s = 0; s < DISK_SECTORS; s++) image[track * DISK_TRACK_BYTES + s * 512 + 511] = uint8_t(s & 1);
    uint16_t w[DISK_TRACK_WORDS];
    disk_mfm_track(image.data(), track, w);
    expect_track_decodes(w, image.data(), track);
    EXPECT_EQ(w[0], 0xAAAA);
    for (int s = 1; s < DISK_SECTORS; s++) EXPECT_EQ(w[s * DISK_SECTOR_WORDS], (s - 1) & 1 ? 0x2AAA : 0xAAAA) << s;
    EXPECT_EQ(w[DISK_SECTORS * DISK_SECTOR_WORDS], 0xAAAA);  // sector 10 ends in 0
    EXPECT_EQ(odd_even(w + DISK_SECTOR_WORDS, 4), 0xFF51010Au);
}

}  // namespace
