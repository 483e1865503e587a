// settings.ini: parsing, rewriting, refusals and failures, the host rows'
// reading rule, hack values and the menu's choices.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstring>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "host/config/settings.h"

namespace fs = std::filesystem;

// A game of our own with two hacks, so that their keys and values show.
static const char* const mode_choices[] = {"slow", "normal", "fast", nullptr};
// The first hack has no choices and is a switch taking 0 or 1, off by default. The second picks
// from mode_choices by index, with 1, "normal", as its default; the null pointer ends that list.
static const GameHack test_hacks[] = {
    {{"speed", "Speed up", "", 0, 0, nullptr}, nullptr, 0, nullptr},
    {{"mode", "Mode", "", 1, 1, mode_choices}, nullptr, 0, nullptr},
};
// Members not named here are zero or null, so this game has no disks, keys or commands. hack_count
// must match the length of test_hacks.
const GameDef game_def = {
    .id = "settingstest",
    .title = "Settings test",
    .drives = {0, -1, -1, -1},
    .drive_count = 1,
    .view = {0, 0, 320, 256},
    .hack_table = test_hacks,
    .hack_count = 2,
};

namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Copies the live table in its own order, so that it can be compared whole and kept across a later
// load.
Pairs table() {
    Pairs out;
    for (int i = 0; i < settings_count; i++) out.emplace_back(settings_table[i].key, settings_table[i].value);
    return out;
}

// The index and value of each hack setting that was accepted, in call order. It is shared by the
// tests, so SetUp clears it; load() adds to it too, which is why some tests clear it again after
// loading.
std::vector<std::pair<uint32_t, uint32_t>> hack_calls;
int refuse_from = 99; // hack values at or above this are refused

// Stands in for the game's hack setter. A refused value returns -1 and is not recorded, so
// hack_calls shows what took effect. The machine is not looked at, which lets the tests pass null
// for it.
int record_hack(Machine*, uint32_t index, uint32_t value) {
    if (int(value) >= refuse_from) return -1;
    hack_calls.emplace_back(index, value);
    return 0;
}

class Settings : public ::testing::Test {
protected:
    fs::path dir;
    std::string path;

