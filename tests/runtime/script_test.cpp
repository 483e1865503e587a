// The script runner tick by tick against a machine record: what each
// command leaves in the keyboard queue and the ports in every frame, the
// answers it gives the host, and its messages.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/app/host.h"
#include "runtime/game.h"
#include "runtime/run.h"

namespace {

struct Trace {
    // What each frame saw, then what the final tick left behind.
    std::vector<std::string> frames;
    std::vector<std::string> answers; // "1:name", "2", "3" in order
    int end = -1;
    std::string message;
};

// The inputs of one frame, e.g. "+20 m5,-7 L j10": keys pressed (+) and
// released (-), the mouse move, the buttons held, port 1's joystick byte.
std::string snapshot(int8_t dx, int8_t dy) {
    std::string s;
    auto add = [&](const std::string& part) { s += (s.empty() ? "" : " ") + part; };
    char text[32];
    for (; machine.key_head != machine.key_tail; machine.key_head = (machine.key_head + 1) & 63) {
        uint8_t k = machine.keys[machine.key_head];
        std::snprintf(text, sizeof text, "%c%02X", k & 0x80 ? '-' : '+', k & 0x7F);
        add(text);
    }
    if (dx || dy) {
        std::snprintf(text, sizeof text, "m%d,%d", dx, dy);
        add(text);
    }
    if (machine.paula.mouse_left) add("L");
    if (machine.paula.mouse_right) add("R");
    if (machine.paula.joy[1]) {
        std::snprintf(text, sizeof text, "j%02X", machine.paula.joy[1]);
        add(text);
    }
    return s;
}

ScriptState state;

// Steps a script as the host does, for at most max frames; before(f) runs
// ahead of frame f's tick.
Trace run(const std::string& text, int max = 50, const std::function<void(int)>& before = {}) {
    static std::string kept;
    kept = text;
    amiga_init(&machine);
    script_init(&state, kept.c_str(), kept.size());
    Trace t;
    for (int f = 0; f <= max; f++) {
        if (before) before(f);
        uint8_t x = machine.paula.mouse_x, y = machine.paula.mouse_y;
        int r;
        while ((r = script_tick(&state, &machine)) >= 1 && r <= 3)
            t.answers.push_back(r == 1 ? "1:" + std::string(state.shot_name) : std::to_string(r));
        t.frames.push_back(snapshot(int8_t(machine.paula.mouse_x - x), int8_t(machine.paula.mouse_y - y)));
        if (r != 0) {
            t.end = r;
            t.message = state.message;
            return t;
        }
        machine.frame_count++;
    }
    return t;
}

using Frames = std::vector<std::string>;

struct InputCase {
    const char* script;
    Frames frames; // one per frame that ran, then the final tick's
};

Frames homing_then(Frames rest) {
    Frames f(8, "m-100,-100");
    f.insert(f.end(), rest.begin(), rest.end());
    return f;
}

TEST(ScriptRunner, CommandsDriveTheQueueAndThePortsFrameByFrame) {
    const InputCase cases[] = {
        {"", {""}},
        {"wait 0\n", {""}},
        {"wait -2\n", {""}},
        {"wait 3\nkey a\n", {"", "", "", "+20", "-20"}},
        // One key event a frame: the release of a shares a frame with the press of b.
        {"key a\nkey b\n", {"+20", "-20 +35", "-35"}},
        {"key shift\nkey f10\nkey help\n", {"+60", "-60 +59", "-59 +5F", "-5F"}},
        {"click\n", {"L", "L", "L", "", ""}},
        {"rclick\n", {"R", "R", "R", "", ""}},
        {"bclick\n", {"L R", "L R", "L R", "", ""}},
        {"click 150 -30\n", homing_then({"m100,-30", "m50,0", "L", "L", "L", "", ""})},
        {"click 0 0\nkey a\n", homing_then({"L", "L", "L", "", "+20", "-20"})},
        {"mouse 5 -7\nwait 1\n", {"m5,-7", "", ""}},
        {"fire\n", {"j10", "j10", "j10", "", ""}},
        {"fire\nkey a\n", {"j10", "j10", "j10", "", "+20", "-20"}},
        {"joy up+left\nwait 2\njoy none\nwait 1\n", {"j05", "j05", "", ""}},
        {"joy down+fire2\n", {"j22"}},
        {"joy up\nfire\n", {"j11", "j11", "j11", "j01", "j01"}},
        // Comments, blank lines and a CRLF file.
        {"# a comment\n\n \t \n\r\nwait 1 # then a key\r\nkey s\r\n", {"", "+21", "-21"}},
        // quit ends the script before the lines after it.
        {"quit\nkey a\n", {""}},
    };
    for (const InputCase& c : cases) {
        Trace t = run(c.script);
        EXPECT_EQ(t.end, 4) << c.script << t.message;
        EXPECT_EQ(t.frames, c.frames) << c.script;
    }
}

TEST(ScriptRunner, HeldJoystickIsImposedOnEveryTick) {
    // Whatever the host puts in port 1 between frames, the held byte wins.
    Trace t = run("joy right\nwait 3\n", 50, [](int) { machine.paula.joy[1] = 0x02; });
    EXPECT_EQ(t.frames, (Frames{"j08", "j08", "j08", "j08"}));
}

TEST(ScriptRunner, MouseKeepsTheButtonsHeld) {
    Trace t = run("mouse -3 4\n", 50, [](int f) {
        if (f == 0) machine.paula.mouse_right = 1;
    });
    EXPECT_EQ(t.frames, (Frames{"m-3,4 R", "R"}));
}

TEST(ScriptRunner, ClickStepsWrapTheMouseCounters) {
    // Moves go into 8-bit counters; the total after homing is X, Y modulo 256.
    Trace t = run("click 250 90\n");
    ASSERT_EQ(t.end, 4);
    EXPECT_EQ(t.frames.size(), 8u + 3 + 4 + 1);
    EXPECT_EQ(machine.paula.mouse_x, uint8_t(-800 + 250));
    EXPECT_EQ(machine.paula.mouse_y, uint8_t(-800 + 90));
}

TEST(ScriptRunner, HostAnswersComeInTheSameFrame) {
    Trace t = run("shot first\nstate save\nstate load\nwait 1\nshot second-2\n");
    EXPECT_EQ(t.answers, (std::vector<std::string>{"1:first", "2", "3", "1:second-2"}));
    EXPECT_EQ(t.frames.size(), 2u);
    EXPECT_EQ(t.end, 4);
}

TEST(ScriptRunner, AnEndedScriptKeepsItsAnswer) {
    for (const char* text : {"", "quit\nwait 5\n", "bogus\nwait 5\n", "until colours 9 0\nwait 5\n"}) {
        Trace t = run(text);
        for (int i = 0; i < 3; i++) EXPECT_EQ(script_tick(&state, &machine), t.end) << text;
    }
}

TEST(ScriptRunner, UntilColoursWaitsForThePicture) {
    auto paint_at = [](int frame) {
        return [frame](int f) {
            if (f == frame) machine.frame[34][0] = 0x123456;
        };
    };
    // Tested at once: a picture that already matches takes no frame.
    Trace now = run("until colours 1\nkey a\n");
    EXPECT_EQ(now.frames, (Frames{"+20", "-20"}));
    // Reached on the fourth tick, after three frames.
    Trace later = run("until colours 2 10\nkey a\n", 50, paint_at(3));
    EXPECT_EQ(later.frames, (Frames{"", "", "", "+20", "-20"}));
    EXPECT_EQ(later.end, 4);

    struct Timeout {
        const char* script;
        size_t frames;
        const char* message;
    } timeouts[] = {
        {"until colours 2 10\n", 10, "line 1: 2 colours never reached in 10 frames (1 on screen)"},
        {"# first\n\nuntil colours 3 0\n", 0, "line 3: 3 colours never reached in 0 frames (1 on screen)"},
        {"until colours 2\n", 3000, "line 1: 2 colours never reached in 3000 frames (1 on screen)"},
    };
    for (const Timeout& c : timeouts) {
        Trace t = run(c.script, 4000);
        EXPECT_EQ(t.end, 5) << c.script;
        EXPECT_EQ(t.frames.size() - 1, c.frames) << c.script;
        EXPECT_EQ(t.message, c.message);
    }
}

TEST(ScriptRunner, ErrorsNameTheLineAndWhatWasExpected) {
    const std::string long_word(32, 'w');
    const std::string long_name(64, 'n');
    struct Case {
        std::string script;
        std::string message;
    } cases[] = {
        {"frobnicate", "line 1: unknown directive: frobnicate"},
        {"# one\n\n  \nwait 1 2", "line 4: unknown directive: wait 1 2"},
        {"wait", "line 1: unknown directive: wait"},
        {"wait soon", "line 1: unknown directive: wait soon"},
        {"wait 99999999999", "line 1: unknown directive: wait 99999999999"},
        {"until colours", "line 1: expected `until colours <n> [<timeout>]`: until colours"},
        {"until colors 2", "line 1: expected `until colours <n> [<timeout>]`: until colors 2"},
        {"until colours 2 x", "line 1: expected `until colours <n> [<timeout>]`: until colours 2 x"},
        {"until colours 2 3 4", "line 1: expected `until colours <n> [<timeout>]`: until colours 2 3 4"},
        {"key", "line 1: unknown directive: key"},
        {"key A", "line 1: unknown key: key A"},
        {"key enter", "line 1: unknown key: key enter"},
        {"key a b", "line 1: unknown directive: key a b"},
        {"click 5", "line 1: unknown directive: click 5"},
        {"click 5 y", "line 1: unknown directive: click 5 y"},
        {"rclick 1 2", "line 1: unknown directive: rclick 1 2"},
        {"mouse 1", "line 1: unknown directive: mouse 1"},
        {"fire now", "line 1: unknown directive: fire now"},
        {"joy", "line 1: expected `joy none|<input>[+<input>...]`: joy"},
        {"joy jump", "line 1: expected `joy none|<input>[+<input>...]`: joy jump"},
        {"joy up+", "line 1: expected `joy none|<input>[+<input>...]`: joy up+"},
        {"joy none+up", "line 1: expected `joy none|<input>[+<input>...]`: joy none+up"},
        {"disk df0", "line 1: expected `disk df<n> <role>`: disk df0"},
        {"disk df4 disk1", "disk: unknown drive df4"},
        {"disk dh0 disk1", "disk: unknown drive dh0"},
        {"disk df0 disk9", "disk: unknown role disk9"},
        {"sprites", "line 1: unknown directive: sprites"},
        {"hack speed", "line 1: expected `hack <hackid> on|off|<choice id>`: hack speed"},
        {"hack speed on", "hack: unknown hack speed"},
        {"shot", "line 1: unknown directive: shot"},
        {"shot ../escape", "line 1: expected `shot <name>`, at most 63 characters and no / \\ or :: shot ../escape"},
        {"shot a\\b", "line 1: expected `shot <name>`, at most 63 characters and no / \\ or :: shot a\\b"},
        {"shot c:x", "line 1: expected `shot <name>`, at most 63 characters and no / \\ or :: shot c:x"},
        {"shot " + long_name,
         "line 1: expected `shot <name>`, at most 63 characters and no / \\ or :: shot " + long_name},
        {"state", "line 1: expected `state save|load`: state"},
        {"state keep", "line 1: expected `state save|load`: state keep"},
        {"quit now", "line 1: unknown directive: quit now"},
        {long_word, "line 1: unknown directive: " + long_word},
        {"wait 1 # a comment is not part of the line\nbad # nor here", "line 2: unknown directive: bad"},
        // Further than a pointer travels: millions of frames of moves.
        {"click -2147483648 -2147483648",
         "line 1: expected `click <x> <y>` with x and y from -4096 to 4096: click -2147483648 -2147483648"},
        {"click 4097 0", "line 1: expected `click <x> <y>` with x and y from -4096 to 4096: click 4097 0"},
        {"click 0 -4097", "line 1: expected `click <x> <y>` with x and y from -4096 to 4096: click 0 -4097"},
        // A NUL byte is never the end of the file.
        {std::string("wait 1\nkey a\0junk\nbogus\n", 24), "line 2: a NUL byte, which no script holds"},
        {std::string("wait 1\n\0", 8), "line 2: a NUL byte, which no script holds"},
    };
    for (const Case& c : cases) {
        Trace t = run(c.script);
        EXPECT_EQ(t.end, 6) << c.script;
        EXPECT_EQ(t.message, c.message);
    }
}

TEST(ScriptRunner, LongLinesAreReadAsTheirFirst127Characters) {
    // The junk beyond the cut is dropped; the next line is the one after the newline.
    std::string line = "wait 1" + std::string(121, ' ') + "junk junk junk";
    Trace t = run(line + "\nbogus\n");
    EXPECT_EQ(t.end, 6);
    EXPECT_EQ(t.message, "line 2: unknown directive: bogus");
    EXPECT_EQ(t.frames.size(), 2u);
    std::string over = "wait 1" + std::string(120, ' ') + "junk";
    EXPECT_EQ(run(over + "\n").message, "line 1: unknown directive: " + over.substr(0, 127));
}

TEST(ScriptRunner, SpritesAreDrawnOnlyWithOn) {
    Trace off = run("sprites off\n");
    EXPECT_EQ(machine.sprites_on, 0);
    EXPECT_EQ(off.frames.size(), 1u);
    run("sprites off\nsprites on\n");
    EXPECT_EQ(machine.sprites_on, 1);
    run("sprites yes\n");
    EXPECT_EQ(machine.sprites_on, 0);
}

TEST(ScriptRunner, DiskInsertsARoleIntoADrive) {
    static uint8_t image[AMIGA_DISK_SIZE];
    amiga_init(&machine);
    amiga_attach(&machine, 2, image, 0);
    script_init(&state, "disk df1 disk3\ndisk df0 disk2\nquit\n");
    // A role with no image is the machine's fatal error, as for any
    // insertion; the script stops there and hands over the frame that ends
    // the run, however often it is asked: the quit after it never comes.
    for (int tick = 0; tick < 3; tick++) EXPECT_EQ(script_tick(&state, &machine), SCRIPT_RUN_FRAME) << tick;
    EXPECT_EQ(machine.drive_role[1], 2);
    EXPECT_TRUE(machine.fatal);
    EXPECT_STREQ(machine.fatal_msg, "DF0: role 1 has no image");
}

TEST(ScriptParse, HackValues) {
    static const char* const speeds[] = {"slow", "normal", "fast", nullptr};
    const GameHack hacks[] = {
        {{"skip", "Skip intro", "", 0, 0, nullptr}, nullptr, 0, nullptr},
        {{"speed", "Speed", "", 1, 1, speeds}, nullptr, 0, nullptr},
    };
    struct Case {
        const char* id;
        const char* value;
        int index;
        uint32_t out;
        const char* message;
    } cases[] = {
        {"skip", "on", 0, 1, ""},
        {"skip", "off", 0, 0, ""},
        {"skip", "1", -1, 0, "hack: skip takes on or off"},
        {"speed", "fast", 1, 2, ""},
        {"speed", "slow", 1, 0, ""},
        {"speed", "on", -1, 0, "hack: speed has no choice on"},
        {"Skip", "on", -1, 0, "hack: unknown hack Skip"},
    };
    for (const Case& c : cases) {
        char message[256] = "";
        uint32_t out = 99;
        EXPECT_EQ(script_hack_value(hacks, 2, c.id, c.value, &out, message, sizeof message), c.index) << c.id;
        if (c.index >= 0) {
            EXPECT_EQ(out, c.out) << c.id << " " << c.value;
        }
        EXPECT_STREQ(message, c.message);
    }
}

} // namespace
