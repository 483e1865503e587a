// Disks written by the OFS builder, read back by the tests' own walker:
// the fixture disk the build makes, the sample game's disk, and disks made
// here for the sizes and names where a layout goes wrong.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>

#include "tests/tools/adf_walk.h"
#include "tests/tools/tool_run.h"

namespace fs = std::filesystem;

namespace {

// Checks disk images by walking them with adf_walk and comparing the files found with the bytes
// that were put in. Two tests read images the build already made; the other two write host files
// to a scratch folder, run the builder and walk its output only after status 0. The walker's
// problems are joined into one string, so that a failed comparison with "" prints them all at
// once.
std::string joined(const std::vector<std::string>& lines) {
    std::string all;
    for (const std::string& l : lines) all += l + "\n";
    return all;
}

// A linear congruential generator, so the same size and seed give the same bytes on each run. Bits
// 16 to 23 are taken because the lowest bits of such a generator repeat after a few steps.
std::vector<uint8_t> pattern(size_t size, uint32_t seed) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) {
        seed = seed * 1103515245u + 12345u;
        bytes[i] = uint8_t(seed >> 16);
    }
    return bytes;
}

}  // namespace

TEST(OfsBuild, FixtureDiskReadsBackFileForFile) {
    AdfWalk walk = adf_walk(tool_read(TOOLS_FIXTURES "/fixture.adf"));
    EXPECT_EQ(joined(walk.problems), "");
    EXPECT_TRUE(walk.boot_checksum_ok);
    EXPECT_EQ(walk.volume, "Fixture");

    // Paths relative to the source tree match the walker's keys. The two files added below come
    // from the build and not from the tree.
    std::map<std::string, std::vector<uint8_t>> expected;
    for (const auto& e : fs::recursive_directory_iterator(TOOLS_TREE))
        if (e.is_regular_file())
            expected[fs::relative(e.path(), TOOLS_TREE).generic_string()] = tool_read(e.path().string());
    expected["C/Sections"] = tool_read(TOOLS_FIXTURES "/hunk_sections");
    expected["Data/Long.txt"] = tool_read(TOOLS_FIXTURES "/long_file.txt");
    // The header lists 72 data blocks and the first extension 72 more, so only a file beyond 144
    // blocks needs a second extension.
    ASSERT_GT(expected["Data/Long.txt"].size(), 144u * 488) << "the long file must need two extension blocks";
    // Comparing whole maps also catches a file on the disk that nobody asked for.
    EXPECT_EQ(walk.files, expected);
    EXPECT_EQ(walk.extension_blocks, 2);
    for (const char* dir : {"C", "Data", "Docs", "Docs/Deeper", "Empty", "Empty/Nested", "S"})
        EXPECT_NE(std::find(walk.dirs.begin(), walk.dirs.end(), dir), walk.dirs.end()) << dir;

    // The standard bootblock is the raw-linked one, with the checksum filled in.
    std::vector<uint8_t> image = tool_read(TOOLS_FIXTURES "/fixture.adf");
    std::vector<uint8_t> boot = tool_read(TOOLS_FIXTURES "/tools_test_disk_files/bootblock.bin");
    ASSERT_GT(boot.size(), 12u);
    // The first 12 bytes are left out because the checksum among them differs from the linked
    // binary; the size check above keeps begin() + 12 in range.
    EXPECT_TRUE(std::equal(boot.begin() + 12, boot.end(), image.begin() + 12));
    EXPECT_TRUE(std::all_of(image.begin() + long(boot.size()), image.begin() + 1024, [](uint8_t b) { return b == 0; }));
}

TEST(OfsBuild, SampleDiskAndItsCatalogueRow) {
    std::vector<uint8_t> image = tool_read(TOOLS_SAMPLE_ADF);
    AdfWalk walk = adf_walk(image);
    EXPECT_EQ(joined(walk.problems), "");
    EXPECT_TRUE(walk.boot_checksum_ok);
    EXPECT_EQ(walk.volume, "Sample");
    ASSERT_EQ(walk.files.count("S/Startup-Sequence"), 1u);
    ASSERT_EQ(walk.files.count("C/Sample"), 1u);
    // With block 0 and offset 0, adf_long serves as a plain big-endian read of the file's first
    // long.
    EXPECT_EQ(adf_long(walk.files["C/Sample"], 0, 0), 0x3F3u) << "C/Sample is a hunk executable";

    std::vector<uint8_t> row = tool_read(TOOLS_SAMPLE_CATALOGUE);
    std::string text(row.begin(), row.end());
    char line[128];
    // The row must hold the CRC-32 of the whole image as eight lower-case hex digits, zeros in
    // front included.
    std::snprintf(line, sizeof line, "dump %08lx disk1 - verified ",
                  crc32(crc32(0, Z_NULL, 0), image.data(), uInt(image.size())));
    EXPECT_NE(text.find(line), std::string::npos) << text;
}

