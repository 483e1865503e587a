// The OFS image writer. Blocks are handed out from the root upward, then
// from block 2 to the root, in a fixed walk of the tree (children sorted by
// name) so that the output depends on nothing but the input.
#include "tools/ofs_build.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns a tree of nodes into a floppy image held in memory. ofs_build checks names and sums the
// space through ofs_survey before it writes, so the writing helpers carry no error paths.
// ofs_write_dir then recurses over the tree, taking blocks from ofs_take and filling them with
// big-endian longs through ofs_put. A checksum covers all 512 bytes of its block, so ofs_seal must
// follow the last change to that block. The used flags gathered on the way become the bitmap at
// the end.
constexpr uint32_t OFS_BITMAP = OFS_ROOT + 1;
constexpr uint32_t T_HEADER = 2, T_DATA = 8, T_LIST = 16;
constexpr uint32_t ST_ROOT = 1, ST_USERDIR = 2, ST_FILE = uint32_t(-3);

struct OfsWriter {
    std::vector<uint8_t> image;
    // Indexed by block number; the bitmap is written as its inverse.
    std::vector<bool> used;
    uint32_t next = OFS_BITMAP + 1;
    OfsDate date;
};

uint8_t ofs_upper(uint8_t c) { return (c >= 'a' && c <= 'z') ? uint8_t(c - 32) : c; }

// Offsets count bytes within the block and are not checked; the byte order is fixed here, whatever
// the host uses.
void ofs_put(OfsWriter* w, uint32_t block, uint32_t offset, uint32_t v) {
    uint8_t* p = w->image.data() + size_t(block) * 512 + offset;
    p[0] = uint8_t(v >> 24), p[1] = uint8_t(v >> 16), p[2] = uint8_t(v >> 8), p[3] = uint8_t(v);
}

