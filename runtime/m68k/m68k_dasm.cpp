// 68000 disassembler for fatal reports and failing tests: Motorola syntax,
// memory read through m68k_read_disassembler_*, opcodes the core does not
// decode shown as dc.w.
#include "runtime/m68k/m68k_internal.h"

#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// A cursor over the instruction stream: w and l move pc forward, so operands must be decoded in
// the order their words are stored. How far pc moved is the instruction's length.
struct Dasm {
    unsigned pc;
    unsigned w() {
        // Only the address is cut to 24 bits. pc itself runs on, so the length stays right across
        // the top of memory.
        unsigned v = m68k_read_disassembler_16(pc & 0xFFFFFF) & 0xFFFF;
        pc += 2;
        return v;
    }
    unsigned l() {
        unsigned v = m68k_read_disassembler_32(pc & 0xFFFFFF);
        pc += 4;
        return v;
    }

    // Text beyond 95 characters is cut off.
    static std::string fmt(const char* f, ...) {
        char b[96];
        va_list ap;
        va_start(ap, f);
        std::vsnprintf(b, sizeof b, f, ap);
        va_end(ap);
        return b;
    }
    static std::string hex(int v) { return v < 0 ? fmt("-$%x", -v) : fmt("$%x", v); }

    std::string index(const char* base) {
        // Bit 15 picks an address or data index register, bits 12-14 its number, bit 11 its size,
        // and the low byte is a signed displacement. With base a0, 0x1804 gives $4(a0,d1.l).
        unsigned ext = w();
        return fmt("%s(%s,%c%d.%c)", hex((int8_t)ext).c_str(), base, ext & 0x8000 ? 'a' : 'd', (ext >> 12) & 7,
                   ext & 0x800 ? 'l' : 'w');
    }
    // Effective address text for mode/register field `ea`, size 1, 2 or 4.
    std::string ea(unsigned e, int sz) {
        unsigned m = (e >> 3) & 7, r = e & 7;
        switch (m) {
        case 0: return fmt("d%u", r);
        case 1: return fmt("a%u", r);
        case 2: return fmt("(a%u)", r);
        case 3: return fmt("(a%u)+", r);
        case 4: return fmt("-(a%u)", r);
        case 5: return fmt("%s(a%u)", hex((int16_t)w()).c_str(), r);
        case 6: return index(fmt("a%u", r).c_str());
        }
        // Mode 7 has no register of its own; the register field chooses among these forms instead.
        switch (r) {
        // The word is sign-extended before the cut to 24 bits, so 0x8000 shows as $ff8000.
        case 0: return fmt("$%x.w", (unsigned)(int)(int16_t)w() & 0xFFFFFF);
        case 1: return fmt("$%x.l", l());
        case 2: {
            // The displacement counts from the address of its own word, so pc is saved before w
            // moves it. A word of 0x0010 at 0x1002 shows $1012.
            unsigned b = pc;
            int d = (int16_t)w();
            return fmt("$%x(pc)", (b + d) & 0xFFFFFF);
        }
        case 3: return index("pc");
        // A byte immediate still takes a whole word, of which the low half is used.
        case 4: return sz == 4 ? fmt("#$%x", l()) : sz == 1 ? fmt("#$%x", w() & 0xFF) : fmt("#$%x", w());
        }
        return "?";
    }
    static const char* sfx(int sz) { return sz == 1 ? ".b" : sz == 2 ? ".w" : ".l"; }
    static int size_of(unsigned f) { return f == 0 ? 1 : f == 1 ? 2 : 4; }
    // Masks its argument, so callers can pass op >> 8 as it is.
    static std::string cc(unsigned c) {
        static const char* n[16] = {"t",  "f",  "hi", "ls", "cc", "cs", "ne", "eq",
                                    "vc", "vs", "pl", "mi", "ge", "lt", "gt", "le"};
        return n[c & 15];
    }
    // Bit 0 is d0 and bit 15 is a7, or the other way round when reversed. Runs are joined: mask
    // 0x0307, not reversed, gives d0-d2/a0-a1.
    static std::string regs(unsigned mask, bool reversed) {
        std::string s;
        for (int i = 0; i < 16; i++) {
            int bit = reversed ? 15 - i : i;
            if (!(mask >> bit & 1)) continue;
            // Extends the run while the next register is in the mask, but never from d7 into a0.
            int j = i;
            while (j + 1 < 16 && (mask >> (reversed ? 15 - (j + 1) : j + 1) & 1) && (j + 1) / 8 == i / 8) j++;
            if (!s.empty()) s += "/";
            s += fmt("%c%d", i < 8 ? 'd' : 'a', i & 7);
            if (j > i) s += fmt("-%c%d", j < 8 ? 'd' : 'a', j & 7);
            i = j;
        }
        return s;
    }

