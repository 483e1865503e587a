// The memory map's regions, splits and logging, and the record's helpers.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "runtime/boot.h"
#include "runtime/mem.h"

namespace {

// The machine's log callback receives only the text, so the captured lines need a home outside the
// fixture.
std::vector<std::string> logged;
void capture(const char* text) { logged.push_back(text); }

struct MemTest : ::testing::Test {
    std::unique_ptr<Machine> owner{new Machine};
    Machine* m = owner.get();
    // Tests also call this halfway through to get a machine with no fatal error and no memory of
    // what it has logged.
    void SetUp() override {
        amiga_init(m);
        m->log = capture;
        logged.clear();
        // Neighbouring bytes differ, so a read that is off by one address shows. Chip RAM starts
        // 1, 8, 15 and slow RAM starts 5, 18, 31.
        for (uint32_t i = 0; i < AMIGA_CHIP_SIZE; i++) m->chip[i] = uint8_t(i * 7 + 1);
        for (uint32_t i = 0; i < AMIGA_SLOW_SIZE; i++) m->slow[i] = uint8_t(i * 13 + 5);
    }
};

// The logs must match exactly and in order; an empty list means the access is silent.
struct ReadCase {
    int width;
    uint32_t address;
    uint32_t expect;
    std::vector<std::string> logs;
};

TEST_F(MemTest, ReadsFollowTheMap) {
    const ReadCase cases[] = {
        {16, 0x07FFFF, 0xABCD,
         {"word access at odd address 0x07FFFF", "chip RAM mirror access at 0x080000"}},
        {16, 0xC7FFFF, 0x9900, {"word access at odd address 0xC7FFFF", "read from unmapped 0xC80000"}},
        {8, 0x01000004, 0x42, {}},
        {32, 0x012340, 0x12345678, {}},
        {32, 0x192340, 0x12345678, {"chip RAM mirror access at 0x192340"}},
        {8, 0xF00000, 0, {}},
        {32, 0xF10000, 0, {}},
        {8, 0xBFF001, 0xFF, {}},
        {8, 0xA00000, 0, {"read from unmapped 0xA00000"}},
        {16, 0xE80000, 0, {"read from unmapped 0xE80000"}},
    };
    for (const ReadCase& c : cases) {
        // Messages are logged once per key, so without a new machine an earlier case could swallow
        // a later one's lines.
        SetUp();
        // The last and first bytes of chip RAM make the word at 0x07FFFF read 0xABCD, as its
        // second byte comes from the mirror at 0x080000. At the end of slow RAM the second byte is
        // unmapped and reads 0, which gives 0x9900.
        m->chip[0x7FFFF] = 0xAB;
        m->chip[0] = 0xCD;
        m->chip[4] = 0x42;
        m->slow[0x7FFFF] = 0x99;
        // Plants 0x12, 0x34, 0x56, 0x78. Address 0x192340 must find them too, being 0x12340 plus
        // three times the chip RAM size.
        for (int i = 0; i < 4; i++) m->chip[0x12340 + i] = uint8_t(0x12 + 0x22 * i);
        uint32_t v = c.width == 8 ? mem_read8(m, c.address) : c.width == 16 ? mem_read16(m, c.address)
                                                                            : mem_read32(m, c.address);
        EXPECT_EQ(v, c.expect) << std::hex << c.address;
        EXPECT_EQ(logged, c.logs) << std::hex << c.address;
    }
}

TEST_F(MemTest, WritesReachRamAndUnmappedWritesAreLoggedOncePerPage) {
    mem_write32(m, 0x7FFFE, 0x11223344);  // crosses into the first mirror
    EXPECT_EQ(m->chip[0x7FFFE], 0x11);
    EXPECT_EQ(m->chip[0x7FFFF], 0x22);
    EXPECT_EQ(m->chip[0], 0x33);
    EXPECT_EQ(m->chip[1], 0x44);
    mem_write16(m, 0xC00001, 0xBEEF);  // odd: two bytes
    EXPECT_EQ(m->slow[1], 0xBE);
    EXPECT_EQ(m->slow[2], 0xEF);
    // The first two addresses share a 4 KB page and give one line; 0xF01000 starts the next page.
    // Reads at 0xF00000 are silent, but writes are not.
    mem_write8(m, 0xF00000, 1);
    mem_write8(m, 0xF00FFF, 1);
    mem_write8(m, 0xF01000, 1);
    const std::vector<std::string> expect = {
        "chip RAM mirror access at 0x080000", "word access at odd address 0xC00001",
        "write to unmapped 0xF00000", "write to unmapped 0xF01000"};
    EXPECT_EQ(logged, expect);
}

TEST_F(MemTest, RamPointersAndDmaLoads) {
    EXPECT_EQ(mem_ram(m, 0x000010), m->chip + 0x10);
    // Mirrors fold back onto the real bytes: 0x1FFFFF less 0x180000 is 0x7FFFF.
    EXPECT_EQ(mem_ram(m, 0x1FFFFF), m->chip + 0x7FFFF);
    EXPECT_EQ(mem_ram(m, 0xC7FFFF), m->slow + 0x7FFFF);
    EXPECT_EQ(mem_ram(m, 0xC80000), nullptr);
    EXPECT_EQ(mem_ram(m, 0xDFF000), nullptr);
    // The odd bit is dropped and the address wraps, so 0x80001 reads the word at 0, which is
    // 0x0108 with this fill.
    EXPECT_EQ(mem_chip16(m, 0x80001), uint32_t(m->chip[0]) << 8 | m->chip[1]);

    const uint8_t bytes[4] = {1, 2, 3, 4};
    // Two bytes fit before slow RAM ends. They stay written, and the third raises the fatal error.
    mem_dma_load(m, 0xC7FFFE, bytes, 4);
    EXPECT_EQ(m->slow[0x7FFFE], 1);
    EXPECT_EQ(m->slow[0x7FFFF], 2);
    EXPECT_EQ(m->fatal, 1);
    EXPECT_STREQ(m->fatal_msg, "disk transfer to non-RAM address 0xC80000");
}

// The first fatal error keeps its message and where it was raised, as a
// path from the source root.
TEST_F(MemTest, FirstFatalWins) {
    // The call must stay on the very next line, or the expected line number is wrong.
    const int first = __LINE__ + 1;
    amiga_fatal(m, "first %d", 1);
    amiga_fatal(m, "second");
    EXPECT_STREQ(m->fatal_msg, "first 1");
    EXPECT_STREQ(m->fatal_file, "tests/runtime/mem_test.cpp");
    EXPECT_EQ(m->fatal_line, first);
    SetUp();
    // The error names the runtime source that raised it, not this caller. Its line is only checked
    // to be above 0, since edits there would move it.
    amiga_insert(m, 7, 0);
    EXPECT_STREQ(m->fatal_file, "runtime/boot.cpp");
    EXPECT_GT(m->fatal_line, 0);
    std::string longer(600, 'x');
    SetUp();
    amiga_fatal(m, "%s", longer.c_str());
    // A longer message is cut to 511 characters.
    EXPECT_EQ(std::string(m->fatal_msg), longer.substr(0, 511));
}

// Past 128 keys the log stays bounded: further messages are counted.
TEST_F(MemTest, LogOnceRemembersAtMost128KeysAndCountsTheRest) {
    for (uint32_t k = 0; k < 128; k++) amiga_log_once(m, k, "key %u", k);
    // A known key is a plain repeat: it neither prints nor counts as suppressed, even when the
    // table is full, as the second try below shows.
    amiga_log_once(m, 5, "key 5 again");
    EXPECT_EQ(logged.size(), 128u);
    EXPECT_EQ(m->log_suppressed, 0u);
    amiga_log_once(m, 1000, "new");
    amiga_log_once(m, 1001, "new");
    amiga_log_once(m, 5, "key 5 again");
    EXPECT_EQ(logged.size(), 128u);
    EXPECT_EQ(m->log_suppressed, 2u);
}

TEST_F(MemTest, AttachAndCrc) {
    static uint8_t image[16];
    amiga_attach(m, 3, image, 1);
    EXPECT_EQ(m->roles[3].image, image);
    EXPECT_EQ(m->roles[3].writable, image);
    // Attaching again without write access must also take back the writable pointer of the first
    // call.
    amiga_attach(m, 3, image, 0);
    EXPECT_EQ(m->roles[3].writable, nullptr);
    EXPECT_EQ(m->fatal, 0);
    // Roles run from 0 to 7, so 8 is the first one refused.
    amiga_attach(m, 8, image, 0);
    EXPECT_STREQ(m->fatal_msg, "role 8: the runtime holds 8 roles");

    EXPECT_EQ(amiga_crc32(reinterpret_cast<const uint8_t*>("abc"), 3), 0x352441C2u);
    // A null pointer is allowed when the length is 0.
    EXPECT_EQ(amiga_crc32(nullptr, 0), 0u);
    EXPECT_EQ(m->drive_role[0], -1);
    EXPECT_EQ(m->sprites_on, 1);
}

}  // namespace

