// Disks damaged on purpose, made from a good one, for the runs and the fuzz
// tests that must end on them.
#pragma once
#include <cstdint>
#include <vector>

// The disk with S:Startup-Sequence's blocks looping: the header's 72 data
// pointers all name its first data block, which holds one full block of a
// comment line that never ends; its extension is a block whose own
// extension is itself, with the same 72 pointers; and its size is
// 0xFFFFFFFF. Empty when the disk has no S:Startup-Sequence or no free block.
std::vector<uint8_t> looping_chain_disk(std::vector<uint8_t> disk);
