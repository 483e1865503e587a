// The tests' own OFS reader. Every field the format defines is checked
// against what the walk expects; a problem is recorded, never thrown, so a
// test sees them all at once.
#include "tests/tools/adf_walk.h"

#include <set>

namespace {

// Rebuilds files, directories and volume fields from an image of 512-byte blocks while testing the
// links between them. adf_walk checks the image size first, since later reads index by block, then
// the boot blocks and the root; from there Walker descends through directory and file. Blocks
// reached on the way go into one shared set, which stops loops and is finally compared with the
// disk's bitmap, so that comparison has to come after the whole walk.
constexpr uint32_t kBlocks = 1760, kRoot = 880;

struct Walker {
    const std::vector<uint8_t>& image;
    AdfWalk* out;
    std::set<uint32_t> used;

    uint32_t at(uint32_t block, uint32_t offset) const { return adf_long(image, block, offset); }

    void problem(const std::string& where, const std::string& what) { out->problems.push_back(where + ": " + what); }

    // Blocks 0 and 1 hold the bootblock, so no pointer may name them. Zero is refused too, which
    // makes claim report a hole in a file's block table.
    bool valid(uint32_t block) const { return block >= 2 && block < kBlocks; }

    // Claims a block for one use; a block reached twice is a broken image.
    bool claim(uint32_t block, const std::string& where) {
        if (!valid(block)) {
            problem(where, "block number " + std::to_string(block) + " is outside the disk");
            return false;
        }
        if (!used.insert(block).second) {
            problem(where, "block " + std::to_string(block) + " is used twice");
            return false;
        }
        return true;
    }

    // The stored checksum makes the 128 longs of a block add up to 0 modulo 2^32, so it can be
    // summed along with the rest.
    void sum_zero(uint32_t block, const std::string& where) {
        uint32_t sum = 0;
        for (uint32_t o = 0; o < 512; o += 4) sum += at(block, o);
        if (sum != 0) problem(where, "checksum of block " + std::to_string(block) + " is wrong");
    }

    // Indexes the image directly, so the block must be valid. With the length capped at 30 the
    // name ends at byte 462 at the latest, inside its block whatever the length byte says.
    std::string name(uint32_t block) const {
        uint32_t length = image[block * 512 + 432];
        if (length > 30) length = 30;
        return std::string(reinterpret_cast<const char*>(&image[block * 512 + 433]), length);
    }

    // Gathers the data by following the header's block table and then each extension's. Wrong
    // fields are noted and the walk goes on, but a count above 72 or a refused block ends it
    // early, and the file then gets no entry in files.
    void file(uint32_t header, const std::string& path) {
        uint32_t size = at(header, 324);
        if (at(header, 4) != header) problem(path, "header_key is not the header's own block");
        std::vector<uint8_t> bytes;
        uint32_t table = header, seq = 1, previous = 0;
        // A data block carries 488 bytes after its 24-byte header, rounded up: size 0 gives 0
        // blocks, 488 gives 1 and 489 gives 976 / 488 = 2.
        uint32_t expected_blocks = (size + 487) / 488;
        while (table) {
            uint32_t count = at(table, 8);
            if (count > 72) {
                problem(path, "high_seq above 72");
                return;
            }
            for (uint32_t i = 0; i < count; ++i, ++seq) {
                // The table fills downward: entry 0 sits at offset 308 and entry 71 at 308 - 284 =
                // 24.
                uint32_t data = at(table, 308 - 4 * i);
                if (!claim(data, path)) return;
                if (seq == 1 && at(header, 16) != data) problem(path, "first_data is not the first data block");
                if (previous && at(previous, 16) != data) problem(path, "next_data chain breaks");
                if (at(data, 0) != 8) problem(path, "data block type is not 8");
                if (at(data, 4) != header) problem(path, "data block names another header");
                if (at(data, 8) != seq) problem(path, "data block sequence number is wrong");
                uint32_t n = at(data, 12);
                bool last = seq == expected_blocks;
                if (n > 488 || (!last && n != 488)) problem(path, "data block size " + std::to_string(n));
                sum_zero(data, path);
                if (n <= 488) bytes.insert(bytes.end(), image.begin() + data * 512 + 24, image.begin() + data * 512 + 24 + n);
                previous = data;
            }
            uint32_t next = at(table, 504);
            if (next) {
                if (count != 72) problem(path, "an extension follows a table that is not full");
                // A table already visited is refused here, so a circular extension chain cannot
                // keep the loop going.
                if (!claim(next, path)) return;
                ++out->extension_blocks;
                if (at(next, 0) != 16 || at(next, 4) != next || at(next, 500) != header || at(next, 508) != uint32_t(-3))
                    problem(path, "extension block " + std::to_string(next) + " has wrong fields");
                sum_zero(next, path);
            }
            table = next;
        }
        if (previous && at(previous, 16) != 0) problem(path, "last data block has a successor");
        // seq starts at 1 and steps once per block, so seq - 1 is the number of blocks read.
        if (seq - 1 != expected_blocks) problem(path, "data block count does not match the size");
        if (bytes.size() != size) problem(path, "byte size does not match the data");
        out->files[path] = bytes;
    }

