// Shared inside the 68000 core: the register file, bus access, effective
// address templates, flag helpers and the handler table the units fill.
#pragma once

#include "runtime/m68k/m68k.h"

#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace m68ki {

// ---- bus ------------------------------------------------------------------
inline uint32_t rd8(uint32_t a) { return m68k_read_memory_8(a & 0xFFFFFF) & 0xFF; }
inline uint32_t rd16(uint32_t a) { return m68k_read_memory_16(a & 0xFFFFFF) & 0xFFFF; }
inline uint32_t rd32(uint32_t a) { return m68k_read_memory_32(a & 0xFFFFFF); }
inline void wr8(uint32_t a, uint32_t v) { m68k_write_memory_8(a & 0xFFFFFF, v & 0xFF); }
inline void wr16(uint32_t a, uint32_t v) { m68k_write_memory_16(a & 0xFFFFFF, v & 0xFFFF); }
inline void wr32(uint32_t a, uint32_t v) { m68k_write_memory_32(a & 0xFFFFFF, v); }

template <int SZ> inline uint32_t rd(uint32_t a) {
    if constexpr (SZ == 1) return rd8(a);
    else if constexpr (SZ == 2) return rd16(a);
    else return rd32(a);
}
template <int SZ> inline void wr(uint32_t a, uint32_t v) {
    if constexpr (SZ == 1) wr8(a, v);
    else if constexpr (SZ == 2) wr16(a, v);
    else wr32(a, v);
}
// Program words: from the page of the current opcode (run.page_key) or
// other mapped RAM directly, else through the bus with the same 24-bit
// address and the same odd-address handling as a data read.
inline uint32_t load16(const uint8_t* p) {
    uint16_t w;
    std::memcpy(&w, p, 2);
    return __builtin_bswap16(w);
}
inline uint32_t load32(const uint8_t* p) {
    uint32_t w;
    std::memcpy(&w, p, 4);
    return __builtin_bswap32(w);
}
uint32_t prog16_slow(uint32_t a);
uint32_t prog32_slow(uint32_t a);
inline uint32_t prog16(uint32_t a) {
    if ((a & 0xFF0001) == run.page_key) [[likely]]
        return load16(run.page_host + (a & 0xFFFF));
    return prog16_slow(a);
}
inline uint32_t prog32(uint32_t a) {
    if ((a & 0xFF0001) == run.page_key && (a & 0xFFFF) <= 0xFFFC) [[likely]]
        return load32(run.page_host + (a & 0xFFFF));
    return prog32_slow(a);
}
// Handlers keep the PC in a local, `pc`, and the helpers below take it by
// reference: it stays in a host register through the instruction.
inline uint32_t fetch16(uint32_t& pc) {
    uint32_t v = prog16(pc);
    pc += 2;
    return v;
}
inline uint32_t fetch32(uint32_t& pc) {
    uint32_t v = prog32(pc);
    pc += 4;
    return v;
}

inline void push16(uint32_t v) {
    R->r[15] -= 2;
    wr16(R->r[15], v);
}
inline void push32(uint32_t v) {
    R->r[15] -= 4;
    wr32(R->r[15], v);
}
inline uint32_t pop16() {
    uint32_t v = rd16(R->r[15]);
    R->r[15] += 2;
    return v;
}
inline uint32_t pop32() {
    uint32_t v = rd32(R->r[15]);
    R->r[15] += 4;
    return v;
}

// ---- sizes ----------------------------------------------------------------
template <int SZ> constexpr uint32_t MASK = SZ == 1 ? 0xFFu : SZ == 2 ? 0xFFFFu : 0xFFFFFFFFu;
template <int SZ> constexpr uint32_t MSB = SZ == 1 ? 0x80u : SZ == 2 ? 0x8000u : 0x80000000u;
template <int SZ> constexpr int BITS = SZ * 8;
template <int SZ> inline uint32_t sext(uint32_t v) {
    if constexpr (SZ == 1) return (uint32_t)(int32_t)(int8_t)v;
    else if constexpr (SZ == 2) return (uint32_t)(int32_t)(int16_t)v;
    else return v;
}
template <int SZ> inline void set_dn(int reg, uint32_t v) {
    if constexpr (SZ == 4) R->r[reg] = v;
    else R->r[reg] = (R->r[reg] & ~MASK<SZ>) | (v & MASK<SZ>);
}

