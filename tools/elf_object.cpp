// Reads the relocatable ELF objects of GNU as for the 68000 (ELF32, big
// endian, machine 4). Only what the hunk linker needs is kept.
#include "tools/elf_object.h"

#include <cstdio>

namespace {

// Decodes an object file held in memory into sections, symbols and relocations, and turns
// relocations back into readable names for messages. Parsing runs in passes over the section
// table: headers and contents, then names, then symbols, then relocations, since each pass looks
// things up in the results of earlier ones. The first failed check ends it with a message, and the
// output may then be partly filled.
uint32_t elf_be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint16_t elf_be16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

// Subtracting after the first test keeps this from wrapping: with 100 bytes, offset 90 and size 20
// fail because only 10 remain.
bool elf_range_ok(const std::vector<uint8_t>& bytes, uint64_t offset, uint64_t size) {
    return offset <= bytes.size() && size <= bytes.size() - offset;
}

// A NUL-terminated name inside a string table section.
bool elf_string(const ElfSection& table, uint32_t offset, std::string* out) {
    // This also rejects each lookup in an empty table, such as a NOBITS section, whose data is
    // never filled.
    if (offset >= table.data.size()) return false;
    const uint8_t* start = table.data.data() + offset;
    const uint8_t* end = table.data.data() + table.data.size();
    const uint8_t* p = start;
    while (p < end && *p) ++p;
    // Reaching the end of the table without a NUL means the name is cut off, so it is refused.
    if (p == end) return false;
    out->assign(reinterpret_cast<const char*>(start), size_t(p - start));
    return true;
}

// Returns false so that callers can set the message and leave in one statement.
bool elf_fail(std::string* error, const char* text) {
    *error = text;
    return false;
}

}  // namespace

