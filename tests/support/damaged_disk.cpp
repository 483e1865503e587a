/*
 * Builds a disk on which following one file's block chain never reaches an end. The file is found
 * with the runtime's own directory lookup, an unused block becomes its extension, and both tables
 * then point back at blocks already visited. Fields are big-endian longwords addressed by block
 * and byte offset.
 */
#include "tests/support/damaged_disk.h"

#include <cstring>

#include "runtime/kickstart/dos/ofs.h"

namespace {

void put(std::vector<uint8_t>* disk, uint32_t block, uint32_t offset, uint32_t value) {
    uint8_t* p = disk->data() + size_t(block) * 512 + offset;
    p[0] = uint8_t(value >> 24);
    p[1] = uint8_t(value >> 16);
    p[2] = uint8_t(value >> 8);
    p[3] = uint8_t(value);
}

uint32_t get(const std::vector<uint8_t>& disk, uint32_t block, uint32_t offset) {
    const uint8_t* p = disk.data() + size_t(block) * 512 + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

std::vector<uint8_t> looping_chain_disk(std::vector<uint8_t> disk) {
    if (disk.size() != size_t(OFS_BLOCK_COUNT) * 512) return {};
    uint32_t s = hle_ofs_lookup(disk.data(), OFS_ROOT_BLOCK, "S");
    // A missing S directory passes its OFS_NOT_FOUND on, so the one check below covers both
    // lookups.
    uint32_t header = s == OFS_NOT_FOUND ? s : hle_ofs_lookup(disk.data(), s, "Startup-Sequence");
    if (header == OFS_NOT_FOUND) return {};
    const uint32_t data = get(disk, header, 308);
    // The extension: the last block that is all zeros, so unused.
    uint32_t extension = 0;
    for (uint32_t b = OFS_BLOCK_COUNT - 1; b > 2 && !extension; b--) {
        const uint8_t* p = disk.data() + size_t(b) * 512;
        // A first byte of zero, with each byte equal to the next, proves all 512 are zero.
        if (p[0] == 0 && std::memcmp(p, p + 1, 511) == 0) extension = b;
    }
    if (data < 2 || data >= OFS_BLOCK_COUNT || !extension) return {};
    put(&disk, data, 12, 488);
    uint8_t* text = disk.data() + size_t(data) * 512 + 24;
    std::memset(text, 'x', 488);
    text[0] = ';';
    text[1] = ' ';
    put(&disk, extension, 0, 16);  // T_LIST
    put(&disk, extension, 4, extension);
    put(&disk, extension, 500, header);
    put(&disk, extension, 508, uint32_t(OFS_ST_FILE));
    for (uint32_t table : {header, extension}) {
        put(&disk, table, 8, 72);
        // The table fills downwards: k = 0 writes offset 308, k = 71 writes 308 - 284 = 24.
        for (uint32_t k = 0; k < 72; k++) put(&disk, table, 308 - 4 * k, data);
        put(&disk, table, 504, extension);
    }
    put(&disk, header, 324, 0xFFFFFFFF);
    return disk;
}
