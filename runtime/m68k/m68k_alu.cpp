// 68000 integer arithmetic and logic: ADD SUB AND OR EOR CMP in all their
// forms (register, memory, address, immediate, quick, extended, CMPM),
// NEG NEGX NOT CLR TST EXT SWAP, and the immediate ops on CCR and SR.
#include "runtime/m68k/m68k_internal.h"

namespace m68ki {
namespace {

// Picks the operation at compile time as the K argument of the handler templates. Register numbers
// stay in the opcode and are decoded when the handler runs, so one instantiation serves all eight
// registers of a mode.
enum Alu { ADD, SUB, AND, OR, EOR, CMP };

// Combines source s with destination d and sets the flags as a side effect; SUB and CMP work out d
// - s, so the argument order matters. Callers pass both operands already cut to SZ.
template <int K, int SZ> inline uint32_t alu(uint32_t s, uint32_t d) {
    if constexpr (K == ADD) return do_add<SZ>(s, d);
    else if constexpr (K == SUB) return do_sub<SZ>(s, d);
    else if constexpr (K == CMP) {
        do_cmp<SZ>(s, d);
        return d;
    } else {
        // No mask is needed here: operands that fit the size give a result that fits it.
        uint32_t r = K == AND ? (s & d) : K == OR ? (s | d) : (s ^ d);
        logic_flags<SZ>(r);
        return r;
    }
}

// Handles <ea>,Dn. Like the other handlers it returns the cycles to add to those bound for the
// opcode, here none.
template <int K, int SZ, int M> int op_ea_dn(uint32_t op, uint32_t& pc) {
    uint32_t s = read_ea<SZ, M>(pc, op & 7);
    int dr = (op >> 9) & 7;
    uint32_t r = alu<K, SZ>(s, R->r[dr] & MASK<SZ>);
    // A compare only sets flags, so Dn must not be written.
    if constexpr (K != CMP) set_dn<SZ>(dr, r);
    return 0;
}

// Handles Dn,<ea>. The source is captured by value before rmw works out the address; the lambda
// then gets the old destination and returns the new one.
template <int K, int SZ, int M> int op_dn_ea(uint32_t op, uint32_t& pc) {
    uint32_t s = R->r[(op >> 9) & 7] & MASK<SZ>;
    rmw<SZ, M>(pc, op & 7, [s](uint32_t d) { return alu<K, SZ>(s, d); });
    return 0;
}

template <int K, int SZ, int M> int op_imm(uint32_t op, uint32_t& pc) {
    // The immediate comes before the destination's extension words, so it has to be read first.
    // ADDI.W #5,8(A0) is 0668 0005 0008; in the other order 5 would be taken as the displacement.
    uint32_t s = read_ea<SZ, IMM>(pc, 0);
    // CMPI reads its operand without rmw, since nothing may be written back.
    if constexpr (K == CMP) do_cmp<SZ>(s, read_ea<SZ, M>(pc, op & 7));
    else rmw<SZ, M>(pc, op & 7, [s](uint32_t d) { return alu<K, SZ>(s, d); });
    return 0;
}

template <int K, int SZ, int M> int op_quick(uint32_t op, uint32_t& pc) {
    // A count field of 0 stands for 8. Field 0 gives (0 - 1) & 7 = 7, plus 1 is 8; field 3 gives 2
    // + 1 = 3. The mask also drops the opcode bits above the field.
    uint32_t s = (((op >> 9) - 1) & 7) + 1;
    if constexpr (M == AN) {
        // Address register destinations take the whole register, no flags.
        if constexpr (K == ADD) R->r[8 + (op & 7)] += s;
        else R->r[8 + (op & 7)] -= s;
    } else {
        rmw<SZ, M>(pc, op & 7, [s](uint32_t d) { return alu<K, SZ>(s, d); });
    }
    return 0;
}

template <int K, int SZ, int M> int op_addr(uint32_t op, uint32_t& pc) {
    // The source is widened before use, because the whole address register takes part even in the
    // .W forms. A word of 0xFFFE becomes 0xFFFFFFFE, so ADDA.W with it lowers the register by 2.
    uint32_t s = sext<SZ>(read_ea<SZ, M>(pc, op & 7));
    // Being a reference, this sees a step that the source mode made to the same register: ADDA.L
    // (A0)+,A0 adds to the A0 that has already moved on.
    uint32_t& a = R->r[8 + ((op >> 9) & 7)];
    if constexpr (K == ADD) a += s;
    else if constexpr (K == SUB) a -= s;
    else do_cmp<4>(s, a);
    return 0;
}

// ADDX and SUBX between data registers: bits 9-11 name the destination and the low three bits the
// source. The old X goes in as the carry or borrow.
template <int K, int SZ> int op_x_reg(uint32_t op, uint32_t& pc) {
    int rx = (op >> 9) & 7;
    uint32_t s = R->r[op & 7] & MASK<SZ>, d = R->r[rx] & MASK<SZ>;
    set_dn<SZ>(rx, K == ADD ? do_add<SZ, true>(s, d, R->x) : do_sub<SZ, true>(s, d, R->x));
    return 0;
}

// Both operands use -(An), source first. If both name A0 and it holds 0x1008, the long form reads
// its source at 0x1004 and its destination at 0x1000.
template <int K, int SZ> int op_x_mem(uint32_t op, uint32_t& pc) {
    uint32_t s = rd<SZ>(ea_addr<SZ, PD>(pc, op & 7));
    // The address is kept for the write as well; working it out again would step the register
    // twice.
    uint32_t a = ea_addr<SZ, PD>(pc, (op >> 9) & 7);
    uint32_t d = rd<SZ>(a);
    wr<SZ>(a, K == ADD ? do_add<SZ, true>(s, d, R->x) : do_sub<SZ, true>(s, d, R->x));
    return 0;
}

// Source first here too: with the same register in both fields, the destination is the element
// right after the source. Only flags change.
template <int SZ> int op_cmpm(uint32_t op, uint32_t& pc) {
    uint32_t s = rd<SZ>(ea_addr<SZ, PI>(pc, op & 7));
    uint32_t d = rd<SZ>(ea_addr<SZ, PI>(pc, (op >> 9) & 7));
    do_cmp<SZ>(s, d);
    return 0;
}

enum Unary { NEG, NEGX, NOT, CLR };

template <int K, int SZ, int M> int op_unary(uint32_t op, uint32_t& pc) {
    if constexpr (K == CLR) {
        if constexpr (M == DN) set_dn<SZ>(op & 7, 0);
        else {
            // Worked out once for the read and the write, since (An)+ and -(An) change the
            // register.
            uint32_t a = ea_addr<SZ, M>(pc, op & 7);
            rd<SZ>(a);  // the 68000 reads the operand before clearing it
            wr<SZ>(a, 0);
        }
        // The result is known to be zero, so the flags are constants. X keeps its value.
        R->n = 0;
        R->z = 1;
        R->v = 0;
        R->c = 0;
    } else {
        rmw<SZ, M>(pc, op & 7, [](uint32_t d) -> uint32_t {
            // NEG and NEGX are subtractions from zero, so the operand goes in as the source and 0
            // as the destination. NEG.B of 0x01 gives 0xFF.
            if constexpr (K == NEG) return do_sub<SZ>(d, 0);
            else if constexpr (K == NEGX) return do_sub<SZ, true>(d, 0, R->x);
            else {
                // The complement also sets the bits above the operand size, which must go before
                // the flags are taken: byte 0x0F becomes 0xFFFFFFF0, then 0xF0.
                uint32_t r = ~d & MASK<SZ>;
                logic_flags<SZ>(r);
                return r;
            }
        });
    }
    return 0;
}

template <int SZ, int M> int op_tst(uint32_t op, uint32_t& pc) {
    logic_flags<SZ>(read_ea<SZ, M>(pc, op & 7));
    return 0;
}

int op_ext_w(uint32_t op, uint32_t& pc) {
    // Byte 0x80 becomes 0xFF80. The cut to 16 bits keeps the value within the word that is written
    // and tested.
    uint32_t r = sext<1>(R->r[op & 7]) & 0xFFFF;
    set_dn<2>(op & 7, r);
    logic_flags<2>(r);
    return 0;
}
int op_ext_l(uint32_t op, uint32_t& pc) {
    uint32_t r = sext<2>(R->r[op & 7]);
    R->r[op & 7] = r;
    logic_flags<4>(r);
    return 0;
}
int op_swap(uint32_t op, uint32_t& pc) {
    uint32_t v = R->r[op & 7];
    // 0x12345678 becomes 0x56781234; N and Z then come from all 32 bits.
    v = v >> 16 | v << 16;
    R->r[op & 7] = v;
    logic_flags<4>(v);
    return 0;
}

template <int K> int op_ccr(uint32_t, uint32_t& pc) {
    // The immediate fills a whole extension word, but only its low five bits, X N Z V C, count.
    uint32_t s = fetch16(pc) & 0x1F, c = get_ccr();
    set_ccr(K == AND ? (c & s) : K == OR ? (c | s) : (c ^ s));
    return 0;
}
template <int K> int op_sr(uint32_t, uint32_t& pc) {
    // Checked before the immediate is fetched, so in user mode SR is untouched and the exception
    // gets the pc just after the opcode word.
    if (!supervisor()) return privilege_violation(pc);
    uint32_t s = fetch16(pc), c = get_sr();
    // The write has to go through set_sr, because a change of T, S or the interrupt mask must also
    // end the running batch.
    set_sr(K == AND ? (c & s) : K == OR ? (c | s) : (c ^ s));
    return 0;
}

// ---- timing -----------------------------------------------------------------
template <int SZ, int M> constexpr int t_ea_dn() {
    // Long operations cost 8 cycles from a register or immediate and 6 from memory, before the
    // address time is added.
    if constexpr (SZ == 4) return (M == DN || M == AN || M == IMM ? 8 : 6) + ea_cyc<SZ, M>();
    else return 4 + ea_cyc<SZ, M>();
}
// The DN branch holds the unary times only. EOR Dn,Dn takes 8 cycles for a long, not 6, so reg_alu
// sets that itself.
template <int SZ, int M> constexpr int t_rmw() {  // Dn,<mem> and unary ops
    if constexpr (M == DN) return SZ == 4 ? 6 : 4;
    else return (SZ == 4 ? 12 : 8) + ea_cyc<SZ, M>();
}
// CMPI is cheaper because it writes nothing back: a long in memory takes 12 cycles against 20,
// plus the address time.
template <int SZ, int M> constexpr int t_imm(bool cmp) {
    if constexpr (M == DN) return SZ == 4 ? (cmp ? 14 : 16) : 8;
    else return (cmp ? (SZ == 4 ? 12 : 8) : (SZ == 4 ? 20 : 12)) + ea_cyc<SZ, M>();
}

}  // namespace

// Binds the opcodes of this group into the handler table. bind aborts if two patterns claim one
// opcode or if a field overlaps fixed bits, so the mode sets and conditions below must leave out
// encodings that belong to other instructions.
void reg_alu() {
    for_sizes([&](auto s) {
        constexpr int SZ = s;
        const uint32_t sf = size_field(SZ) << 6;
        for_modes<M_ALL>([&](auto m) {
            constexpr int M = m;
            // Address registers have no byte access, so those encodings stay unbound.
            if constexpr (!(M == AN && SZ == 1)) {
                for (uint32_t dr = 0; dr < 8; dr++)
                    each_ea(M, [&](uint32_t ea) {
                        uint32_t b = dr << 9 | sf | ea;
                        constexpr int t = t_ea_dn<SZ, M>();
                        // OR and AND cannot take an address register as source; SUB, ADD and CMP
                        // can.
                        if (M != AN) bind(pattern("1000 rrr 0ss eeeeee"), b, wrap<op_ea_dn<OR, SZ, M>>, t);
                        if (M != AN) bind(pattern("1100 rrr 0ss eeeeee"), b, wrap<op_ea_dn<AND, SZ, M>>, t);
                        bind(pattern("1001 rrr 0ss eeeeee"), b, wrap<op_ea_dn<SUB, SZ, M>>, t);
                        bind(pattern("1101 rrr 0ss eeeeee"), b, wrap<op_ea_dn<ADD, SZ, M>>, t);
                        bind(pattern("1011 rrr 0ss eeeeee"), b, wrap<op_ea_dn<CMP, SZ, M>>,
                             (SZ == 4 ? 6 : 4) + ea_cyc<SZ, M>());
                    });
            }
        });
        for_modes<M_DATA_ALT>([&](auto m) {
            constexpr int M = m;
            for (uint32_t dr = 0; dr < 8; dr++)
                each_ea(M, [&](uint32_t ea) {
                    uint32_t b = dr << 9 | sf | ea;
                    constexpr int t = M == DN ? (SZ == 4 ? 8 : 4) : t_rmw<SZ, M>();
                    bind(pattern("1011 rrr 1ss eeeeee"), b, wrap<op_dn_ea<EOR, SZ, M>>, t);
                    // With a data register in the mode field, these four encodings are SBCD, ABCD
                    // or EXG, SUBX and ADDX. EOR has no such clash, since CMPM uses mode 001.
                    if (M != DN) {
                        bind(pattern("1000 rrr 1ss eeeeee"), b, wrap<op_dn_ea<OR, SZ, M>>, t);
                        bind(pattern("1100 rrr 1ss eeeeee"), b, wrap<op_dn_ea<AND, SZ, M>>, t);
                        bind(pattern("1001 rrr 1ss eeeeee"), b, wrap<op_dn_ea<SUB, SZ, M>>, t);
                        bind(pattern("1101 rrr 1ss eeeeee"), b, wrap<op_dn_ea<ADD, SZ, M>>, t);
                    }
                });
            // These opcodes have no second register field. Inside the loop over dr each would be
            // bound eight times, and bind would abort.
            each_ea(M, [&](uint32_t ea) {
                bind(pattern("0000 0000 ss eeeeee"), sf | ea, wrap<op_imm<OR, SZ, M>>, t_imm<SZ, M>(false));
                bind(pattern("0000 0010 ss eeeeee"), sf | ea, wrap<op_imm<AND, SZ, M>>, t_imm<SZ, M>(false));
                bind(pattern("0000 0100 ss eeeeee"), sf | ea, wrap<op_imm<SUB, SZ, M>>, t_imm<SZ, M>(false));
                bind(pattern("0000 0110 ss eeeeee"), sf | ea, wrap<op_imm<ADD, SZ, M>>, t_imm<SZ, M>(false));
                bind(pattern("0000 1010 ss eeeeee"), sf | ea, wrap<op_imm<EOR, SZ, M>>, t_imm<SZ, M>(false));
                bind(pattern("0000 1100 ss eeeeee"), sf | ea, wrap<op_imm<CMP, SZ, M>>, t_imm<SZ, M>(true));
                bind(pattern("0100 0000 ss eeeeee"), sf | ea, wrap<op_unary<NEGX, SZ, M>>, t_rmw<SZ, M>());
                bind(pattern("0100 0010 ss eeeeee"), sf | ea, wrap<op_unary<CLR, SZ, M>>, t_rmw<SZ, M>());
                bind(pattern("0100 0100 ss eeeeee"), sf | ea, wrap<op_unary<NEG, SZ, M>>, t_rmw<SZ, M>());
                bind(pattern("0100 0110 ss eeeeee"), sf | ea, wrap<op_unary<NOT, SZ, M>>, t_rmw<SZ, M>());
                bind(pattern("0100 1010 ss eeeeee"), sf | ea, wrap<op_tst<SZ, M>>, 4 + ea_cyc<SZ, M>());
            });
        });
        for_modes<M_ALT>([&](auto m) {
            constexpr int M = m;
            if constexpr (!(M == AN && SZ == 1)) {
                for (uint32_t q = 0; q < 8; q++)
                    each_ea(M, [&](uint32_t ea) {
                        constexpr int t = M == AN ? (SZ == 4 ? 6 : 8) : M == DN ? (SZ == 4 ? 8 : 4) : t_rmw<SZ, M>();
                        bind(pattern("0101 qqq 0ss eeeeee"), q << 9 | sf | ea, wrap<op_quick<ADD, SZ, M>>, t);
                        bind(pattern("0101 qqq 1ss eeeeee"), q << 9 | sf | ea, wrap<op_quick<SUB, SZ, M>>, t);
                    });
            }
        });
        for (uint32_t rx = 0; rx < 8; rx++)
            for (uint32_t ry = 0; ry < 8; ry++) {
                uint32_t b = rx << 9 | sf | ry;
                bind(pattern("1101 xxx 1ss 000 yyy"), b, wrap<op_x_reg<ADD, SZ>>, SZ == 4 ? 8 : 4);
                bind(pattern("1001 xxx 1ss 000 yyy"), b, wrap<op_x_reg<SUB, SZ>>, SZ == 4 ? 8 : 4);
                bind(pattern("1101 xxx 1ss 001 yyy"), b, wrap<op_x_mem<ADD, SZ>>, SZ == 4 ? 30 : 18);
                bind(pattern("1001 xxx 1ss 001 yyy"), b, wrap<op_x_mem<SUB, SZ>>, SZ == 4 ? 30 : 18);
                bind(pattern("1011 xxx 1ss 001 yyy"), b, wrap<op_cmpm<SZ>>, SZ == 4 ? 20 : 12);
            }
    });
    // Address register arithmetic: .W sign-extends the source.
    for_modes<M_ALL>([&](auto m) {
        constexpr int M = m;
        for (uint32_t ar = 0; ar < 8; ar++)
            each_ea(M, [&](uint32_t ea) {
                constexpr int tl = (M == DN || M == AN || M == IMM ? 8 : 6) + ea_cyc<4, M>();
                bind(pattern("1101 rrr 011 eeeeee"), ar << 9 | ea, wrap<op_addr<ADD, 2, M>>, 8 + ea_cyc<2, M>());
                bind(pattern("1101 rrr 111 eeeeee"), ar << 9 | ea, wrap<op_addr<ADD, 4, M>>, tl);
                bind(pattern("1001 rrr 011 eeeeee"), ar << 9 | ea, wrap<op_addr<SUB, 2, M>>, 8 + ea_cyc<2, M>());
                bind(pattern("1001 rrr 111 eeeeee"), ar << 9 | ea, wrap<op_addr<SUB, 4, M>>, tl);
                bind(pattern("1011 rrr 011 eeeeee"), ar << 9 | ea, wrap<op_addr<CMP, 2, M>>, 6 + ea_cyc<2, M>());
                bind(pattern("1011 rrr 111 eeeeee"), ar << 9 | ea, wrap<op_addr<CMP, 4, M>>, 6 + ea_cyc<4, M>());
            });
    });
    for (uint32_t r = 0; r < 8; r++) {
        bind(pattern("0100 1000 1000 0rrr"), r, wrap<op_ext_w>, 4);
        bind(pattern("0100 1000 1100 0rrr"), r, wrap<op_ext_l>, 4);
        bind(pattern("0100 1000 0100 0rrr"), r, wrap<op_swap>, 4);
    }
    // The destination field is 111100, the immediate mode, which cannot be written and so is free
    // to mean CCR or SR. Bit 6 chooses SR.
    bind(pattern("0000 0000 0011 1100"), 0, wrap<op_ccr<OR>>, 20);
    bind(pattern("0000 0010 0011 1100"), 0, wrap<op_ccr<AND>>, 20);
    bind(pattern("0000 1010 0011 1100"), 0, wrap<op_ccr<EOR>>, 20);
    bind(pattern("0000 0000 0111 1100"), 0, wrap<op_sr<OR>>, 20);
    bind(pattern("0000 0010 0111 1100"), 0, wrap<op_sr<AND>>, 20);
    bind(pattern("0000 1010 0111 1100"), 0, wrap<op_sr<EOR>>, 20);
}

}  // namespace m68ki
