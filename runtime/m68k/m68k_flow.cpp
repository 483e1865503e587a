// 68000 program flow and system control: Bcc BRA BSR DBcc Scc JMP JSR RTS
// RTR RTE TRAP TRAPV CHK TAS STOP RESET NOP.
#include "runtime/m68k/m68k_internal.h"

namespace m68ki {
namespace {

// Table time 10 (taken); not taken costs 8 for .B and 12 for .W.
template <int CC> int op_bcc(uint32_t op, uint32_t& pc) {
    // The low byte of the opcode is the displacement, counted from the address after the opcode
    // word: 0x60FE holds -2 and branches to itself. A zero byte means that a 16-bit displacement
    // follows.
    int32_t disp = (int8_t)op;
    if (disp == 0) {
        uint32_t base = pc;
        if (cond(CC)) {
            // prog16 reads the word without moving pc, so the target is counted from the
            // displacement word and not from the end of the instruction.
            pc = base + (uint32_t)(int32_t)(int16_t)prog16(base);
        } else {
            // The unused displacement word still has to be stepped over. 10 + 2 gives the 12 of
            // the .W form; the .B form below returns -2 for 8.
            pc += 2;
            return 2;
        }
    } else if (cond(CC)) {
        pc += disp;
    } else {
        return -2;
    }
    return 0;
}

int op_bsr(uint32_t op, uint32_t& pc) {
    int32_t disp = (int8_t)op;
    uint32_t base = pc;
    if (disp == 0) {
        disp = (int16_t)prog16(base);
        // The return address must lie past the displacement word, while the target is still
        // counted from base. The short form has no such word and stacks base itself.
        push32(base + 2);
    } else {
        push32(base);
    }
    pc = base + disp;
    return 0;
}

// Table time 10 (branch); 12 when the condition holds, 14 when the count expires.
template <int CC> int op_dbcc(uint32_t op, uint32_t& pc) {
    // A true condition leaves the loop with the counter untouched.
    if (cond(CC)) {
        pc += 2;
        return 2;
    }
    uint32_t& d = R->r[op & 7];
    // Only the low word counts, and the loop ends when it wraps from 0 to 0xFFFF, so a start value
    // of 3 branches back three times. 0x00010000 becomes 0x0001FFFF and falls through.
    uint32_t w = (d - 1) & 0xFFFF;
    d = (d & 0xFFFF0000) | w;
    if (w != 0xFFFF) {
        pc += (uint32_t)(int32_t)(int16_t)prog16(pc);
    } else {
        pc += 2;
        return 4;
    }
    return 0;
}

template <int CC, int M> int op_scc(uint32_t op, uint32_t& pc) {
    uint32_t v = cond(CC) ? 0xFF : 0;
    if constexpr (M == DN) {
        // Only the low byte of Dn changes. A true condition takes 6 cycles, a false one the
        // table's 4.
        set_dn<1>(op & 7, v);
        if (v) return 2;
    } else {
        uint32_t a = ea_addr<1, M>(pc, op & 7);
        rd8(a);  // read before write, as the chip does
        wr8(a, v);
    }
    return 0;
}

template <int M> int op_jmp(uint32_t op, uint32_t& pc) {
    // Size 4 has no effect on the address here: only (An)+ and -(An) depend on it, and M_CTRL
    // leaves both out.
    pc = ea_addr<4, M>(pc, op & 7);
    return 0;
}
template <int M> int op_jsr(uint32_t op, uint32_t& pc) {
    // The target comes first: this moves pc past the extension words, making it the return
    // address, and a target based on A7 uses the value from before the push.
    uint32_t t = ea_addr<4, M>(pc, op & 7);
    push32(pc);
    pc = t;
    return 0;
}

int op_rts(uint32_t, uint32_t& pc) {
    pc = pop32();
    return 0;
}
int op_rtr(uint32_t, uint32_t& pc) {
    // Only the five flag bits of the popped word are used; the system byte of SR stays as it is.
    set_ccr(pop16());
    pc = pop32();
    return 0;
}
int op_rte(uint32_t, uint32_t& pc) {
    if (!supervisor()) return privilege_violation(pc);
    // Both pops come before set_sr, because clearing S switches R->r[15] away from the supervisor
    // stack that holds the frame.
    uint32_t sr = pop16();
    pc = pop32();
    set_sr(sr);
    return 0;
}

// TRAP #3 takes vector 35, read from address 140. The stacked PC is the next instruction, where
// RTE resumes. No extra time is due, since the table's 34 covers the whole trap.
int op_trap(uint32_t op, uint32_t& pc) { return raise(pc, 32 + (op & 15), pc, 0); }
int op_trapv(uint32_t, uint32_t& pc) {
    if (R->v) return raise(pc, 7, pc, 30);
    return 0;
}

template <int M> int op_chk(uint32_t op, uint32_t& pc) {
    int32_t bound = (int16_t)read_ea<2, M>(pc, op & 7);
    int32_t v = (int16_t)R->r[(op >> 9) & 7];
    // Z, V and C are set whether or not the trap is taken; N changes only when it is.
    R->z = v == 0;
    R->v = 0;
    R->c = 0;
    // The upper bound is tested first: that trap is 2 cycles quicker.
    if (v > bound) {
        // A negative value can land here too: -5 against a bound of -10 is above it, so N has to
        // come from the sign.
        R->n = v < 0;
        return raise(pc, 6, pc, 28);
    } else if (v < 0) {
        R->n = 1;
        return raise(pc, 6, pc, 30);
    }
    return 0;
}

template <int M> int op_tas(uint32_t op, uint32_t& pc) {
    // The flags describe the byte before bit 7 is set.
    rmw<1, M>(pc, op & 7, [](uint32_t d) {
        logic_flags<1>(d);
        return d | 0x80;
    });
    return 0;
}

int op_stop(uint32_t, uint32_t& pc) {
    // The check must precede the operand fetch: privilege_violation stacks pc - 2, which is the
    // opcode's address only while pc has not moved.
    if (!supervisor()) return privilege_violation(pc);
    set_sr(fetch16(pc));
    R->stopped = 1;
    // Ends the batch even when the new SR equals the old one, a case in which set_sr leaves
    // run.target alone. exception() clears R->stopped again.
    run.target = 0;
    return 0;
}
int op_reset(uint32_t, uint32_t& pc) {
    // In user mode the returned time is 34 - 132 = -98, which leaves 34 in total.
    if (!supervisor()) return privilege_violation(pc);
    return 0;
}
int op_nop(uint32_t, uint32_t& pc) { return 0; }

template <int M> constexpr int jmp_cyc() { return M == AI ? 8 : M == AL ? 12 : (M == IX || M == PCIX) ? 14 : 10; }

}  // namespace

void reg_flow() {
    [&]<int... CC>(std::integer_sequence<int, CC...>) {
        (([&] {
             // Condition 1 (false) is skipped because its opcodes are those of BSR, bound below,
             // and bind stops the program on a second claim. Condition 0 is BRA.
             for (uint32_t d = 0; d < 256; d++)
                 if (CC != 1) bind(pattern("0110 cccc dddddddd"), CC << 8 | d, wrap<op_bcc<CC>>, 10);
             // DBcc sits where Scc would have mode An, which M_DATA_ALT leaves out, so the two do
             // not collide.
             for (uint32_t r = 0; r < 8; r++) bind(pattern("0101 cccc 1100 1rrr"), CC << 8 | r, wrap<op_dbcc<CC>>, 10);
             for_modes<M_DATA_ALT>([&](auto m) {
                 constexpr int M = m;
                 each_ea(M, [&](uint32_t ea) {
                     bind(pattern("0101 cccc 11 eeeeee"), CC << 8 | ea, wrap<op_scc<CC, M>>,
                          M == DN ? 4 : 8 + ea_cyc<1, M>());
                 });
             });
         }()),
         ...);
    }
    (std::make_integer_sequence<int, 16>{});
    for (uint32_t d = 0; d < 256; d++) bind(pattern("0110 0001 dddddddd"), d, wrap<op_bsr>, 18);

    for_modes<M_CTRL>([&](auto m) {
        constexpr int M = m;
        each_ea(M, [&](uint32_t ea) {
            bind(pattern("0100 1110 11 eeeeee"), ea, wrap<op_jmp<M>>, jmp_cyc<M>());
            // JSR costs 8 more than JMP for pushing the return address.
            bind(pattern("0100 1110 10 eeeeee"), ea, wrap<op_jsr<M>>, jmp_cyc<M>() + 8);
        });
    });
    for_modes<M_DATA>([&](auto m) {
        constexpr int M = m;
        for (uint32_t r = 0; r < 8; r++)
            each_ea(M, [&](uint32_t ea) {
                // The time without a trap; op_chk adds 28 or 30 when it raises one, giving 38 or
                // 40 plus the operand's time.
                bind(pattern("0100 rrr 110 eeeeee"), r << 9 | ea, wrap<op_chk<M>>, 10 + ea_cyc<2, M>());
            });
    });
    for_modes<M_DATA_ALT>([&](auto m) {
        constexpr int M = m;
        each_ea(M, [&](uint32_t ea) {
            bind(pattern("0100 1010 11 eeeeee"), ea, wrap<op_tas<M>>, M == DN ? 4 : 10 + ea_cyc<1, M>());
        });
    });
    for (uint32_t v = 0; v < 16; v++) bind(pattern("0100 1110 0100 vvvv"), v, wrap<op_trap>, 34);
    bind(pattern("0100 1110 0111 0000"), 0, wrap<op_reset>, 132);
    bind(pattern("0100 1110 0111 0001"), 0, wrap<op_nop>, 4);
    bind(pattern("0100 1110 0111 0010"), 0, wrap<op_stop>, 4);
    bind(pattern("0100 1110 0111 0011"), 0, wrap<op_rte>, 20);
    bind(pattern("0100 1110 0111 0101"), 0, wrap<op_rts>, 16);
    bind(pattern("0100 1110 0111 0110"), 0, wrap<op_trapv>, 4);
    bind(pattern("0100 1110 0111 0111"), 0, wrap<op_rtr>, 20);
}

}  // namespace m68ki
