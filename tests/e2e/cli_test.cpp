// The Initial CLI end to end: the built program boots disks made from a
// script and a probe command, and the tests read what the probe recorded
// in the chip RAM dump, the fatal report and the exit status.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "runtime/kickstart/dos/ofs.h"
#include "tests/support/damaged_disk.h"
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

uint32_t be32(const std::vector<uint8_t>& d, uint32_t block, uint32_t offset) {
    const uint8_t* p = d.data() + size_t(block) * 512 + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void put32(std::vector<uint8_t>* d, uint32_t block, uint32_t offset, uint32_t v) {
    uint8_t* p = d->data() + size_t(block) * 512 + offset;
    for (int i = 0; i < 4; i++) p[i] = uint8_t(v >> (24 - 8 * i));
}

// The "unknown" disk with its script made one other line; with a huge
// table, C/probe's HUNK_HEADER asks for a hunk table larger than memory.
std::string disk_with_line(const std::string& name, const std::string& line, bool huge_table) {
    std::vector<uint8_t> d = read_bytes(std::string(DISKS) + "/unknown.adf");
    uint32_t s = hle_ofs_lookup(d.data(), OFS_ROOT_BLOCK, "S");
    uint32_t header = hle_ofs_lookup(d.data(), s, "Startup-Sequence");
    uint32_t data = be32(d, header, 308);
    const std::string text = line + "\n";
    put32(&d, header, 324, uint32_t(text.size()));
    put32(&d, data, 12, uint32_t(text.size()));
    std::memcpy(d.data() + size_t(data) * 512 + 24, text.data(), text.size());
    if (huge_table) {
        uint32_t probe = hle_ofs_lookup(d.data(), hle_ofs_lookup(d.data(), OFS_ROOT_BLOCK, "C"), "probe");
        put32(&d, be32(d, probe, 308), 24 + 8, 0x00FFFFFF);
    }
    std::string path = scratch_dir("e2e_lines") + "/" + name + ".adf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(d.data()), std::streamsize(d.size()));
    return path;
}

// A command that exists but cannot be loaded says why, not "unknown".
TEST(InitialCli, CommandsThatDoNotLoadSayWhy) {
    struct Case {
        const char* name;
        const char* line;
        bool huge_table;
        const char* fatal;
    };
    const Case cases[] = {
        {"text", "S/Startup-Sequence", false, "CLI: S/Startup-Sequence is not an executable"},
        {"folder", "S", false, "CLI: S is not an executable"},
        {"memory", "probe", true, "CLI: not enough memory to load probe"},
        {"missing", "nothere", false, "CLI: unknown command nothere"},
    };
    for (const Case& c : cases) {
        std::string dir = scratch_dir("e2e");
        ProgramResult r = run_program(ANYDISK_BIN, {"--headless", "--pref", dir + "/pref", "--frames", "20",
                                                    disk_with_line(c.name, c.line, c.huge_table)});
        EXPECT_EQ(r.status, 1) << c.name << "\n" << r.err;
        EXPECT_EQ(fatal_line(r), c.fatal) << c.name;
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
    ProgramResult r = run_program(SAMPLE_BIN, {"--headless", "--pref", dir + "/pref", "--frames", "200", SAMPLE_DISK});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("dos: booted from DF0 (Sample); running S:Startup-Sequence"), std::string::npos);
    EXPECT_NE(r.out.find("dos: console: Sample game, built from source"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("nobody reads this line"), std::string::npos);
    EXPECT_NE(r.out.find("frames 200, instructions "), std::string::npos);
    EXPECT_NE(r.out.find("  dos -798: 2 calls"), std::string::npos);
    // The game read its data from the disk and runs its frame loop.
    for (const char* file : {"gfx\") DF0 1760", "sounds\") DF0 13832", "font\") DF0 772", "levels\") DF0 42",
                             "scores\") DF0 40"})
        EXPECT_NE(r.out.find(std::string("dos: Open(\"Data/") + file + " bytes"), std::string::npos) << file;
    EXPECT_NE(r.out.find("  graphics -270: "), std::string::npos);  // WaitTOF
    EXPECT_NE(r.out.find("  graphics -60: "), std::string::npos);   // Text
    EXPECT_EQ(r.err.find("fatal"), std::string::npos) << r.err;
}

// The sample's disk with S:Startup-Sequence's blocks looping and a size of
// 4 GB, booted as any disk: the boot ends at once with a message naming
// the damage, whatever the frame limit.
TEST(SampleGame, ALoopingStartupSequenceEndsTheRunAtOnce) {
    std::vector<uint8_t> disk = looping_chain_disk(read_bytes(SAMPLE_DISK));
    ASSERT_FALSE(disk.empty());
    std::string dir = scratch_dir("looping");
    std::string path = dir + "/looping.adf";
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(disk.data()), std::streamsize(disk.size()));
    auto start = std::chrono::steady_clock::now();
    // The watchdog turns a hang into status 124 instead of a stuck test.
    ProgramResult r = run_program("/usr/bin/timeout", {"60", ANYDISK_BIN, "--headless", "--pref", dir + "/pref",
                                                       "--frames", "10", path});
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(fatal_line(r), "CLI: S:Startup-Sequence on DF0 is damaged: its blocks end after " +
                                 std::to_string(OFS_BLOCK_COUNT * 488) + " of its 4294967295 bytes");
    EXPECT_LT(seconds, 5.0);
    std::printf("looping Startup-Sequence: %.2f s\n", seconds);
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
    // A limit of 1 stops before the first frame runs: the boot has begun frame 1.
    const Case cases[] = {{"100", "frames 100, "}, {"1", "frames 1, "}, {"7", "frames 7, "}};
    for (const Case& c : cases) {
        std::string dir = scratch_dir("frames");
        ProgramResult r = run_program(SAMPLE_BIN, {"--headless", "--pref", dir, "--frames", c.frames, SAMPLE_DISK});
        EXPECT_EQ(r.status, 0) << c.frames << "\n" << r.err;
        EXPECT_NE(r.out.find(std::string("\n") + c.first_line), std::string::npos) << c.frames << "\n" << r.out;
    }
}

// The access disk reads three times in its first frame (the boot block's
// own load makes four), twice more some 25 frames later, then never again:
// one ACCESS line for each of those frames with the reads since the last,
// and none for the frames that read nothing.
TEST(Headless, AccessLinesCountTheDiskReadsOfFramesThatHadAny) {
    std::string dir = scratch_dir("access");
    ProgramResult r =
        run_program(ANYDISK_BIN, {"--headless", "--pref", dir, "--frames", "80", std::string(DISKS) + "/access.adf"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::pair<long, long>> lines;
    std::regex access("ACCESS (\\d+) (\\d+)\n");
    for (auto it = std::sregex_iterator(r.err.begin(), r.err.end(), access); it != std::sregex_iterator(); ++it)
        lines.push_back({std::stol((*it)[1]), std::stol((*it)[2])});
    ASSERT_EQ(lines.size(), 2u) << r.err;
    EXPECT_EQ(lines[0], (std::pair<long, long>{2, 4})) << "the first frame after the boot";
    EXPECT_GT(lines[1].first, 15) << r.err;
    EXPECT_LT(lines[1].first, 60) << r.err;
    EXPECT_EQ(lines[1].second, 2) << r.err;
}

}  // namespace
