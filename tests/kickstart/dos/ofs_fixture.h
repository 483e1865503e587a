// Disk images for the filesystem tests, built in-process with the fixture
// disk builder, plus an OFS-to-FFS rewrite of the same tree.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/ofs_build.h"

// Bytes of a file that differ at every position, so a misplaced copy shows.
std::vector<uint8_t> fixture_bytes(size_t size, uint32_t seed);

// The file sizes around OFS data-block boundaries.
extern const size_t fixture_sizes[6];

// A tree with Files/Size<n> for every size, nested directories A/B/C/Deep,
// eight names sharing one hash slot in Chain/, and S/Startup-Sequence.
OfsNode fixture_tree();
// The names in Chain/ (all in one hash slot).
std::vector<std::string> fixture_chain_names();

std::vector<uint8_t> fixture_image(const OfsNode& tree, const std::string& volume = "Test");
// Rewrites every file of an OFS image as FFS data blocks (512 bytes, no
// header) in place and marks the disk DOS\1.
void fixture_to_ffs(std::vector<uint8_t>* image);

uint32_t fixture_long(const std::vector<uint8_t>& image, uint32_t block, uint32_t offset);
void fixture_put(std::vector<uint8_t>* image, uint32_t block, uint32_t offset, uint32_t value);
