// The floppy filesystem reader on OFS and FFS images built from one tree,
// and on images damaged on purpose.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/kickstart/dos/ofs.h"
#include "tests/kickstart/dos/ofs_fixture.h"
#include "tests/support/damaged_disk.h"

namespace {

uint32_t path_block(const std::vector<uint8_t>& image, const std::vector<std::string>& path) {
    uint32_t block = OFS_ROOT_BLOCK;
    for (const std::string& name : path) {
        block = hle_ofs_lookup(image.data(), block, name.c_str());
        if (block == OFS_NOT_FOUND) return block;
    }
    return block;
}

std::vector<uint8_t> read_all(const std::vector<uint8_t>& image, uint32_t header, uint32_t position, uint32_t count) {
    std::vector<uint8_t> out(count + 16, 0xEE);
    uint32_t n = hle_ofs_read(image.data(), header, position, out.data(), count);
    // Nothing beyond the reported count may be written.
    for (size_t i = n; i < out.size(); ++i)
        if (out[i] != 0xEE) ADD_FAILURE() << "byte " << i << " written past the count " << n;
    out.resize(n);
    return out;
}

class OfsBoth : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        image = fixture_image(fixture_tree());
        if (GetParam()) fixture_to_ffs(&image);
    }
    std::vector<uint8_t> image;
};

TEST(OfsHash, MatchesAmigaDosHash) {
    EXPECT_EQ(hle_ofs_hash("c"), 8u);
    EXPECT_EQ(hle_ofs_hash("S"), 24u);
    EXPECT_EQ(hle_ofs_hash("s"), 24u);
    for (const char* name : {"Startup-Sequence", "Libs", "devs", "a-b_c.d", "\xE4pfel"})
        EXPECT_EQ(hle_ofs_hash(name), ofs_hash(name)) << name;
}

TEST_P(OfsBoth, VolumeNameAndDate) {
    char name[40] = "untouched";
    ASSERT_EQ(hle_ofs_volume(image.data(), name), 0);
    EXPECT_STREQ(name, "Test");
    uint32_t d, mi, t;
    hle_ofs_volume_date(image.data(), &d, &mi, &t);
    EXPECT_EQ(d, 5000u);
    EXPECT_EQ(mi, 600u);
    EXPECT_EQ(t, 1234u);
}

TEST(OfsVolume, RejectsWhatIsNotAVolume) {
    std::vector<uint8_t> good = fixture_image(fixture_tree());
    struct Case { const char* what; uint32_t block, offset, value; } cases[] = {
        {"type byte 2", 0, 0, 0x444F5302},
        {"not DOS", 0, 0, 0x4B49434B},
        {"root not a header", 880, 0, 16},
        {"root not ST_ROOT", 880, 508, 2},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = good;
        fixture_put(&image, c.block, c.offset, c.value);
        char name[40] = "untouched";
        EXPECT_EQ(hle_ofs_volume(image.data(), name), -1) << c.what;
        EXPECT_STREQ(name, "untouched") << c.what;
    }
}

TEST_P(OfsBoth, LookupIgnoresLetterCaseOnly) {
    uint32_t s = path_block(image, {"S"});
    ASSERT_NE(s, OFS_NOT_FOUND);
    uint32_t block = hle_ofs_lookup(image.data(), s, "Startup-Sequence");
    ASSERT_NE(block, OFS_NOT_FOUND);
    EXPECT_EQ(hle_ofs_lookup(image.data(), s, "startup-sequence"), block);
    EXPECT_EQ(hle_ofs_lookup(image.data(), s, "STARTUP-SEQUENCE"), block);
    EXPECT_EQ(hle_ofs_lookup(image.data(), s, "Startup_Sequence"), OFS_NOT_FOUND);
    EXPECT_EQ(hle_ofs_lookup(image.data(), s, "Startup-Sequenc"), OFS_NOT_FOUND);
    EXPECT_EQ(hle_ofs_lookup(image.data(), s, "Startup-Sequence2"), OFS_NOT_FOUND);
    EXPECT_EQ(hle_ofs_lookup(image.data(), s, std::string(31, 'a').c_str()), OFS_NOT_FOUND);
    // A file is not a directory to look in only by its hash table contents;
    // an invalid directory block finds nothing.
    EXPECT_EQ(hle_ofs_lookup(image.data(), 1, "S"), OFS_NOT_FOUND);
    EXPECT_EQ(hle_ofs_lookup(image.data(), 5000, "S"), OFS_NOT_FOUND);
}

