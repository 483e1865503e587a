// Whole-file reads and atomic writes: only regular files are read, without
// ever waiting on a FIFO; a write that fails for any reason (a folder in
// the way, a missing folder, a full disk) leaves the old file whole and no
// temporary file behind.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/util/files.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

fs::path fresh(const char* name) {
    fs::path dir = fs::path(scratch_dir("files")) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(FilesRead, OnlyRegularFilesAndWithinTheCap) {
    fs::path dir = fresh("read");
    std::ofstream(dir / "ten") << "0123456789";
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    struct Case {
        std::string path;
        size_t max;
        const char* error;  // nullptr: read
    };
    const Case cases[] = {
        {(dir / "ten").string(), 10, nullptr},
        {(dir / "ten").string(), 9, FILES_TOO_LARGE},
        {(dir / "fifo").string(), 100, FILES_NOT_REGULAR},
        {dir.string(), 100, FILES_NOT_REGULAR},
        {"/dev/zero", 100, FILES_NOT_REGULAR},
        {(dir / "absent").string(), 100, "No such file or directory"},
    };
    for (const Case& c : cases) {
        size_t size = 0;
        const char* error = nullptr;
        uint8_t* bytes = files_read(c.path.c_str(), c.max, &size, &error);
        if (!c.error) {
            ASSERT_NE(bytes, nullptr) << c.path << ": " << error;
            EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), size), "0123456789");
        } else {
            EXPECT_EQ(bytes, nullptr) << c.path;
            EXPECT_STREQ(error, c.error) << c.path;
        }
        std::free(bytes);
    }
    // Into a buffer: cut at the cap, and the same refusals.
    char buffer[8];
    const char* error = nullptr;
    EXPECT_EQ(files_read_into((dir / "ten").c_str(), buffer, sizeof buffer, &error), 8);
    EXPECT_EQ(std::string(buffer, 8), "01234567");
    EXPECT_EQ(files_read_into((dir / "fifo").c_str(), buffer, sizeof buffer, &error), -1);
    EXPECT_STREQ(error, FILES_NOT_REGULAR);
}

TEST(FilesWrite, ReplacesWholeOrNotAtAll) {
    fs::path dir = fresh("write");
    const std::string path = (dir / "state.sav").string();
    const std::vector<uint8_t> old(1000, 1), big(3u << 20, 2);
    ASSERT_TRUE(files_write(path.c_str(), old.data(), old.size()));
    EXPECT_EQ(read_file(path), std::string(1000, '\1'));

    // A full disk, as a file size limit: the write fails and the old state
    // stays, with nothing left beside it.
    signal(SIGXFSZ, SIG_IGN);
    rlimit saved;
    getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = 1u << 20;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const char* error = nullptr;
    const bool written = files_write(path.c_str(), big.data(), big.size(), &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_FALSE(written);
    EXPECT_STREQ(error, "File too large");
    EXPECT_EQ(read_file(path), std::string(1000, '\1'));
    EXPECT_EQ(entries(dir), std::vector<std::string>{"state.sav"});

    // A folder in the way, a missing folder, a device: refused, untouched.
    fs::create_directory(dir / "folder");
    for (std::string p : {(dir / "folder").string(), (dir / "missing" / "x").string(), std::string("/dev/null")}) {
        EXPECT_FALSE(files_write(p.c_str(), old.data(), old.size())) << p;
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder"));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(entries(dir), (std::vector<std::string>{"folder", "state.sav"}));

    // Through a link to the file it names; the link stays a link.
    fs::create_symlink(dir / "state.sav", dir / "link");
    ASSERT_TRUE(files_write((dir / "link").c_str(), big.data(), 10));
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(read_file(path), std::string(10, '\2'));
}

}  // namespace
