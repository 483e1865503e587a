// The trap framework with real 68000 code: boot blocks of test code that
// call exec, install interrupt servers and raise exceptions.
#include <gtest/gtest.h>

#include <string>

#include "runtime/kickstart/core/hle.h"
#include "tests/support/machine.h"

namespace {

std::string logged_letters(Machine* m) {
    std::string s;
    for (uint32_t a = 0x30010; a < hle_r32(m, 0x3000C); a++) s += char(hle_r8(m, a));
    return s;
}

Machine* run_fixture(const char* path, uint32_t mode, int frames) {
    auto code = read_bytes(path);
    EXPECT_FALSE(code.empty()) << path;
    Machine* m = boot_machine(code);
    hle_w32(m, 0x30008, mode);
    run_frames(m, frames);
    return m;
}

TEST(ExecRun, RawDoFmtFeedsPutChProcEveryCharacterAndTheNul) {
    Machine* m = run_fixture(EXEC_FMT, 0, 2);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    std::string out;
    for (uint32_t a = 0x30000; a < 0x30010; a++) out += char(hle_r8(m, a));
    EXPECT_EQ(out, std::string("   42|ab  |001f\0", 16));
    EXPECT_EQ(hle_r32(m, 0x30100), hle_r32(m, 0x30108) + 10);  // past the three arguments
    EXPECT_EQ(hle_r32(m, 0x30104), 0x30000u);                    // A3 given back as the caller set it
    EXPECT_EQ(m->hle.depth, 0);
}

TEST(ExecRun, ServerChainsSoftInterruptsAndPriorities) {
    struct Case {
        uint32_t mode;
        const char* starts_with;
        const char* never;
    };
    const Case cases[] = {
        {0, "AB", ""},   // VERTB (bit 5) before COPER (bit 4) at the same level
        {1, "AA", "B"},  // Z clear ends the chain; the request is still cleared
        {2, "ABS", ""},  // the Caused soft interrupt runs after the chain
    };
    for (const Case& c : cases) {
        Machine* m = run_fixture(EXEC_SERVERS, c.mode, 3);
        ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
        std::string log = logged_letters(m);
        EXPECT_EQ(log.rfind(c.starts_with, 0), 0u) << c.mode << ": " << log;
        if (*c.never) {
            EXPECT_EQ(log.find(c.never), std::string::npos) << log;
        }
        // One VERTB per frame: a request left set would be taken again and again.
        EXPECT_LE(log.size(), 8u) << log;
    }
}

TEST(ExecRun, ExceptionsWithoutHandlersStopTheRun) {
    struct Case {
        std::vector<uint8_t> code;
        const char* message;
    };
    const Case cases[] = {
        {{0x4A, 0xFC}, "unhandled exception 4, stacked SR 0x0004 PC 0x001564"},
        {{0x4E, 0x40}, "unhandled exception 32, stacked SR 0x0004 PC 0x001566"},
        {{0x70, 0x01, 0x4E, 0x75}, "bootblock returned d0 = 0x00000001"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> boot(12 + c.code.size());
        const uint8_t header[12] = {'D', 'O', 'S', 0, 0, 0, 0, 0, 0, 0, 3, 0x70};
        std::copy(header, header + 12, boot.begin());
        std::copy(c.code.begin(), c.code.end(), boot.begin() + 12);
        Machine* m = boot_machine(boot);
        run_frames(m, 2);
        EXPECT_STREQ(m->fatal_msg, c.message);
    }
}

TEST(ExecRun, BootBlockReturnGoesToItsInitRoutine) {
    Machine* m = run_fixture(BOOT_RETURN, 0, 2);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    EXPECT_EQ(hle_r32(m, 0x30000), HLE_EXEC_BASE);
    EXPECT_TRUE(m->paula.dmacon & 0x0100);
    EXPECT_GE(m->cia_a.tod, 122u);
    // The boot block's buffer went back to the chip free list.
    EXPECT_EQ(hle_r32(m, 0x400 + 28), 0x7A618u + 1160u);
}

}  // namespace