    void SetUp() override {
        // The test's own name is part of the folder, so that tests run side by side in separate
        // processes do not share a settings file.
        dir = fs::temp_directory_path() /
              ("settings_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        path = (dir / "settings.ini").string();
        hack_calls.clear();
        refuse_from = 99;
        // A forced scale belongs to the process and not to the file, so it would carry over from
        // one test to the next.
        sdl_scale_force(0);
    }
    void TearDown() override { fs::remove_all(dir); }

    // Binary mode keeps carriage returns as given. The temporary stream closes at the end of the
    // statement, so the text is in the file before anything reads it.
    void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
    std::string contents() {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Loads text as the file and applies it; returns what went to stderr.
    std::string load(const std::string& text) {
        // The text is written even when empty, so load("") leaves an empty file, not a missing
        // one. Messages from both loading and applying are captured.
        write(text);
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(sdl_settings_load(path.c_str()), 0);
        sdl_settings_apply(nullptr, record_hack);
        return ::testing::internal::GetCapturedStderr();
    }
};

// Only the first "=" splits a line, and blanks around it belong to the key or value. A repeated
// key keeps its first place and takes the last value: a=1, b=2, a=3 gives a=3, b=2. Keys are cut
// to 63 characters and values to 1023.
TEST_F(Settings, ParsesLines) {
    const std::string long_key(70, 'k'), long_value(1100, 'v');
    const struct {
        const char* what;
        std::string text;
        Pairs expect;
    } cases[] = {
        {"nothing trimmed", "scale = float\n", {{"scale ", " float"}}},
        {"CR LF and a last line without end", "a=1\r\nb=2\r\nc=3", {{"a", "1"}, {"b", "2"}, {"c", "3"}}},
        {"split at the first =", "k=a=b\n", {{"k", "a=b"}}},
        {"ignored lines", "#x=1\n\nno equals\n=v\r\n\r\nk=\n", {{"k", ""}}},
        {"first place, last value", "a=1\nb=2\na=3\n", {{"a", "3"}, {"b", "2"}}},
        {"cut to size", long_key + "=" + long_value + "\n", {{long_key.substr(0, 63), long_value.substr(0, 1023)}}},
    };
    for (const auto& c : cases) {
        load(c.text);
        EXPECT_EQ(table(), c.expect) << c.what;
    }
}

// Saving writes the table, not the old text: unknown keys survive, while the comment, the broken
// line and the carriage returns go. The disk path contains " = " and still reads back whole, as
// the split is at the first "=".
TEST_F(Settings, SaveRewritesTheTableInOrder) {
    load("# mine\r\nwelcome=0\r\nfuture_key=kept as is\r\nbroken line\r\nscale=float\r\n");
    ASSERT_STREQ(sdl_settings_get("future_key"), "kept as is");
    EXPECT_EQ(sdl_settings_get("absent"), nullptr);
    EXPECT_EQ(sdl_settings_set("scale", "integer"), 1);
    EXPECT_EQ(sdl_settings_set("disk.disk1", "/some where/d1 = one.adf"), 1);
    ASSERT_EQ(sdl_settings_save(), 0);
    const std::string expect =
        "welcome=0\nfuture_key=kept as is\nscale=integer\ndisk.disk1=/some where/d1 = one.adf\n";
    EXPECT_EQ(contents(), expect);
    EXPECT_FALSE(fs::exists(path + ".tmp"));

    const Pairs before = table();
    load(contents());
    EXPECT_EQ(table(), before);
}

// The result is 1 when the table changed and 0 when it did not, which tells a caller whether a
// save is due. A key stored with an empty value differs from an absent key, so the first set of b
// counts as a change.
TEST_F(Settings, SetReportsWhetherTheTableChanged) {
    load("a=1\n");
    EXPECT_EQ(sdl_settings_set("a", "1"), 0);
    EXPECT_EQ(sdl_settings_set("a", "2"), 1);
    EXPECT_EQ(sdl_settings_set("b", ""), 1);
    EXPECT_EQ(sdl_settings_set("b", ""), 0);
    EXPECT_EQ(table(), (Pairs{{"a", "2"}, {"b", ""}}));
}

// Pairs the file could not give back unchanged would corrupt it: a path
// with a line break would plant a second key.
TEST_F(Settings, RefusesPairsTheFileCannotHold) {
    load("a=1\n");
    const std::pair<std::string, std::string> cases[] = {
        {"disk.disk1", "/tmp/x\nscale=integer"}, {"disk.disk1", "/tmp/x\r"}, {"k=x", "1"},
        {"", "1"}, {"#k", "1"}, {"k\n", "1"}, {std::string(64, 'k'), "1"}, {"k", std::string(1024, 'v')},
    };
    for (const auto& [key, value] : cases) {
        ::testing::internal::CaptureStderr();
        // A refusal returns 0, the same as an unchanged value; the message on stderr tells the two
        // apart.
        EXPECT_EQ(sdl_settings_set(key.c_str(), value.c_str()), 0) << key;
        EXPECT_NE(::testing::internal::GetCapturedStderr().find("settings.ini: cannot store"), std::string::npos);
    }
    // The longest key and value that fit, one character shorter than the refused ones above. This
    // is also the one pair added, so the table ends with two rows.
    EXPECT_EQ(sdl_settings_set(std::string(63, 'k').c_str(), std::string(1023, 'v').c_str()), 1);
    EXPECT_EQ(table().size(), 2u);
}

TEST_F(Settings, TableHoldsSixtyFourKeys) {
    std::string text;
    // Keys key0 to key64 make 65 lines, so key64 is the one turned away.
    for (int i = 0; i < 65; i++) text += "key" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    EXPECT_EQ(load(text), "settings.ini: more than 64 keys\n");
    ASSERT_EQ(settings_count, 64);
    EXPECT_EQ(sdl_settings_get("key64"), nullptr);

    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sdl_settings_set("welcome", "0"), 0);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "settings.ini: more than 64 keys\n");
    // A full table refuses new keys but still takes a new value for a key it holds.
    EXPECT_EQ(sdl_settings_set("key63", "changed"), 1);
}