    std::string decode(unsigned op);
};

// Expects pc just after the opcode word. Narrow patterns are tested before wider ones that also
// match them, so the order of the tests matters.
std::string Dasm::decode(unsigned op) {
    unsigned e = op & 0x3F, rx = (op >> 9) & 7, ry = op & 7, sf = (op >> 6) & 3;
    int sz = size_of(sf);
    switch (op >> 12) {
    case 0x0: {
        static const char* imm[8] = {"ori", "andi", "subi", "addi", "?", "eori", "cmpi", "?"};
        // MOVEP uses the address register mode that the bit operations lack. It must come first,
        // since the 0x100 test below would match it too.
        if ((op & 0xF138) == 0x0108) {
            static const char* mp[4] = {"movep.w", "movep.l", "movep.w", "movep.l"};
            std::string a = fmt("%s(a%u)", hex((int16_t)w()).c_str(), ry);
            return op & 0x80 ? fmt("%s d%u,%s", mp[sf], rx, a.c_str()) : fmt("%s %s,d%u", mp[sf], a.c_str(), rx);
        }
        static const char* bits[4] = {"btst", "bchg", "bclr", "bset"};
        if (op & 0x100) return fmt("%s d%u,%s", bits[sf], rx, ea(e, 1).c_str());
        if ((op & 0xF00) == 0x800) {
            unsigned b = w() & 0xFF;
            return fmt("%s #%u,%s", bits[sf], b, ea(e, 1).c_str());
        }
        // An immediate as destination means CCR, or SR when the size bits are not zero.
        if (e == 0x3C) return fmt("%s #$%x,%s", imm[rx], w() & (sf ? 0xFFFF : 0xFF), sf ? "sr" : "ccr");
        // Mode 7 register 4 reuses the immediate decoding. It is a statement of its own because
        // C++ does not fix the order in which arguments are evaluated, and this must read before
        // the destination.
        std::string i = ea(0x3C, sz);
        return fmt("%s%s %s,%s", imm[rx], sfx(sz), i.c_str(), ea(e, sz).c_str());
    }
    case 0x1:
    case 0x2:
    case 0x3: {
        // MOVE codes its size differently from the rest: 1 is byte, 3 word and 2 long.
        int s = (op >> 12) == 1 ? 1 : (op >> 12) == 3 ? 2 : 4;
        std::string src = ea(e, s);
        // The destination has register and mode in swapped places, so they are put back in the
        // usual order. 0x2F00 has mode 4 and register 7, which gives move.l d0,-(a7).
        unsigned dm = (op >> 6) & 7;
        std::string dst = ea(dm << 3 | rx, s);
        return fmt("move%s%s %s,%s", dm == 1 ? "a" : "", sfx(s), src.c_str(), dst.c_str());
    }
    case 0x4: {
        if (op == 0x4AFC) return "illegal";
        if (op == 0x4E70) return "reset";
        if (op == 0x4E71) return "nop";
        if (op == 0x4E72) return fmt("stop #$%x", w());
        if (op == 0x4E73) return "rte";
        if (op == 0x4E75) return "rts";
        if (op == 0x4E76) return "trapv";
        if (op == 0x4E77) return "rtr";
        if ((op & 0xFFF0) == 0x4E40) return fmt("trap #%u", op & 15);
        if ((op & 0xFFF8) == 0x4E50) return fmt("link a%u,#%s", ry, hex((int16_t)w()).c_str());
        if ((op & 0xFFF8) == 0x4E58) return fmt("unlk a%u", ry);
        if ((op & 0xFFF8) == 0x4E60) return fmt("move a%u,usp", ry);
        if ((op & 0xFFF8) == 0x4E68) return fmt("move usp,a%u", ry);
        if ((op & 0xFFC0) == 0x4E80) return "jsr " + ea(e, 4);
        if ((op & 0xFFC0) == 0x4EC0) return "jmp " + ea(e, 4);
        // SWAP and EXT sit inside the ranges of PEA and MOVEM, so they are tested first.
        if ((op & 0xFFF8) == 0x4840) return fmt("swap d%u", ry);
        if ((op & 0xFFF8) == 0x4880) return fmt("ext.w d%u", ry);
        if ((op & 0xFFF8) == 0x48C0) return fmt("ext.l d%u", ry);
        if ((op & 0xFFC0) == 0x4840) return "pea " + ea(e, 4);
        if ((op & 0xFB80) == 0x4880) {
            // The register mask follows the opcode directly, ahead of any address words.
            unsigned mask = w();
            int s = op & 0x40 ? 4 : 2;
            if (op & 0x400) return fmt("movem%s %s,%s", sfx(s), ea(e, s).c_str(), regs(mask, false).c_str());
            // For -(An) the mask is stored in reverse, with bit 0 as a7.
            std::string r = regs(mask, (e >> 3) == 4);
            return fmt("movem%s %s,%s", sfx(s), r.c_str(), ea(e, s).c_str());
        }
        if ((op & 0xF1C0) == 0x41C0) return fmt("lea %s,a%u", ea(e, 4).c_str(), rx);
        if ((op & 0xF1C0) == 0x4180) return fmt("chk.w %s,d%u", ea(e, 2).c_str(), rx);
        if ((op & 0xFFC0) == 0x40C0) return "move sr," + ea(e, 2);
        if ((op & 0xFFC0) == 0x44C0) return "move " + ea(e, 2) + ",ccr";
        if ((op & 0xFFC0) == 0x46C0) return "move " + ea(e, 2) + ",sr";
        if ((op & 0xFFC0) == 0x4800) return "nbcd " + ea(e, 1);
        if ((op & 0xFFC0) == 0x4AC0) return "tas " + ea(e, 1);
        static const char* un[8] = {"negx", "clr", "neg", "not", "?", "tst", "?", "?"};
        return fmt("%s%s %s", un[(op >> 9) & 7], sfx(sz), ea(e, sz).c_str());
    }
    case 0x5: {
        // A size field of 3 marks DBcc, when the mode is 1, or Scc instead of ADDQ and SUBQ.
        if (sf == 3) {
            if ((e >> 3) == 1) {
                unsigned b = pc;
                int d = (int16_t)w();
                return fmt("db%s d%u,$%x", cc(op >> 8).c_str(), ry, (b + d) & 0xFFFFFF);
            }
            return "s" + cc(op >> 8) + " " + ea(e, 1);
        }
        return fmt("%s%s #%u,%s", op & 0x100 ? "subq" : "addq", sfx(sz), rx ? rx : 8, ea(e, sz).c_str());
    }
    case 0x6: {
        unsigned b = pc;
        int d = (int8_t)op;
        // A zero byte displacement means that a word follows. Both count from just after the
        // opcode: 0x6002 at 0x1000 goes to $1004.
        bool wide = d == 0;
        if (wide) d = (int16_t)w();
        unsigned c = (op >> 8) & 15;
        // Conditions 0 and 1 are BRA and BSR here, not true and false.
        std::string name = c == 0 ? "bra" : c == 1 ? "bsr" : "b" + cc(c);
        return fmt("%s%s $%x", name.c_str(), wide ? ".w" : ".s", (b + d) & 0xFFFFFF);
    }
    case 0x7: return fmt("moveq #%d,d%u", (int8_t)op, rx);
    case 0x8:
    case 0x9:
    case 0xB:
    case 0xC:
    case 0xD: {
        unsigned line = op >> 12;
        const char* name = line == 8 ? "or" : line == 9 ? "sub" : line == 0xB ? "cmp" : line == 0xC ? "and" : "add";
        unsigned om = (op >> 6) & 7;
        if (om == 3 || om == 7) {
            if (line == 8) return fmt("div%c.w %s,d%u", om == 3 ? 'u' : 's', ea(e, 2).c_str(), rx);
            if (line == 0xC) return fmt("mul%c.w %s,d%u", om == 3 ? 'u' : 's', ea(e, 2).c_str(), rx);
            int s = om == 3 ? 2 : 4;
            return fmt("%sa%s %s,a%u", name, sfx(s), ea(e, s).c_str(), rx);
        }
        // Register modes in the upper opmodes are no plain memory destinations: they encode CMPM,
        // EOR, EXG and the extended and decimal forms.
        if (om >= 4 && (e >> 3) <= 1) {
            bool mem = e & 8;
            if (line == 0xB)
                return mem ? fmt("cmpm%s (a%u)+,(a%u)+", sfx(sz), ry, rx) : fmt("eor%s d%u,d%u", sfx(sz), rx, ry);
            if (line == 0xC && om == 5) return mem ? fmt("exg a%u,a%u", rx, ry) : fmt("exg d%u,d%u", rx, ry);
            if (line == 0xC && om == 6) return fmt("exg d%u,a%u", rx, ry);
            const char* x = line == 8 ? "sbcd" : line == 0xC ? "abcd" : line == 9 ? "subx" : "addx";
            std::string s = (line == 8 || line == 0xC) ? "" : sfx(sz);
            return mem ? fmt("%s%s -(a%u),-(a%u)", x, s.c_str(), ry, rx) : fmt("%s%s d%u,d%u", x, s.c_str(), ry, rx);
        }
        if (om >= 4) return fmt("%s%s d%u,%s", line == 0xB ? "eor" : name, sfx(sz), rx, ea(e, sz).c_str());
        return fmt("%s%s %s,d%u", name, sfx(sz), ea(e, sz).c_str(), rx);
    }
    case 0xE: {
        static const char* k[4] = {"as", "ls", "rox", "ro"};
        const char* dir = op & 0x100 ? "l" : "r";
        // Memory shifts move one word and keep their kind in bits 9-10; register shifts keep it in
        // bits 3-4.
        if (sf == 3) return fmt("%s%s.w %s", k[(op >> 9) & 3], dir, ea(e, 2).c_str());
        if (op & 0x20) return fmt("%s%s%s d%u,d%u", k[(op >> 3) & 3], dir, sfx(sz), rx, ry);
        return fmt("%s%s%s #%u,d%u", k[(op >> 3) & 3], dir, sfx(sz), rx ? rx : 8, ry);
    }
    }
    return "?";
}

}  // namespace

// Writes the text to buf, which must hold 100 bytes, and returns the instruction's length in
// bytes.
unsigned m68k_disassemble(char* buf, unsigned pc) {
    // Lets this run before the core is set up; once the table is built the call returns at once.
    m68ki::build_table();
    Dasm d{pc};
    unsigned op = d.w();
    std::string s;
    // The handler table decides what counts as an instruction, so the text agrees with what the
    // core runs. For dc.w only the opcode word is consumed.
    if (m68ki::handlers[op] == m68ki::wrap<m68ki::illegal_op>) {
        const char* what = (op >> 12) == 0xA ? " ; line A" : (op >> 12) == 0xF ? " ; line F" : "";
        s = Dasm::fmt("dc.w $%04x%s", op, what);
    } else {
        s = d.decode(op);
    }
    std::snprintf(buf, 100, "%s", s.c_str());
    return d.pc - pc;
}
