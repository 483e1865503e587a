// The hunk linker. A hunk file keeps each section as its own hunk, loaded
// anywhere; so an absolute 32-bit reference becomes a RELOC32 entry that the
// loader adds the target hunk's address to, and a PC-relative reference can
// only be resolved here when both ends are in the same section.
#include "tools/hunk_link.h"

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// Lays out an object's loaded sections, resolves their relocations on copies of the bytes, and
// writes either a hunk executable or a flat image. Both entry points pick the same sections and
// fill a layout, then share one relocation pass that behaves differently by mode. References
// needing the loader's help are collected per pair of hunks and written after the patched hunk's
// contents. The object itself is never changed, and output is produced only once each relocation
// that applies has been resolved.
struct HunkLayout {
    std::vector<int> place;        // section index -> hunk index (hunk mode) or -1
    std::vector<uint32_t> base;    // section index -> offset in the raw image
    bool raw = false;
};

void hunk_put32(std::vector<uint8_t>* out, uint32_t v) {
    out->push_back(uint8_t(v >> 24));
    out->push_back(uint8_t(v >> 16));
    out->push_back(uint8_t(v >> 8));
    out->push_back(uint8_t(v));
}

std::string hunk_where(const ElfObject& obj, const ElfReloc& r) {
    char text[32];
    std::snprintf(text, sizeof text, "+0x%x", unsigned(r.offset));
    return obj.sections[r.section].name + text;
}

// Writes value into a field of width bytes. A PC-relative displacement must
// fit as a signed number; an absolute value may also use the unsigned range.
bool hunk_patch(std::vector<uint8_t>* data, uint32_t offset, int width, int64_t value, bool pc) {
    // One byte takes -128 to 127 when PC-relative and -128 to 255 when absolute. Four-byte fields
    // skip the test and keep the low 32 bits.
    if (width < 4) {
        int64_t lo = -(int64_t(1) << (width * 8 - 1));
        int64_t hi = pc ? -lo - 1 : (int64_t(1) << (width * 8)) - 1;
        if (value < lo || value > hi) return false;
    }
    // Most significant byte first, as the 68000 reads it: 0x1234 in two bytes is stored as 0x12,
    // 0x34.
    for (int i = 0; i < width; ++i) (*data)[offset + i] = uint8_t(uint64_t(value) >> (8 * (width - 1 - i)));
    return true;
}

// Field size in bytes; 0 marks a type the linker cannot handle, which hunk_resolve reports.
int hunk_width(uint32_t type) {
    switch (type) {
    case ELF_R_68K_32: case ELF_R_68K_PC32: return 4;
    case ELF_R_68K_16: case ELF_R_68K_PC16: return 2;
    case ELF_R_68K_8: case ELF_R_68K_PC8: return 1;
    default: return 0;
    }
}

bool hunk_is_pc(uint32_t type) {
    return type == ELF_R_68K_PC32 || type == ELF_R_68K_PC16 || type == ELF_R_68K_PC8;
}