// A missing file is no error, as at a first start, and loading does not create it. An unreadable
// one returns -1. Both leave the table empty, so the values of the earlier load do not linger.
TEST_F(Settings, MissingAndUnreadableFiles) {
    load("a=1\n");
    fs::remove(path);
    EXPECT_EQ(sdl_settings_load(path.c_str()), 0);
    EXPECT_EQ(settings_count, 0);
    EXPECT_FALSE(fs::exists(path));

    load("a=1\n");
    fs::remove(path);
    fs::create_directory(path);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sdl_settings_load(path.c_str()), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot read " + path + ": Is a directory\n");
    EXPECT_EQ(settings_count, 0);
}

TEST_F(Settings, FailedSaveKeepsTheFileAndTheValues) {
    const std::string old = "scale=integer\nwelcome=0\n";
    load(old);
    // The new text goes to this name first and replaces settings.ini only when complete. A folder
    // in its place makes the save fail before the real file is touched.
    fs::create_directory(path + ".tmp"); // the temporary file cannot be made
    EXPECT_EQ(sdl_settings_set("scale", "float"), 1);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sdl_settings_save(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot write " + path + "\n");
    EXPECT_EQ(contents(), old);
    // The new value stays in the table for this run although the file still has the old one.
    EXPECT_STREQ(sdl_settings_get("scale"), "float");

    // A folder that does not exist.
    const std::string gone = (dir / "gone" / "settings.ini").string();
    // A missing folder loads like a missing file, so the failure shows only when something is
    // saved.
    EXPECT_EQ(sdl_settings_load(gone.c_str()), 0);
    sdl_settings_set("a", "1");
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(sdl_settings_save(), -1);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "cannot write " + gone + "\n");
}

