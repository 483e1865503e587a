// 68000 multiply and divide, with the data-dependent times of the real
// chip: MULU/MULS step through the multiplier bits, DIVU/DIVS through the
// quotient bits of their shift-and-subtract loop.
#include "runtime/m68k/m68k_internal.h"

namespace m68ki {
namespace {

constexpr int DIVU_BASE = 140, DIVS_BASE = 158;  // table entries: the worst case

template <int M> int op_mulu(uint32_t op, uint32_t& pc) {
    uint32_t s = read_ea<2, M>(pc, op & 7);
    int dr = (op >> 9) & 7;
    uint32_t r = (R->r[dr] & 0xFFFF) * s;
    R->r[dr] = r;
    logic_flags<4>(r);
    return 2 * __builtin_popcount(s);
}

template <int M> int op_muls(uint32_t op, uint32_t& pc) {
    uint32_t s = read_ea<2, M>(pc, op & 7);
    int dr = (op >> 9) & 7;
    uint32_t r = (uint32_t)((int32_t)(int16_t)R->r[dr] * (int32_t)(int16_t)s);
    R->r[dr] = r;
    logic_flags<4>(r);
    // One extra step for each 01 or 10 pair in the multiplier (with a 0 below bit 0).
    return 2 * __builtin_popcount((s ^ (s << 1)) & 0xFFFF);
}

// Divide by zero: the exception replaces the instruction's own time.
template <int M> inline int div_zero(uint32_t& pc) {
    R->n = 0;
    R->z = 0;
    R->v = 0;
    R->c = 0;
    return raise(pc, 5, pc, 38) + ea_cyc<2, M>() - base_cycles[run.ir];
}

int divu_cycles(uint32_t dividend, uint32_t divisor) {
    if ((dividend >> 16) >= divisor) return 10;
    int mc = 38;
    uint32_t hd = divisor << 16;
    for (int i = 0; i < 15; i++) {
        uint32_t t = dividend;
        dividend <<= 1;
        if ((int32_t)t < 0) {
            dividend -= hd;
        } else {
            mc += 2;
            if (dividend >= hd) {
                dividend -= hd;
                mc--;
            }
        }
    }
    return mc * 2;
}

int divs_cycles(int32_t dividend, int16_t divisor) {
    int mc = 6;
    if (dividend < 0) mc++;
    uint32_t ad = dividend < 0 ? 0u - (uint32_t)dividend : (uint32_t)dividend;
    uint32_t av = divisor < 0 ? (uint32_t)-divisor : (uint32_t)divisor;
    if ((ad >> 15) >= av) return (mc + 2) * 2;  // quotient magnitude needs 16 bits
    uint32_t q = ad / av;
    mc += 55;
    if (divisor >= 0) mc += dividend >= 0 ? -1 : 1;
    for (int i = 0; i < 15; i++) {
        if ((int16_t)q >= 0) mc++;
        q <<= 1;
    }
    return mc * 2;
}

template <int M> int op_divu(uint32_t op, uint32_t& pc) {
    uint32_t s = read_ea<2, M>(pc, op & 7);
    if (s == 0) return div_zero<M>(pc);
    int dr = (op >> 9) & 7;
    uint32_t d = R->r[dr];
    int extra = divu_cycles(d, s) - DIVU_BASE;
    uint32_t q = d / s;
    if (q > 0xFFFF) {
        R->v = 1;
        R->c = 0;  // N and Z keep their values
        return extra;
    }
    uint32_t rem = d % s;
    R->r[dr] = rem << 16 | q;
    R->n = (q >> 15) & 1;
    R->z = q == 0;
    R->v = 0;
    R->c = 0;
    return extra;
}

template <int M> int op_divs(uint32_t op, uint32_t& pc) {
    uint32_t s = read_ea<2, M>(pc, op & 7);
    if (s == 0) return div_zero<M>(pc);
    int dr = (op >> 9) & 7;
    int32_t d = (int32_t)R->r[dr];
    int16_t v = (int16_t)s;
    int extra = divs_cycles(d, v) - DIVS_BASE;
    int64_t q = (int64_t)d / v;
    // The chip tests the quotient's magnitude before dividing, so even a
    // representable -32768 overflows.
    if (q < -32767 || q > 32767) {
        R->v = 1;
        R->c = 0;  // N and Z keep their values
        return extra;
    }
    int64_t rem = (int64_t)d % v;
    R->r[dr] = ((uint32_t)rem & 0xFFFF) << 16 | ((uint32_t)q & 0xFFFF);
    R->n = ((uint32_t)q >> 15) & 1;
    R->z = q == 0;
    R->v = 0;
    R->c = 0;
    return extra;
}

}  // namespace

void reg_muldiv() {
    for_modes<M_DATA>([&](auto m) {
        constexpr int M = m;
        for (uint32_t dr = 0; dr < 8; dr++)
            each_ea(M, [&](uint32_t ea) {
                bind(pattern("1100 rrr 011 eeeeee"), dr << 9 | ea, wrap<op_mulu<M>>, 38 + ea_cyc<2, M>());
                bind(pattern("1100 rrr 111 eeeeee"), dr << 9 | ea, wrap<op_muls<M>>, 38 + ea_cyc<2, M>());
                bind(pattern("1000 rrr 011 eeeeee"), dr << 9 | ea, wrap<op_divu<M>>, DIVU_BASE + ea_cyc<2, M>());
                bind(pattern("1000 rrr 111 eeeeee"), dr << 9 | ea, wrap<op_divs<M>>, DIVS_BASE + ea_cyc<2, M>());
            });
    });
}

}  // namespace m68ki