// ---- effective addresses --------------------------------------------------
// Modes as the templates see them; 7.x sub-modes get numbers of their own.
enum Mode { DN, AN, AI, PI, PD, DI, IX, AW, AL, PCDI, PCIX, IMM };

constexpr unsigned bit(int m) { return 1u << m; }
constexpr unsigned M_ALL = 0xFFF;
constexpr unsigned M_DATA = M_ALL & ~bit(AN);
constexpr unsigned M_ALT = 0x1FF;  // Dn An and memory, no PC or #
constexpr unsigned M_DATA_ALT = M_ALT & ~bit(AN);
constexpr unsigned M_MEM_ALT = M_DATA_ALT & ~bit(DN);
constexpr unsigned M_CTRL = bit(AI) | bit(DI) | bit(IX) | bit(AW) | bit(AL) | bit(PCDI) | bit(PCIX);
constexpr unsigned M_CTRL_ALT = M_CTRL & ~(bit(PCDI) | bit(PCIX));

// Effective address calculation time (byte/word; long adds 4 for memory).
template <int SZ, int M> constexpr int ea_cyc() {
    constexpr int t[12] = {0, 0, 4, 4, 6, 8, 10, 8, 12, 8, 10, 4};
    return t[M] + (M >= AI && SZ == 4 ? 4 : 0);
}

inline uint32_t index_ea(uint32_t& pc, uint32_t base) {
    uint32_t ext = fetch16(pc);
    uint32_t x = R->r[(ext >> 12) & 15];
    if (!(ext & 0x800)) x = (uint32_t)(int32_t)(int16_t)x;
    return base + (uint32_t)(int32_t)(int8_t)ext + x;
}

template <int SZ, int M> inline uint32_t ea_addr(uint32_t& pc, uint32_t reg) {
    uint32_t& a = R->r[8 + reg];
    if constexpr (M == AI) return a;
    else if constexpr (M == PI) {
        uint32_t v = a;
        a += (SZ == 1 && reg == 7) ? 2 : SZ;
        return v;
    } else if constexpr (M == PD) {
        a -= (SZ == 1 && reg == 7) ? 2 : SZ;
        return a;
    } else if constexpr (M == DI) return a + (uint32_t)(int32_t)(int16_t)fetch16(pc);
    else if constexpr (M == IX) return index_ea(pc, a);
    else if constexpr (M == AW) return (uint32_t)(int32_t)(int16_t)fetch16(pc);
    else if constexpr (M == AL) return fetch32(pc);
    else if constexpr (M == PCDI) {
        uint32_t b = pc;
        return b + (uint32_t)(int32_t)(int16_t)fetch16(pc);
    } else if constexpr (M == PCIX) return index_ea(pc, pc);
    else {
        static_assert(M >= AI && M <= PCIX, "no address for this mode");
        return 0;
    }
}

template <int SZ, int M> inline uint32_t read_ea(uint32_t& pc, uint32_t reg) {
    if constexpr (M == DN) return R->r[reg] & MASK<SZ>;
    else if constexpr (M == AN) return R->r[8 + reg] & MASK<SZ>;
    else if constexpr (M == IMM) {
        if constexpr (SZ == 4) return fetch32(pc);
        else return fetch16(pc) & MASK<SZ>;
    } else return rd<SZ>(ea_addr<SZ, M>(pc, reg));
}

template <int SZ, int M> inline void write_ea(uint32_t& pc, uint32_t reg, uint32_t v) {
    if constexpr (M == DN) set_dn<SZ>(reg, v);
    else wr<SZ>(ea_addr<SZ, M>(pc, reg), v);
}

// Read-modify-write of an operand: f maps the old value to the new one.
template <int SZ, int M, typename F> inline void rmw(uint32_t& pc, uint32_t reg, F f) {
    if constexpr (M == DN) set_dn<SZ>(reg, f(R->r[reg] & MASK<SZ>));
    else {
        uint32_t a = ea_addr<SZ, M>(pc, reg);
        wr<SZ>(a, f(rd<SZ>(a)));
    }
}

