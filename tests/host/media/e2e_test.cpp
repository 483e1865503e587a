// The built program, headless, from the command line's images up to the
// boot: the report lines on standard output and error and the exit status.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>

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

// The date in the rows a run offers, which changes from run to run.
std::string undated(const std::string& text) {
    return std::regex_replace(text, std::regex("on [0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}:[0-9]{2} from"), "on DATE from");
}

// What the run says to append to use image (named name) as each disk.
std::string lines_for(const std::string& dir, const Bytes& image, const std::string& name) {
    const char* const labels[] = {"Disk 1", "Disk 2 (Saltmarsh, Lantern Reach)", "Disk 3 (Hollow Deep, The Spire)"};
    std::string text;
    for (int r = 0; r < 3; r++) {
        char rows[300];
        std::snprintf(rows, sizeof rows, "dump %08x disk%d - known chosen by the user on DATE from %s\ntrack disk%d %08x\n",
                      fx_crc(image), r + 1, name.c_str(), r + 1, fx_track_crc(image));
        text += "To use " + name + " as " + labels[r] + ", append these lines to " + dir + "pref/dumps.txt:\n" + rows;
    }
    return text;
}

TEST_F(Headless, RefusedImagesEndWithStatus2BeforeTheBoot) {
    const Bytes stranger = fx_disk(40);
    ASSERT_NE(fx_track_crc(stranger), fx_track_crc(Bytes(DISK_SIZE, stranger[28160]))) << "its track is not blank";
    const std::pair<std::string, std::string> cases[] = {
        {"bad.adf", "bad.adf: not an 880 KB double-density ADF\n"},
        {"stranger.adf", "stranger.adf: not a disk of Quillmere\n" + lines_for(dir, stranger, "stranger.adf")},
        {"disks.zip", "disks.zip:disk1.adf: not a disk of Quillmere\n" + lines_for(dir, stranger, "disks.zip:disk1.adf")},
        {"notes.txt", "notes.txt: not an ADF, ADZ, GZ or ZIP\n"},
        {"gone.adf", "cannot read " + dir + "gone.adf: No such file or directory\n"},
        {"pref", "cannot read " + dir + "pref: is a folder\n"},
        {"bad.adf " + dir + "stranger.adf", "bad.adf: not an 880 KB double-density ADF\nstranger.adf: not a disk of Quillmere\n" +
                                                lines_for(dir, stranger, "stranger.adf")},
    };
    for (const auto& [args, err] : cases) {
        Outcome r = run(dir, args);
        EXPECT_EQ(r.status, 2) << args;
        EXPECT_EQ(undated(r.err), err) << args;
        EXPECT_EQ(r.out, "") << args;
    }
}

// Three disks of a set no catalogue knows: the lines the refusal offers,
// appended to a dumps.txt that already has rows and comments, make the
// next run take all three; Disk 1 boots and reads the other two as they
// are put into DF1.
TEST_F(Headless, TheOfferedLinesPastedMakeTheNextRunBoot) {
    const std::string set = std::string(OWNSET) + "/own-disk";
    const std::string images = set + "1.adf " + set + "2.adf " + set + "3.adf";
    Outcome r = run(dir, images);
    ASSERT_EQ(r.status, 2);
    const char* const labels[] = {"Disk 1", "Disk 2 (Saltmarsh, Lantern Reach)", "Disk 3 (Hollow Deep, The Spire)"};
    Bytes rows = fx_read(dir + "pref/dumps.txt");
    std::string pasted = "# my own rows\n" + std::string(rows.begin(), rows.end());
    for (int i = 0; i < 3; i++) {
        std::string head = "To use own-disk" + std::to_string(i + 1) + ".adf as " + labels[i] + ", append these lines to " +
                           dir + "pref/dumps.txt:\n";
        size_t at = r.err.find(head);
        ASSERT_NE(at, std::string::npos) << r.err;
        at += head.size();
        size_t end = r.err.find('\n', r.err.find('\n', at) + 1) + 1;
        pasted += r.err.substr(at, end - at);
    }
    fx_write(dir + "pref/dumps.txt", Bytes(pasted.begin(), pasted.end()));
    std::string script = "wait 150\ndisk df1 disk2\nwait 150\ndisk df1 disk3\nwait 150\n";
    fx_write(dir + "swap.txt", Bytes(script.begin(), script.end()));
    r = run(dir, "--frames 0 --script swap.txt --dump chip.bin " + images);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("own-disk1.adf: Disk 1, known dump\nown-disk2.adf: Disk 2 (Saltmarsh, Lantern Reach), known "
                          "dump\nown-disk3.adf: Disk 3 (Hollow Deep, The Spire), known dump\n",
                          0),
              0u)
        << r.out;
    Bytes chip = fx_read(dir + "chip.bin");
    ASSERT_EQ(chip.size(), 524288u);
    std::string progress(chip.begin() + 0x70000, chip.begin() + 0x70030);
    EXPECT_EQ(progress.substr(0, 8), std::string("ASKR\0\0\0\3", 8)) << "asker read both files";
    EXPECT_EQ(progress.substr(16, 16), "part two is here");
    EXPECT_EQ(progress.substr(32, 16), "part three, too.");
    EXPECT_EQ(fx_read(dir + "pref/dumps.txt"), Bytes(pasted.begin(), pasted.end())) << "a run never writes it";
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
    Outcome r = run(dir, "wrong.adf", SAMPLE_PROGRAM);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err.rfind("wrong.adf: not a disk of Lumen Drift\nTo use wrong.adf as Disk 1, append these lines to ", 0), 0u)
        << r.err;
    r = run(dir, "sample.adf wrong.adf", SAMPLE_PROGRAM);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "sample.adf: Disk 1, verified dump\n");
    EXPECT_EQ(r.err, "wrong.adf: not a disk of Lumen Drift\n") << "no disk is missing any more: nothing to offer";
}

// With no image given, the program looks in <pref>disks/, then beside
// itself, then in the installed data folder; a disk found earlier wins.
TEST(SampleHeadless, WithoutArgumentsItFindsItsDisk) {
    std::string dir = std::filesystem::canonical(fx_dir()).string() + "/";
    Bytes disk = fx_read(SAMPLE_DISK);
    Outcome r = run(dir, "", SAMPLE_PROGRAM);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("sample-disk1.adf: Disk 1, verified dump\n", 0), 0u) << "the build's own disk: " << r.out;

    // A copy of the program in a folder of its own, as installed.
    const std::string program = dir + "bin/sample";
    std::filesystem::create_directories(dir + "bin");
    std::filesystem::copy_file(SAMPLE_PROGRAM, program);
    r = run(dir, "", program.c_str());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "Lumen Drift is missing: Disk 1\n");

    std::filesystem::create_directories(dir + "share/nuvaris");
    fx_write(dir + "share/nuvaris/sample-disk1.adf", disk);
    r = run(dir, "", program.c_str());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("sample-disk1.adf: Disk 1, verified dump\n", 0), 0u) << r.out;

    // The preference folder's disks/ comes first: every image there is
    // offered as if given, and other files are passed over.
    std::filesystem::create_directories(dir + "pref/disks");
    fx_write(dir + "pref/disks/mine.adf", disk);
    fx_write(dir + "pref/disks/readme.txt", Bytes(5, 'r'));
    r = run(dir, "", program.c_str());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("mine.adf: Disk 1, verified dump\n", 0), 0u) << r.out;
    fx_write(dir + "pref/disks/broken.adf", Bytes(7, 0));
    r = run(dir, "", program.c_str());
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "broken.adf: not an 880 KB double-density ADF\n");
}
#endif

}  // namespace