namespace {

TEST_F(MemTest, ChipRegistersThroughTheMap) {
    m->cia_a.ta = 0x1234;
    m->cia_b.ta = 0xABCD;
    // Both reads fetch the low byte of timer A, so the CIA that answered is known by its value:
    // 0x34 or 0xCD.
    EXPECT_EQ(mem_read8(m, 0xBFE401), 0x34u);  // CIA-A: odd byte, A12 clear
    EXPECT_EQ(mem_read8(m, 0xBFD400), 0xCDu);  // CIA-B: even byte, A13 clear
    EXPECT_EQ(mem_read8(m, 0xBFD401), 0xFFu);  // odd with A12 set selects nothing
    EXPECT_EQ(mem_read16(m, 0xBFE400), 0xFF34u);  // a word is two byte accesses
    EXPECT_EQ(mem_read16(m, 0xBFC400), 0xCD34u);  // A12 and A13 clear: both CIAs answer
    // A byte write reaches the register as both halves of a word.
    m->paula.intena = 0x7FFF;
    mem_write8(m, 0xDFF09A, 0x12);
    // The register sees 0x1212. Bit 15 is clear, so the other set bits are switched off, leaving
    // 0x6DED.
    EXPECT_EQ(m->paula.intena, 0x7FFF & ~0x1212);
    // A long write is two word writes, high word first.
    mem_write32(m, 0xDFF09A, 0xC0008008);
    // The high word 0xC000 goes to INTENA and the low word 0x8008 to INTREQ at the next address.
    // Bit 15 is set in both, so each write switches its bits on.
    EXPECT_EQ(m->paula.intena & 0x4000, 0x4000);
    EXPECT_EQ(m->paula.intreq & 0x0008, 0x0008);
    EXPECT_EQ(mem_read16(m, 0xDFF01C), m->paula.intena);  // INTENAR
}

}  // namespace