// ---- flags ----------------------------------------------------------------
// The helpers below write through a local reference: a byte store may alias
// any object, the record pointer included, and would make the compiler
// load it again before every flag.
// A computed flag is stored on its own (one set-on-condition to memory):
// left to itself the compiler merges the flag bytes into one word with a
// shift and an or per flag, which costs more than it saves.
inline void put_flag(uint8_t& f, bool v) { *static_cast<volatile uint8_t*>(&f) = v; }
template <int SZ> inline void set_nz(uint32_t res) {
    CpuState& cpu = *R;
    put_flag(cpu.n, (res & MSB<SZ>) != 0);
    put_flag(cpu.z, (res & MASK<SZ>) == 0);
}
template <int SZ> inline void logic_flags(uint32_t res) {
    CpuState& cpu = *R;
    set_nz<SZ>(res);
    cpu.v = 0;
    cpu.c = 0;
}
template <int SZ> using UT = std::conditional_t<SZ == 1, uint8_t, std::conditional_t<SZ == 2, uint16_t, uint32_t>>;
template <int SZ> using ST = std::make_signed_t<UT<SZ>>;

// C and V as the arithmetic found them, N and Z from its result r.
template <int SZ> inline void put_cvnz(CpuState& cpu, bool c, bool v, UT<SZ> r) {
    put_flag(cpu.c, c);
    put_flag(cpu.v, v);
    put_flag(cpu.n, (ST<SZ>)r < 0);
    put_flag(cpu.z, r == 0);
}

// d + s (+ x for the X forms) with all five flags; the X forms only clear Z.
template <int SZ, bool XFORM = false> inline uint32_t do_add(uint32_t s, uint32_t d, uint32_t x = 0) {
    CpuState& cpu = *R;
    if constexpr (!XFORM) {
        UT<SZ> r;
        ST<SZ> sr;
        bool c = __builtin_add_overflow((UT<SZ>)d, (UT<SZ>)s, &r);
        put_flag(cpu.x, c);
        put_cvnz<SZ>(cpu, c, __builtin_add_overflow((ST<SZ>)d, (ST<SZ>)s, &sr), r);
        return r;
    } else {
        uint32_t res = (d + s + x) & MASK<SZ>;
        cpu.n = (res & MSB<SZ>) != 0;
        if (res) cpu.z = 0;
        cpu.v = (((s ^ res) & (d ^ res)) & MSB<SZ>) != 0;
        cpu.c = cpu.x = (((s & d) | (~res & (s | d))) & MSB<SZ>) != 0;
        return res;
    }
}
// d - s (- x for the X forms) with all five flags.
template <int SZ, bool XFORM = false> inline uint32_t do_sub(uint32_t s, uint32_t d, uint32_t x = 0) {
    CpuState& cpu = *R;
    if constexpr (!XFORM) {
        UT<SZ> r;
        ST<SZ> sr;
        bool c = __builtin_sub_overflow((UT<SZ>)d, (UT<SZ>)s, &r);
        put_flag(cpu.x, c);
        put_cvnz<SZ>(cpu, c, __builtin_sub_overflow((ST<SZ>)d, (ST<SZ>)s, &sr), r);
        return r;
    } else {
        uint32_t res = (d - s - x) & MASK<SZ>;
        cpu.n = (res & MSB<SZ>) != 0;
        if (res) cpu.z = 0;
        cpu.v = (((s ^ d) & (res ^ d)) & MSB<SZ>) != 0;
        cpu.c = cpu.x = (((s & ~d) | (res & ~d) | (s & res)) & MSB<SZ>) != 0;
        return res;
    }
}
template <int SZ> inline void do_cmp(uint32_t s, uint32_t d) {
    CpuState& cpu = *R;
    UT<SZ> r;
    ST<SZ> sr;
    bool c = __builtin_sub_overflow((UT<SZ>)d, (UT<SZ>)s, &r);
    put_cvnz<SZ>(cpu, c, __builtin_sub_overflow((ST<SZ>)d, (ST<SZ>)s, &sr), r);
}

inline uint32_t get_ccr() { return R->x << 4 | R->n << 3 | R->z << 2 | R->v << 1 | R->c; }
inline void set_ccr(uint32_t v) {
    CpuState& cpu = *R;
    cpu.x = (v >> 4) & 1;
    cpu.n = (v >> 3) & 1;
    cpu.z = (v >> 2) & 1;
    cpu.v = (v >> 1) & 1;
    cpu.c = v & 1;
}
// A new T bit is handled outside the fast loops; a new S bit or mask ends
// the machine's batch, whose interrupt test was made for the old one.
inline void set_sr(uint32_t v) {
    if ((v ^ R->sr) & 0xA700) run.target = 0;
    m68k_write_sr(*R, v);
}
inline uint32_t get_sr() { return m68k_full_sr(*R); }
inline bool supervisor() { return R->sr & 0x2000; }