TEST_P(OfsBoth, EveryNameOfALongHashChainIsFound) {
    uint32_t chain = path_block(image, {"Chain"});
    std::vector<uint32_t> seen;
    uint32_t seed = 100;
    for (const std::string& name : fixture_chain_names()) {
        uint32_t block = hle_ofs_lookup(image.data(), chain, name.c_str());
        ASSERT_NE(block, OFS_NOT_FOUND) << name;
        for (uint32_t other : seen) EXPECT_NE(other, block);
        seen.push_back(block);
        EXPECT_EQ(read_all(image, block, 0, 100), fixture_bytes(30, seed++)) << name;
    }
    EXPECT_EQ(hle_ofs_lookup(image.data(), chain, "Link9999"), OFS_NOT_FOUND);
}

TEST_P(OfsBoth, EntryDescribesFilesAndDirectories) {
    OfsEntry e;
    uint32_t deep = path_block(image, {"a", "b", "c", "deep"});
    ASSERT_EQ(hle_ofs_entry(image.data(), deep, &e), 0);
    EXPECT_EQ(e.sec_type, OFS_ST_FILE);
    EXPECT_EQ(e.size, 700u);
    EXPECT_EQ(e.blocks, 2u);
    EXPECT_STREQ(e.name, "Deep");
    EXPECT_EQ(e.parent, path_block(image, {"A", "B", "C"}));
    EXPECT_EQ(e.days, 5000u);

    uint32_t big = path_block(image, {"Files", "Size100000"});
    ASSERT_EQ(hle_ofs_entry(image.data(), big, &e), 0);
    EXPECT_EQ(e.blocks, GetParam() ? 196u : 205u);

    ASSERT_EQ(hle_ofs_entry(image.data(), path_block(image, {"A"}), &e), 0);
    EXPECT_EQ(e.sec_type, OFS_ST_USERDIR);
    EXPECT_EQ(e.size, 0u);
    EXPECT_EQ(e.blocks, 0u);
    EXPECT_EQ(e.parent, OFS_ROOT_BLOCK);

    ASSERT_EQ(hle_ofs_entry(image.data(), OFS_ROOT_BLOCK, &e), 0);
    EXPECT_EQ(e.sec_type, OFS_ST_ROOT);
    EXPECT_STREQ(e.name, "Test");
    EXPECT_EQ(e.parent, 0u);

    for (uint32_t bad : {0u, 1u, 1760u, 0xFFFFFFFFu}) EXPECT_EQ(hle_ofs_entry(image.data(), bad, &e), -1) << bad;
    // A data block is not a header.
    uint32_t data = fixture_long(image, deep, 308);
    EXPECT_EQ(hle_ofs_entry(image.data(), data, &e), -1);
}

