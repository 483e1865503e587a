// input.device called natively on a booted machine: its I/O commands,
// keyboard bytes and mouse samples turned into InputEvents, the qualifiers,
// the full queue and what survives a delivery.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/run.h"
#include "tests/support/machine.h"

namespace {

constexpr uint32_t NAME = 0x70000, IO = 0x70100, PORT = 0x70200, NODES = 0x70300;
constexpr uint32_t HANDLERS = 0xC02E70, EVENTS = 0xC02F00;

struct Event {
    uint32_t cls, code, qualifier, x, y;
    bool operator==(const Event&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Event& e) {
    return o << "{class " << e.cls << " code 0x" << std::hex << e.code << " qual 0x" << e.qualifier << std::dec
             << " x " << int16_t(e.x) << " y " << int16_t(e.y) << "}";
}

struct InputMachine {
    Machine* m = idle_machine();
    CpuState& c = m->cpu;

    void open() {
        hle_string(m, NAME, "input.device");
        c.a[0] = NAME;
        c.a[1] = IO;
        c.d[0] = 0;
        c.d[1] = 0;
        call_vector(m, 0, 444);  // OpenDevice
        ASSERT_EQ(c.d[0], 0u);
    }
    // BeginIO through the device's own vector.
    void begin_io(uint32_t command, uint32_t data, uint32_t flags = 1) {
        hle_w16(m, IO + 28, command);
        hle_w8(m, IO + 30, flags);
        hle_w8(m, IO + 31, 0xFF);
        hle_w32(m, IO + 40, data);
        c.a[1] = IO;
        call_vector(m, 3, 30);
    }
    uint32_t node(int i, int8_t pri) {
        uint32_t n = NODES + 32 * uint32_t(i);
        hle_w8(m, n + 8, NT_INTERRUPT);
        hle_w8(m, n + 9, uint8_t(pri));
        return n;
    }
    std::vector<uint32_t> handlers() {
        std::vector<uint32_t> out;
        for (uint32_t n = hle_r32(m, HANDLERS); hle_r32(m, n) && out.size() < 10; n = hle_r32(m, n)) out.push_back(n);
        return out;
    }
    // The queued events, read by slot; the links are checked on the way.
    std::vector<Event> events() {
        std::vector<Event> out;
        for (int i = 0; i < m->hle.input_events; i++) {
            uint32_t e = EVENTS + 22 * uint32_t(i);
            uint32_t next = i + 1 < m->hle.input_events ? e + 22 : 0;
            EXPECT_EQ(hle_r32(m, e), next) << "link of slot " << i;
            EXPECT_EQ(hle_r8(m, e + 5), 0u) << "subclass of slot " << i;
            EXPECT_EQ(hle_r32(m, e + 14) | hle_r32(m, e + 18), 0u) << "time stamp of slot " << i;
            out.push_back({hle_r8(m, e + 4), hle_r16(m, e + 6), hle_r16(m, e + 8), hle_r16(m, e + 10),
                           hle_r16(m, e + 12)});
        }
        return out;
    }
};

Event key(uint32_t code, uint32_t qualifier) { return {1, code, qualifier, 0, 0}; }
Event mouse(uint32_t code, int x, int y, uint32_t qualifier) {
    return {2, code, qualifier, uint32_t(x) & 0xFFFF, uint32_t(y) & 0xFFFF};
}

TEST(Input, HandlersAreKeptByPriorityAndRemovedSafely) {
    InputMachine t;
    t.open();
    uint32_t a = t.node(0, 0), b = t.node(1, 50), c = t.node(2, -10), d = t.node(3, 50), stray = t.node(4, 0);
    for (uint32_t n : {a, b, c, d}) t.begin_io(9, n);
    EXPECT_EQ(t.handlers(), (std::vector<uint32_t>{b, d, a, c}));
    EXPECT_EQ(hle_r8(t.m, IO + 31), 0u);
    t.begin_io(10, a);
    EXPECT_EQ(t.handlers(), (std::vector<uint32_t>{b, d, c}));
    // A second add would close the list into a loop; a stray remove would
    // write through the node's zero links over address 0 and 4.
    take_log();
    t.begin_io(9, b);
    t.begin_io(10, stray);
    EXPECT_EQ(t.handlers(), (std::vector<uint32_t>{b, d, c}));
    EXPECT_EQ(hle_r32(t.m, 4), HLE_EXEC_BASE);
    EXPECT_EQ(hle_r32(t.m, 0), 0u);
    EXPECT_EQ(take_log().size(), 2u);
    EXPECT_EQ(t.m->fatal, 0) << t.m->fatal_msg;
    // Through exec's DoIO as well.
    hle_w16(t.m, IO + 28, 10);
    hle_w32(t.m, IO + 40, d);
    t.c.a[1] = IO;
    call_vector(t.m, 0, 456);
    EXPECT_EQ(t.handlers(), (std::vector<uint32_t>{b, c}));
}

TEST(Input, BeginIORepliesUnlessQuickAndAbortIOAnswersZero) {
    InputMachine t;
    t.open();
    hle_new_list(t.m, PORT + 20, NT_MESSAGE);
    hle_w32(t.m, IO + 14, PORT);
    hle_w8(t.m, IO + 8, NT_MESSAGE);
    t.begin_io(9, t.node(0, 0), 1);
    EXPECT_EQ(hle_r8(t.m, IO + 8), NT_MESSAGE);
    EXPECT_EQ(hle_r32(t.m, PORT + 20), PORT + 24) << "a quick request is not queued";
    t.begin_io(10, t.node(0, 0), 0);
    EXPECT_EQ(hle_r8(t.m, IO + 8), NT_REPLYMSG);
    EXPECT_EQ(hle_r32(t.m, PORT + 20), IO);
    EXPECT_EQ(hle_r8(t.m, IO + 31), 0u);
    EXPECT_EQ(t.m->cpu.pc, 0x2000u);
    t.c.d[0] = 5;
    call_vector(t.m, 3, 36);
    EXPECT_EQ(t.c.d[0], 0u);
    EXPECT_EQ(t.m->fatal, 0) << t.m->fatal_msg;
}

TEST(Input, SettingCommandsAreIgnoredAndOthersStopTheRun) {
    for (uint32_t command : {1u, 12u, 13u, 14u, 15u, 16u}) {
        InputMachine t;
        t.open();
        take_log();
        t.begin_io(command, 0);
        t.begin_io(command, 0);
        EXPECT_EQ(t.m->fatal, 0) << command << ": " << t.m->fatal_msg;
        EXPECT_EQ(hle_r8(t.m, IO + 31), 0u);
        EXPECT_EQ(take_log(), std::vector<std::string>{"input.device command " + std::to_string(command) +
                                                       " accepted and ignored"});
    }
    for (uint32_t command : {2u, 3u, 11u}) {
        InputMachine t;
        t.open();
        t.begin_io(command, 0);
        EXPECT_EQ(std::string(t.m->fatal_msg), "input.device command " + std::to_string(command) +
                                                   " is not implemented");
    }
    InputMachine t;
    call_vector(t.m, 3, 6);
    EXPECT_STREQ(t.m->fatal_msg, "input.device Open (LVO -6, 0x006) is not implemented, called from 0x002000");
}

TEST(Input, SerialBytesBecomeRawKeysWithTheirQualifiers) {
    struct Step {
        uint32_t serial;
        Event event;
    };
    // The keyboard sends the code rotated left one bit and inverted.
    const Step steps[] = {
        {0x3F, key(0x60, 0x0001)},  // left shift down: the qualifier is set first
        {0xBF, key(0x20, 0x0001)},  // A down
        {0xBE, key(0xA0, 0x0001)},  // A up
        {0x3E, key(0xE0, 0x0000)},  // left shift up
        {0x39, key(0x63, 0x0008)},  // control down
        {0x31, key(0x67, 0x0088)},  // right command down
        {0x3B, key(0x62, 0x008C)},  // caps lock down
        {0x38, key(0xE3, 0x0084)},  // control up
        {0x2F, key(0x68, 0x0084)},  // just below the qualifier keys
        {0x40, key(0xDF, 0x0084)},  // just above them
        {0x37, key(0x64, 0x0094)},  // left alt
        {0x35, key(0x65, 0x00B4)},  // right alt
        {0x3D, key(0x61, 0x00B6)},  // right shift
        {0x33, key(0x66, 0x00F6)},  // left command
    };
    InputMachine t;
    t.open();
    std::vector<Event> want;
    for (const Step& s : steps) {
        hle_input_key(t.m, s.serial);
        want.push_back(s.event);
    }
    EXPECT_EQ(t.events(), want);
}

TEST(Input, KeysFromTheKeyboardQueueReachTheBufferThroughCiaA) {
    InputMachine t;
    t.open();
    amiga_key(t.m, 0x60, 0);
    amiga_key(t.m, 0x45, 0);
    amiga_key(t.m, 0x60, 1);
    run_frames(t.m, 5);
    ASSERT_EQ(t.m->fatal, 0) << t.m->fatal_msg;
    EXPECT_EQ(t.events(), (std::vector<Event>{key(0x60, 1), key(0x45, 1), key(0xE0, 0)}));
}

TEST(Input, MouseSamplesBecomeAtMostTwoEventsAFrame) {
    struct Case {
        const char* name;
        uint8_t start_x, left_before, right_before;
        int dx, dy, left, right;
        std::vector<Event> want;
    };
    const Case cases[] = {
        {"move right", 0, 0, 0, 3, 0, 0, 0, {mouse(0xFF, 3, 0, 0x8000)}},
        {"left down moving", 0, 0, 0, 2, -1, 1, 0, {mouse(0x68, 2, -1, 0xC000)}},
        {"both down", 0, 0, 0, 4, 0, 1, 1, {mouse(0x68, 4, 0, 0xC000), mouse(0x69, 0, 0, 0xE000)}},
        {"both up", 0, 1, 1, 0, 0, 0, 0, {mouse(0xE8, 0, 0, 0xA000), mouse(0xE9, 0, 0, 0x8000)}},
        {"right down still", 0, 0, 0, 0, 0, 0, 1, {mouse(0x69, 0, 0, 0xA000)}},
        {"right up moving", 0, 1, 1, 0, 2, 1, 0, {mouse(0xE9, 0, 2, 0xC000)}},
        {"held left moving", 0, 1, 0, -1, 1, 1, 0, {mouse(0xFF, -1, 1, 0xC000)}},
        {"counter wraps", 0xFE, 0, 0, 3, 0, 0, 0, {mouse(0xFF, 3, 0, 0x8000)}},
        {"backwards", 0x02, 0, 0, -5, 7, 0, 0, {mouse(0xFF, -5, 7, 0x8000)}},
        {"nothing", 0, 1, 0, 0, 0, 1, 0, {}},
    };
    for (const Case& c : cases) {
        InputMachine t;
        t.m->paula.mouse_x = c.start_x;
        amiga_mouse(t.m, 0, 0, c.left_before, c.right_before);
        t.open();
        amiga_mouse(t.m, c.dx, c.dy, c.left, c.right);
        hle_input_vblank(t.m);
        EXPECT_EQ(t.events(), c.want) << c.name;
        hle_input_vblank(t.m);  // the same sample again reports nothing
        EXPECT_EQ(t.m->hle.input_events, int(c.want.size())) << c.name;
    }
}

TEST(Input, NothingIsQueuedUntilOpenedAndOpeningReportsNothing) {
    InputMachine t;
    amiga_mouse(t.m, 5, 5, 1, 0);
    hle_input_vblank(t.m);
    hle_input_key(t.m, 0x3F);
    amiga_key(t.m, 0x20, 0);
    run_frames(t.m, 3);
    EXPECT_EQ(t.m->hle.input_events, 0);
    t.open();
    hle_input_vblank(t.m);
    EXPECT_EQ(t.m->hle.input_events, 0);
    EXPECT_EQ(t.m->hle.input.qualifier, 0u) << "the shift pressed before opening";
    // A second opening leaves movement not yet reported alone.
    amiga_mouse(t.m, 2, 0, 1, 0);
    t.open();
    hle_input_vblank(t.m);
    EXPECT_EQ(t.events(), (std::vector<Event>{mouse(0xFF, 2, 0, 0xC000)}));
}

TEST(Input, A17thWaitingEventIsDroppedWithOneLogLine) {
    InputMachine t;
    t.open();
    take_log();
    for (int i = 0; i < 20; i++) hle_input_key(t.m, i & 1 ? 0xBE : 0xBF);
    std::vector<Event> want;
    for (int i = 0; i < 16; i++) want.push_back(key(i & 1 ? 0xA0 : 0x20, 0));
    EXPECT_EQ(t.events(), want);
    EXPECT_EQ(take_log(), std::vector<std::string>{"input.device event queue full; event dropped"});
}

// Events from a nested interrupt arrive while the chain holds the first
// ones: they must not join that chain (it would pass them on twice), and
// they are what remains, at the buffer's start, when it ends.
TEST(Input, EventsQueuedDuringADeliveryWaitForTheNextOne) {
    InputMachine t;
    t.open();
    hle_input_key(t.m, 0x3F);
    hle_input_key(t.m, 0xBF);
    t.m->hle.input_delivering = t.m->hle.input_events;  // as the chain starts
    amiga_mouse(t.m, 1, 2, 0, 0);
    hle_input_vblank(t.m);
    hle_input_key(t.m, 0x3E);
    EXPECT_EQ(hle_r32(t.m, EVENTS + 22), 0u) << "the delivered chain still ends at its last event";
    EXPECT_EQ(hle_r32(t.m, EVENTS + 44), EVENTS + 66);
    hle_input_take(t.m);
    EXPECT_EQ(t.m->hle.input_delivering, 0);
    EXPECT_EQ(t.events(), (std::vector<Event>{mouse(0xFF, 1, 2, 0x8001), key(0xE0, 0)}));
    t.m->hle.input_delivering = t.m->hle.input_events;
    hle_input_take(t.m);  // a chain that took everything leaves nothing
    EXPECT_EQ(t.m->hle.input_events, 0);
}

// There is no timer.device: a game that needs it stops at once, by name.
TEST(Input, OpeningTimerDeviceStopsTheRun) {
    InputMachine t;
    hle_string(t.m, NAME, "timer.device");
    t.c.a[0] = NAME;
    t.c.a[1] = IO;
    t.c.d[0] = 1;
    call_vector(t.m, 0, 444);
    EXPECT_STREQ(t.m->fatal_msg, "OpenDevice(\"timer.device\", unit 1) is not implemented");
}

}  // namespace
