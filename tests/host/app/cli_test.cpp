// The built program's command line: help, usage errors, the preference
// folder and the exit statuses, as a user running it sees them.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

using Result = ProgramResult;

Result run(const std::vector<std::string>& args) { return run_program(QUILLMERE_BIN, args); }

std::string slurp(const fs::path& p) { return read_file(p.string()); }

fs::path scratch() { return scratch_dir("cli"); }

const std::string usage_text =
    "usage: quillmere [-h | --help] [--headless] [--frames N] [--script FILE] [--shot-dir DIR]\n"
    "          [--state PATH] [--pref DIR] [--dump FILE] [--no-sprites] [--no-crt] [--scale N]\n"
    "          <image>...\n"
    "Run 'quillmere --help' for what each argument does.\n";

TEST(Cli, HelpWherever) {
    const std::string help = slurp(HELP_GOLDEN);
    ASSERT_FALSE(help.empty());
    const std::vector<std::vector<std::string>> cases = {
        {"--help"}, {"-h"}, {"--headless", "--frames", "5", "-h"}, {"a.adf", "--scale", "3", "--help", "--bogus"}};
    for (const auto& args : cases) {
        Result r = run(args);
        EXPECT_EQ(r.status, 0) << args.back();
        EXPECT_EQ(r.out, help);
        EXPECT_EQ(r.err, "");
    }
}

// Each refusal names the option and why on one line before the usage.
TEST(Cli, UsageErrors) {
    struct Case {
        std::vector<std::string> args;
        std::string why;
    };
    std::vector<Case> cases = {
        {{"--bogus"}, "unknown option --bogus"},
        {{"--scale", "0"}, "--scale must be 1 to 32"},
        {{"--scale", "33"}, "--scale must be 1 to 32"},
        {{"--scale", "5x"}, "--scale must be 1 to 32"},
        {{"--scale", ""}, "--scale must be 1 to 32"},
        {{"--scale"}, "--scale needs a value"},
        {{"--frames"}, "--frames needs a value"},
        {{"--headless", "--pref"}, "--pref needs a value"},
        {{"--bogus", "-h"}, "unknown option --bogus"},
    };
    std::vector<std::string> seventeen;
    for (int i = 0; i < 17; i++) seventeen.push_back("disk" + std::to_string(i) + ".adf");
    cases.push_back({seventeen, "more than 16 images"});
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args[0];
        EXPECT_EQ(r.err, c.why + "\n" + usage_text) << c.args[0];
        EXPECT_EQ(r.out, "");
    }
}

TEST(Cli, AcceptedValuesReachTheRun) {
    fs::path pref = scratch() / "pref";
    // 32 is a valid scale and 16 images are allowed: both get past parsing
    // to the disk set, which refuses the missing files.
    std::vector<std::string> args = {"--headless", "--pref", pref.string(), "--scale", "32"};
    for (int i = 0; i < 16; i++) args.push_back("missing" + std::to_string(i) + ".adf");
    Result r = run(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("usage:"), std::string::npos);
    EXPECT_NE(r.err.find("missing15.adf"), std::string::npos);
}