bool elf_read(const std::vector<uint8_t>& bytes, ElfObject* out, std::string* error) {
    *out = ElfObject{};
    const uint8_t* b = bytes.data();
    // 52 bytes is the size of an ELF32 header, so after this test the fixed header fields below
    // can be read without further checks.
    if (bytes.size() < 52 || b[0] != 0x7F || b[1] != 'E' || b[2] != 'L' || b[3] != 'F')
        return elf_fail(error, "not an ELF file");
    if (b[4] != 1 || b[5] != 2)
        return elf_fail(error, "not a 32-bit big-endian ELF file");
    if (elf_be16(b + 16) != 1) return elf_fail(error, "not a relocatable object (ELF type is not REL)");
    if (elf_be16(b + 18) != 4) return elf_fail(error, "not a 68000 object (ELF machine is not 4)");
    uint32_t shoff = elf_be32(b + 32);
    uint16_t shentsize = elf_be16(b + 46), shnum = elf_be16(b + 48), shstrndx = elf_be16(b + 50);
    // Entries may be larger than the 40 bytes read here, so the file's own entry size is the
    // stride. The product is taken in 64 bits so it cannot wrap.
    if (shentsize < 40 || !elf_range_ok(bytes, shoff, uint64_t(shentsize) * shnum))
        return elf_fail(error, "section header table lies outside the file");
    if (shstrndx >= shnum) return elf_fail(error, "bad section name table index");

    // Names wait for a second pass because the table that holds them may come later than the
    // sections it names.
    std::vector<uint32_t> name_offsets(shnum);
    for (uint32_t i = 0; i < shnum; ++i) {
        const uint8_t* h = b + shoff + uint64_t(i) * shentsize;
        ElfSection s;
        name_offsets[i] = elf_be32(h);
        s.type = elf_be32(h + 4);
        s.flags = elf_be32(h + 8);
        uint32_t offset = elf_be32(h + 16);
        s.size = elf_be32(h + 20);
        s.link = elf_be32(h + 24);
        s.info = elf_be32(h + 28);
        // ELF lets 0 mean no alignment, the same as 1; storing 1 leaves one case for users.
        s.align = elf_be32(h + 32) ? elf_be32(h + 32) : 1;
        // A NOBITS section has a size but no bytes in the file, so its range is not checked and
        // its data stays empty.
        if (s.type != ELF_SHT_NOBITS && s.type != 0) {
            if (!elf_range_ok(bytes, offset, s.size))
                return elf_fail(error, "a section lies outside the file");
            s.data.assign(b + offset, b + offset + s.size);
        }
        out->sections.push_back(std::move(s));
    }
    for (uint32_t i = 0; i < shnum; ++i)
        if (!elf_string(out->sections[shstrndx], name_offsets[i], &out->sections[i].name))
            return elf_fail(error, "bad section name");

    for (uint32_t i = 0; i < shnum; ++i) {
        const ElfSection& s = out->sections[i];
        if (s.type != ELF_SHT_SYMTAB) continue;
        // Relocations index a single symbol list, so a second table would make those indexes
        // ambiguous.
        if (!out->symbols.empty()) return elf_fail(error, "more than one symbol table");
        if (s.link >= shnum || out->sections[s.link].type != ELF_SHT_STRTAB)
            return elf_fail(error, "symbol table without a string table");
        for (uint32_t at = 0; at + 16 <= s.data.size(); at += 16) {
            const uint8_t* e = s.data.data() + at;
            ElfSymbol sym;
            if (!elf_string(out->sections[s.link], elf_be32(e), &sym.name))
                return elf_fail(error, "bad symbol name");
            sym.value = elf_be32(e + 4);
            // One byte holds both: 0x12 gives type 2 and binding 1.
            sym.type = e[12] & 15;
            sym.bind = e[12] >> 4;
            sym.shndx = elf_be16(e + 14);
            out->symbols.push_back(std::move(sym));
        }
    }

    // Runs after all symbols are read, whatever the section order, so that symbol indexes can be
    // checked.
    for (uint32_t i = 0; i < shnum; ++i) {
        const ElfSection& s = out->sections[i];
        if (s.type == ELF_SHT_REL)
            return elf_fail(error, "REL relocations are not supported (GNU as writes RELA for the 68000)");
        if (s.type != ELF_SHT_RELA) continue;
        if (s.info == 0 || s.info >= shnum) return elf_fail(error, "relocations for a missing section");
        const ElfSection& target = out->sections[s.info];
        for (uint32_t at = 0; at + 12 <= s.data.size(); at += 12) {
            const uint8_t* e = s.data.data() + at;
            ElfReloc r;
            r.section = s.info;
            r.offset = elf_be32(e);
            uint32_t info = elf_be32(e + 4);
            // The upper 24 bits are the symbol and the low 8 the type: 0x00000501 is symbol 5,
            // type 1.
            r.symbol = info >> 8;
            r.type = info & 0xFF;
            r.addend = int32_t(elf_be32(e + 8));
            if (r.symbol >= out->symbols.size()) return elf_fail(error, "relocation names a missing symbol");
            // The field's width depends on the type; the linker checks it.
            if (r.offset >= target.data.size()) return elf_fail(error, "relocation outside its section");
            out->relocs.push_back(r);
        }
    }
    // Indexes from 0xFF00 up are reserved markers such as absolute and common, not positions in
    // the section table.
    for (const ElfSymbol& sym : out->symbols)
        if (sym.shndx != ELF_SHN_UNDEF && sym.shndx < 0xFF00 && sym.shndx >= shnum)
            return elf_fail(error, "a symbol names a missing section");
    return true;
}

// Relies on elf_read having checked the symbol index.
std::string elf_reloc_target(const ElfObject& obj, const ElfReloc& r) {
    const ElfSymbol& sym = obj.symbols[r.symbol];
    if (sym.type != ELF_STT_SECTION) return sym.name;
    // Local labels become "section + addend" in the object; find the label back.
    const std::string* best = nullptr;
    // With a section symbol of value 0 and addend 16, a label at 16 in that section matches. The
    // first match is taken, but a later non-local one replaces it, so global names win over local
    // ones.
    for (const ElfSymbol& s : obj.symbols)
        if (s.type != ELF_STT_SECTION && s.shndx == sym.shndx && !s.name.empty() &&
            int64_t(s.value) == int64_t(sym.value) + r.addend && (!best || s.bind > 0))
            best = &s.name;
    if (best) return *best;
    std::string section = sym.shndx < obj.sections.size() ? obj.sections[sym.shndx].name : "?";
    char text[32];
    std::snprintf(text, sizeof text, "+0x%x", unsigned(int64_t(sym.value) + r.addend));
    return section + text;
}

std::string elf_reloc_type_name(uint32_t type) {
    static const char* const names[] = {"R_68K_NONE", "R_68K_32", "R_68K_16", "R_68K_8",
                                        "R_68K_PC32", "R_68K_PC16", "R_68K_PC8"};
    if (type < 7) return names[type];
    return "relocation type " + std::to_string(type);
}
