// Rewind: the machine's recent past, one save state a frame, kept in host
// memory as each state's difference from the one after it, compressed. The
// newest state is kept whole; stepping back applies the newest difference
// to it and loads the result. Nothing of this is machine state.
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

struct Machine;

struct RewindEntry {
    std::vector<uint8_t> blocks;  // bit per block: changed between the two states
    std::vector<uint8_t> packed;  // the changed blocks, XOR of the two states, compressed
    uint32_t raw;                 // bytes of those blocks before compression
};

struct RewindRing {
    uint32_t limit;                  // most frames kept; 0: off
    size_t byte_limit;               // most bytes of differences kept
    std::vector<uint8_t> newest;     // the last captured state, whole
    size_t newest_len;
    size_t block_count;              // blocks of the saved sections
    uint8_t* images[8];              // the disks the newest state was taken with
    uint8_t* writable[8];
    std::deque<RewindEntry> entries; // oldest first; entries.back() leads to the state before newest
    size_t bytes;                    // the entries' packed and bitmap bytes
    uint32_t writes;                 // the disks' write count at the last capture
};

// frames 0 turns rewind off and frees its memory.
void rewind_configure(RewindRing* r, uint32_t frames, size_t byte_limit);
// Forgets the past: the next capture starts afresh.
void rewind_clear(RewindRing* r);
// After a frame: records the machine's state. A disk write since the last
// capture clears the past first, so the game never goes back to a time its
// disk disagrees with.
void rewind_capture(RewindRing* r, Machine* m);
// Moves the machine one captured frame back. nullptr when it did; else why
// not ("nothing to rewind", or a refusal of the state, which leaves the
// machine as it was and the past cleared).
const char* rewind_step(RewindRing* r, Machine* m);
// Frames the machine can go back.
inline uint32_t rewind_depth(const RewindRing* r) { return uint32_t(r->entries.size()); }
