// Disk image files: turns one file (ADF, ADZ, GZ or ZIP) into 880 KB disk
// images and tells which of the game's disks each image is.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr int SDL_IMAGE_MAX = 16;  // images taken from one file

struct ImageEntry {
    char name[256];   // the file name, or "<archive>:<member>"
    uint8_t* image;   // 901,120 bytes (malloc), or nullptr with error set
    char error[128];
};

// How well an image is known, from none to a verified dump.
enum DiskStatus : int32_t {
    DISK_NONE = 0,      // no image, or a writable disk
    DISK_UNKNOWN = 1,   // not in the catalogue; the game's own check took it
    DISK_KNOWN = 2,     // a known dump of another release
    DISK_VERIFIED = 3,  // the verified dump
};

struct ImageMatch {
    int32_t role;           // -1: not usable, see message
    int32_t status;         // DiskStatus
    const char* dump_name;  // the catalogue's name of the dump, or nullptr
    const char* set;        // the dump's release set, or nullptr
    char message[192];
    int32_t uncatalogued;   // 1: no catalogue row and no identify function took it
};

// Expands a whole file held in bytes (malloc'd; always freed here). Returns
// the number of entries filled, or -1 with error set and no entry valid.
int sdl_image_expand(const char* file_name, uint8_t* bytes, size_t size, ImageEntry* entries, char* error,
                     size_t error_size);
void sdl_image_identify(const uint8_t* image, ImageMatch* match);

// A new 901,120-byte image from a gzip file of one or more members (their
// output joined), or nullptr with error (128 bytes) set.
uint8_t* image_gunzip(const uint8_t* bytes, size_t size, char* error);
// As sdl_image_expand for a ZIP archive; does not free bytes.
int image_expand_zip(const char* file_name, const uint8_t* bytes, size_t size, ImageEntry* entries, char* error,
                     size_t error_size);
