// A 68000 program on a built disk reads its window's IDCMP messages while
// an input script moves the mouse, clicks and presses a key; the test reads
// what it logged, and holds its ticks to see that only one stays in flight.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/kickstart/core/hle.h"
#include "runtime/script.h"
#include "tests/support/machine.h"

namespace {

constexpr uint32_t MAIL = 0x300, LOG = 0x320;

struct Message {
    uint32_t cls, code, qualifier;
    int x, y;
    bool operator==(const Message&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Message& e) {
    return o << std::hex << "{class 0x" << e.cls << ", code 0x" << e.code << ", qualifier 0x" << e.qualifier << std::dec
             << ", " << e.x << "," << e.y << "}";
}

std::vector<Message> logged(Machine* m) {
    std::vector<Message> out;
    for (uint32_t i = 0; i < hle_r32(m, MAIL + 16) && i < 64; i++) {
        uint32_t a = LOG + 12 * i;
        out.push_back({hle_r32(m, a), hle_r16(m, a + 4), hle_r16(m, a + 6), int16_t(hle_r16(m, a + 8)),
                       int16_t(hle_r16(m, a + 10))});
    }
    return out;
}

TEST(IdcmpRun, MessagesFollowTheScriptAndTicksWaitForTheirReply) {
    auto disk = read_bytes(IDCMP_READER_ADF);
    ASSERT_EQ(disk.size(), size_t(AMIGA_DISK_SIZE)) << IDCMP_READER_ADF;
    Machine* m = boot_machine(disk);
    for (int i = 0; i < 400 && !m->fatal && !hle_r32(m, MAIL); i++) run_frames(m, 1);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    ASSERT_EQ(hle_r32(m, MAIL), 1u) << "the program never opened its window";

    // The screen's pointer starts at 0,0; the window lies at 10,20.
    static ScriptState s;
    script_init(&s, "wait 2\nmouse 30 40\nwait 2\nclick\nwait 2\nkey a\nwait 2\nmouse -100 0\nwait 3\n");
    for (int r; (r = script_tick(&s, m)) != 4;) {
        ASSERT_EQ(r, 0) << s.message;
        run_frames(m, 1);
    }
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
    const std::vector<Message> want = {
        {0x10, 0xFF, 0x8000, 20, 20},    // MOUSEMOVE (REPORTMOUSE is set)
        {0x08, 0x68, 0xC000, 20, 20},    // MOUSEBUTTONS: left down
        {0x08, 0xE8, 0x8000, 20, 20},    // and up
        {0x400, 0x20, 0x0000, 20, 20},   // RAWKEY a
        {0x400, 0xA0, 0x0000, 20, 20},   // and released
        {0x10, 0xFF, 0x8000, -10, 20},   // clamped at the screen's left edge
    };
    EXPECT_EQ(logged(m), want);
    EXPECT_GE(hle_r32(m, MAIL + 8), 3u) << "replied ticks keep coming, ten a second";

    hle_w32(m, MAIL + 12, 1);  // from now on the program keeps its ticks
    run_frames(m, 6);
    uint32_t held = hle_r32(m, MAIL + 8);
    run_frames(m, 50);
    EXPECT_EQ(hle_r32(m, MAIL + 8), held) << "no tick while one is not replied";
    EXPECT_NE(m->hle.int_ticks, 0u);
    EXPECT_EQ(m->fatal, 0) << m->fatal_msg;
}

}  // namespace