// Values are listed in row order; a choice is given as its index, so "120 s" for rewind is 3.
// Anything not matched exactly leaves the row at its default. "scale = float" raises no message,
// because its key is "scale " with a blank, which is no row's name. Messages follow the rows and
// not the file: fullscreen is reported before stereo, although stereo comes first in the text.
TEST_F(Settings, HostRowsReadTheirValues) {
    const struct {
        std::string text;
        // mouse_capture, scale, fullscreen, crt, stereo, frame_skip, fast_forward_speed, volume, rewind,
        // run_ahead
        std::vector<int> values;
        std::string messages;
    } cases[] = {
        {"", {0, 1, 0, 0, 1, 1, 1, 100, 2, 0}, ""},
        {"mouse_capture=1\nscale=integer\nfullscreen=1\ncrt=1\nstereo=original\nframe_skip=off\n"
         "fast_forward_speed=as fast as possible\nvolume=0\nrewind=120 s\nrun_ahead=2 frames\n",
         {1, 0, 1, 1, 0, 0, 3, 0, 3, 2}, ""},
        {"scale = float\nfast_forward_speed=8x\nvolume=007\n", {0, 1, 0, 0, 1, 1, 2, 7, 2, 0}, ""},
        {"crt=yes\n", {0, 1, 0, 0, 1, 1, 1, 100, 2, 0}, "settings.ini: ignoring crt=yes\n"},
        {"scale=integer \nstereo=Modern\nfullscreen=\ncrt=1\n", {0, 1, 0, 1, 1, 1, 1, 100, 2, 0},
         "settings.ini: ignoring scale=integer \nsettings.ini: ignoring fullscreen=\n"
         "settings.ini: ignoring stereo=Modern\n"},
        // A level is a whole number from 0 to 100, nothing around it.
        {"volume=101\n", {0, 1, 0, 0, 1, 1, 1, 100, 2, 0}, "settings.ini: ignoring volume=101\n"},
        {"volume=50%\n", {0, 1, 0, 0, 1, 1, 1, 100, 2, 0}, "settings.ini: ignoring volume=50%\n"},
        {"volume=\n", {0, 1, 0, 0, 1, 1, 1, 100, 2, 0}, "settings.ini: ignoring volume=\n"},
        {"volume=-5\n", {0, 1, 0, 0, 1, 1, 1, 100, 2, 0}, "settings.ini: ignoring volume=-5\n"},
        {"volume=0100\n", {0, 1, 0, 0, 1, 1, 1, 100, 2, 0}, "settings.ini: ignoring volume=0100\n"},
        {"frame_skip=on\nfast_forward_speed=16x\n", {0, 1, 0, 0, 1, 1, 1, 100, 2, 0},
         "settings.ini: ignoring frame_skip=on\nsettings.ini: ignoring fast_forward_speed=16x\n"},
        {"rewind=off\nrun_ahead=3 frames\n", {0, 1, 0, 0, 1, 1, 1, 100, 0, 0},
         "settings.ini: ignoring run_ahead=3 frames\n"},
    };
    for (const auto& c : cases) {
        // Start from values other than the ones expected.
        for (int i = 0; i < SETTING_COUNT; i++) sdl_setting_override(i, 7);
        EXPECT_EQ(load(c.text), c.messages) << c.text;
        std::vector<int> got;
        for (int i = 0; i < SETTING_COUNT; i++) got.push_back(sdl_setting(i));
        EXPECT_EQ(got, c.values) << c.text;
    }
    // One past the last row gives -1 and not a value.
    EXPECT_EQ(sdl_setting(SETTING_COUNT), -1);
}

TEST_F(Settings, HackValuesAreReadInHackOrder) {
    // The file names mode first, yet the setter is called for hack 0 and then hack 1. "fast" is
    // the third choice, hence value 2.
    EXPECT_EQ(load("hack.mode=fast\nhack.speed=1\n"), "");
    EXPECT_EQ(hack_calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {1, 2}}));

    hack_calls.clear();
    // A switch is stored as a number, so "on" is ignored. The hack is still set, to its default 0,
    // so that no earlier value stays in force.
    EXPECT_EQ(load("hack.speed=on\nhack.mode=slow\n"), "settings.ini: ignoring hack.speed=on\n");
    EXPECT_EQ(hack_calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {1, 0}}));

    hack_calls.clear();
    load("");
    // With nothing in the file both hacks are set to their defaults, 0 and 1.
    EXPECT_EQ(hack_calls, (std::vector<std::pair<uint32_t, uint32_t>>{{0, 0}, {1, 1}}));

    // Without a hack setter only the host rows are read.
    hack_calls.clear();
    write("hack.speed=1\ncrt=1\n");
    sdl_settings_load(path.c_str());
    sdl_settings_apply(nullptr, nullptr);
    EXPECT_TRUE(hack_calls.empty());
    EXPECT_EQ(sdl_setting(SETTING_CRT), 1);
}

