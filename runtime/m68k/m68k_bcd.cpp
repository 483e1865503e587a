// 68000 decimal arithmetic ABCD SBCD NBCD, including the flags the manual
// leaves undefined (N from the result, V from the decimal correction).
#include "runtime/m68k/m68k_internal.h"

namespace m68ki {
namespace {

// Adds in binary, then corrects each digit that passed 9. Both operands are bytes, and the old X
// is the carry in.
inline uint32_t bcd_add(uint32_t s, uint32_t d) {
    uint32_t x = R->x;
    uint32_t bin = s + d + x;
    uint32_t corr = 0;
    // 0x19 + 0x28 is 0x41 in binary; the low digits add to 17, so 6 more gives 0x47.
    if (((s & 0xF) + (d & 0xF) + x) > 9) corr = 6;
    if (bin > 0x99) { corr |= 0x60; }
    uint32_t res = bin + corr;
    R->c = R->x = bin > 0x99;
    // V is set when the correction turns bit 7 on: 0x45 + 0x38 is 0x7D, corrected to 0x83.
    R->v = ((~bin & res) >> 7) & 1;
    res &= 0xFF;
    R->n = res >> 7;
    // Z is only ever cleared, so after a chain of bytes it tells whether the whole number is zero,
    // if the program set it first.
    if (res) R->z = 0;
    return res;
}

// Computes d - s - X. For 0x42 - 0x15 the binary result is 0x2D, and taking 6 off for the low
// digit's borrow gives 0x27.
inline uint32_t bcd_sub(uint32_t s, uint32_t d) {
    uint32_t x = R->x;
    uint32_t bin = d - s - x;
    uint32_t corr = 0;
    if ((int32_t)((d & 0xF) - (s & 0xF) - x) < 0) corr = 6;
    // The low digit's correction can borrow out of the byte on its own.
    bool borrow = (int32_t)(bin - corr) < 0;
    if ((int32_t)bin < 0) corr |= 0x60;
    uint32_t res = bin - corr;
    R->c = R->x = borrow;
    R->v = ((bin & ~res) >> 7) & 1;
    res &= 0xFF;
    R->n = res >> 7;
    if (res) R->z = 0;
    return res;
}

template <bool SUB> int op_reg(uint32_t op, uint32_t& pc) {
    int rx = (op >> 9) & 7;
    uint32_t s = R->r[op & 7] & 0xFF, d = R->r[rx] & 0xFF;
    set_dn<1>(rx, SUB ? bcd_sub(s, d) : bcd_add(s, d));
    return 0;
}

template <bool SUB> int op_mem(uint32_t op, uint32_t& pc) {
    uint32_t s = rd8(ea_addr<1, PD>(pc, op & 7));
    uint32_t a = ea_addr<1, PD>(pc, (op >> 9) & 7);
    uint32_t d = rd8(a);
    wr8(a, SUB ? bcd_sub(s, d) : bcd_add(s, d));
    return 0;
}

template <int M> int op_nbcd(uint32_t op, uint32_t& pc) {
    // Negation subtracts the operand from zero: 0x25 with X clear gives 0x75 and a borrow.
    rmw<1, M>(pc, op & 7, [](uint32_t d) { return bcd_sub(d, 0); });
    return 0;
}

}  // namespace

void reg_bcd() {
    for (uint32_t rx = 0; rx < 8; rx++)
        for (uint32_t ry = 0; ry < 8; ry++) {
            uint32_t b = rx << 9 | ry;
            bind(pattern("1100 xxx 1 0000 0 yyy"), b, wrap<op_reg<false>>, 6);
            bind(pattern("1100 xxx 1 0000 1 yyy"), b, wrap<op_mem<false>>, 18);
            bind(pattern("1000 xxx 1 0000 0 yyy"), b, wrap<op_reg<true>>, 6);
            bind(pattern("1000 xxx 1 0000 1 yyy"), b, wrap<op_mem<true>>, 18);
        }
    for_modes<M_DATA_ALT>([&](auto m) {
        constexpr int M = m;
        each_ea(M, [&](uint32_t ea) {
            bind(pattern("0100 1000 00 eeeeee"), ea, wrap<op_nbcd<M>>, M == DN ? 6 : 8 + ea_cyc<1, M>());
        });
    });
}

}  // namespace m68ki
