// An independent reader of OFS floppy images for the tests: it walks the
// root, every hash chain, file headers, extension and data blocks, and
// collects every file with its bytes together with whatever it finds wrong.
// It shares no code with the disk builder on purpose.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct AdfWalk {
    std::string volume;
    uint32_t root_days = 0, root_minutes = 0, root_ticks = 0;
    bool boot_checksum_ok = false;
    std::map<std::string, std::vector<uint8_t>> files;  // "Docs/Notes.txt" -> bytes
    std::vector<std::string> dirs;                      // "Docs", "Docs/Deeper"
    int extension_blocks = 0;
    std::vector<std::string> problems;                  // empty for a sound image
};

AdfWalk adf_walk(const std::vector<uint8_t>& image);

// The AmigaDOS directory hash, written from the format's description.
uint32_t adf_hash(const std::string& name);

uint32_t adf_long(const std::vector<uint8_t>& image, uint32_t block, uint32_t offset);