TEST_F(Settings, ChoosingStoresAndSavesAtOnce) {
    load("# mine\nfuture=1\n");
    hack_calls.clear();
    // The last three arguments are whether the row is a hack, the row, and the choice. Choosing
    // sets the value, stores it and saves the file in one call.
    sdl_settings_choose(nullptr, record_hack, 0, SETTING_STEREO, 0);
    EXPECT_EQ(sdl_setting(SETTING_STEREO), 0);
    EXPECT_EQ(contents(), "future=1\nstereo=original\n");

    sdl_settings_choose(nullptr, record_hack, 0, SETTING_FULLSCREEN, 1);
    sdl_settings_choose(nullptr, record_hack, 1, 1, 2);
    sdl_settings_choose(nullptr, record_hack, 1, 0, 1);
    // New keys are appended in the order chosen, so mode comes before speed here although it is
    // the later hack.
    EXPECT_EQ(contents(), "future=1\nstereo=original\nfullscreen=1\nhack.mode=fast\nhack.speed=1\n");
    EXPECT_EQ(hack_calls, (std::vector<std::pair<uint32_t, uint32_t>>{{1, 2}, {0, 1}}));
    EXPECT_EQ(sdl_setting(SETTING_FULLSCREEN), 1);

    // A level is stored as its number; the choices as their text.
    load("");
    sdl_settings_choose(nullptr, record_hack, 0, SETTING_VOLUME, 37);
    sdl_settings_choose(nullptr, record_hack, 0, SETTING_FRAME_SKIP, 0);
    sdl_settings_choose(nullptr, record_hack, 0, SETTING_FAST_SPEED, 3);
    EXPECT_EQ(contents(), "volume=37\nframe_skip=off\nfast_forward_speed=as fast as possible\n");
    load(contents());
    EXPECT_EQ(sdl_setting(SETTING_VOLUME), 37);
    EXPECT_EQ(sdl_setting(SETTING_FRAME_SKIP), 0);
    EXPECT_EQ(sdl_setting(SETTING_FAST_SPEED), 3);
    // A speed of 0 stands for no limit.
    EXPECT_EQ(sdl_fast_speeds[3], 0) << "as fast as possible";
}

TEST_F(Settings, ChoosingTheCurrentValueWritesNothing) {
    load("crt=1\n");
    const fs::file_time_type written = fs::last_write_time(path);
    sdl_settings_choose(nullptr, record_hack, 0, SETTING_CRT, 1);
    EXPECT_EQ(fs::last_write_time(path), written);

    // An override for this run is undone by the menu, still without a write.
    sdl_setting_override(SETTING_CRT, 0);
    EXPECT_EQ(sdl_setting(SETTING_CRT), 0);
    sdl_settings_choose(nullptr, record_hack, 0, SETTING_CRT, 1);
    EXPECT_EQ(sdl_setting(SETTING_CRT), 1);
    EXPECT_EQ(fs::last_write_time(path), written);
    EXPECT_EQ(contents(), "crt=1\n");
}

TEST_F(Settings, ChoicesOutsideTheRowsChangeNothing) {
    load("");
    // load("") made an empty file; without it, a file found at the end can only come from a save.
    fs::remove(path);
    hack_calls.clear();
    // Set after loading, so that the defaults were accepted. The last case then names a choice
    // that exists, "fast", which the setter turns down; nothing is stored, so a hack's refusal
    // also keeps the value out of the file.
    refuse_from = 2;
    const struct {
        int is_hack, row, choice;
    } cases[] = {
        {0, SETTING_CRT, -1}, {0, SETTING_CRT, 2},  {0, SETTING_SCALE, 2}, {0, SETTING_COUNT, 0}, {0, -1, 0},
        {0, SETTING_VOLUME, 101}, {0, SETTING_VOLUME, -1}, {0, SETTING_FAST_SPEED, 4},
        {1, 2, 0},            {1, -1, 0},           {1, 0, 2},             {1, 1, 3},
        {1, 1, 2}, // refused by the hack itself
    };
    for (const auto& c : cases) sdl_settings_choose(nullptr, record_hack, c.is_hack, c.row, c.choice);
    EXPECT_EQ(settings_count, 0);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_TRUE(hack_calls.empty());
    EXPECT_EQ(sdl_setting(SETTING_CRT), 0);
    EXPECT_EQ(sdl_setting(SETTING_SCALE), 1);
    EXPECT_EQ(sdl_setting(SETTING_VOLUME), 100);
}