TEST_P(OfsBoth, EveryFileReadsBackAtEveryBlockBoundary) {
    uint32_t per = GetParam() ? 512 : 488;
    for (size_t size : fixture_sizes) {
        std::vector<uint8_t> want = fixture_bytes(size, uint32_t(size));
        uint32_t block = path_block(image, {"Files", "size" + std::to_string(size)});
        ASSERT_NE(block, OFS_NOT_FOUND) << size;
        EXPECT_EQ(read_all(image, block, 0, uint32_t(size) + 100), want) << size;
        // Every boundary, and a byte either side, with reads that cross it.
        for (uint32_t edge = 0; edge <= size; edge += per) {
            for (uint32_t pos : {edge == 0 ? 0 : edge - 1, edge, edge + 1}) {
                for (uint32_t count : {1u, 2u, per, per + 1, 3 * per}) {
                    std::vector<uint8_t> got = read_all(image, block, pos, count);
                    size_t expect = pos >= size ? 0 : std::min<size_t>(count, size - pos);
                    ASSERT_EQ(got.size(), expect) << size << " at " << pos << " count " << count;
                    EXPECT_TRUE(std::equal(got.begin(), got.end(), want.begin() + std::min<size_t>(pos, size)))
                        << size << " at " << pos << " count " << count;
                }
            }
        }
    }
    // A directory has no bytes to read.
    std::vector<uint8_t> buf(16);
    EXPECT_EQ(hle_ofs_read(image.data(), path_block(image, {"A"}), 0, buf.data(), 16), 0u);
}