// Resolves one relocation into the patched section's bytes. An absolute
// 32-bit reference to a section is recorded in *reloc32 (hunk mode) as
// (patched hunk, target hunk, offset).
bool hunk_resolve(const ElfObject& obj, const HunkLayout& lay, const ElfReloc& r,
                  std::vector<std::vector<uint8_t>>* data,
                  std::map<std::pair<int, int>, std::vector<uint32_t>>* reloc32, std::string* error) {
    const ElfSymbol& sym = obj.symbols[r.symbol];
    std::string name = elf_reloc_target(obj, r);
    std::string where = hunk_where(obj, r);
    int width = hunk_width(r.type);
    if (width == 0) {
        *error = elf_reloc_type_name(r.type) + " reference to '" + name + "' at " + where +
                 " cannot be linked: only 32-bit absolute and PC-relative references are supported";
        return false;
    }
    // The reader only made sure that the field's first byte is inside. A 4-byte field at offset 4
    // of a 6-byte section gets past that and is stopped here.
    if (r.offset + uint64_t(width) > obj.sections[r.section].data.size()) {
        *error = "relocation at " + where + " runs past the end of its section";
        return false;
    }
    // Symbol 0 is ELF's empty entry and stands for no symbol at all. It is formally undefined, so
    // it must be let through.
    if (r.symbol != 0 && sym.shndx == ELF_SHN_UNDEF) {
        *error = "undefined symbol '" + name + "' referenced at " + where;
        return false;
    }
    if (sym.shndx == ELF_SHN_COMMON) {
        *error = "common symbol '" + name + "' referenced at " + where + ": reserve it in .bss instead";
        return false;
    }
    std::vector<uint8_t>& field = (*data)[r.section];
    bool absolute = r.symbol == 0 || sym.shndx == ELF_SHN_ABS;
    // Without a symbol the addend alone is the value. Otherwise this is the symbol's offset in its
    // section, or its fixed value when absolute, plus the addend.
    int64_t target = int64_t(absolute && r.symbol == 0 ? 0 : sym.value) + r.addend;
    if (absolute) {
        // The distance to a fixed address depends on where the code is loaded, which is not known
        // here.
        if (hunk_is_pc(r.type)) {
            *error = "PC-relative reference to the absolute symbol '" + name + "' at " + where + " cannot be linked";
            return false;
        }
        if (!hunk_patch(&field, r.offset, width, target, false)) {
            *error = "value of '" + name + "' does not fit the " + std::to_string(width * 8) + "-bit field at " + where;
            return false;
        }
        return true;
    }
    int patched = r.section, goal = sym.shndx;
    // A place of -1 means the section was not picked, for instance because it is not allocated.
    // The size test comes first so that reserved section indexes never index the table.
    if (size_t(goal) >= obj.sections.size() || lay.place[goal] < 0) {
        *error = "reference to '" + name + "' at " + where + " points into a section that is not loaded";
        return false;
    }
    if (hunk_is_pc(r.type)) {
        // Hunks land at unrelated addresses, so the distance between two is unknown. In a raw
        // image all distances are fixed, and crossing sections is allowed.
        if (!lay.raw && goal != patched) {
            *error = "PC-relative reference to '" + name + "' in " + obj.sections[goal].name + " at " + where +
                     ": a hunk file cannot resolve PC-relative references between sections; use an absolute address";
            return false;
        }
        // Within one hunk both ends count from its start, so the load address cancels out: a field
        // at 0x10 aiming at 0x30 stores 0x20. A raw image adds each section's base.
        int64_t from = int64_t(lay.raw ? lay.base[patched] : 0) + r.offset;
        int64_t to = int64_t(lay.raw ? lay.base[goal] : 0) + target;
        if (!hunk_patch(&field, r.offset, width, to - from, true)) {
            *error = "PC-relative reference to '" + name + "' at " + where + " is out of range";
            return false;
        }
        return true;
    }
    if (lay.raw) {
        *error = "'" + name + "' at " + where + " needs a relocation (" + elf_reloc_type_name(r.type) +
                 "), which a raw binary cannot carry; use PC-relative addressing";
        return false;
    }
    if (r.type != ELF_R_68K_32) {
        *error = elf_reloc_type_name(r.type) + " reference to '" + name + "' at " + where +
                 " cannot be linked: a hunk file relocates only 32-bit addresses";
        return false;
    }
    // The field holds the target's offset within its hunk, to which the loader adds that hunk's
    // address. A 4-byte patch cannot fail, so the result is not checked.
    hunk_patch(&field, r.offset, 4, target, false);
    (*reloc32)[{lay.place[patched], lay.place[goal]}].push_back(r.offset);
    return true;
}

// Allocated sections worth a hunk: those with content or that are referenced.
std::vector<int> hunk_pick(const ElfObject& obj) {
    std::vector<bool> referenced(obj.sections.size());
    for (const ElfReloc& r : obj.relocs) {
        // Absolute and common symbols carry reserved indexes beyond the table and mark nothing. An
        // empty section that is referenced still needs a hunk, since its label must have an
        // address.
        uint16_t s = obj.symbols[r.symbol].shndx;
        if (s < obj.sections.size()) referenced[s] = true;
    }
    std::vector<int> picked;
    // Section 0 is ELF's null entry and never holds content.
    for (size_t i = 1; i < obj.sections.size(); ++i) {
        const ElfSection& s = obj.sections[i];
        if ((s.flags & ELF_SHF_ALLOC) && (s.size > 0 || referenced[i])) picked.push_back(int(i));
    }
    return picked;
}

bool hunk_relocate(const ElfObject& obj, const HunkLayout& lay, std::vector<std::vector<uint8_t>>* data,
                   std::map<std::pair<int, int>, std::vector<uint32_t>>* reloc32, std::string* error) {
    for (const ElfReloc& r : obj.relocs) {
        // Such an entry patches nothing; passed on, it would have width 0 and be reported as an
        // error.
        if (r.type == ELF_R_68K_NONE) continue;
        if (!(obj.sections[r.section].flags & ELF_SHF_ALLOC)) continue;  // debug information
        if (!hunk_resolve(obj, lay, r, data, reloc32, error)) return false;
    }
    return true;
}

}  // namespace