TEST_F(Settings, ChoosingAScaleEndsTheOverride) {
    load("");
    sdl_scale_force(2);
    // Choosing in another row leaves the forced scale alone. Choosing in the scale row ends it,
    // even when the stored value stays the same.
    sdl_settings_choose(nullptr, record_hack, 0, SETTING_CRT, 1);
    EXPECT_EQ(sdl_scale_forced(), 2);
    sdl_settings_choose(nullptr, record_hack, 0, SETTING_SCALE, 1); // the value it already has
    EXPECT_EQ(sdl_scale_forced(), 0);
}

TEST(SettingsRows, HostRowsAsTheMenuShowsThem) {
    const struct {
        const char* name;
        uint32_t kind, default_index;
        std::vector<std::string> choices;
    } expect[] = {
        {"mouse_capture", 0, 0, {}},
        {"scale", 1, 1, {"integer", "float"}},
        {"fullscreen", 0, 0, {}},
        {"crt", 0, 0, {}},
        {"stereo", 1, 1, {"original", "modern"}},
        {"frame_skip", 1, 1, {"off", "auto"}},
        {"fast_forward_speed", 1, 1, {"2x", "4x", "8x", "as fast as possible"}},
        {"volume", 2, 100, {}},
        {"rewind", 1, 2, {"off", "30 s", "60 s", "120 s"}},
        {"run_ahead", 1, 0, {"off", "1 frame", "2 frames"}},
    };
    // Stops here when a row is added or removed without updating the list above, before the loop
    // could read past its end.
    ASSERT_EQ(SETTING_COUNT, int(std::size(expect)));
    for (int i = 0; i < SETTING_COUNT; i++) {
        const GameSetting& s = sdl_settings[i];
        EXPECT_STREQ(s.name, expect[i].name);
        EXPECT_EQ(s.kind, expect[i].kind);
        EXPECT_EQ(s.default_index, expect[i].default_index);
        std::vector<std::string> choices;
        // A row without choices has a null pointer here, and a list of choices ends with a null
        // entry, so both are tested.
        for (int k = 0; s.choices && s.choices[k]; k++) choices.push_back(s.choices[k]);
        EXPECT_EQ(choices, expect[i].choices) << s.name;
        EXPECT_TRUE(s.label && *s.label && s.hint && *s.hint) << s.name;
    }
    // The sentence has 23 characters, so finding it 23 before the end means that the hint closes
    // with it.
    EXPECT_EQ(std::string(sdl_settings[SETTING_CRT].hint).rfind("Screenshots stay plain."),
              std::strlen(sdl_settings[SETTING_CRT].hint) - 23);
}

// A copy of the game in a process of its own, driven step by step: each
// byte sent runs that step and is answered when the step is done.
struct Copy {
    // Stays -1 when a pipe or the fork fails, so the tests check for a pid above 0 before they
    // drive the copy.
    pid_t pid = -1;
    // The test's ends of the two pipes: step numbers go out through "to", answers come back
    // through "from".
    int to = -1, from = -1;

