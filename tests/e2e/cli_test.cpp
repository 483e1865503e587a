// The Initial CLI end to end: the built program boots disks made from a
// script and a probe command, and the tests read what the probe recorded
// in the chip RAM dump, the fatal report and the exit status.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct Booted {
    ProgramResult result;
    std::string chip;
    uint32_t l(uint32_t a) const {
        auto b = [&](uint32_t i) { return uint32_t(uint8_t(chip.at(a + i))); };
        return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
    }
    std::string text(uint32_t a, size_t n) const { return chip.substr(a, n); }
};

Booted boot(const std::string& disk, int frames = 20) {
    std::string dir = scratch_dir("e2e");
    std::string dump = dir + "/chip.bin";
    std::filesystem::remove(dump);  // judged on this run's dump only
    Booted r{run_program(ANYDISK_BIN, {"--headless", "--pref", dir + "/pref", "--frames", std::to_string(frames),
                                    "--dump", dump, std::string(DISKS) + "/" + disk + ".adf"}),
          ""};
    r.chip = read_file(dump);
    return r;
}

std::string fatal_line(const ProgramResult& r) {
    size_t at = r.err.find("fatal: ");
    if (at == std::string::npos) return "";
    return r.err.substr(at + 7, r.err.find('\n', at) - at - 7);
}

constexpr uint32_t D0 = 0x70000, A0 = 0x70004, D1 = 0x70008, D2 = 0x7000C, A4 = 0x70010, AT_A4 = 0x70014,
                   A7 = 0x70018, AT_A7 = 0x7001C, CIS = 0x70020, COS = 0x70024, NAME = 0x70040, RUNS = 0x70080,
                   ARGS = 0x70100;

TEST(InitialCli, ScriptsThatStopTheMachine) {
    struct Case {
        const char* disk;
        const char* fatal;
        uint32_t runs;
    };
    const Case cases[] = {
        {"blank", "CLI: S:Startup-Sequence ended; the CLI has no console window", 0},
        {"no_script", "CLI: DF0 has no S:Startup-Sequence", 0},
        {"no_s_dir", "dos: volume \"S\" is in no drive", 0},
        {"unknown", "CLI: unknown command nothere", 0},
        {"redirect", "CLI: redirection >RAM:out is not implemented; only NIL: is", 0},
        {"quote", "CLI: unmatched quote: \"probe unclosed", 0},
        {"run_endcli", "CLI: the command RUN started has returned; ENDCLI had ended the Initial CLI", 1},
        {"run_next", "CLI: S:Startup-Sequence ended; the CLI has no console window", 2},
    };
    for (const Case& c : cases) {
        Booted r = boot(c.disk);
        EXPECT_EQ(r.result.status, 1) << c.disk << "\n" << r.result.err;
        EXPECT_EQ(fatal_line(r.result), c.fatal) << c.disk;
        EXPECT_NE(r.result.out.find("frames "), std::string::npos) << c.disk;  // statistics after the fatal report
        ASSERT_EQ(r.chip.size(), 524288u) << c.disk;
        EXPECT_EQ(r.l(RUNS), c.runs) << c.disk;
    }
}

TEST(InitialCli, QuotedArgumentsRedirectionAndTheCommandsEntry) {
    Booted r = boot("quoted");
    ASSERT_EQ(r.chip.size(), 524288u) << r.result.err;
    const std::string args = "\"a b\" c\n";
    EXPECT_EQ(r.text(ARGS, args.size() + 1), args + '\0');
    EXPECT_EQ(r.l(D0), args.size());
    EXPECT_EQ(r.l(A0), r.l(D1));
    EXPECT_EQ(r.l(D2), 4000u);
    EXPECT_EQ(r.l(AT_A4), 4000u);
    EXPECT_EQ(r.l(A4), r.l(A7) + 4);
    EXPECT_EQ(r.l(AT_A7), 0xF0F420u);
    EXPECT_NE(r.l(COS), r.l(CIS));  // output went to NIL:, input stayed on the console
    EXPECT_EQ(r.text(NAME, 6), std::string("\x05probe"));
    EXPECT_NE(r.result.out.find("CLI: command returned 0"), std::string::npos);
}

TEST(InitialCli, LongLinesKeepTheirFirst255Characters) {
    Booted r = boot("long");
    ASSERT_EQ(r.chip.size(), 524288u) << r.result.err;
    const std::string args = std::string(249, 'x') + "\n";
    EXPECT_EQ(r.text(ARGS, args.size() + 1), args + '\0');
}

TEST(InitialCli, RunThenEndcliMarksTheCliEnded) {
    Booted r = boot("run_endcli");
    EXPECT_NE(r.result.out.find("CLI: RUN probe"), std::string::npos);
    EXPECT_NE(r.result.out.find("CLI: ENDCLI; the Initial CLI's window closes"), std::string::npos);
    EXPECT_EQ(r.text(ARGS, 1), "\n");
}

TEST(SampleGame, BootsAndRunsHeadless) {
    std::string dir = scratch_dir("sample");
    std::string dump = dir + "/chip.bin";
    std::filesystem::remove(dump);  // judged on this run's dump only
    ProgramResult r = run_program(SAMPLE_BIN, {"--headless", "--pref", dir + "/pref", "--frames", "200", "--dump",
                                               dump, SAMPLE_DISK});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("dos: booted from DF0 (Sample); running S:Startup-Sequence"), std::string::npos);
    EXPECT_NE(r.out.find("dos: console: Sample game, built from source"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("nobody reads this line"), std::string::npos);
    EXPECT_NE(r.out.find("frames 200, instructions "), std::string::npos);
    EXPECT_NE(r.out.find("  dos -798: 2 calls"), std::string::npos);
    EXPECT_NE(r.out.find("  graphics -270: "), std::string::npos);
    // The game drew its checkerboard: a line of alternating 16-pixel squares.
    std::string chip = read_file(dump);
    ASSERT_EQ(chip.size(), 524288u);
    std::string line;
    for (int w = 0; w < 20; w++) line += (w % 2) ? std::string("\0\0", 2) : std::string("\xFF\xFF", 2);
    EXPECT_NE(chip.find(line), std::string::npos);
}

}  // namespace