TEST(Cli, DashArgumentIsAnImage) {
    fs::path pref = scratch() / "pref";
    Result r = run({"--headless", "--pref", pref.string(), "-x"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.find("usage:"), std::string::npos);
    EXPECT_NE(r.err.find("-x"), std::string::npos);
}

TEST(Cli, PreferenceFolderGetsOneSeparator) {
    fs::path pref = scratch() / "pref-sep";
    fs::remove_all(pref);
    for (std::string given : {pref.string(), pref.string() + "/"}) {
        fs::create_directories(pref);
        std::ofstream(pref / "dumps.txt") << "bogus row\n";
        Result r = run({"--headless", "--pref", given});
        EXPECT_NE(r.err.find(pref.string() + "/dumps.txt line 1: "), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("//"), std::string::npos) << r.err;
        fs::remove_all(pref);
    }
    // A missing folder is created.
    run({"--headless", "--pref", (pref / "deeper").string()});
    EXPECT_TRUE(fs::is_directory(pref / "deeper"));
}

TEST(Cli, HeadlessWithoutDisksSaysWhatIsMissing) {
    fs::path pref = scratch() / "pref";
    Result r = run({"--headless", "--pref", pref.string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Quillmere is missing: Disk 1\n");
}

TEST(Cli, NoPreferenceFolderWithoutAHome) {
    const std::vector<std::string> no_env;
    ProgramResult r = run_program(QUILLMERE_BIN, {"--headless"}, &no_env);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("no preference directory: ", 0), 0u) << r.err;
    EXPECT_GT(r.err.size(), std::string("no preference directory: \n").size());  // SDL's reason follows
}

TEST(Cli, UnreadableScript) {
    fs::path dir = scratch();
    Result r = run({"--headless", "--pref", (dir / "pref").string(), "--script", (dir / "no-such-script").string()});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "cannot read " + (dir / "no-such-script").string() + "\n");
}

// A FIFO, a folder or a device is refused at once, never waited on: as an
// image, a script or the user catalogue.
TEST(Cli, OnlyRegularFilesAreRead) {
    fs::path dir = scratch() / "irregular";
    fs::remove_all(dir);
    fs::create_directories(dir / "pref");
    const std::string fifo = (dir / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string pref = (dir / "pref").string(), folder = dir.string();
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    const Case cases[] = {
        {{"--headless", "--pref", pref, fifo}, fifo + ": not a regular file\n"},
        {{"--headless", "--pref", pref, folder}, "cannot read " + folder + ": is a folder\n"},
        {{"--headless", "--pref", pref, "/dev/zero"}, "/dev/zero: not a regular file\n"},
        {{"--headless", "--pref", pref, "--script", fifo}, fifo + ": not a regular file\n"},
        {{"--headless", "--pref", pref, "--script", folder}, folder + ": not a regular file\n"},
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args.back();
        EXPECT_EQ(r.err, c.err);
    }
    fs::path catalogue = dir / "pref" / "dumps.txt";
    ASSERT_EQ(mkfifo(catalogue.c_str(), 0600), 0);
    Result r = run({"--headless", "--pref", pref});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, catalogue.string() + ": not a regular file\n");
}

// Frame limits are whole decimal numbers; folders are never empty.
TEST(Cli, NumbersAndFoldersAreWhole) {
    const std::vector<std::vector<std::string>> refused = {
        {"--frames", "abc"}, {"--frames", "0x10"}, {"--frames", "10abc"}, {"--frames", ""},
        {"--frames", " 10"}, {"--frames", "99999999999"}, {"--frames", "-1"}, {"--frames", "-3"},
        {"--frames", "-0"}, {"--shot-dir", ""}, {"--pref", ""},
    };
    for (const auto& args : refused) {
        Result r = run(args);
        std::string why = args[0] == "--frames" ? " must be a whole number from 0\n" : " must not be empty\n";
        EXPECT_EQ(r.status, 2) << args[0] << " '" << args[1] << "'";
        EXPECT_EQ(r.err, args[0] + why + usage_text) << args[0] << " '" << args[1] << "'";
    }
    // Accepted, they reach the disk set (which misses the game's disk).
    fs::path pref = scratch() / "pref";
    for (std::string n : {"0", "+7", "2147483647"}) {
        Result r = run({"--headless", "--pref", pref.string(), "--frames", n});
        EXPECT_EQ(r.status, 2) << n;
        EXPECT_EQ(r.err, "Quillmere is missing: Disk 1\n") << n;
    }
}

// A path of exactly length characters under base, in names of at most 201,
// the last never empty.
std::string long_path(const fs::path& base, size_t length) {
    std::string p = base.string();
    while (p.size() + 202 < length) p += "/" + std::string(200, 'd');
    p += '/';
    while (p.size() < length) p += 'n';
    return p;
}

// Paths that do not fit, or lead to paths that do not fit, are refused
// before anything is written; the longest that fit are taken.
TEST(Cli, PathsTooLongAreRefusedBeforeAnythingIsWritten) {
    fs::path base = scratch() / "long";
    fs::remove_all(base);
    fs::create_directories(base);
    const std::string pref = (base / "pref").string();
    const std::string name250 = (base / std::string(250, 's')).string();
    struct Case {
        std::vector<std::string> args;
        std::string refused;  // the path named, or empty when accepted
    };
    // With "/" and settings.ini the folder must leave 13 characters.
    const std::string pref_fits = long_path(base, 1022 - 13), pref_over = long_path(base, 1022 - 12);
    const std::string script = long_path(base, 1023);
    const std::vector<Case> cases = {
        {{"--pref", pref_over}, pref_over},
        {{"--pref", long_path(base, 1016)}, long_path(base, 1016)},
        {{"--pref", long_path(base, 5000)}, long_path(base, 5000)},
        {{"--pref", pref_fits}, ""},
        {{"--pref", pref, "--state", long_path(base, 1023)}, long_path(base, 1023)},
        {{"--pref", pref, "--state", long_path(base, 1022)}, ""},
        // A name whose temporary twin would pass the system's 255.
        {{"--pref", pref, "--state", name250}, name250},
        {{"--pref", pref, "--shot-dir", long_path(base, 1023)}, long_path(base, 1023)},
        {{"--pref", pref, "--shot-dir", long_path(base, 1022)}, ""},
        {{"--pref", pref, "--dump", long_path(base, 2000)}, long_path(base, 2000)},
        {{"--pref", pref, "--script", script}, script},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"--headless"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        Result r = run(args);
        EXPECT_EQ(r.status, 2) << c.args[1].size();
        if (c.refused.empty()) {
            EXPECT_EQ(r.err, "Quillmere is missing: Disk 1\n") << c.args[1].size();
        } else {
            EXPECT_EQ(r.err, c.refused.substr(0, 200) + ": path too long\n") << c.args[1].size();
            // Nothing was made: not even the preference folder.
            EXPECT_FALSE(fs::exists(pref)) << c.args[1].size();
            EXPECT_FALSE(fs::exists(base / std::string(200, 'd'))) << c.args[1].size();
        }
        fs::remove_all(base);
        fs::create_directories(base);
    }
}

// A script is at most 65,535 bytes: one more is refused, never cut.
TEST(Cli, AScriptLongerThan65535BytesIsRefused) {
    fs::path dir = scratch() / "scripts";
    fs::create_directories(dir);
    for (size_t size : {size_t(65535), size_t(65536), size_t(100000)}) {
        // Comment lines, and a last line whose tail a cut would lose.
        std::string text;
        std::string comment(62, '-');
        comment[0] = '#';
        while (text.size() < size - 8) text.append(comment).push_back('\n');
        text.resize(size - 8, '-');
        text += "\nwait 10";
        ASSERT_EQ(text.size(), size);
        fs::path path = dir / (std::to_string(size) + ".txt");
        std::ofstream(path, std::ios::binary) << text;
        Result r = run({"--headless", "--pref", (dir / "pref").string(), "--script", path.string()});
        EXPECT_EQ(r.status, 2) << size;
        if (size == 65535)
            EXPECT_EQ(r.err, "Quillmere is missing: Disk 1\n");
        else
            EXPECT_EQ(r.err, path.string() + ": longer than 65535 bytes, the most a script may hold\n") << size;
    }
}

// Temporary files that interrupted writes left in the folders the program
// writes to go at the next start once they are a few minutes old; fresh
// ones, other names and folders stay.
TEST(Cli, LeftoversOfInterruptedWritesAreRemovedAtStart) {
    fs::path pref = scratch() / "leftovers";
    fs::remove_all(pref);
    fs::create_directories(pref / "shots");
    fs::create_directories(pref / "away");
    const auto old_time = fs::file_time_type::clock::now() - std::chrono::minutes(10);
    struct File {
        fs::path path;
        bool old, stays;
    };
    const std::vector<File> files = {
        {pref / "state.sav.nuvaris-tmp-Ab12Cd", true, false},
        {pref / "shots" / "frame-000100.png.nuvaris-tmp-x9Y8z7", true, false},
        {pref / "away" / "mine.sav.nuvaris-tmp-Qq11Ww", true, false},
        {pref / "state.sav.nuvaris-tmp-Zz99Yy", false, true},  // another copy may be writing it
        {pref / "state.sav.backup", true, true},
        {pref / "state.sav.nuvaris-tmp-abc", true, true},
        {pref / "state.sav.nuvaris-tmp-ab_1cd", true, true},
    };
    for (const File& f : files) {
        std::ofstream(f.path) << "x";
        if (f.old) fs::last_write_time(f.path, old_time);
    }
    fs::create_directories(pref / "dir.nuvaris-tmp-AAAAAA");
    fs::last_write_time(pref / "dir.nuvaris-tmp-AAAAAA", old_time);

    Result r = run({"--headless", "--pref", pref.string(), "--state", (pref / "away" / "mine.sav").string()});
    EXPECT_EQ(r.out, "removed 3 temporary files left by interrupted writes in " + pref.string() + ", " +
                         (pref / "shots").string() + ", " + (pref / "away").string() + "\n");
    for (const File& f : files) EXPECT_EQ(fs::exists(f.path), f.stays) << f.path;
    EXPECT_TRUE(fs::is_directory(pref / "dir.nuvaris-tmp-AAAAAA"));
    // Nothing left: no line.
    r = run({"--headless", "--pref", pref.string()});
    EXPECT_EQ(r.out, "");
}

}  // namespace