    // The 72 slots start at offset 24; entries sharing a slot are linked through the long at 496,
    // with 0 ending the chain. The caller must have claimed dir already.
    void directory(uint32_t dir, const std::string& prefix) {
        for (uint32_t slot = 0; slot < 72; ++slot) {
            for (uint32_t b = at(dir, 24 + 4 * slot); b; b = at(b, 496)) {
                // Gives up this chain only, which also breaks a loop in it; the remaining slots
                // are still walked.
                if (!claim(b, prefix + "<chain>")) break;
                std::string entry = name(b);
                std::string path = prefix + entry;
                sum_zero(b, path);
                if (at(b, 0) != 2) problem(path, "header type is not 2");
                if (at(b, 500) != dir) problem(path, "parent is not the directory holding it");
                if (adf_hash(entry) != slot) problem(path, "sits in hash slot " + std::to_string(slot));
                // Read as signed, so 0xFFFFFFFD becomes -3, a file header; 2 marks a directory.
                int32_t sec = int32_t(at(b, 508));
                if (sec == 2) {
                    if (at(b, 4) != b) problem(path, "header_key is not the directory's own block");
                    out->dirs.push_back(path);
                    directory(b, path + "/");
                } else if (sec == -3) {
                    file(b, path);
                } else {
                    problem(path, "secondary type " + std::to_string(sec));
                }
            }
        }
    }
};

}  // namespace

// Longs are big-endian. A position past the end reads as 0, so a wild block number taken from the
// image does no harm here.
uint32_t adf_long(const std::vector<uint8_t>& image, uint32_t block, uint32_t offset) {
    size_t p = size_t(block) * 512 + offset;
    if (p + 4 > image.size()) return 0;
    return uint32_t(image[p]) << 24 | uint32_t(image[p + 1]) << 16 | uint32_t(image[p + 2]) << 8 | image[p + 3];
}

// Letters a to z are folded to upper case, so "a" and "A" share a slot: h starts at the length 1,
// becomes 1 * 13 + 65 = 78, and 78 % 72 gives slot 6.
uint32_t adf_hash(const std::string& name) {
    uint32_t h = uint32_t(name.size());
    for (char c : name) {
        uint32_t u = (c >= 'a' && c <= 'z') ? uint32_t(c - 'a' + 'A') : uint8_t(c);
        h = (h * 13 + u) & 0x7FF;
    }
    return h % 72;
}

AdfWalk adf_walk(const std::vector<uint8_t>& image) {
    AdfWalk result;
    if (image.size() != kBlocks * 512) {
        result.problems.push_back("image is " + std::to_string(image.size()) + " bytes");
        return result;
    }
    Walker w{image, &result, {}};
    if (image[0] != 'D' || image[1] != 'O' || image[2] != 'S' || image[3] != 0) w.problem("bootblock", "not DOS\\0");
    if (w.at(0, 8) != kRoot) w.problem("bootblock", "root block is not 880");
    uint32_t sum = 0;
    for (uint32_t o = 0; o < 1024; o += 4) {
        uint32_t v = w.at(0, o);
        sum += v;
        // A sum smaller than the value just added has overflowed: 0xFFFFFFFF + 2 leaves 1, and the
        // carry makes it 2.
        if (sum < v) ++sum;  // carry wraps around
    }
    // Kept as a flag and not as a problem, since a disk that does not boot can still be sound.
    result.boot_checksum_ok = sum == 0xFFFFFFFF;

    if (w.at(kRoot, 0) != 2 || w.at(kRoot, 508) != 1 || w.at(kRoot, 12) != 72) w.problem("root", "wrong type fields");
    w.sum_zero(kRoot, "root");
    result.volume = w.name(kRoot);
    result.root_days = w.at(kRoot, 420);
    result.root_minutes = w.at(kRoot, 424);
    result.root_ticks = w.at(kRoot, 428);
    uint32_t bitmap = w.at(kRoot, 316);
    if (w.at(kRoot, 312) != 0xFFFFFFFF) w.problem("root", "bitmap not flagged valid");
    w.used.insert(kRoot);
    w.claim(bitmap, "bitmap");
    w.directory(kRoot, "");

    // The bitmap must free exactly the blocks the walk did not reach.
    uint32_t bsum = 0;
    for (uint32_t o = 0; o < 512; o += 4) bsum += w.at(bitmap, o);
    if (bsum != 0) w.problem("bitmap", "checksum is wrong");
    int wrong = 0;
    for (uint32_t b = 2; b < kBlocks; ++b) {
        uint32_t i = b - 2;
        // A set bit means free. The first long is the checksum, so block 2 is bit 0 of the long at
        // offset 4, and block 34 (i = 32) is bit 0 of the one at offset 8.
        bool free = (w.at(bitmap, 4 + 4 * (i / 32)) >> (i % 32)) & 1;
        // Free and used must be opposites, so equal values are an error in either direction.
        if (free == (w.used.count(b) > 0)) ++wrong;
    }
    if (wrong) w.problem("bitmap", std::to_string(wrong) + " blocks marked wrongly");
    return result;
}
