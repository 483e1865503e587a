// Test helper: hunk files read back block by block.
#include "tests/tools/hunk_parse.h"

#include <gtest/gtest.h>

// Decodes Amiga hunk executables and applies their relocations. hunk_parse takes longs in order
// through one cursor, reports mismatches as test failures and goes on where it can, returning what
// it has when the layout is lost; hunk_relocate then patches those hunks in place. The big-endian
// readers beneath both do not test bounds, so their callers must.
uint32_t hunk_be32(const std::vector<uint8_t>& b, size_t at) {
    return uint32_t(b[at]) << 24 | uint32_t(b[at + 1]) << 16 | uint32_t(b[at + 2]) << 8 | b[at + 3];
}

uint16_t hunk_be16(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] << 8 | b[at + 1]); }

std::vector<ParsedHunk> hunk_parse(const std::vector<uint8_t>& file) {
    std::vector<ParsedHunk> hunks;
    size_t at = 0;
    bool short_file = false;
    // Past the end it yields 0 without moving the cursor and reports the failure only once,
    // however many reads follow.
    auto next = [&]() -> uint32_t {
        if (at + 4 > file.size()) {
            if (!short_file) ADD_FAILURE() << "the file ends inside a block";
            short_file = true;
            return 0;
        }
        at += 4;
        return hunk_be32(file, at - 4);
    };
    EXPECT_EQ(next(), 0x3F3u) << "HUNK_HEADER";
    EXPECT_EQ(next(), 0u) << "resident library names";
    uint32_t count = next();
    EXPECT_EQ(next(), 0u) << "first slot";
    EXPECT_EQ(next(), count - 1) << "last slot";
    // Stops a nonsense count from sizing the vector.
    if (count > 64 || short_file) return hunks;
    hunks.resize(count);
    for (ParsedHunk& h : hunks) h.header_size = next();
    for (ParsedHunk& h : hunks) {
        h.type = next();
        uint32_t longs = next();
        EXPECT_EQ(longs, h.header_size & 0x3FFFFFFF) << "size differs from HUNK_HEADER";
        // A BSS hunk has a size but no bytes in the file, so the cursor stays put.
        if (h.type == 0x3EB) {
            h.bytes.assign(size_t(longs) * 4, 0);
        } else {
            if (at + size_t(longs) * 4 > file.size()) {
                ADD_FAILURE() << "the file ends inside a hunk";
                return hunks;
            }
            h.bytes.assign(file.begin() + long(at), file.begin() + long(at + size_t(longs) * 4));
            at += size_t(longs) * 4;
        }
        uint32_t block = next();
        if (block == 0x3EC) {
            // Relocations come in groups of count, target hunk and that many offsets; a count of 0
            // ends the list.
            for (uint32_t n = next(); n != 0 && !short_file; n = next()) {
                uint32_t target = next();
                EXPECT_LT(target, count) << "relocation to a missing hunk";
                for (uint32_t i = 0; i < n; ++i) {
                    uint32_t offset = next();
                    EXPECT_LE(offset + 4, h.bytes.size()) << "relocation outside its hunk";
                    EXPECT_EQ(offset % 2, 0u) << "relocation at an odd offset";
                    h.relocs.insert({offset, target});
                }
            }
            block = next();
        }
        EXPECT_EQ(block, 0x3F2u) << "HUNK_END";
    }
    EXPECT_EQ(at, file.size()) << "bytes after the last hunk";
    return hunks;
}

void hunk_relocate(std::vector<ParsedHunk>* hunks, const std::vector<uint32_t>& base) {
    for (ParsedHunk& h : *hunks)
        for (auto [offset, target] : h.relocs) {
            if (offset + 4 > h.bytes.size() || target >= base.size()) continue;
            // The stored long is an offset within the target hunk: 0x14 with base 0x30000 becomes
            // 0x30014. A second call would add the base again.
            uint32_t v = hunk_be32(h.bytes, offset) + base[target];
            for (int i = 0; i < 4; ++i) h.bytes[offset + i] = uint8_t(v >> (24 - 8 * i));
        }
}
