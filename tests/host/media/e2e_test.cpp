// The built program, headless, from the command line's images up to the
// boot: the report lines on standard output and error and the exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "fixtures.h"

namespace {

struct Outcome {
    int status;
    std::string out, err;
};

// Runs a program in dir with a preference folder of its own.
Outcome run(const std::string& dir, const std::string& args, const char* program = QUILLMERE_PROGRAM) {
    std::string cmd = "cd '" + dir + "' && '" + program + "' --headless --frames 1 --pref '" + dir + "pref/' " +
                      args + " >'" + dir + "out' 2>'" + dir + "err'";
    int s = std::system(cmd.c_str());
    Bytes out = fx_read(dir + "out"), err = fx_read(dir + "err");
    return {WIFEXITED(s) ? WEXITSTATUS(s) : -1, std::string(out.begin(), out.end()), std::string(err.begin(), err.end())};
}

std::string crc_hex(const Bytes& b) {
    char t[16];
    std::snprintf(t, sizeof t, "%08x", fx_crc(b));
    return t;
}

class Headless : public testing::Test {
protected:
    std::string dir;
    void SetUp() override {
        dir = std::filesystem::canonical(fx_dir()).string() + "/";
        fx_write(dir + "bad.adf", Bytes(100, 1));
        fx_write(dir + "stranger.adf", fx_disk(40));
        fx_write(dir + "notes.txt", Bytes(10, 'n'));
        fx_write(dir + "disks.zip", fx_zip({{"disk1.adf", fx_disk(40)}, {"readme.txt", Bytes(5, 'r')}}));
        fx_write(dir + "d1.adz", fx_gzip(fx_disk(41)));
        fx_write(dir + "d2.adf", fx_disk(42));
        std::filesystem::create_directory(dir + "pref");
        std::string rows = "dump " + crc_hex(fx_disk(41)) + " disk1 - verified Disk 1 (test)\n" + "dump " +
                           crc_hex(fx_disk(42)) + " disk2 - known Disk 2 (test)\n";
        fx_write(dir + "pref/dumps.txt", Bytes(rows.begin(), rows.end()));
    }
};

TEST_F(Headless, RefusedImagesEndWithStatus2BeforeTheBoot) {
    const std::pair<std::string, std::string> cases[] = {
        {"bad.adf", "bad.adf: not an 880 KB double-density ADF\n"},
        {"stranger.adf", "stranger.adf: not a disk of Quillmere\n"},
        {"disks.zip", "disks.zip:disk1.adf: not a disk of Quillmere\n"},
        {"notes.txt", "notes.txt: not an ADF, ADZ, GZ or ZIP\n"},
        {"gone.adf", "cannot read " + dir + "gone.adf\n"},
        {"bad.adf " + dir + "stranger.adf",
         "bad.adf: not an 880 KB double-density ADF\nstranger.adf: not a disk of Quillmere\n"},
    };
    for (const auto& [args, err] : cases) {
        Outcome r = run(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(r.err, err) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

TEST_F(Headless, AMissingBootDiskIsNamed) {
    Outcome r = run(dir, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Quillmere is missing: Disk 1\n");
    r = run(dir, "d2.adf");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "d2.adf: Disk 2 (Saltmarsh, Lantern Reach), known dump\n");
    EXPECT_EQ(r.err, "Quillmere is missing: Disk 1\n");
}

TEST_F(Headless, AKnownDiskOneGoesOnToTheBoot) {
    Outcome r = run(dir, "d1.adz d2.adf");
    EXPECT_NE(r.status, 2) << r.err;
    EXPECT_EQ(r.out.rfind("d1.adz: Disk 1, verified dump\nd2.adf: Disk 2 (Saltmarsh, Lantern Reach), known dump\n", 0),
              0u)
        << r.out;
    EXPECT_EQ(r.err.find("missing"), std::string::npos) << r.err;
}

#ifdef SAMPLE_PROGRAM
// The sample game's program with the disk built from its sources: found in
// the compiled-in catalogue, given plain or in a ZIP, it boots and runs.
TEST(SampleHeadless, ItsDiskPlainOrZippedReachesTheBoot) {
    std::string dir = std::filesystem::canonical(fx_dir()).string() + "/";
    Bytes disk = fx_read(SAMPLE_DISK);
    ASSERT_EQ(disk.size(), DISK_SIZE);
    fx_write(dir + "sample.adf", disk);
    fx_write(dir + "sample.zip", fx_zip({{"Sample/Disk1.ADF", disk}, {"info.txt", Bytes(8, 'i')}}));
    fx_write(dir + "wrong.adf", fx_disk(50));
    const std::pair<const char*, const char*> boots[] = {
        {"sample.adf", "sample.adf: Disk 1, verified dump\n"},
        {"sample.zip", "sample.zip:Sample/Disk1.ADF: Disk 1, verified dump\n"},
    };
    for (auto [args, line] : boots) {
        Outcome r = run(dir, args, SAMPLE_PROGRAM);
        EXPECT_EQ(r.status, 0) << args << ": " << r.err;
        EXPECT_EQ(r.out.rfind(line, 0), 0u) << args << ": " << r.out;
        EXPECT_EQ(r.err.find("missing"), std::string::npos) << r.err;
    }
    Outcome r = run(dir, "", SAMPLE_PROGRAM);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Lumen Drift is missing: Disk 1\n");
    r = run(dir, "wrong.adf", SAMPLE_PROGRAM);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "wrong.adf: not a disk of Lumen Drift\n");
    r = run(dir, "sample.adf wrong.adf", SAMPLE_PROGRAM);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "sample.adf: Disk 1, verified dump\n");
    EXPECT_EQ(r.err, "wrong.adf: not a disk of Lumen Drift\n");
}
#endif

}  // namespace