INSTANTIATE_TEST_SUITE_P(Ofs, OfsBoth, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Ffs" : "Ofs"; });

TEST(OfsRead, PiecesOfAThousandByteFile) {
    OfsNode root;
    root.is_dir = true;
    OfsNode f;
    f.name = "K";
    f.data = fixture_bytes(1000, 3);
    root.children.push_back(f);
    std::vector<uint8_t> image = fixture_image(root);
    uint32_t header = hle_ofs_lookup(image.data(), OFS_ROOT_BLOCK, "k");
    ASSERT_EQ(fixture_long(image, header, 8), 3u);
    EXPECT_EQ(fixture_long(image, fixture_long(image, header, 300), 12), 24u);
    std::vector<uint8_t> got = read_all(image, header, 400, 600);
    EXPECT_EQ(got, std::vector<uint8_t>(f.data.begin() + 400, f.data.end()));
}

// Damage on a copy of the OFS fixture; each case must end in a short or
// empty read (or not found), never outside the image or in a loop.
TEST(OfsDamage, ReadsStopShort) {
    std::vector<uint8_t> good = fixture_image(fixture_tree());
    uint32_t big = path_block(good, {"Files", "Size100000"});
    uint32_t ext = fixture_long(good, big, 504);
    ASSERT_NE(ext, 0u);
    uint32_t second = fixture_long(good, big, 304);
    std::vector<uint8_t> want = fixture_bytes(100000, 100000);

    struct Case { const char* what; uint32_t block, offset, value; uint32_t expect; } cases[] = {
        {"data pointer out of range", big, 304, 1760, 488},
        {"data pointer below 2", big, 304, 1, 488},
        {"data block of the wrong type", second, 0, 2, 488},
        {"data size above 488", second, 12, 489, 488},
        {"data block shorter than the size says", second, 12, 100, 588},
        {"high_seq smaller than the size needs", big, 8, 10, 4880},
        {"extension out of range", big, 504, 99999, 72 * 488},
        {"extension of the wrong type", ext, 0, 2, 72 * 488},
        {"extension pointing back at the header", big, 504, big, 72 * 488},
        {"size past the blocks", big, 324, 0x7FFFFFFF, 100000},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> image = good;
        fixture_put(&image, c.block, c.offset, c.value);
        std::vector<uint8_t> got = read_all(image, big, 0, 200000);
        EXPECT_EQ(got.size(), c.expect) << c.what;
        size_t same = std::min(got.size(), size_t(488));
        EXPECT_TRUE(std::equal(got.begin(), got.begin() + same, want.begin())) << c.what;
    }
}

TEST(OfsDamage, ExtensionLoopEndsAtTheHighSeqCheck) {
    // An extension that names itself holds only its own 72 blocks; reading
    // past them must stop, not wrap around forever.
    std::vector<uint8_t> image = fixture_image(fixture_tree());
    uint32_t big = path_block(image, {"Files", "Size100000"});
    uint32_t ext = fixture_long(image, big, 504);
    fixture_put(&image, ext, 504, ext);
    fixture_put(&image, ext, 8, 72);
    std::vector<uint8_t> buf(200000);
    uint32_t n = hle_ofs_read(image.data(), big, 0, buf.data(), 200000);
    EXPECT_LE(n, 100000u);
}

// A file whose tables all name one data block and whose extension names
// itself, with a size of 4 GB: read whole, a byte at a time (the boot
// script's reader) or in small pieces (a program's Read), it ends at the
// most data blocks a disk can hold, never after gigabytes or in a loop.
TEST_P(OfsBoth, LoopingChainEndsWithinTheDisksBlocks) {
    std::vector<uint8_t> looping = looping_chain_disk(image);
    ASSERT_FALSE(looping.empty());
    const uint32_t header = path_block(looping, {"S", "Startup-Sequence"});
    const uint32_t per = GetParam() ? 512 : 488, most = OFS_BLOCK_COUNT * per;
    std::vector<uint8_t> whole = read_all(looping, header, 0, 4u << 20);
    EXPECT_EQ(whole.size(), most);
    EXPECT_EQ(read_all(looping, header, most, 1).size(), 0u);
    EXPECT_EQ(read_all(looping, header, most - 1, 100).size(), 1u);
    // A byte at a time: the reads end (short) within the disk's blocks.
    uint8_t byte;
    uint32_t position = 0;
    while (position <= most && hle_ofs_read(looping.data(), header, position, &byte, 1) == 1) position++;
    EXPECT_EQ(position, most);
    // Pieces of 100 bytes, as a program reads: the same bytes, the same end.
    std::vector<uint8_t> pieces;
    for (uint32_t at = 0; at <= most;) {
        std::vector<uint8_t> got = read_all(looping, header, at, 100);
        if (got.empty()) break;
        pieces.insert(pieces.end(), got.begin(), got.end());
        at += uint32_t(got.size());
    }
    EXPECT_EQ(pieces, whole);
}

TEST(OfsDamage, LookupSurvivesLoopsAndBadChains) {
    std::vector<uint8_t> good = fixture_image(fixture_tree());
    uint32_t chain = path_block(good, {"Chain"});
    std::vector<std::string> names = fixture_chain_names();
    uint32_t first = hle_ofs_lookup(good.data(), chain, names[0].c_str());
    uint32_t slot = hle_ofs_hash(names[0].c_str());
    uint32_t head = fixture_long(good, chain, 24 + 4 * slot);

    // The chain's head points back at itself: a missing name ends the walk.
    std::vector<uint8_t> image = good;
    fixture_put(&image, head, 496, head);
    EXPECT_EQ(hle_ofs_lookup(image.data(), chain, "Link9999"), OFS_NOT_FOUND);
    // A chain link out of range, or to a block that is not a header, ends it.
    for (uint32_t bad : {1760u, 1u, fixture_long(good, first, 308)}) {
        image = good;
        fixture_put(&image, head, 496, bad);
        EXPECT_EQ(hle_ofs_lookup(image.data(), chain, "Link9999"), OFS_NOT_FOUND) << bad;
    }
    // A slot pointing out of range.
    image = good;
    fixture_put(&image, chain, 24 + 4 * slot, 0xFFFFFFF0);
    EXPECT_EQ(hle_ofs_lookup(image.data(), chain, names[0].c_str()), OFS_NOT_FOUND);
    // A stored name length byte past 30 is read as at most 31 characters.
    image = good;
    image[size_t(first) * 512 + 432] = 255;
    std::memset(&image[size_t(first) * 512 + 433], 'x', 35);
    EXPECT_EQ(hle_ofs_lookup(image.data(), chain, names[0].c_str()), OFS_NOT_FOUND);
    OfsEntry e;
    ASSERT_EQ(hle_ofs_entry(image.data(), first, &e), 0);
    EXPECT_EQ(std::string(e.name), std::string(31, 'x'));
}

}  // namespace
