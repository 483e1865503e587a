// Golden runs: the shared boot disks and the sample game, run headless to a
// fixed frame, must give the same save state, chip RAM, shot and log byte
// for byte as recorded in golden.txt. A state holds Paula's ring, the CIAs
// and the scheduler's time, so this catches timing drift that a picture
// alone would not show.
//
// A deliberate change (the sample game growing, a fix that moves timing)
// re-records the hashes with
//     NUVARIS_GOLDEN_UPDATE=1 ctest --test-dir build -R GoldenRun
// and the commit says why they changed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

struct GoldenDisk {
    const char* name;  // the key in golden.txt
    bool shared;       // from the shared test data (skipped when absent), else the sample
};

const GoldenDisk golden_disks[] = {{"000.trackdisk", true},   {"001.simple_image", true}, {"003.music", true},
                                   {"004.copper_bars", true}, {"006.simple_blit", true},  {"sample", false}};
const int golden_frames[] = {2000, 5000};
const char* const golden_kinds[] = {"state", "chip", "shot", "log"};

std::string sha256_of(const std::string& path) {
    ProgramResult r = run_program("/usr/bin/sha256sum", {path});
    EXPECT_EQ(r.status, 0) << r.err;
    if (r.status != 0 || r.out.size() < 64) return "failed";
    return r.out.substr(0, 64);
}

std::string replace_all(std::string text, const std::string& from, const std::string& to) {
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Key "name frames kind" -> hash, one line each.
using Golden = std::map<std::string, std::string>;

Golden golden_parse(const std::string& text) {
    Golden g;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::istringstream words(line);
        std::string name, frames, kind, hash;
        if (words >> name >> frames >> kind >> hash) g[name + " " + frames + " " + kind] = hash;
    }
    return g;
}

// Replaces this disk's lines in the file; parallel tests take turns by a lock.
void golden_update(const std::string& name, const Golden& fresh) {
    int fd = open(GOLDEN_FILE, O_RDWR | O_CREAT, 0644);
    ASSERT_GE(fd, 0) << GOLDEN_FILE;
    flock(fd, LOCK_EX);
    Golden all = golden_parse(read_file(GOLDEN_FILE));
    for (const auto& [key, hash] : fresh) all[key] = hash;
    std::string out =
        "# Hashes of the golden runs (tests/e2e/golden_test.cpp): disk, frame, what, sha256.\n"
        "# Re-record: NUVARIS_GOLDEN_UPDATE=1 ctest --test-dir build -R GoldenRun\n";
    for (const auto& [key, hash] : all) out += key + " " + hash + "\n";
    ASSERT_EQ(ftruncate(fd, 0), 0);
    ASSERT_EQ(pwrite(fd, out.data(), out.size(), 0), ssize_t(out.size()));
    flock(fd, LOCK_UN);
    close(fd);
}

class GoldenRun : public testing::TestWithParam<GoldenDisk> {};

TEST_P(GoldenRun, RunsGiveTheRecordedBytes) {
    const GoldenDisk& disk = GetParam();
    std::string program = ANYDISK_BIN, adf = std::string(SHARED_DIR) + "/disks/" + disk.name + "/disk.adf";
    if (!disk.shared) {
        program = SAMPLE_BIN;
        adf = SAMPLE_DISK;
    }
    if (!std::filesystem::exists(adf)) {
        std::fprintf(stderr, "GOLDEN CHECK SKIPPED: no disk at %s\n", adf.c_str());
        GTEST_SKIP() << "no disk at " << adf;
    }
    Golden fresh;
    for (int frames : golden_frames) {
        std::string dir = scratch_dir(std::string("golden_") + disk.name + "_" + std::to_string(frames));
        std::string script = dir + "/script.txt";
        std::ofstream(script) << "wait " << frames << "\nshot golden\nstate save\n";
        // The script's end ends the run.
        ProgramResult r = run_program(program, {"--headless", "--pref",
                                                dir + "/pref", "--shot-dir", dir, "--state", dir + "/state.sav",
                                                "--dump", dir + "/chip.bin", "--script", script, adf});
        ASSERT_EQ(r.status, 0) << disk.name << "\n" << r.err;
        // The folder differs per run; the log keeps everything else.
        std::ofstream(dir + "/log.txt") << replace_all(r.out + "--- stderr\n" + r.err, dir, "<dir>");
        const std::string files[] = {"state.sav", "chip.bin", "golden.png", "log.txt"};
        for (int k = 0; k < 4; k++) {
            ASSERT_TRUE(std::filesystem::exists(dir + "/" + files[k])) << disk.name << " wrote no " << files[k];
            fresh[std::string(disk.name) + " " + std::to_string(frames) + " " + golden_kinds[k]] =
                sha256_of(dir + "/" + files[k]);
        }
        std::filesystem::remove_all(dir);
    }
    if (std::getenv("NUVARIS_GOLDEN_UPDATE")) {
        golden_update(disk.name, fresh);
        return;
    }
    Golden recorded = golden_parse(read_file(GOLDEN_FILE));
    for (const auto& [key, hash] : fresh) {
        auto it = recorded.find(key);
        ASSERT_NE(it, recorded.end()) << "no golden hash for " << key << " (re-record, see golden_test.cpp)";
        EXPECT_EQ(hash, it->second) << key << " differs from the recorded run";
    }
}

INSTANTIATE_TEST_SUITE_P(Disks, GoldenRun, testing::ValuesIn(golden_disks),
                         [](const testing::TestParamInfo<GoldenDisk>& info) {
                             std::string n = info.param.name;
                             for (char& c : n)
                                 if (!isalnum(uint8_t(c))) c = '_';
                             return "d" + n;
                         });

}  // namespace
