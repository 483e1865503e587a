// The floppy filesystem reader: root, hash-chained directories, file headers
// with extension blocks, OFS data blocks (24-byte header, 488 bytes of data)
// and FFS data blocks (512 bytes of data). Every block number is checked
// before use and every chain walk is bounded, so a damaged image ends an
// operation early instead of reading outside the image or looping.
#include "runtime/kickstart/dos/ofs.h"

#include <cstring>

namespace {

constexpr uint32_t T_HEADER = 2, T_DATA = 8, T_LIST = 16;
constexpr uint32_t OFS_DATA = 488, FFS_DATA = 512;

uint32_t ofs_long(const uint8_t* image, uint32_t block, uint32_t offset) {
    const uint8_t* p = image + size_t(block) * 512 + offset;
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

bool ofs_valid(uint32_t block) { return block >= 2 && block < OFS_BLOCK_COUNT; }

bool ofs_header(const uint8_t* image, uint32_t block) {
    return ofs_valid(block) && ofs_long(image, block, 0) == T_HEADER;
}

uint32_t ofs_upper(uint8_t c) { return c >= 'a' && c <= 'z' ? c - 32u : c; }

// Copies the BCPL string at offset, at most max characters, NUL-terminated.
void ofs_bstr(const uint8_t* image, uint32_t block, uint32_t offset, char* out, uint32_t max) {
    const uint8_t* p = image + size_t(block) * 512 + offset;
    uint32_t n = p[0] < max ? p[0] : max;
    std::memcpy(out, p + 1, n);
    out[n] = 0;
}

bool ofs_ffs(const uint8_t* image) { return image[3] == 1; }

}  // namespace

int hle_ofs_volume(const uint8_t* image, char* name) {
    if (std::memcmp(image, "DOS", 3) != 0 || image[3] > 1) return -1;
    if (ofs_long(image, OFS_ROOT_BLOCK, 0) != T_HEADER ||
        int32_t(ofs_long(image, OFS_ROOT_BLOCK, 508)) != OFS_ST_ROOT)
        return -1;
    ofs_bstr(image, OFS_ROOT_BLOCK, 432, name, 31);
    return 0;
}

void hle_ofs_volume_date(const uint8_t* image, uint32_t* days, uint32_t* minutes, uint32_t* ticks) {
    *days = ofs_long(image, OFS_ROOT_BLOCK, 472);
    *minutes = ofs_long(image, OFS_ROOT_BLOCK, 476);
    *ticks = ofs_long(image, OFS_ROOT_BLOCK, 480);
}

uint32_t hle_ofs_hash(const char* name) {
    uint32_t h = uint32_t(std::strlen(name));
    for (const char* c = name; *c; ++c) h = (h * 13 + ofs_upper(uint8_t(*c))) & 0x7FF;
    return h % 72;
}

uint32_t hle_ofs_lookup(const uint8_t* image, uint32_t directory, const char* name) {
    size_t length = std::strlen(name);
    if (!ofs_header(image, directory) || length > 30) return OFS_NOT_FOUND;
    uint32_t block = ofs_long(image, directory, 24 + 4 * hle_ofs_hash(name));
    // A chain can visit each block at most once, so a longer walk is a loop.
    for (uint32_t step = 0; step < OFS_BLOCK_COUNT && block != 0; ++step) {
        if (!ofs_header(image, block)) return OFS_NOT_FOUND;
        const uint8_t* stored = image + size_t(block) * 512 + 432;
        uint32_t stored_length = stored[0] < 31 ? stored[0] : 31;
        if (stored_length == length) {
            size_t i = 0;
            while (i < length && ofs_upper(stored[1 + i]) == ofs_upper(uint8_t(name[i]))) ++i;
            if (i == length) return block;
        }
        block = ofs_long(image, block, 496);
    }
    return OFS_NOT_FOUND;
}

int hle_ofs_entry(const uint8_t* image, uint32_t block, OfsEntry* entry) {
    if (!ofs_header(image, block)) return -1;
    std::memset(entry, 0, sizeof *entry);
    entry->sec_type = int32_t(ofs_long(image, block, 508));
    if (entry->sec_type < 0) {
        entry->size = ofs_long(image, block, 324);
        uint32_t per = ofs_ffs(image) ? FFS_DATA : OFS_DATA;
        entry->blocks = uint32_t((uint64_t(entry->size) + per - 1) / per);
    }
    entry->protection = ofs_long(image, block, 320);
    entry->parent = ofs_long(image, block, 500);
    entry->days = ofs_long(image, block, 420);
    entry->minutes = ofs_long(image, block, 424);
    entry->ticks = ofs_long(image, block, 428);
    ofs_bstr(image, block, 432, entry->name, 31);
    ofs_bstr(image, block, 328, entry->comment, 79);
    return 0;
}

uint32_t hle_ofs_read(const uint8_t* image, uint32_t header, uint32_t position, uint8_t* buffer,
                      uint32_t count) {
    if (!ofs_header(image, header) || int32_t(ofs_long(image, header, 508)) >= 0) return 0;
    uint32_t size = ofs_long(image, header, 324);
    if (position >= size) return 0;
    uint32_t n = count < size - position ? count : size - position;
    bool ffs = ofs_ffs(image);
    uint32_t per = ffs ? FFS_DATA : OFS_DATA;
    // No file has more data blocks than the disk has blocks: past them the
    // tables can only be looping, and the read stops there.
    const uint64_t reach = uint64_t(OFS_BLOCK_COUNT) * per;
    if (position >= reach) return 0;
    if (n > reach - position) n = uint32_t(reach - position);
    // The table holding the current block is carried from piece to piece,
    // so a read walks each extension at most once.
    uint32_t table = header, table_first = 0;
    uint32_t done = 0;
    while (done < n) {
        uint32_t at = position + done;
        uint32_t file_block = at / per, m = at % per;
        while (file_block - table_first > 71) {
            table = ofs_long(image, table, 504);
            if (!ofs_valid(table) || ofs_long(image, table, 0) != T_LIST) return done;
            table_first += 72;
        }
        uint32_t k = file_block - table_first;
        if (k >= ofs_long(image, table, 8)) return done;
        uint32_t data = ofs_long(image, table, 308 - 4 * k);
        if (!ofs_valid(data)) return done;
        uint32_t valid, from;
        if (ffs) {
            uint32_t left = size - file_block * FFS_DATA;
            valid = left < FFS_DATA ? left : FFS_DATA;
            from = m;
        } else {
            if (ofs_long(image, data, 0) != T_DATA) return done;
            valid = ofs_long(image, data, 12);
            if (valid > OFS_DATA) return done;
            from = 24 + m;
        }
        if (m >= valid) return done;
        uint32_t piece = valid - m < n - done ? valid - m : n - done;
        std::memcpy(buffer + done, image + size_t(data) * 512 + from, piece);
        done += piece;
    }
    return done;
}