uint32_t ofs_get(const OfsWriter* w, uint32_t block, uint32_t offset) {
    const uint8_t* p = w->image.data() + size_t(block) * 512 + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Stores a length byte, then the characters. The 30-character limit of ofs_name_ok keeps a name at
// 432 within bytes 432 to 462, clear of the root's date at 472.
void ofs_put_name(OfsWriter* w, uint32_t block, uint32_t offset, const std::string& name) {
    uint8_t* p = w->image.data() + size_t(block) * 512 + offset;
    p[0] = uint8_t(name.size());
    std::memcpy(p + 1, name.data(), name.size());
}

void ofs_put_date(OfsWriter* w, uint32_t block, uint32_t offset) {
    ofs_put(w, block, offset, w->date.days);
    ofs_put(w, block, offset + 4, w->date.minutes);
    ofs_put(w, block, offset + 8, w->date.ticks);
}

// Makes the longs of a block sum to zero through the long at offset.
void ofs_seal(OfsWriter* w, uint32_t block, uint32_t offset) {
    // Clearing the field first keeps an old checksum out of the sum, so a block can be sealed
    // again after a change. If the other longs sum to 0x10, the field becomes 0xFFFFFFF0.
    ofs_put(w, block, offset, 0);
    uint32_t sum = 0;
    for (uint32_t i = 0; i < 512; i += 4) sum += ofs_get(w, block, i);
    ofs_put(w, block, offset, uint32_t(0) - sum);
}

// Has no check for a full disk: ofs_build must have compared the need with OFS_FREE_BLOCKS. The
// walk gives 882 to 1759, then 2 to 879, which is 878 + 878 = 1756 blocks, and so never reaches
// the root or bitmap within that limit.
uint32_t ofs_take(OfsWriter* w) {
    uint32_t b = w->next;
    w->used[b] = true;
    w->next = (b + 1 == OFS_BLOCKS) ? 2 : b + 1;
    return b;
}

void ofs_write_file(OfsWriter* w, const OfsNode& file, uint32_t header, uint32_t parent) {
    // Rounds up: 976 bytes take 2 data blocks and 977 take 3. An empty file takes none and is a
    // header alone.
    uint32_t count = uint32_t((file.data.size() + OFS_DATA_PER_BLOCK - 1) / OFS_DATA_PER_BLOCK);
    ofs_put(w, header, 0, T_HEADER);
    ofs_put(w, header, 4, header);
    ofs_put(w, header, 324, uint32_t(file.data.size()));
    ofs_put_date(w, header, 420);
    ofs_put_name(w, header, 432, file.name);
    ofs_put(w, header, 500, parent);
    ofs_put(w, header, 508, ST_FILE);

    uint32_t table = header;  // the header, then each extension block, holds 72 pointers
    uint32_t previous_data = 0;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t slot = k % OFS_POINTERS;
        // A new table is taken only when another data block needs it, at k = 72, 144 and so on.
        // This must agree with ofs_file_blocks, or the space check would be wrong.
        if (k > 0 && slot == 0) {
            uint32_t ext = ofs_take(w);
            ofs_put(w, ext, 0, T_LIST);
            ofs_put(w, ext, 4, ext);
            ofs_put(w, ext, 500, header);
            ofs_put(w, ext, 508, ST_FILE);
            ofs_put(w, table, 504, ext);
            table = ext;
        }
        uint32_t data = ofs_take(w);
        uint32_t done = k * OFS_DATA_PER_BLOCK;
        // Only the last block can be short: 1000 bytes are split into 488, 488 and 24.
        uint32_t n = std::min<uint32_t>(OFS_DATA_PER_BLOCK, uint32_t(file.data.size()) - done);
        ofs_put(w, data, 0, T_DATA);
        ofs_put(w, data, 4, header);
        ofs_put(w, data, 8, k + 1);
        ofs_put(w, data, 12, n);
        std::memcpy(w->image.data() + size_t(data) * 512 + 24, file.data.data() + done, n);
        // Data pointers fill the table downward, slot 0 at 308 and slot 71 at 24, while directory
        // hash slots run upward from 24.
        ofs_put(w, table, 308 - 4 * slot, data);
        // Rewritten for each block, so it ends as the number of pointers in this table; the
        // sealing loop below relies on it.
        ofs_put(w, table, 8, slot + 1);
        if (k == 0) ofs_put(w, header, 16, data);
        // Zero can stand for "no previous block" because block 0 is never handed out. The last
        // data block keeps a zero link.
        if (previous_data) ofs_put(w, previous_data, 16, data);
        previous_data = data;
    }
    // Data blocks first: each is sealed once its successor is known.
    for (uint32_t t = header; t; t = ofs_get(w, t, 504)) {
        uint32_t n = ofs_get(w, t, 8);
        for (uint32_t i = 0; i < n; ++i) ofs_seal(w, ofs_get(w, t, 308 - 4 * i), 20);
        // For the header this seal is provisional: ofs_write_dir may still add a chain link to it
        // and seals it again.
        ofs_seal(w, t, 20);
    }
}

// Fills the hash table of a directory whose own header is already written, and leaves sealing that
// block to the caller. Child headers are sealed here, after their links are in place.
void ofs_write_dir(OfsWriter* w, const OfsNode& dir, uint32_t block) {
    std::vector<const OfsNode*> order;
    for (const OfsNode& child : dir.children) order.push_back(&child);
    std::sort(order.begin(), order.end(), [](const OfsNode* a, const OfsNode* b) { return a->name < b->name; });

    std::vector<uint32_t> blocks;
    for (const OfsNode* child : order) {
        // The child's header block is taken before anything inside it, so a directory's contents
        // follow its header in the allocation order.
        uint32_t b = ofs_take(w);
        blocks.push_back(b);
        if (child->is_dir) {
            ofs_put(w, b, 0, T_HEADER);
            ofs_put(w, b, 4, b);
            ofs_put_date(w, b, 420);
            ofs_put_name(w, b, 432, child->name);
            ofs_put(w, b, 500, block);
            ofs_put(w, b, 508, ST_USERDIR);
            ofs_write_dir(w, *child, b);
        } else {
            ofs_write_file(w, *child, b, block);
        }
    }
    // Chains in ascending block order; blocks were taken in ascending order
    // unless the walk wrapped past the last block, so sort to be sure.
    std::vector<std::vector<uint32_t>> chains(OFS_POINTERS);
    // order and blocks run in parallel: blocks[i] is the header of order[i].
    for (size_t i = 0; i < order.size(); ++i) chains[ofs_hash(order[i]->name)].push_back(blocks[i]);
    for (uint32_t slot = 0; slot < OFS_POINTERS; ++slot) {
        std::vector<uint32_t>& chain = chains[slot];
        std::sort(chain.begin(), chain.end());
        if (chain.empty()) continue;
        // The directory points only to the first block of a chain; the others are reached through
        // the long at 496, which stays zero in the last one.
        ofs_put(w, block, 24 + 4 * slot, chain[0]);
        for (size_t i = 0; i + 1 < chain.size(); ++i) ofs_put(w, chain[i], 496, chain[i + 1]);
    }
    for (uint32_t b : blocks) ofs_seal(w, b, 20);
}

