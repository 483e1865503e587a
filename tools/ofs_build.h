// Writes an AmigaDOS floppy image in the Old File System layout: bootblock,
// root block 880 with its bitmap, directories as hash tables with chains,
// files as header + extension blocks over data blocks that carry headers.
// The same tree and options always give the same bytes.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// One entry of the tree to write. The root is a directory whose name is unused.
struct OfsNode {
    std::string name;
    bool is_dir = false;
    std::vector<uint8_t> data;      // files
    std::vector<OfsNode> children;  // directories
};

struct OfsDate {
    uint32_t days = 4383;  // days since 1978-01-01: 1990-01-01, a fixed date for stable CRCs
    uint32_t minutes = 0;
    uint32_t ticks = 0;    // 1/50 s
};

struct OfsOptions {
    std::string volume = "Empty";
    OfsDate date;
    std::vector<uint8_t> bootblock;  // at most 1024 bytes starting "DOS\0"; empty: not bootable
};

constexpr uint32_t OFS_BLOCKS = 1760;
constexpr uint32_t OFS_IMAGE_SIZE = OFS_BLOCKS * 512;
constexpr uint32_t OFS_ROOT = 880;
constexpr uint32_t OFS_FREE_BLOCKS = OFS_BLOCKS - 4;  // boot blocks 0-1, root, bitmap
constexpr uint32_t OFS_DATA_PER_BLOCK = 488;
constexpr uint32_t OFS_POINTERS = 72;                  // data pointers or hash slots per block
constexpr size_t OFS_NAME_MAX = 30;

// Builds the image. False with a clear message, and *image untouched, when
// a name is not allowed or the tree does not fit.
bool ofs_build(const OfsNode& root, const OfsOptions& options, std::vector<uint8_t>* image,
               std::string* error);

// The directory hash: length, then h = (h * 13 + upper(c)) & 0x7FF per
// character with only a-z folded; the slot is h mod 72.
uint32_t ofs_hash(const std::string& name);

// Whether a file, directory or volume name can be stored and found again:
// 1 to 30 printable ASCII characters, no '/' or ':'.
bool ofs_name_ok(const std::string& name, std::string* error);

// AmigaDOS name equality: a-z folded to upper case, everything else exact.
bool ofs_name_equal(const std::string& a, const std::string& b);

// Blocks a file of size bytes takes: header, data blocks, extension blocks.
uint64_t ofs_file_blocks(uint64_t size);