// File sizes around every boundary of the layout, and names that share a
// hash slot so that chains are walked, in one disk.
TEST(OfsBuild, SizesAndHashChainsAtTheirBoundaries) {
    std::string dir = tool_scratch("sizes");
    std::vector<std::string> args = {"-o", dir + "/out.adf", "--volume", "Sizes"};
    std::map<std::string, std::vector<uint8_t>> expected;
    // The sizes lie on and around one data block (488 bytes), a full header table (72 blocks,
    // 35136 bytes) and a full first extension (144 blocks, 70272 bytes).
    const size_t sizes[] = {0, 1, 487, 488, 489, 72 * 488, 72 * 488 + 1, 144 * 488, 144 * 488 + 1};
    for (size_t size : sizes) {
        std::string name = "Size" + std::to_string(size);
        // Seeding with the size gives each file its own bytes, so mixed-up blocks show.
        expected[name] = pattern(size, uint32_t(size));
        tool_write(dir + "/" + name, expected[name]);
        args.insert(args.end(), {"--file", name + "=" + dir + "/" + name});
    }
    // Three names in the same slot, in mixed case.
    std::vector<std::string> same;
    // Number 0 gives "CHAIN0", which hashes like "chain0" because case is folded, so it is the
    // first match; odd numbers are in lower case.
    for (int i = 0; same.size() < 3; ++i) {
        std::string name = (i % 2 ? "chain" : "CHAIN") + std::to_string(i);
        if (adf_hash(name) == adf_hash("chain0")) same.push_back(name);
    }
    for (const std::string& name : same) {
        // Each file holds its own name, so two entries swapped within the chain would be noticed.
        expected["Sub/" + name] = std::vector<uint8_t>(name.begin(), name.end());
        tool_write(dir + "/" + name, expected["Sub/" + name]);
        args.insert(args.end(), {"--file", "Sub/" + name + "=" + dir + "/" + name});
    }
    ToolResult r = tool_run(TOOLS_OFS_BUILD, args);
    ASSERT_EQ(r.status, 0) << r.errors;
    AdfWalk walk = adf_walk(tool_read(dir + "/out.adf"));
    EXPECT_EQ(joined(walk.problems), "");
    EXPECT_FALSE(walk.boot_checksum_ok) << "no bootblock given: the disk must not boot";
    EXPECT_EQ(walk.files, expected);
    // Up to 72 * 488 bytes the header's own table is enough and no extension is counted.
    EXPECT_EQ(walk.extension_blocks, 1 + 1 + 2) << "72*488+1, 144*488 and 144*488+1 bytes";
}

TEST(OfsBuild, FullDiskFitsAndOutputIsDeterministic) {
    std::string dir = tool_scratch("full");
    // 1731 data blocks + 24 extension blocks + the header = every free block.
    std::vector<uint8_t> big = pattern(1731 * 488, 7);
    tool_write(dir + "/big", big);
    std::vector<std::string> args = {"--file", "Big=" + dir + "/big", "--date", "5000:720:25"};
    for (const char* out : {"/a.adf", "/b.adf"}) {
        std::vector<std::string> with = {"-o", dir + out};
        with.insert(with.end(), args.begin(), args.end());
        ToolResult r = tool_run(TOOLS_OFS_BUILD, with);
        ASSERT_EQ(r.status, 0) << r.errors;
    }
    std::vector<uint8_t> a = tool_read(dir + "/a.adf");
    EXPECT_EQ(a, tool_read(dir + "/b.adf"));
    AdfWalk walk = adf_walk(a);
    EXPECT_EQ(joined(walk.problems), "");
    EXPECT_EQ(walk.files["Big"], big);
    EXPECT_EQ(walk.root_days, 5000u);
    EXPECT_EQ(walk.root_minutes, 720u);
    EXPECT_EQ(walk.root_ticks, 25u);
    // Long 0 is the checksum. The 1758 blocks from block 2 on take 55 longs of 32 bits, so the
    // last two bits, which stand for no block, must be 0 as well.
    for (uint32_t i = 1; i <= 55; ++i) EXPECT_EQ(adf_long(a, 881, 4 * i), 0u) << "bitmap long " << i << " shows a free block";
}