// Checks every name and sums the blocks the tree needs.
bool ofs_survey(const OfsNode& dir, uint64_t* blocks, std::string* error, const std::string& path) {
    for (size_t i = 0; i < dir.children.size(); ++i) {
        const OfsNode& child = dir.children[i];
        std::string here = path + child.name;
        if (!ofs_name_ok(child.name, error)) {
            *error = "\"" + here + "\": " + *error;
            return false;
        }
        // Compares each pair with case folded; "Readme" and "README" would clash on the disk
        // though their bytes differ.
        for (size_t j = 0; j < i; ++j)
            if (ofs_name_equal(dir.children[j].name, child.name)) {
                *error = "\"" + here + "\" and \"" + path + dir.children[j].name +
                         "\" are the same name to AmigaDOS";
                return false;
            }
        if (child.is_dir) {
            *blocks += 1;
            if (!ofs_survey(child, blocks, error, here + "/")) return false;
        } else {
            *blocks += ofs_file_blocks(child.data.size());
        }
    }
    return true;
}

}  // namespace

uint32_t ofs_hash(const std::string& name) {
    uint32_t h = uint32_t(name.size());
    // Masking at each step keeps h below 2048, so the product cannot overflow. For "C", h starts
    // at 1, becomes 13 + 67 = 80 and gives slot 8, stored at offset 56; "c" gives the same.
    for (unsigned char c : name) h = (h * 13 + ofs_upper(c)) & 0x7FF;
    return h % OFS_POINTERS;
}

bool ofs_name_ok(const std::string& name, std::string* error) {
    if (name.empty()) {
        *error = "empty name";
        return false;
    }
    if (name.size() > OFS_NAME_MAX) {
        *error = "name is " + std::to_string(name.size()) + " characters long; AmigaDOS allows at most 30";
        return false;
    }
    // The unsigned type makes bytes from 0x80 up fail the upper limit instead of turning negative.
    for (unsigned char c : name) {
        if (c == '/' || c == ':') {
            *error = "name contains '/' or ':', which AmigaDOS reads as a path";
            return false;
        }
        if (c < 0x20 || c > 0x7E) {
            *error = "name contains a character other than printable ASCII";
            return false;
        }
    }
    return true;
}

bool ofs_name_equal(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (ofs_upper(uint8_t(a[i])) != ofs_upper(uint8_t(b[i]))) return false;
    return true;
}

uint64_t ofs_file_blocks(uint64_t size) {
    uint64_t data = (size + OFS_DATA_PER_BLOCK - 1) / OFS_DATA_PER_BLOCK;
    // The test also keeps data - 1 from wrapping for an empty file. 35136 bytes fill 72 data
    // blocks and take 73 in all; one byte more takes 75, with a 73rd data block and an extension.
    uint64_t extensions = data > OFS_POINTERS ? (data - 1) / OFS_POINTERS : 0;
    return 1 + data + extensions;
}

