// Read-only access to the AmigaDOS floppy filesystem (OFS and FFS) straight
// on a 901,120-byte image in host memory. Nothing is cached, so writes made
// through trackdisk are seen at once; malformed structures give -1 or a
// short read, never a read outside the image.
#pragma once
#include <cstdint>

constexpr uint32_t OFS_ROOT_BLOCK = 880;
constexpr uint32_t OFS_BLOCK_COUNT = 1760;
constexpr uint32_t OFS_NOT_FOUND = 0xFFFFFFFF;

// Secondary types.
constexpr int32_t OFS_ST_ROOT = 1;
constexpr int32_t OFS_ST_USERDIR = 2;
constexpr int32_t OFS_ST_FILE = -3;

// One header block, in host order.
struct OfsEntry {
    int32_t sec_type;
    uint32_t size;       // files only
    uint32_t blocks;     // data blocks, files only
    uint32_t protection;
    uint32_t parent;
    uint32_t days;
    uint32_t minutes;
    uint32_t ticks;
    char name[32];
    char comment[80];
};
static_assert(sizeof(OfsEntry) == 144);

// 0 and the volume name (<= 31 characters) for a DOS\0 or DOS\1 disk with a
// root block; -1 otherwise, name untouched.
int hle_ofs_volume(const uint8_t* image, char* name);
// The root block's last-disk-change date.
void hle_ofs_volume_date(const uint8_t* image, uint32_t* days, uint32_t* minutes, uint32_t* ticks);
// Directory hash slot 0-71 of a name.
uint32_t hle_ofs_hash(const char* name);
// Header block of name inside the directory, or OFS_NOT_FOUND.
uint32_t hle_ofs_lookup(const uint8_t* image, uint32_t directory, const char* name);
// 0 and the entry, or -1 when block is not a valid header block.
int hle_ofs_entry(const uint8_t* image, uint32_t block, OfsEntry* entry);
// Bytes of the file copied from position into buffer (short on damage or EOF).
uint32_t hle_ofs_read(const uint8_t* image, uint32_t header, uint32_t position, uint8_t* buffer,
                      uint32_t count);
