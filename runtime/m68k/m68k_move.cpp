// 68000 data movement: MOVE MOVEA MOVEQ MOVEM MOVEP LEA PEA EXG LINK UNLK
// and the moves to and from SR, CCR and USP.
#include "runtime/m68k/m68k_internal.h"

namespace m68ki {
namespace {

template <int SZ, int SM, int DM> int op_move(uint32_t op, uint32_t& pc) {
    // The source is finished, extension words and register step included, before the destination
    // address is formed. MOVE.W (A0)+,(A0)+ thus reads at A0, writes at A0 + 2 and leaves A0 up by
    // 4.
    uint32_t v = read_ea<SZ, SM>(pc, op & 7);
    uint32_t dr = (op >> 9) & 7;
    if constexpr (DM == AN) {
        // MOVEA writes the whole register, a word being sign-extended (0x8000 gives 0xFFFF8000),
        // and leaves the flags alone.
        R->r[8 + dr] = sext<SZ>(v);
    } else {
        write_ea<SZ, DM>(pc, dr, v);
        logic_flags<SZ>(v);
    }
    return 0;
}

// The destination's part of a MOVE: like an effective address, except
// that -(An) costs no more than (An).
template <int SZ, int DM> constexpr int move_dst_cyc() {
    if constexpr (DM == PD) return SZ == 4 ? 8 : 4;
    else return ea_cyc<SZ, DM>();
}

int op_moveq(uint32_t op, uint32_t& pc) {
    // The byte is extended to 32 bits before the flags are taken, so 0xFF loads 0xFFFFFFFF and
    // sets N.
    uint32_t v = sext<1>(op & 0xFF);
    R->r[(op >> 9) & 7] = v;
    logic_flags<4>(v);
    return 0;
}

template <int SZ, int M> int op_movem_to_mem(uint32_t op, uint32_t& pc) {
    // The mask word comes before any extension words of the address, so it must be fetched first.
    uint32_t mask = fetch16(pc);
    int n = 0;
    if constexpr (M == PD) {
        // Bit 0 of the mask is A7 here; a stored An is its value before the move.
        uint32_t& an = R->r[8 + (op & 7)];
        uint32_t a = an;
        // Runs from A7 down to D0 while the address falls, so the lowest register ends up lowest
        // in memory, the same layout as in the other modes. D0 and A6 are mask 0x8002 here and
        // 0x4001 when (An)+ loads them back.
        for (int i = 0; i < 16; i++)
            if (mask >> i & 1) {
                a -= SZ;
                wr<SZ>(a, R->r[15 - i]);
                n++;
            }
        an = a;
    } else {
        uint32_t a = ea_addr<SZ, M>(pc, op & 7);
        // In these modes bit 0 is D0 and bit 15 is A7, and the base register is not updated.
        for (int i = 0; i < 16; i++)
            if (mask >> i & 1) {
                wr<SZ>(a, R->r[i]);
                a += SZ;
                n++;
            }
    }
    // Time per register moved, on top of the table's: three longs to -(An) take 8 + 24 = 32. An
    // empty mask adds nothing.
    return n * (SZ == 4 ? 8 : 4);
}

template <int SZ, int M> int op_movem_to_reg(uint32_t op, uint32_t& pc) {
    uint32_t mask = fetch16(pc);
    // For (An)+ the register is read directly, since ea_addr would step it by one operand only.
    // The local copy also keeps the remaining reads right when the base register is itself loaded.
    uint32_t a = M == PI ? R->r[8 + (op & 7)] : ea_addr<SZ, M>(pc, op & 7);
    int n = 0;
    for (int i = 0; i < 16; i++)
        if (mask >> i & 1) {
            // A word load replaces all 32 bits, in data registers too, unlike other word writes to
            // Dn.
            R->r[i] = SZ == 2 ? sext<2>(rd16(a)) : rd32(a);
            a += SZ;
            n++;
        }
    // This happens with an empty mask as well, and goes over the bus like any data read.
    rd16(a);  // the 68000 reads one word past the last register
    // Written last, so the final address wins over a value loaded into the same An.
    if constexpr (M == PI) R->r[8 + (op & 7)] = a;
    return n * (SZ == 4 ? 8 : 4);
}

template <int OM> int op_movep(uint32_t op, uint32_t& pc) {
    uint32_t a = R->r[8 + (op & 7)] + (uint32_t)(int32_t)(int16_t)fetch16(pc);
    uint32_t& d = R->r[(op >> 9) & 7];
    // The bytes lie at every second address, high byte first. With OM 3, 0x12345678 at 0x1000 puts
    // 0x12 there, 0x34 at 0x1002, 0x56 at 0x1004 and 0x78 at 0x1006. The word load keeps the upper
    // half of d.
    switch (OM) {
    case 0: d = (d & 0xFFFF0000) | rd8(a) << 8 | rd8(a + 2); break;
    case 1: d = rd8(a) << 24 | rd8(a + 2) << 16 | rd8(a + 4) << 8 | rd8(a + 6); break;
    case 2:
        wr8(a, d >> 8);
        wr8(a + 2, d);
        break;
    default:
        wr8(a, d >> 24);
        wr8(a + 2, d >> 16);
        wr8(a + 4, d >> 8);
        wr8(a + 6, d);
        break;
    }
    return 0;
}

template <int M> int op_lea(uint32_t op, uint32_t& pc) {
    // The address itself is the result: memory at it is not read, all 32 bits are kept and the
    // flags stay.
    R->r[8 + ((op >> 9) & 7)] = ea_addr<4, M>(pc, op & 7);
    return 0;
}
template <int M> int op_pea(uint32_t op, uint32_t& pc) {
    // The address is worked out before push32 lowers A7, so PEA (A7) stacks the old A7.
    push32(ea_addr<4, M>(pc, op & 7));
    return 0;
}

int op_exg_dd(uint32_t op, uint32_t& pc) {
    std::swap(R->r[(op >> 9) & 7], R->r[op & 7]);
    return 0;
}
int op_exg_aa(uint32_t op, uint32_t& pc) {
    std::swap(R->r[8 + ((op >> 9) & 7)], R->r[8 + (op & 7)]);
    return 0;
}
int op_exg_da(uint32_t op, uint32_t& pc) {
    std::swap(R->r[(op >> 9) & 7], R->r[8 + (op & 7)]);
    return 0;
}

int op_link(uint32_t op, uint32_t& pc) {
    uint32_t& an = R->r[8 + (op & 7)];
    int32_t disp = (int16_t)fetch16(pc);
    R->r[15] -= 4;
    wr32(R->r[15], an);  // LINK A7 stores the already decremented A7
    an = R->r[15];
    // A negative displacement reserves room below the saved register. LINK A6,#-8 with A7 at
    // 0x1000 saves A6 at 0xFFC, points A6 there and leaves A7 at 0xFF4.
    R->r[15] += disp;
    return 0;
}
int op_unlk(uint32_t op, uint32_t& pc) {
    uint32_t a = R->r[8 + (op & 7)];
    uint32_t v = rd32(a);
    // A7 is set before An, so for UNLK A7 the loaded value is what remains.
    R->r[15] = a + 4;
    R->r[8 + (op & 7)] = v;
    return 0;
}

int op_move_to_usp(uint32_t op, uint32_t& pc) {
    if (!supervisor()) return privilege_violation(pc);
    // Past the check the CPU is in supervisor mode, where R->r[15] is the supervisor stack pointer
    // and other_sp holds the user one.
    R->other_sp = R->r[8 + (op & 7)];
    return 0;
}
int op_move_from_usp(uint32_t op, uint32_t& pc) {
    if (!supervisor()) return privilege_violation(pc);
    R->r[8 + (op & 7)] = R->other_sp;
    return 0;
}

template <int M> int op_move_from_sr(uint32_t op, uint32_t& pc) {
    // The upper half of Dn is kept. There is no privilege check: user code may read SR on the
    // 68000.
    if constexpr (M == DN) set_dn<2>(op & 7, get_sr());
    else {
        uint32_t a = ea_addr<2, M>(pc, op & 7);
        rd16(a);  // read before write, as the chip does
        wr16(a, get_sr());
    }
    return 0;
}
template <int M> int op_move_to_ccr(uint32_t op, uint32_t& pc) {
    // The operand is a whole word, so (An)+ steps by 2, though only its low five bits reach the
    // flags.
    set_ccr(read_ea<2, M>(pc, op & 7));
    return 0;
}
template <int M> int op_move_to_sr(uint32_t op, uint32_t& pc) {
    // Checked before read_ea, which could move pc or step An; the violation must stack the
    // opcode's address and leave the registers as they were.
    if (!supervisor()) return privilege_violation(pc);
    set_sr(read_ea<2, M>(pc, op & 7));
    return 0;
}

// The indexed modes take 2 more than their usual address time: 12 instead of 10.
template <int M> constexpr int lea_cyc() { return ea_cyc<2, M>() + (M == IX || M == PCIX ? 2 : 0); }

}  // namespace

void reg_move() {
    for_sizes([&](auto s) {
        constexpr int SZ = s;
        // MOVE has its own size code in bits 12 and 13: 01 byte, 11 word, 10 long, which differs
        // from size_field().
        constexpr uint32_t line = SZ == 1 ? 0x1000 : SZ == 2 ? 0x3000 : 0x2000;
        for_modes<M_ALL>([&](auto sm) {
            constexpr int SM = sm;
            // Address registers have no byte access, neither as source here nor as destination
            // below.
            if constexpr (!(SM == AN && SZ == 1)) {
                for_modes<M_ALT>([&](auto dm) {
                    constexpr int DM = dm;
                    if constexpr (!(DM == AN && SZ == 1)) {
                        // MOVE.L (A0)+,-(A1) comes to 4 + 8 + 8 = 20.
                        constexpr int t = 4 + ea_cyc<SZ, SM>() + move_dst_cyc<SZ, DM>();
                        each_ea(SM, [&](uint32_t sea) {
                            each_ea(DM, [&](uint32_t dea) {
                                // The destination field has register and mode swapped.
                                uint32_t d = (dea & 7) << 9 | (dea >> 3) << 6;
                                bind(pattern("00ss rrr mmm eeeeee"), line | d | sea, wrap<op_move<SZ, SM, DM>>, t);
                            });
                        });
                    }
                });
            }
        });
    });
    for (uint32_t r = 0; r < 8; r++)
        for (uint32_t v = 0; v < 256; v++) bind(pattern("0111 rrr 0 dddddddd"), r << 9 | v, wrap<op_moveq>, 4);

    for_modes<M_CTRL_ALT | bit(PD)>([&](auto m) {
        constexpr int M = m;
        // The word address time serves both sizes, because the handler adds the size-dependent
        // part for each register.
        constexpr int t = M == PD ? 8 : 4 + ea_cyc<2, M>();
        each_ea(M, [&](uint32_t ea) {
            bind(pattern("0100 1000 10 eeeeee"), ea, wrap<op_movem_to_mem<2, M>>, t);
            bind(pattern("0100 1000 11 eeeeee"), ea, wrap<op_movem_to_mem<4, M>>, t);
        });
    });
    for_modes<M_CTRL | bit(PI)>([&](auto m) {
        constexpr int M = m;
        constexpr int t = 8 + ea_cyc<2, M>();
        each_ea(M, [&](uint32_t ea) {
            bind(pattern("0100 1100 10 eeeeee"), ea, wrap<op_movem_to_reg<2, M>>, t);
            bind(pattern("0100 1100 11 eeeeee"), ea, wrap<op_movem_to_reg<4, M>>, t);
        });
    });
    for (uint32_t d = 0; d < 8; d++)
        for (uint32_t a = 0; a < 8; a++) {
            // MOVEP and EXG keep their two register fields in the same bits, so one value serves
            // all seven patterns.
            uint32_t b = d << 9 | a;
            bind(pattern("0000 ddd 100 001 aaa"), b, wrap<op_movep<0>>, 16);
            bind(pattern("0000 ddd 101 001 aaa"), b, wrap<op_movep<1>>, 24);
            bind(pattern("0000 ddd 110 001 aaa"), b, wrap<op_movep<2>>, 16);
            bind(pattern("0000 ddd 111 001 aaa"), b, wrap<op_movep<3>>, 24);
            bind(pattern("1100 xxx 1 01000 yyy"), b, wrap<op_exg_dd>, 6);
            bind(pattern("1100 xxx 1 01001 yyy"), b, wrap<op_exg_aa>, 6);
            bind(pattern("1100 xxx 1 10001 yyy"), b, wrap<op_exg_da>, 6);
        }
    for_modes<M_CTRL>([&](auto m) {
        constexpr int M = m;
        for (uint32_t ar = 0; ar < 8; ar++)
            each_ea(M, [&](uint32_t ea) {
                bind(pattern("0100 rrr 111 eeeeee"), ar << 9 | ea, wrap<op_lea<M>>, lea_cyc<M>());
            });
        // PEA is LEA plus 8 for the push.
        each_ea(M, [&](uint32_t ea) { bind(pattern("0100 1000 01 eeeeee"), ea, wrap<op_pea<M>>, lea_cyc<M>() + 8); });
    });
    for (uint32_t r = 0; r < 8; r++) {
        bind(pattern("0100 1110 0101 0rrr"), r, wrap<op_link>, 16);
        bind(pattern("0100 1110 0101 1rrr"), r, wrap<op_unlk>, 12);
        bind(pattern("0100 1110 0110 0rrr"), r, wrap<op_move_to_usp>, 4);
        bind(pattern("0100 1110 0110 1rrr"), r, wrap<op_move_from_usp>, 4);
    }
    for_modes<M_DATA_ALT>([&](auto m) {
        constexpr int M = m;
        each_ea(M, [&](uint32_t ea) {
            bind(pattern("0100 0000 11 eeeeee"), ea, wrap<op_move_from_sr<M>>, M == DN ? 6 : 8 + ea_cyc<2, M>());
        });
    });
    for_modes<M_DATA>([&](auto m) {
        constexpr int M = m;
        each_ea(M, [&](uint32_t ea) {
            bind(pattern("0100 0100 11 eeeeee"), ea, wrap<op_move_to_ccr<M>>, 12 + ea_cyc<2, M>());
            // Same time as MOVE to CCR; in user mode op_move_to_sr cancels it and charges 34.
            bind(pattern("0100 0110 11 eeeeee"), ea, wrap<op_move_to_sr<M>>, 12 + ea_cyc<2, M>());
        });
    });
}

}  // namespace m68ki
