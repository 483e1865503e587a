// The executable loader: reads a hunk file through a byte source and builds
// the segment list in Amiga memory as the Amiga's own loader lays it out,
// including overlaid programs (root load, overlay table, nodes on demand).
#pragma once
#include <cstdint>

struct Machine;

// A byte source: returns the bytes delivered (fewer at the end of the file).
struct HunkReader {
    uint32_t (*read)(Machine* m, void* context, uint8_t* dest, uint32_t count);
    void* context;
};

// What a whole-file load reports about an overlaid program (all 0 otherwise).
struct OverlayInfo {
    uint32_t overlay_table;
    uint32_t overlay_size;  // bytes
    uint32_t hunk_table;
    uint32_t hunk_size;     // bytes
    uint32_t handle;        // FileHandle BPTR the program was read from
};

// Error codes reported besides a failed load; other failures are fatal.
constexpr uint32_t HUNK_ERR_NO_MEMORY = 103;
constexpr uint32_t HUNK_ERR_NOT_EXECUTABLE = 212;

// Segment list BPTR, or 0 with *error set (0 when a fatal was raised).
uint32_t hle_hunk_load(Machine* m, const HunkReader* reader, uint32_t handle, uint32_t* error,
                       OverlayInfo* overlay);
// Loads one overlay node into an existing hunk table of table_slots slots
// (0 when unknown: the node's own header gives the size); the node's own
// segment list BPTR, or 0 with its slots cleared again.
uint32_t hle_hunk_node(Machine* m, const HunkReader* reader, uint32_t hunk_table, uint32_t table_slots,
                       uint32_t* error);
// Frees every segment of a list; 0 is accepted.
void hle_hunk_unload(Machine* m, uint32_t seglist);