bool ofs_build(const OfsNode& root, const OfsOptions& options, std::vector<uint8_t>* image,
               std::string* error) {
    if (!ofs_name_ok(options.volume, error)) {
        *error = "volume name \"" + options.volume + "\": " + *error;
        return false;
    }
    const std::vector<uint8_t>& boot = options.bootblock;
    // The size tests come first so that memcmp has four bytes to read; it also compares the zero
    // byte.
    if (!boot.empty() && (boot.size() > 1024 || boot.size() < 12 ||
                          std::memcmp(boot.data(), "DOS\0", 4) != 0)) {
        *error = "the bootblock must be 12 to 1024 bytes and start with \"DOS\\0\" (an OFS disk); it is " +
                 std::to_string(boot.size()) + " bytes";
        return false;
    }
    uint64_t needed = 0;
    if (!ofs_survey(root, &needed, error, "")) return false;
    if (needed > OFS_FREE_BLOCKS) {
        *error = "the tree does not fit: it needs " + std::to_string(needed) + " blocks and the disk has " +
                 std::to_string(OFS_FREE_BLOCKS) + " (" + std::to_string((needed - OFS_FREE_BLOCKS) * 512) +
                 " bytes too many)";
        return false;
    }

    OfsWriter w;
    w.image.assign(OFS_IMAGE_SIZE, 0);
    w.used.assign(OFS_BLOCKS, false);
    w.used[0] = w.used[1] = w.used[OFS_ROOT] = w.used[OFS_BITMAP] = true;
    w.date = options.date;

    // Without a bootblock the checksum at 4 stays zero, and the disk is not bootable.
    if (boot.empty()) {
        std::memcpy(w.image.data(), "DOS\0", 4);
        ofs_put(&w, 0, 8, OFS_ROOT);
    } else {
        std::memcpy(w.image.data(), boot.data(), boot.size());
        // The boot checksum: add with carry over all 256 longs, then invert.
        ofs_put(&w, 0, 4, 0);
        uint32_t sum = 0;
        for (uint32_t i = 0; i < 1024; i += 4) {
            uint32_t v = ofs_get(&w, i / 512, i % 512);
            sum += v;
            // An unsigned sum smaller than what was just added has wrapped, so the carry goes back
            // in: 0xFFFFFFFF + 2 gives 1, then 2.
            if (sum < v) ++sum;
        }
        ofs_put(&w, 0, 4, ~sum);
    }

    ofs_put(&w, OFS_ROOT, 0, T_HEADER);
    ofs_put(&w, OFS_ROOT, 12, OFS_POINTERS);
    ofs_put(&w, OFS_ROOT, 312, 0xFFFFFFFF);  // the bitmap is valid
    ofs_put(&w, OFS_ROOT, 316, OFS_BITMAP);
    ofs_put_date(&w, OFS_ROOT, 420);
    ofs_put_name(&w, OFS_ROOT, 432, options.volume);
    ofs_put_date(&w, OFS_ROOT, 472);
    ofs_put_date(&w, OFS_ROOT, 484);
    ofs_put(&w, OFS_ROOT, 508, ST_ROOT);
    ofs_write_dir(&w, root, OFS_ROOT);
    // Waits for ofs_write_dir, which fills the root's hash table.
    ofs_seal(&w, OFS_ROOT, 20);

    // Bitmap: one bit per block from 2, set when free, low bit first.
    for (uint32_t b = 2; b < OFS_BLOCKS; ++b) {
        if (w.used[b]) continue;
        // Long 0 holds the checksum, so the bits start at offset 4. Block 882 has i = 880, which
        // is bit 0 of the long at 112.
        uint32_t i = b - 2, offset = 4 + 4 * (i / 32);
        ofs_put(&w, OFS_BITMAP, offset, ofs_get(&w, OFS_BITMAP, offset) | (1u << (i % 32)));
    }
    ofs_seal(&w, OFS_BITMAP, 0);
    *image = std::move(w.image);
    return true;
}
