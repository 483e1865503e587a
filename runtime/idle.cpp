// Idle idioms: finding a branch to itself or a beam-wait loop at the PC,
// decoded from the opcode's fields, and the iterations that go round
// before the deadline.
#include "runtime/idle.h"

#include "runtime/amiga.h"
#include "runtime/chipset/custom.h"
#include "runtime/chipset/regs.h"
#include "runtime/m68k/m68k.h"

namespace {

// The fields of an opcode word, named as the reference manual draws them.
struct Opcode {
    uint32_t w;
    uint32_t line() const { return w >> 12; }          // bits 15-12: the operation class
    uint32_t reg_hi() const { return w >> 9 & 7; }     // bits 11-9: a register (or condition high bits)
    uint32_t opmode() const { return w >> 6 & 7; }     // bits 8-6: opmode, or MOVE's destination mode
    uint32_t ea_mode() const { return w >> 3 & 7; }    // bits 5-3
    uint32_t ea_reg() const { return w & 7; }          // bits 2-0
    uint32_t cond() const { return w >> 8 & 15; }      // Bcc: bits 11-8
    int32_t disp8() const { return int8_t(w & 0xFF); } // Bcc: bits 7-0
    uint32_t imm_op() const { return w >> 8 & 15; }    // line 0 immediates: bits 11-8
    uint32_t size() const { return w >> 6 & 3; }       // line 0 immediates: bits 7-6
};

enum : uint32_t {
    LINE_IMMEDIATE = 0x0, LINE_MOVE_L = 0x2, LINE_BRANCH = 0x6, LINE_CMP = 0xB, LINE_AND = 0xC,
};
enum : uint32_t { IMM_ANDI = 0x2, IMM_CMPI = 0xC };  // line 0, bits 11-8
enum : uint32_t { COND_T = 0x0, COND_NE = 0x6, COND_EQ = 0x7 };
enum : uint32_t { EA_DREG = 0, EA_IND = 2, EA_DISP16 = 5, EA_SPECIAL = 7 };
enum : uint32_t { EA_SPECIAL_ABS_L = 1 };
constexpr uint32_t OPMODE_LONG_TO_DREG = 2;  // AND.L / CMP.L <ea>,Dn
constexpr uint32_t SIZE_LONG = 2;

// Table times of the taken short branch and of the loop's instructions
// (register and immediate operands; the beam read's own time comes from
// the core's table).
constexpr uint32_t BRANCH_TAKEN_CYCLES = 10;
constexpr int MOVE_L_IND = 12, MOVE_L_DISP16 = 16, MOVE_L_ABS_L = 20;
constexpr int AND_L_DREG = 8, ANDI_L = 16, CMP_L_DREG = 6, CMPI_L = 14;

bool is_idle_branch(Opcode o) {
    return o.line() == LINE_BRANCH && o.cond() == COND_T && o.disp8() == -2;
}

// A loop that waits for the beam, in the form such loops are written in:
//     move.l (An) | d16(An) | abs.l, Dx     VPOSR and VHPOSR together
//     and.l Dy | andi.l #imm, Dx
//     cmp.l Dz, Dx | cmp.l Dx, Dz | cmpi.l #imm, Dx
//     bne.s | beq.s back to the move
// Before the chipset's next event each iteration reads a value that is a
// function of the time alone (the line and the frame's LOF change only at
// events), changes only Dx and the flags and writes nothing.
struct BeamLoop {
    uint32_t mask, value;
    bool while_equal;  // BEQ: goes round while the masked beam equals value
    int read_at;       // the read's time within an iteration, as the bus sees it
    int period;        // cycles of one iteration that goes round
    int length;        // bytes of code
    int reg;           // Dx
    bool reg_is_dest;  // the compare subtracts value from Dx (else Dx from value)
};
constexpr int BEAM_LOOP_INSNS = 4;
// The quickest form's iteration: move.l (An), and.l, cmp.l, the branch.
constexpr uint64_t BEAM_LOOP_MIN_CYCLES = MOVE_L_IND + AND_L_DREG + CMP_L_DREG + BRANCH_TAKEN_CYCLES;
constexpr int BEAM_LOOP_MAX_BYTES = 16;

bool is_move_l_to_dreg(Opcode o) {
    if (o.line() != LINE_MOVE_L || o.opmode() != EA_DREG) return false;
    return o.ea_mode() == EA_IND || o.ea_mode() == EA_DISP16 ||
           (o.ea_mode() == EA_SPECIAL && o.ea_reg() == EA_SPECIAL_ABS_L);
}
bool is_long_dreg_op(Opcode o, uint32_t line) {
    return o.line() == line && o.opmode() == OPMODE_LONG_TO_DREG && o.ea_mode() == EA_DREG;
}
bool is_long_imm_to_dreg(Opcode o, uint32_t imm_op) {
    return o.line() == LINE_IMMEDIATE && o.imm_op() == imm_op && o.size() == SIZE_LONG && o.ea_mode() == EA_DREG;
}
bool is_beq_bne_short(Opcode o) {
    return o.line() == LINE_BRANCH && (o.cond() == COND_NE || o.cond() == COND_EQ);
}
// Could this word be one of a beam-wait loop's? Most code is not.
bool in_beam_loop(Opcode o) {
    return is_move_l_to_dreg(o) || is_long_dreg_op(o, LINE_AND) || is_long_imm_to_dreg(o, IMM_ANDI) ||
           is_long_dreg_op(o, LINE_CMP) || is_long_imm_to_dreg(o, IMM_CMPI) || is_beq_bne_short(o);
}

bool beam_loop_at(const Machine* m, uint32_t pc, BeamLoop& bl) {
    if ((pc & 1) || pc + BEAM_LOOP_MAX_BYTES > AMIGA_CHIP_SIZE) return false;
    const uint8_t* code = m->chip + pc;
    auto word = [&](int at) { return uint32_t(code[at]) << 8 | code[at + 1]; };
    auto lword = [&](int at) { return word(at) << 16 | word(at + 2); };
    const uint32_t* r = m->cpu.r;
    Opcode o{word(0)};
    if (!is_move_l_to_dreg(o)) return false;
    const uint32_t x = o.reg_hi();
    uint32_t addr;
    int at, cycles;
    if (o.ea_mode() == EA_IND) {
        addr = r[8 + o.ea_reg()], at = 2, cycles = MOVE_L_IND;
    } else if (o.ea_mode() == EA_DISP16) {
        addr = r[8 + o.ea_reg()] + uint32_t(int16_t(word(2))), at = 4, cycles = MOVE_L_DISP16;
    } else {
        addr = lword(2), at = 6, cycles = MOVE_L_ABS_L;
    }
    if ((addr & 0xFFFFFF) != custom_address(VPOSR)) return false;
    bl.read_at = m68k_base_cycles(o.w);

    o = Opcode{word(at)};
    if (is_long_dreg_op(o, LINE_AND) && o.reg_hi() == x && o.ea_reg() != x) {
        bl.mask = r[o.ea_reg()], at += 2, cycles += AND_L_DREG;
    } else if (is_long_imm_to_dreg(o, IMM_ANDI) && o.ea_reg() == x) {
        bl.mask = lword(at + 2), at += 6, cycles += ANDI_L;
    } else {
        return false;
    }

    o = Opcode{word(at)};
    if (is_long_dreg_op(o, LINE_CMP) && (o.reg_hi() == x) != (o.ea_reg() == x)) {
        bl.reg_is_dest = o.reg_hi() == x;
        bl.value = r[bl.reg_is_dest ? o.ea_reg() : o.reg_hi()], at += 2, cycles += CMP_L_DREG;
    } else if (is_long_imm_to_dreg(o, IMM_CMPI) && o.ea_reg() == x) {
        bl.value = lword(at + 2), bl.reg_is_dest = true, at += 6, cycles += CMPI_L;
    } else {
        return false;
    }

    o = Opcode{word(at)};
    if (!is_beq_bne_short(o) || o.disp8() != -(at + 2)) return false;
    bl.while_equal = o.cond() == COND_EQ;
    bl.period = cycles + int(BRANCH_TAKEN_CYCLES);
    bl.length = at + 2;
    bl.reg = int(x);
    return true;
}

// The start of a beam-wait loop that pc lies in, or 1 (odd: none).
uint32_t beam_loop_head(const Machine* m, uint32_t pc, Opcode o, BeamLoop& bl) {
    if (!in_beam_loop(o)) return 1;
    for (uint32_t back = 0; back <= BEAM_LOOP_MAX_BYTES && back <= pc; back += 2)
        if (beam_loop_at(m, pc - back, bl) && back < uint32_t(bl.length)) return pc - back;
    return 1;
}

// The iterations from the head that go round before the deadline.
IdleFound beam_loop_skip(Machine* m, const BeamLoop& bl, uint64_t deadline, uint64_t budget, IdleSkip& s) {
    const uint64_t t = m->cycles, period = uint64_t(bl.period);
    const uint64_t most = budget / BEAM_LOOP_INSNS;
    uint64_t k = 0;
    auto goes_round = [&](uint64_t i) {
        uint32_t v = custom_read_beam_at(m, t + i * period + uint64_t(bl.read_at));
        return ((v & bl.mask) == bl.value) == bl.while_equal;
    };
    if (!most || t + period > deadline || !goes_round(0)) return IDLE_NONE;
    if (!(bl.mask & 0xFF)) {
        // The horizontal position is masked off, and the line stays until
        // the event: every iteration reads the same.
        k = (deadline - t) / period;
        if (k > most) k = most;
    } else {
        // Iteration k + 1 must end by the deadline.
        for (k = 1; k < most && t + (k + 1) * period <= deadline && goes_round(k);) k++;
    }
    s.k = k;
    s.cycles = uint32_t(period);
    s.insns = BEAM_LOOP_INSNS;
    // What the last iteration leaves: Dx and the compare's flags (X is
    // kept), as if it had run.
    uint32_t v = custom_read_beam_at(m, t + (k - 1) * period + uint64_t(bl.read_at)) & bl.mask;
    uint32_t dst = bl.reg_is_dest ? v : bl.value, src = bl.reg_is_dest ? bl.value : v, res = dst - src;
    s.leaves_reg = true;
    s.reg = uint8_t(bl.reg);
    s.value = v;
    s.n = uint8_t(res >> 31);
    s.z = res == 0;
    s.v = uint8_t(((dst ^ src) & (dst ^ res)) >> 31);
    s.c = src > dst;
    return IDLE_SKIP;
}

// The opcode at pc when it lies in RAM, whose reads have no side effect;
// else none (an odd value).
uint32_t ram_word(const Machine* m, uint32_t pc) {
    if (pc & 1) return ~0u;
    if (pc + 2 <= AMIGA_CHIP_SIZE) return uint32_t(m->chip[pc]) << 8 | m->chip[pc + 1];
    uint32_t off = pc - AMIGA_SLOW_BASE;
    if (off + 2 <= AMIGA_SLOW_SIZE) return uint32_t(m->slow[off]) << 8 | m->slow[off + 1];
    return ~0u;
}

}  // namespace

