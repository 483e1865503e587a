// 68000 single-bit operations BTST BCHG BCLR BSET: long on data registers
// (2 more cycles for bits 16-31 when changing), byte in memory.
#include "runtime/m68k/m68k_internal.h"

namespace m68ki {
namespace {

// The values are also the tt field of the opcode, placed by T << 6 in reg_kind, so their order is
// fixed.
enum Bit { TST, CHG, CLR, SET };

template <int T> inline uint32_t change(uint32_t d, uint32_t m) {
    if constexpr (T == CHG) return d ^ m;
    else if constexpr (T == CLR) return d & ~m;
    else if constexpr (T == SET) return d | m;
    else return d;
}

template <int T, int M, bool IMM_BIT> int op_bit(uint32_t op, uint32_t& pc) {
    // Only the chosen side is evaluated, so pc moves past a bit number word only when there is
    // one. It comes before the operand's own extension words.
    uint32_t b = IMM_BIT ? fetch16(pc) : R->r[(op >> 9) & 7];
    if constexpr (M == DN) {
        // Bit numbers wrap at 32 in a register but at 8 in memory: 40 means bit 8 here and bit 0
        // below.
        b &= 31;
        uint32_t& d = R->r[op & 7];
        R->z = !((d >> b) & 1);
        if constexpr (T != TST) {
            d = change<T>(d, 1u << b);
            if (b >= 16) return 2;
        }
    } else if constexpr (T == TST) {
        R->z = !((read_ea<1, M>(pc, op & 7) >> (b & 7)) & 1);
    } else {
        rmw<1, M>(pc, op & 7, [b](uint32_t d) {
            // Z reflects the bit before the change, so it is taken from the old byte inside the
            // lambda.
            R->z = !((d >> (b & 7)) & 1);
            return change<T>(d, 1u << (b & 7));
        });
    }
    return 0;
}

template <int T, int M> constexpr int bit_cyc(bool imm) {
    if constexpr (M == DN) {
        constexpr int t = T == TST ? 6 : T == CLR ? 8 : 6;
        return t + (imm ? 4 : 0);
    } else {
        if constexpr (M == IMM) return 10;  // BTST Dn,#data
        return (T == TST ? 4 : 8) + (imm ? 4 : 0) + ea_cyc<1, M>();
    }
}

// DYN lists the modes allowed when Dn holds the bit number, STAT those for an immediate one.
template <int T, unsigned DYN, unsigned STAT> void reg_kind() {
    for_modes<DYN>([&](auto m) {
        constexpr int M = m;
        for (uint32_t r = 0; r < 8; r++)
            each_ea(M, [&](uint32_t ea) {
                bind(pattern("0000 rrr 1tt eeeeee"), r << 9 | T << 6 | ea, wrap<op_bit<T, M, false>>,
                     bit_cyc<T, M>(false));
            });
    });
    for_modes<STAT>([&](auto m) {
        constexpr int M = m;
        each_ea(M, [&](uint32_t ea) {
            bind(pattern("0000 1000 tt eeeeee"), T << 6 | ea, wrap<op_bit<T, M, true>>, bit_cyc<T, M>(true));
        });
    });
}

}  // namespace

void reg_bits() {
    // BTST writes nothing, so it also accepts modes that cannot be written.
    reg_kind<TST, M_DATA, M_DATA & ~bit(IMM)>();
    reg_kind<CHG, M_DATA_ALT, M_DATA_ALT>();
    reg_kind<CLR, M_DATA_ALT, M_DATA_ALT>();
    reg_kind<SET, M_DATA_ALT, M_DATA_ALT>();
}

}  // namespace m68ki
