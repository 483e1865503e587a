// Scripted headless runs of the sample game: shot lines and files, and the
// exit statuses of a script's end, error and timeout.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <string>
#include <sys/resource.h>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct ScriptedRun {
    ProgramResult result;
    std::string dir;
};

ScriptedRun run_script(const std::string& name, const std::string& script, const std::string& shot_dir = "",
                       const std::vector<std::string>& more = {}) {
    std::string dir = scratch_dir("script_" + name);
    std::string path = dir + "/script.txt";
    std::ofstream(path, std::ios::binary) << script;
    std::string shots = shot_dir.empty() ? dir + "/shots" : shot_dir;
    std::vector<std::string> args = {"--headless", "--pref", dir + "/pref", "--shot-dir", shots, "--state",
                                     dir + "/state.sav", "--script", path, SAMPLE_DISK};
    args.insert(args.end(), more.begin(), more.end());
    return {run_program(SAMPLE_BIN, args), dir};
}

// The frame count of the end-of-run line.
long frames(const ProgramResult& r) {
    std::smatch m;
    if (!std::regex_search(r.out, m, std::regex("\nframes (\\d+), "))) return -1;
    return std::stol(m[1]);
}

long shot_frame(const ProgramResult& r, const std::string& path) {
    std::smatch m;
    std::regex line("shot " + std::regex_replace(path, std::regex("[.^$|()\\[\\]{}*+?\\\\]"), "\\$&") +
                    " \\(frame (\\d+), \\d+ colours\\)\n");
    if (!std::regex_search(r.out, m, line)) return -1;
    return std::stol(m[1]);
}

TEST(ScriptRun, ShotsAreWrittenAndReported) {
    ScriptedRun r = run_script("shots", "shot first\nwait 5\n# two shots in a frame: the same file again\nshot second\n"
                                "shot second\n");
    ASSERT_EQ(r.result.status, 0) << r.result.err;
    std::string first = r.dir + "/shots/first.png", second = r.dir + "/shots/second.png";
    long a = shot_frame(r.result, first), b = shot_frame(r.result, second);
    ASSERT_GE(a, 0) << r.result.out;
    EXPECT_EQ(b, a + 5);
    EXPECT_EQ(frames(r.result), b);
    for (const std::string& path : {first, second}) {
        std::string png = read_file(path);
        ASSERT_GT(png.size(), 24u) << path;
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        EXPECT_EQ(png.substr(12, 12), std::string("IHDR\0\0\x01\x40\0\0\x01\x00", 12)); // 320 x 256
    }
}

TEST(ScriptRun, EndErrorAndTimeoutStatuses) {
    struct Case {
        const char* name;
        const char* script;
        int status;
        const char* err;       // expected in standard error
        long frames_after_shot; // frames run after the first shot, or -1 to skip
    } cases[] = {
        {"empty", "", 0, "", -1},
        {"quit", "shot at\nquit\nwait 50\n", 0, "", 0},
        {"error", "shot at\nwait 2\nbogus 1\n", 2, "script error: line 3: unknown directive: bogus 1\n", 2},
        {"timeout", "shot at\nuntil colours 300 10\n", 3, "script timeout: line 2: 300 colours never reached in 10 frames (",
         10},
        {"escape", "shot ../../outside\n", 2,
         "script error: line 1: expected `shot <name>`, at most 63 characters and no / \\ or :: shot ../../outside\n",
         -1},
        // A state that cannot be loaded ends the run with the host's report.
        {"state", "shot at\nwait 2\nstate load\nwait 5\n", 2, "no state at ", 2},
    };
    for (const Case& c : cases) {
        ScriptedRun r = run_script(c.name, c.script);
        EXPECT_EQ(r.result.status, c.status) << c.name << r.result.err;
        // Where no text is expected, none may come.
        if (*c.err)
            EXPECT_NE(r.result.err.find(c.err), std::string::npos) << c.name << r.result.err;
        else
            EXPECT_EQ(r.result.err, "") << c.name;
        EXPECT_GE(frames(r.result), 0) << c.name;
        if (c.frames_after_shot >= 0) {
            long at = shot_frame(r.result, r.dir + "/shots/at.png");
            ASSERT_GE(at, 0) << c.name << r.result.out;
            EXPECT_EQ(frames(r.result), at + c.frames_after_shot) << c.name;
        }
    }
    EXPECT_FALSE(std::filesystem::exists(scratch_dir("script_escape") + "/../outside.png"));
    EXPECT_FALSE(std::filesystem::exists(scratch_dir("script_escape") + "/../../outside.png"));
}

