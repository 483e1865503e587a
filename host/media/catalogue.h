// The catalogue of known disk dumps: the game's compiled-in rows plus the
// user's own rows from "<pref>dumps.txt", in one table.
//
// Text format, one row a line, '#' starts a comment line, fields separated
// by blanks:
//   dump  <crc32> <stem> <set|-> <verified|known|unusable> <text...>
//   track <stem> <crc32>
// A "dump" row names a whole 901,120-byte image by its CRC-32; a "track" row
// adds a CRC-32 of the 5,632 bytes at offset 28,160 that the disk's identify
// function accepts.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What the catalogue says of a dump.
enum DumpKind : uint32_t {
    DUMP_VERIFIED = 0,  // the release this game was made from
    DUMP_KNOWN = 1,     // a known dump of another release
    DUMP_UNUSABLE = 2,  // known, and its text says why it cannot run
};

struct SdlDump {
    uint32_t crc;
    const char* stem;
    const char* set;   // nullptr: belongs to no release set
    uint32_t kind;     // DumpKind
    const char* text;
};

struct SdlTrackCrc {
    const char* stem;
    uint32_t crc;
};

// Generated at build time from the game's catalogue files.
extern const SdlDump sdl_builtin_dumps[];
extern const int sdl_builtin_dump_count;
extern const SdlTrackCrc sdl_builtin_tracks[];
extern const int sdl_builtin_track_count;

// The table in use: the built-in rows, then the user's.
extern const SdlDump* sdl_dumps;
extern int sdl_dump_count;

struct CatalogueRow {
    bool is_track;      // a "track" row, else a "dump" row
    uint32_t crc;
    std::string stem;
    std::string set;    // empty: none
    uint32_t kind;      // DumpKind
    std::string text;
};

// Parses one line. Returns 1 for a row, 0 for a blank or comment line, -1 on
// an error with its reason in *error.
int catalogue_parse_line(const char* line, CatalogueRow* row, std::string* error);

// Reads "<pref>dumps.txt" when present and appends its rows to the
// built-in ones. Bad lines are reported through report(1, text) with their
// line number and skipped. Returns the number of user rows taken, or -1
// when something other than a regular file has that name. Loading again
// starts over from the built-in rows; the texts of earlier rows stay valid.
int sdl_catalogue_load(const char* pref, void (*report)(int level, const char* text));
// The user's catalogue file of the last load, and loading it again.
std::string sdl_catalogue_path();
int sdl_catalogue_reload(void (*report)(int level, const char* text));

// The track rule the identify functions share: exactly 901,120 bytes, and
// the CRC-32 of blocks 55 to 65 is one of the stem's track rows.
bool sdl_catalogue_track_match(const char* stem, const uint8_t* bytes, size_t size);
