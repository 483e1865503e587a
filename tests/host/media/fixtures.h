// Test fixtures made at test time: disk images, gzip streams with chosen
// header fields, ZIP archives, files in a scratch folder.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/amiga.h"

using Bytes = std::vector<uint8_t>;

constexpr size_t DISK_SIZE = AMIGA_DISK_SIZE;

// A 901,120-byte image that differs for every seed and compresses well.
Bytes fx_disk(uint32_t seed);
uint32_t fx_crc(const Bytes& b);
// The CRC of blocks 55 to 65, the track the identify functions look at.
uint32_t fx_track_crc(const Bytes& b);

struct GzipOptions {
    const char* name = nullptr;     // FNAME
    const char* comment = nullptr;  // FCOMMENT
    int extra = -1;                 // FEXTRA with this many bytes, -1 none
    bool header_crc = false;        // FHCRC
    int64_t isize = -1;             // trailer ISIZE, -1 the real size
    int64_t crc = -1;               // trailer CRC-32, -1 the real one
};
// A gzip stream of data, deflated raw by zlib behind our own header.
Bytes fx_gzip(const Bytes& data, const GzipOptions& o = {});

struct ZipMember {
    std::string name;
    Bytes data;
};
// A ZIP archive written by libzip (members deflated).
Bytes fx_zip(const std::vector<ZipMember>& members);
// Sets the uncompressed size recorded for member index in the central
// directory (and its local header) to size.
void fx_zip_claim_size(Bytes* zip, int index, uint32_t size);

// A fresh scratch folder (ending in '/') for this test.
std::string fx_dir();
void fx_write(const std::string& path, const Bytes& b);
Bytes fx_read(const std::string& path);
// A malloc'd copy, for the functions that take ownership.
uint8_t* fx_malloc_copy(const Bytes& b);

// Writes text as <dir>dumps.txt in a scratch folder and loads it as the
// user's catalogue; fails the test on any report.
void fx_load_catalogue(const std::string& text);