// A command that stops the machine ends the run with status 1 on whatever
// line it stands; nothing after it runs or writes a file.
TEST(ScriptRun, AFatalCommandEndsTheRunWhereverItStands) {
    const char* const scripts[] = {
        "disk df1 disk1\n",
        "disk df1 disk1\nquit\n",
        "disk df1 disk1\nshot after\n",
        "disk df1 disk1\nstate save\n",
        "wait 3\ndisk df1 disk1\nshot after\nstate save\nwait 1\n",
        "disk df1 disk1\nwait 1\nshot after\n",
    };
    int n = 0;
    for (const char* script : scripts) {
        ScriptedRun r = run_script("fatal" + std::to_string(n++), script);
        EXPECT_EQ(r.result.status, 1) << script << r.result.err;
        EXPECT_NE(r.result.err.find("fatal: DF1: the machine has 1 drives\n"), std::string::npos) << script;
        EXPECT_FALSE(std::filesystem::exists(r.dir + "/shots/after.png")) << script;
        EXPECT_FALSE(std::filesystem::exists(r.dir + "/state.sav")) << script;
        EXPECT_EQ(r.result.out.find("shot "), std::string::npos) << script;
    }
}

// Every file under dir, by name.
std::set<std::string> files_under(const std::string& dir) {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (!e.is_directory()) names.insert(e.path().filename().string());
    return names;
}

// Under a file-size limit of 64 KB a state, a shot or a dump cannot be
// written: each write fails with "cannot write", the run ends with its
// status, no temporary file stays, and a shot of the same name written
// before is still whole.
TEST(ScriptRun, AWriteOverTheFileSizeLimitFailsAndIsReported) {
    struct Case {
        const char* name;
        const char* script;
        bool dump;
        int status;
        const char* err;  // after the run's folder
    } cases[] = {
        {"limit_state", "state save\n", false, 2, "cannot write the state $/state.sav\n"},
        {"limit_shot", "shot old\n", false, 1, "cannot write $/shots/old.png\n"},
        {"limit_dump", "wait 2\n", true, 1, "cannot write $/chip.bin\n"},
    };
    const std::string old_shot(100000, 'p');
    for (const Case& c : cases) {
        std::string dir = scratch_dir("script_" + std::string(c.name));
        std::filesystem::create_directories(dir + "/shots");
        std::ofstream(dir + "/shots/old.png", std::ios::binary) << old_shot;
        rlimit saved;
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
        rlimit limit = saved;
        limit.rlim_cur = 64 * 1024;
        std::signal(SIGXFSZ, SIG_DFL);  // as a shell leaves it for the program
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        ScriptedRun r = run_script(c.name, c.script, "", c.dump ? std::vector<std::string>{"--dump", dir + "/chip.bin"}
                                                                  : std::vector<std::string>{});
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &saved), 0);
        std::string err = std::regex_replace(c.err, std::regex("\\$"), dir);
        EXPECT_EQ(r.result.status, c.status) << c.name << r.result.err;
        EXPECT_NE(r.result.err.find(err), std::string::npos) << c.name << r.result.err;
        EXPECT_EQ(files_under(dir), (std::set<std::string>{"script.txt", "old.png"})) << c.name;
        EXPECT_EQ(read_file(dir + "/shots/old.png"), old_shot) << c.name;
    }
}

TEST(ScriptRun, AShotThatCannotBeWrittenIsFatalToTheRun) {
    std::string dir = scratch_dir("script_blocked");
    std::string blocker = dir + "/not-a-folder";
    std::ofstream(blocker) << "x";
    ScriptedRun r = run_script("blocked", "shot a\n", blocker);
    EXPECT_EQ(r.result.status, 1);
    EXPECT_NE(r.result.err.find("cannot write " + blocker + "/a.png\n"), std::string::npos) << r.result.err;
}

} // namespace