IdleFound idle_find(Machine* m, IdleWatch* w, uint32_t pc, uint64_t deadline, uint64_t budget, bool beam_loops,
                    IdleSkip& s) {
    uint32_t word = ram_word(m, pc);
    if (word > 0xFFFF) return IDLE_NONE;
    Opcode o{word};
    if (is_idle_branch(o)) {
        // Until the deadline nothing can end the wait.
        if (m->cycles >= deadline || !budget) return IDLE_NONE;
        s = IdleSkip{};
        s.k = (deadline - m->cycles + BRANCH_TAKEN_CYCLES - 1) / BRANCH_TAKEN_CYCLES;
        if (s.k > budget) s.k = budget;
        s.cycles = BRANCH_TAKEN_CYCLES;
        s.insns = 1;
        return IDLE_SKIP;
    }
    if (!beam_loops) return IDLE_NONE;
    // Stepping is exact whatever the code now holds, so the head last found
    // serves until the loop is left; at the head it is decoded again.
    if (idle_in_body(*w, pc)) return IDLE_TO_HEAD;
    // At the head with no whole iteration before the deadline (or in the
    // budget) there is nothing to count: the loop runs on as it is.
    bool room = deadline >= m->cycles + BEAM_LOOP_MIN_CYCLES && budget >= BEAM_LOOP_INSNS;
    if (pc == w->head && !room) return IDLE_NONE;
    BeamLoop bl{};
    if (pc != w->head) {
        w->head = beam_loop_head(m, pc, o, bl);
        w->length = w->head == 1 ? 0 : uint32_t(bl.length);
        if (w->head == 1) return IDLE_NONE;
        if (w->head != pc) return IDLE_TO_HEAD;
        if (!room) return IDLE_NONE;
    } else if (!beam_loop_at(m, pc, bl)) {
        return IDLE_NONE;
    }
    s = IdleSkip{};
    return beam_loop_skip(m, bl, deadline, budget, s);
}

void idle_leave(Machine* m, const IdleSkip& s) {
    m->cycles += s.k * s.cycles;
    m->insns += s.k * s.insns;
    if (!s.leaves_reg) return;
    CpuState& c = m->cpu;
    c.r[s.reg] = s.value;
    c.n = s.n, c.z = s.z, c.v = s.v, c.c = s.c;
}
