// A strict reader of hunk executables for the tests, written from the file
// format alone: every block the linker writes is checked as it is read.
#pragma once
#include <cstddef>
#include <cstdint>
#include <set>
#include <tuple>
#include <vector>

struct ParsedHunk {
    uint32_t type = 0;
    uint32_t header_size = 0;  // size long from HUNK_HEADER, memory flags included
    std::vector<uint8_t> bytes;  // BSS: zeros
    std::set<std::tuple<uint32_t, uint32_t>> relocs;  // (offset, target hunk)
};

// Parses a whole file; deviations from the format are reported as test failures.
std::vector<ParsedHunk> hunk_parse(const std::vector<uint8_t>& file);

// Adds base[target] to every relocated long, as the system's loader does.
void hunk_relocate(std::vector<ParsedHunk>* hunks, const std::vector<uint32_t>& base);

uint32_t hunk_be32(const std::vector<uint8_t>& b, size_t at);
uint16_t hunk_be16(const std::vector<uint8_t>& b, size_t at);
