// The real boot disks in the shared test data: each bootblock reads its
// program with DoIO on the boot request, switches the motor off and jumps
// there; the program must be in chip RAM byte for byte and running.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/run_program.h"

namespace {

TEST(SharedDisks, EachBootsIntoItsProgram) {
    const std::string root = std::string(SHARED_DIR) + "/disks";
    if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no shared test data at " << root;
    const char* const disks[] = {"000.trackdisk", "001.simple_image", "003.music", "004.copper_bars",
                                 "006.simple_blit"};
    for (const char* name : disks) {
        std::string adf = root + "/" + name + "/disk.adf";
        std::string dir = scratch_dir("shared");
        std::filesystem::remove(dir + "/chip.bin");  // judged on this run's dump only
        ProgramResult r = run_program(ANYDISK_BIN, {"--headless", "--frames", "10", "--pref", dir + "/pref",
                                                    "--dump", dir + "/chip.bin", adf});
        EXPECT_EQ(r.status, 0) << name << "\n" << r.err;
        EXPECT_NE(r.out.find("reads 2, loads 2"), std::string::npos) << name << "\n" << r.out;
        EXPECT_NE(r.out.find("  exec -456: 2 calls"), std::string::npos) << name;  // the read and TD_MOTOR
        EXPECT_NE(r.out.find("load 2: DF0=disk1 ADF 0x000400 +0x"), std::string::npos) << name;
        // Its first 64 bytes (start-up code; its copper lists follow and get patched)
        // sit where the bootblock read them.
        std::string disk = read_file(adf), chip = read_file(dir + "/chip.bin");
        ASSERT_EQ(chip.size(), 524288u) << name;
        EXPECT_EQ(chip.substr(0x70000, 64), disk.substr(0x400, 64)) << name;
        size_t at = r.out.find("instructions ");
        ASSERT_NE(at, std::string::npos);
        EXPECT_GT(std::stoull(r.out.substr(at + 13)), 100000u) << name;  // the CPU ran the program
    }
}

}  // namespace