bool hunk_link(const ElfObject& obj, std::vector<uint8_t>* out, std::string* error) {
    std::vector<int> picked = hunk_pick(obj);
    if (picked.empty()) {
        *error = "the object has no code or data";
        return false;
    }
    // Checks only the first picked section, because the object's order becomes the hunk order;
    // sections are not rearranged to bring code forward.
    if (!(obj.sections[picked[0]].flags & ELF_SHF_EXECINSTR)) {
        *error = "the first section, " + obj.sections[picked[0]].name +
                 ", is not code: a program starts at its first hunk";
        return false;
    }
    HunkLayout lay;
    lay.place.assign(obj.sections.size(), -1);
    for (size_t h = 0; h < picked.size(); ++h) lay.place[picked[h]] = int(h);
    std::vector<std::vector<uint8_t>> data(obj.sections.size());
    // Patching works on these copies, indexed by section number like the object; sections that
    // were not picked stay empty.
    for (int s : picked) data[s] = obj.sections[s].data;
    std::map<std::pair<int, int>, std::vector<uint32_t>> reloc32;
    if (!hunk_relocate(obj, lay, &data, &reloc32, error)) return false;

    out->clear();
    hunk_put32(out, HUNK_HEADER);
    hunk_put32(out, 0);  // no resident libraries
    hunk_put32(out, uint32_t(picked.size()));
    hunk_put32(out, 0);
    // First and last hunk numbers are both inclusive, so three hunks give 0 and 2.
    hunk_put32(out, uint32_t(picked.size() - 1));
    for (int s : picked) {
        // Hunk sizes count 4-byte longwords, rounded up: 10 bytes become 3 longwords.
        uint32_t longs = (obj.sections[s].size + 3) / 4;
        bool chip = obj.sections[s].name.find("chip") != std::string::npos;
        // The memory flag shares the word with the size; it sits at bit 30, above the bits a
        // section's longword count uses.
        hunk_put32(out, longs | (chip ? HUNK_FLAG_CHIP : 0));
    }
    for (size_t h = 0; h < picked.size(); ++h) {
        const ElfSection& s = obj.sections[picked[h]];
        uint32_t longs = (s.size + 3) / 4;
        // Only the size is stored for BSS; there are no bytes to write.
        if (s.type == ELF_SHT_NOBITS) {
            hunk_put32(out, HUNK_BSS);
            hunk_put32(out, longs);
        } else {
            hunk_put32(out, (s.flags & ELF_SHF_EXECINSTR) ? HUNK_CODE : HUNK_DATA);
            hunk_put32(out, longs);
            std::vector<uint8_t>& bytes = data[picked[h]];
            // Zero padding makes the contents match the rounded size; without it the next block
            // would start at the wrong place.
            bytes.resize(size_t(longs) * 4, 0);
            out->insert(out->end(), bytes.begin(), bytes.end());
        }
        bool any = false;
        // Each target hunk gets a group of count, hunk number and offsets, all under one block
        // header. The map is ordered by patched hunk and then target, so groups come out in
        // ascending target order.
        for (auto& [key, offsets] : reloc32) {
            if (key.first != int(h)) continue;
            if (!any) hunk_put32(out, HUNK_RELOC32);
            any = true;
            // Sorting makes the output independent of the order in which the object lists its
            // relocations.
            std::sort(offsets.begin(), offsets.end());
            hunk_put32(out, uint32_t(offsets.size()));
            hunk_put32(out, uint32_t(key.second));
            for (uint32_t o : offsets) hunk_put32(out, o);
        }
        // A count of zero ends the groups. A hunk without relocations has no block, so it gets no
        // terminator either.
        if (any) hunk_put32(out, 0);
        hunk_put32(out, HUNK_END);
    }
    return true;
}

// Fixes every section's offset before relocating, since references between sections need both
// bases. An object with nothing to load gives an empty image and success, where hunk_link refuses
// it.
bool hunk_raw(const ElfObject& obj, std::vector<uint8_t>* out, std::string* error) {
    std::vector<int> picked = hunk_pick(obj);
    HunkLayout lay;
    lay.raw = true;
    lay.place.assign(obj.sections.size(), -1);
    lay.base.assign(obj.sections.size(), 0);
    uint32_t at = 0;
    for (size_t h = 0; h < picked.size(); ++h) lay.place[picked[h]] = int(h);
    for (int s : picked) {
        uint32_t align = obj.sections[s].align;
        // Rounds up with a mask, which works only for powers of two; other alignments are ignored.
        // At offset 10 with alignment 4 this gives (10 + 3) & ~3 = 12.
        if (align > 1 && (align & (align - 1)) == 0) at = (at + align - 1) & ~(align - 1);
        lay.base[s] = at;
        at += obj.sections[s].size;
    }
    std::vector<std::vector<uint8_t>> data(obj.sections.size());
    for (int s : picked) data[s] = obj.sections[s].data;
    std::map<std::pair<int, int>, std::vector<uint32_t>> reloc32;
    if (!hunk_relocate(obj, lay, &data, &reloc32, error)) return false;
    // Starting from zeros fills alignment gaps and gives NOBITS sections, which have no bytes to
    // copy, real space in the image.
    out->assign(at, 0);
    for (int s : picked)
        std::copy(data[s].begin(), data[s].end(), out->begin() + lay.base[s]);
    return true;
}
