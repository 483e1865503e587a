// A relocatable ELF32 big-endian m68k object as GNU as writes it: its
// sections, symbols and RELA relocations, read with every offset checked so
// that a damaged file gives an error instead of a wild read.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ElfSection {
    std::string name;
    uint32_t type = 0;   // SHT_*
    uint32_t flags = 0;  // SHF_*
    uint32_t size = 0;
    uint32_t align = 1;
    uint32_t info = 0;   // relocation sections: the section they apply to
    uint32_t link = 0;
    std::vector<uint8_t> data; // empty for SHT_NOBITS
};

struct ElfSymbol {
    std::string name;
    uint32_t value = 0;
    uint16_t shndx = 0;  // 0 undefined, 0xFFF1 absolute, 0xFFF2 common
    uint8_t type = 0;    // STT_*
    uint8_t bind = 0;    // STB_*
};

struct ElfReloc {
    uint32_t section = 0; // index of the section patched
    uint32_t offset = 0;
    uint32_t type = 0;    // R_68K_*
    uint32_t symbol = 0;
    int32_t addend = 0;
};

struct ElfObject {
    std::vector<ElfSection> sections;
    std::vector<ElfSymbol> symbols;
    std::vector<ElfReloc> relocs;
};

constexpr uint32_t ELF_SHT_PROGBITS = 1, ELF_SHT_SYMTAB = 2, ELF_SHT_STRTAB = 3,
                   ELF_SHT_RELA = 4, ELF_SHT_NOBITS = 8, ELF_SHT_REL = 9;
constexpr uint32_t ELF_SHF_ALLOC = 2, ELF_SHF_EXECINSTR = 4;
constexpr uint16_t ELF_SHN_UNDEF = 0, ELF_SHN_ABS = 0xFFF1, ELF_SHN_COMMON = 0xFFF2;
constexpr uint8_t ELF_STT_SECTION = 3;
constexpr uint32_t ELF_R_68K_NONE = 0, ELF_R_68K_32 = 1, ELF_R_68K_16 = 2, ELF_R_68K_8 = 3,
                   ELF_R_68K_PC32 = 4, ELF_R_68K_PC16 = 5, ELF_R_68K_PC8 = 6;

// Parses bytes into *out. On failure returns false with the reason in *error.
bool elf_read(const std::vector<uint8_t>& bytes, ElfObject* out, std::string* error);

// A readable name for a relocation's target: the symbol's name, or for a
// section symbol the label defined at that spot ("section+0x10" when none).
std::string elf_reloc_target(const ElfObject& obj, const ElfReloc& r);

// "R_68K_PC16" and so on, for messages.
std::string elf_reloc_type_name(uint32_t type);