    Copy(const std::string& path, const std::vector<std::function<bool()>>& steps) {
        int down[2], up[2];
        if (pipe(down) != 0 || pipe(up) != 0) return;
        pid = fork();
        if (pid == 0) {
            // Only its own ends: another copy's pipe held open here would
            // never show that copy its end.
            for (int fd = 3; fd < 1024; fd++)
                if (fd != down[0] && fd != up[1]) close(fd);
            // The child starts with a copy of the test's table, so it loads the file to get a view
            // of its own. This happens before the first step is answered.
            bool ok = sdl_settings_load(path.c_str()) == 0;
            unsigned char step;
            // Ends when the test closes its end of the pipe, or on a number with no step.
            while (read(down[0], &step, 1) == 1 && step < steps.size()) {
                // The step stands before "&& ok" so that it runs even after an earlier one failed;
                // the failure is still remembered.
                ok = steps[step]() && ok;
                if (write(up[1], "k", 1) != 1) break;
            }
            // _exit leaves at once, without the exit handlers and buffered output that the child
            // inherited from the test process.
            _exit(ok ? 0 : 1);
        }
        // The test must not keep the child's ends open: if the child dies, the read in run() then
        // sees the end of the pipe and does not wait forever.
        close(down[0]);
        close(up[1]);
        to = down[1];
        from = up[0];
    }
    // Waits for the answer, so steps of different copies run strictly in the order the test calls
    // them. A failed ASSERT leaves this method but not the test that called it.
    void run(unsigned char step) {
        char ack;
        ASSERT_EQ(write(to, &step, 1), 1);
        ASSERT_EQ(read(from, &ack, 1), 1);
    }
    // Ends the process; its exit status (0 when every step succeeded).
    int finish() {
        // Closing this pipe is what ends the child's loop, so it must come before waitpid, which
        // would otherwise not return.
        close(to);
        close(from);
        int status = -1;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

// Saves only when the set reported a change, as a caller in the program would. An unchanged or
// refused pair counts as success here.
bool change(const std::string& key, const std::string& value) {
    return sdl_settings_set(key.c_str(), value.c_str()) != 1 || sdl_settings_save() == 0;
}

// Two copies share the preference folder and change settings in turn: each
// change lands in the file as the other copy left it, also where a copy's
// own view of a key is out of date.
TEST_F(Settings, TwoCopiesKeepEachOthersChanges) {
    write("scale=integer\n");
    Copy a(path, {[] { return change("a", "1"); }, [] { return change("scale", "integer"); },
                  [] { return change("a", "2"); }});
    Copy b(path, {[] { return change("b", "1"); }, [] { return change("scale", "float"); },
                  [] { return change("b", "2"); }});
    ASSERT_GT(a.pid, 0);
    ASSERT_GT(b.pid, 0);
    // The answer to this step also proves that copy a has loaded the file, with scale=integer,
    // before b changes the scale.
    a.run(0);
    b.run(0);
    b.run(1);
    EXPECT_EQ(contents(), "scale=float\na=1\nb=1\n");
    a.run(1);  // a read "integer" at start; the file says "float" now
    a.run(2);
    b.run(2);
    EXPECT_EQ(a.finish(), 0);
    EXPECT_EQ(b.finish(), 0);
    // scale=integer shows that step 1 of a was not dropped as unchanged, although integer is what
    // a had loaded. The changes to a and b went into the same file without undoing each other.
    EXPECT_EQ(contents(), "scale=integer\na=2\nb=2\n");
}

// Without turns: two copies saving as fast as they can lose no key.
TEST_F(Settings, TwoCopiesSavingAtOnceLoseNothing) {
    write("");
    // Builds a step that saves 25 keys of its own, one save per key. The name is captured by value
    // because the step runs after this call has returned.
    auto burst = [](const std::string& who) {
        return [who] {
            bool ok = true;
            for (int i = 0; i < 25; i++) ok = change(who + std::to_string(i), "x") && ok;
            return ok;
        };
    };
    Copy a(path, {burst("a")}), b(path, {burst("b")});
    ASSERT_GT(a.pid, 0);
    ASSERT_GT(b.pid, 0);
    unsigned char go = 0;
    // Both copies are started before either answer is read; run() would wait for the first to
    // finish and they would not overlap. The "::" is needed because the fixture has a write() of
    // its own.
    ASSERT_EQ(::write(a.to, &go, 1), 1);
    ASSERT_EQ(::write(b.to, &go, 1), 1);
    char ack;
    ASSERT_EQ(::read(a.from, &ack, 1), 1);
    ASSERT_EQ(::read(b.from, &ack, 1), 1);
    EXPECT_EQ(a.finish(), 0);
    EXPECT_EQ(b.finish(), 0);
    // The copies changed tables in their own processes, so the test reads the file afresh. Two
    // times 25 keys make 50, which stays below the table's limit of 64.
    ASSERT_EQ(sdl_settings_load(path.c_str()), 0);
    EXPECT_EQ(settings_count, 50) << contents();
}

} // namespace
