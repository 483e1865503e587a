// Rewind against real runs: going back k frames gives, byte for byte, the
// state (picture included) the machine had then, and playing the same input
// again gives the state the first run had; a disk write is a floor rewind
// does not go below; a script's `rewind` takes frames back headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/amiga.h"
#include "runtime/boot.h"
#include "runtime/rewind.h"
#include "runtime/run.h"
#include "runtime/state.h"
#include "tests/support/run_program.h"

namespace {

std::vector<uint8_t> read_image(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
}

std::vector<uint8_t> snapshot(Machine* m) {
    static std::vector<uint8_t> buf(STATE_BUFFER_SIZE);
    return std::vector<uint8_t>(buf.begin(), buf.begin() + long(state_save(m, buf.data())));
}

// The input of frame f, the same in a replay: the ship (or whatever the
// disk runs) moved and fired in a pattern that changes often.
void input(Machine* m) {
    uint32_t f = m->frame_count;
    int bits = (f / 40 % 3 == 0 ? 8 : f / 40 % 3 == 1 ? 4 : 0) | (f % 7 < 3 ? 0x10 : 0);
    amiga_joystick(m, 1, bits);
}

void frames(Machine* m, RewindRing* ring, int n) {
    for (int i = 0; i < n; i++) {
        input(m);
        ASSERT_EQ(amiga_run_frame(m), 0) << m->fatal_msg;
        rewind_capture(ring, m);
    }
}

Machine* boot(std::vector<uint8_t>& image) {
    static Machine* m = new Machine;
    amiga_init(m);
    amiga_attach(m, 0, image.data(), 0);
    for (int d = 0; d < 4; d++) amiga_insert(m, d, d == 0 ? 0 : -1);
    EXPECT_EQ(amiga_boot(m), 0) << m->fatal_msg;
    return m;
}

void back_and_again(const std::string& disk) {
    std::vector<uint8_t> image = read_image(disk);
    ASSERT_EQ(image.size(), size_t(AMIGA_DISK_SIZE)) << disk;
    Machine* m = boot(image);
    static RewindRing ring;
    rewind_configure(&ring, 3000, size_t(64) << 20);
    frames(m, &ring, 100);
    for (int k : {1, 49, 1500}) {
        SCOPED_TRACE(disk + ", k = " + std::to_string(k));
        frames(m, &ring, k);  // enough past for this k
        std::vector<uint8_t> before = snapshot(m);
        frames(m, &ring, k);
        std::vector<uint8_t> after = snapshot(m);
        uint32_t frame = m->frame_count;
        for (int i = 0; i < k; i++) ASSERT_EQ(rewind_step(&ring, m), nullptr) << "step " << i;
        EXPECT_EQ(m->frame_count, frame - uint32_t(k));
        EXPECT_TRUE(snapshot(m) == before) << "the state k frames back differs";
        frames(m, &ring, k);
        EXPECT_TRUE(snapshot(m) == after) << "the replay differs from the first run";
    }
    EXPECT_LE(ring.bytes, size_t(64) << 20);
    rewind_configure(&ring, 0, 0);
}

TEST(Rewind, TakesBackFramesExactlyOnTheSample) { back_and_again(SAMPLE_DISK); }

TEST(Rewind, TakesBackFramesExactlyOnASharedDisk) {
    std::string disk = std::string(SHARED_DIR) + "/disks/003.music/disk.adf";
    if (!std::filesystem::exists(disk)) GTEST_SKIP() << "no shared disks at " << SHARED_DIR;
    back_and_again(disk);
}

TEST(Rewind, StopsAtTheOldestFrameAndAtADiskWrite) {
    std::vector<uint8_t> image = read_image(SAMPLE_DISK);
    Machine* m = boot(image);
    static RewindRing ring;
    rewind_configure(&ring, 10, size_t(64) << 20);
    uint32_t base = m->frame_count;
    frames(m, &ring, 30);
    EXPECT_EQ(rewind_depth(&ring), 10u);  // the limit drops the oldest
    for (int i = 0; i < 10; i++) ASSERT_EQ(rewind_step(&ring, m), nullptr);
    EXPECT_STREQ(rewind_step(&ring, m), "nothing to rewind");
    EXPECT_EQ(m->frame_count, base + 20);

    frames(m, &ring, 5);
    EXPECT_EQ(rewind_depth(&ring), 5u);
    m->roles[0].writes++;  // what trackdisk counts on a write
    frames(m, &ring, 3);
    EXPECT_EQ(rewind_depth(&ring), 2u) << "the frames before the write stay taken";
    ASSERT_EQ(rewind_step(&ring, m), nullptr);
    ASSERT_EQ(rewind_step(&ring, m), nullptr);
    EXPECT_STREQ(rewind_step(&ring, m), "nothing to rewind");
    EXPECT_EQ(m->frame_count, base + 26) << "back to the frame that wrote, no further";

    rewind_configure(&ring, 0, 0);
    frames(m, &ring, 2);
    EXPECT_EQ(rewind_depth(&ring), 0u) << "off keeps nothing";
}

TEST(Rewind, AScriptTakesFramesBack) {
    // The same frame's picture twice, once after a rewind: the shots match,
    // and the frame count went back.
    std::string dir = ::testing::TempDir() + "rewind_script";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir + "/s.txt") << "wait 60\nfire\nwait 40\nshot a\nwait 30\nrewind 30\nshot b\nrewind 5000\n";
    ProgramResult r = run_program(SAMPLE_BIN, {"--headless", "--pref", dir, "--script", dir + "/s.txt", "--shot-dir",
                                               dir, SAMPLE_DISK});
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("script error: line 8: rewind 5000: nothing to rewind after"), std::string::npos) << r.err;
    std::vector<uint8_t> a = read_image(dir + "/a.png"), b = read_image(dir + "/b.png");
    ASSERT_FALSE(a.empty());
    EXPECT_TRUE(a == b) << "the picture 30 frames back is not the one shown then";

    std::ofstream(dir + "/bad.txt") << "rewind 0\n";
    r = run_program(SAMPLE_BIN, {"--headless", "--pref", dir, "--script", dir + "/bad.txt", SAMPLE_DISK});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("expected `rewind <frames>`"), std::string::npos) << r.err;
}

} // namespace