namespace {

TEST(ExecFromDisk, LibsLibraryAndSupervisorCalls) {
    Booted r = boot("exectest");
    ASSERT_EQ(r.chip.size(), 524288u) << r.result.err;
    EXPECT_NE(r.result.out.find("OpenLibrary(\"test.library\"): loaded from LIBS:, version 3"), std::string::npos)
        << r.result.out;
    uint32_t base = r.l(0x70000);
    EXPECT_NE(base, 0u);
    EXPECT_EQ(r.l(0x70004), 42u);          // its function, through its own jump table
    EXPECT_EQ(r.l(0x70008) & 0xFFFF, 3u);   // lib_Version from the RomTag
    EXPECT_EQ(r.l(0x7000C) & 0xFF, 6u);     // the data table's byte
    EXPECT_EQ(r.l(0x70010) & 0xFFFF, 2u);   // opened twice: the second found on LibList
    EXPECT_EQ(r.l(0x70014) & 0x2000, 0x2000u);  // the Supervisor routine ran in supervisor mode
    EXPECT_NE(r.l(0x70018), 0u);            // SuperState gave the old supervisor stack
    EXPECT_EQ(r.l(0x7001C) & 0x2000, 0x2000u);
    EXPECT_EQ(r.l(0x70020) & 0x2000, 0u);   // back in user mode
    EXPECT_EQ(fatal_line(r.result), "CLI: S:Startup-Sequence ended; the CLI has no console window");
}

}  // namespace

namespace {

TEST(Headless, FrameLimits) {
    struct Case {
        const char* frames;
        const char* first_line;
    };
    // A negative limit stops before the first frame runs; the boot has begun frame 1.
    const Case cases[] = {{"100", "frames 100, "}, {"-3", "frames 1, "}, {"7", "frames 7, "}};
    for (const Case& c : cases) {
        std::string dir = scratch_dir("frames");
        ProgramResult r = run_program(SAMPLE_BIN, {"--headless", "--pref", dir, "--frames", c.frames, SAMPLE_DISK});
        EXPECT_EQ(r.status, 0) << c.frames << "\n" << r.err;
        EXPECT_NE(r.out.find(std::string("\n") + c.first_line), std::string::npos) << c.frames << "\n" << r.out;
    }
}

}  // namespace

namespace {

// The drives as a state saved by the run shows them.
std::string drives_in_state(const std::string& state) {
    const std::string header("drive_role\0\0\4\0\0\0", 16);
    size_t at = state.find(header);
    return at == std::string::npos ? "" : state.substr(at + 16, 4);
}

// Any image may be a second, third or fourth disk: they fill the roles in
// the order given and sit in DF1-DF3 from the boot, where a script's `disk`
// can swap them.
TEST(AnyDisk, FurtherImagesGoIntoTheOtherDrives) {
    const std::string disks = std::string(DISKS) + "/";
    struct Case {
        std::vector<std::string> extra;
        std::string drives;  // roles in DF0-DF3, -1 empty
        std::string notice;
    };
    const Case cases[] = {
        {{}, std::string("\0\xFF\xFF\xFF", 4), ""},
        {{disks + "quoted.adf"}, std::string("\0\1\xFF\xFF", 4), "quoted.adf: Disk 2, unknown dump\n"},
        {{disks + "quoted.adf", disks + "long.adf", disks + "blank.adf", disks + "unknown.adf"},
         std::string("\0\1\2\3", 4), "unknown.adf: ignored, Boot disk already has a unknown dump\n"},
    };
    for (const Case& c : cases) {
        std::string dir = scratch_dir("anydisk");
        std::filesystem::remove(dir + "/state.sav");
        std::string script = dir + "/script.txt";
        std::ofstream(script, std::ios::binary) << "wait 3\nstate save\ndisk df1 disk1\nwait 2\n";
        std::vector<std::string> args = {"--headless", "--pref", dir + "/pref", "--state", dir + "/state.sav",
                                         "--script", script, SAMPLE_DISK};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ProgramResult r = run_program(ANYDISK_BIN, args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(drives_in_state(read_file(dir + "/state.sav")), c.drives) << c.extra.size();
        EXPECT_NE(r.out.find(c.notice), std::string::npos) << r.out;
    }
}

// A dump that cannot be written fails the run, and leaves nothing behind.
TEST(SampleGame, ADumpThatCannotBeWrittenFailsTheRun) {
    std::string dir = scratch_dir("dump_fails");
    std::filesystem::remove_all(dir + "/out");
    std::filesystem::create_directories(dir + "/out/folder");
    for (std::string dump : {dir + "/out/folder", dir + "/out/missing/chip.bin"}) {
        ProgramResult r = run_program(SAMPLE_BIN, {"--headless", "--pref", dir + "/pref", "--frames", "5", "--dump",
                                                   dump, SAMPLE_DISK});
        EXPECT_EQ(r.status, 1) << dump;
        EXPECT_NE(r.err.find("cannot write " + dump + "\n"), std::string::npos) << r.err;
        EXPECT_NE(r.out.find("frames 5, "), std::string::npos);
    }
    EXPECT_TRUE(std::filesystem::is_directory(dir + "/out/folder"));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir + "/out"), {}), 1);
}

}  // namespace