inline bool cond(int cc) {
    switch (cc) {
    case 0: return true;
    case 1: return false;
    case 2: return !R->c && !R->z;          // HI
    case 3: return R->c || R->z;            // LS
    case 4: return !R->c;                   // CC
    case 5: return R->c;                    // CS
    case 6: return !R->z;                   // NE
    case 7: return R->z;                    // EQ
    case 8: return !R->v;                   // VC
    case 9: return R->v;                    // VS
    case 10: return !R->n;                  // PL
    case 11: return R->n;                   // MI
    case 12: return R->n == R->v;           // GE
    case 13: return R->n != R->v;           // LT
    case 14: return !R->z && R->n == R->v;  // GT
    default: return R->z || R->n != R->v;   // LE
    }
}

// ---- exceptions (m68k_exc.cpp) -------------------------------------------
// Enters exception processing: stacks a 6-byte frame with `stacked_pc` and
// the old SR on the supervisor stack and loads PC from the vector. Returns
// `cycles`, for the caller to pass on as its extra time.
int exception(int vector, uint32_t stacked_pc, int cycles);
// The same from inside a handler, whose PC is its local `pc`.
inline int raise(uint32_t& pc, int vector, uint32_t stacked_pc, int cycles) {
    int c = exception(vector, stacked_pc, cycles);
    pc = R->pc;
    return c;
}
// For an instruction that raises an exception instead of finishing: the
// returned extra time cancels the instruction's table time.
int illegal_op(uint32_t op, uint32_t& pc);
int privilege_violation(uint32_t& pc);

// ---- table building -------------------------------------------------------
// What a handler is written as: the opcode and the PC after it in, the PC
// moved past what the instruction used; returns the cycles beyond its table
// time. `wrap` turns it into a table entry, the body inlined.
using Body = int (*)(uint32_t op, uint32_t& pc);
template <Body H> Step wrap(uint32_t op, uint32_t pc) {
    int c = H(op, pc);
    return {pc, c};
}
// An opcode as the reference manual draws it: sixteen bits, 0 or 1 where
// fixed and a letter where a field goes (spaces ignored), e.g. ADD <ea>,Dn
// is "1101 rrr 0ss eeeeee": register, size, effective address.
struct OpPattern {
    uint16_t bits;  // the fixed ones
    uint16_t mask;  // which bits are fixed
    const char* text;
};
consteval OpPattern pattern(const char* text) {
    uint32_t bits = 0, mask = 0;
    int n = 0;
    for (const char* c = text; *c; c++) {
        if (*c == ' ') continue;
        bits = bits << 1 | (*c == '1');
        mask = mask << 1 | (*c == '0' || *c == '1');
        n++;
    }
    if (n != 16) throw "an opcode pattern has sixteen bits";
    return {uint16_t(bits), uint16_t(mask), text};
}
// Binds the opcode of pattern p with its fields set to `fields`, which
// must lie in the pattern's letters. Stops the program, naming both, if an
// earlier binding claimed the opcode: the table is built once at start-up.
void bind(OpPattern p, uint32_t fields, Handler h, int cycles);
void build_table();  // fills the table once; m68k_init and the disassembler call it

template <int V> using ic = std::integral_constant<int, V>;

template <unsigned MASK_, int I, typename F> inline void mode_if(F& f) {
    if constexpr (MASK_ >> I & 1) f(ic<I>{});
}
template <unsigned MASK_, typename F> inline void for_modes(F&& f) {
    [&]<int... I>(std::integer_sequence<int, I...>) { (mode_if<MASK_, I>(f), ...); }
    (std::make_integer_sequence<int, 12>{});
}
template <typename F> inline void for_sizes(F&& f) {
    f(ic<1>{});
    f(ic<2>{});
    f(ic<4>{});
}
constexpr int size_field(int sz) { return sz == 1 ? 0 : sz == 2 ? 1 : 2; }

// Calls fn(ea) with every 6-bit mode/register field that encodes mode m.
template <typename F> inline void each_ea(int m, F&& fn) {
    if (m < 7) {
        for (int r = 0; r < 8; r++) fn(m << 3 | r);
    } else {
        fn(0x38 | (m - 7));
    }
}

void reg_alu();
void reg_muldiv();
void reg_move();
void reg_shift();
void reg_bits();
void reg_bcd();
void reg_flow();

}  // namespace m68ki
