// Turns one relocatable 68000 object into what the Amiga loads: a hunk
// executable (one hunk per section, 32-bit relocations between them) or a
// raw binary for code that runs where it is put (bootblocks).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tools/elf_object.h"

constexpr uint32_t HUNK_CODE = 0x3E9, HUNK_DATA = 0x3EA, HUNK_BSS = 0x3EB,
                   HUNK_RELOC32 = 0x3EC, HUNK_END = 0x3F2, HUNK_HEADER = 0x3F3;
constexpr uint32_t HUNK_FLAG_CHIP = 1u << 30;

// The hunk executable of obj. Every allocated section with content becomes
// a hunk, in the object's order (code first when the source starts with
// .text); a section whose name contains "chip" asks for chip memory.
// Returns false with a message naming the offending symbol when the object
// holds something a hunk file cannot express.
bool hunk_link(const ElfObject& obj, std::vector<uint8_t>* out, std::string* error);

// The object's sections laid end to end, with no relocations allowed
// beyond PC-relative ones inside a section.
bool hunk_raw(const ElfObject& obj, std::vector<uint8_t>* out, std::string* error);
