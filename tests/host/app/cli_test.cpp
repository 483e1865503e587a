// The built program's command line: help, usage errors, the preference
// folder and the exit statuses, as a user running it sees them.
#include <gtest/gtest.h>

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
        {{"--headless", "--pref", pref, folder}, folder + ": not a regular file\n"},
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
        {"--frames", " 10"}, {"--frames", "99999999999"}, {"--shot-dir", ""}, {"--pref", ""},
    };
    for (const auto& args : refused) {
        Result r = run(args);
        std::string why = args[0] == "--frames" ? " must be a whole number\n" : " must not be empty\n";
        EXPECT_EQ(r.status, 2) << args[0] << " '" << args[1] << "'";
        EXPECT_EQ(r.err, args[0] + why + usage_text) << args[0] << " '" << args[1] << "'";
    }
    // Accepted, they reach the disk set (which misses the game's disk).
    fs::path pref = scratch() / "pref";
    for (std::string n : {"0", "-3", "+7", "2147483647"}) {
        Result r = run({"--headless", "--pref", pref.string(), "--frames", n});
        EXPECT_EQ(r.status, 2) << n;
        EXPECT_EQ(r.err, "Quillmere is missing: Disk 1\n") << n;
    }
}

}  // namespace
