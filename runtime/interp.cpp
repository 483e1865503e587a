// The CPU adapter: runs the 68000 core on the machine's own registers with
// the chipset kept in step (in batches up to the chipset's next event), and
// stops wherever the host must take over.
#include "runtime/interp.h"

#include "runtime/amiga.h"
#include "runtime/chipset/custom.h"
#include "runtime/m68k/m68k.h"
#include "runtime/mem.h"
#include "runtime/sched.h"

Machine* interp_m = nullptr;

namespace {

constexpr uint32_t TRAP_BASE = 0xF00000, TRAP_SIZE = 0x20000;
bool in_trap_region(uint32_t pc) { return pc - TRAP_BASE < TRAP_SIZE; }

constexpr uint32_t IDLE_BRANCH = 0x60FE;  // BRA.S *
constexpr uint64_t MIN_INSN_CYCLES = 4;   // no 68000 instruction is quicker
constexpr uint64_t BATCH_MAX = 1u << 30;

// An access outside chip and slow RAM may move the chipset's next event,
// change the interrupt level or raise the fatal flag: the running batch
// ends after this instruction, and the loop looks again.
inline uint32_t io_access(uint32_t a) {
    if (a >= AMIGA_CHIP_SIZE && a - AMIGA_SLOW_BASE >= AMIGA_SLOW_SIZE) m68k_end_batch();
    return a;
}

// A custom register read changes nothing the loop looks at, so a program
// polling the beam or the blitter stays in its batch; a read that strobes
// or finds the chipset due ends the batch itself (mem.cpp).
inline uint32_t io_read(uint32_t a) {
    if ((a & 0xFFF000) == 0xDFF000) return a;
    return io_access(a);
}

bool hook_at(const Machine* m, uint32_t pc) {
    uint32_t bit;
    if (pc < AMIGA_CHIP_SIZE) bit = pc >> 1;
    else if (pc - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE) bit = (pc >> 1) - 0x5C0000;
    else return false;
    return m->hook_map[bit >> 3] >> (bit & 7) & 1;
}

// A loop that waits for the beam, in the form such loops are written in:
//     move.l (An) | d16(An) | abs.l, Dx     VPOSR and VHPOSR together
//     and.l Dy | #imm, Dx
//     cmp.l Dz, Dx | cmp.l Dx, Dz | cmpi.l #imm, Dx
//     bne.s | beq.s back to the move
// Before the chipset's next event each iteration reads a value that is a
// function of the time alone (the line and the frame's LOF change only at
// events), changes only Dx and the flags and writes nothing; so iterations
// that go round again can be counted at once, each as it would have run.
struct BeamPoll {
    uint32_t mask, value;
    bool while_equal;  // BEQ: goes round while the masked beam equals value
    int read_at;       // the read's time within an iteration, as the bus sees it
    int period;        // cycles of one iteration that goes round
    int length;        // bytes of code
    int reg;           // Dx
    bool reg_is_dest;  // the compare subtracts value from Dx (else Dx from value)
};

// What the last iteration counted leaves: Dx and the compare's flags (X is
// kept), as if it had run.
void beam_poll_leave(CpuState& c, const BeamPoll& bp, uint32_t read) {
    uint32_t v = read & bp.mask;
    c.r[bp.reg] = v;
    uint32_t dst = bp.reg_is_dest ? v : bp.value, src = bp.reg_is_dest ? bp.value : v, res = dst - src;
    c.n = uint8_t(res >> 31);
    c.z = res == 0;
    c.v = uint8_t(((dst ^ src) & (dst ^ res)) >> 31);
    c.c = src > dst;
}

bool beam_poll_at(Machine* m, uint32_t pc, BeamPoll& bp) {
    if ((pc & 1) || pc + 16 > AMIGA_CHIP_SIZE) return false;
    const uint8_t* code = m->chip + pc;
    auto word = [&](int at) { return uint32_t(code[at]) << 8 | code[at + 1]; };
    const uint32_t* r = m->cpu.r;
    uint32_t w = word(0), addr;
    int x = w >> 9 & 7, at, cycles;
    if ((w & 0xF1F8) == 0x2010) {
        addr = r[8 + (w & 7)], at = 2, cycles = 12;
    } else if ((w & 0xF1F8) == 0x2028) {
        addr = r[8 + (w & 7)] + uint32_t(int16_t(word(2))), at = 4, cycles = 16;
    } else if ((w & 0xF1FF) == 0x2039) {
        addr = word(2) << 16 | word(4), at = 6, cycles = 20;
    } else {
        return false;
    }
    if ((addr & 0xFFFFFF) != 0xDFF004) return false;
    bp.read_at = m68ki::base_cycles[w];
    w = word(at);
    if ((w & 0xF1F8) == 0xC080 && int(w >> 9 & 7) == x && int(w & 7) != x) {
        bp.mask = r[w & 7], at += 2, cycles += 8;
    } else if (w == (0x0280u | uint32_t(x))) {
        bp.mask = word(at + 2) << 16 | word(at + 4), at += 6, cycles += 16;
    } else {
        return false;
    }
    w = word(at);
    int n = w >> 9 & 7, e = w & 7;
    if ((w & 0xF1F8) == 0xB080 && (n == x) != (e == x)) {
        bp.value = r[n == x ? e : n], bp.reg_is_dest = n == x, at += 2, cycles += 6;
    } else if (w == (0x0C80u | uint32_t(x))) {
        bp.value = word(at + 2) << 16 | word(at + 4), bp.reg_is_dest = true, at += 6, cycles += 14;
    } else {
        return false;
    }
    w = word(at);
    if ((w >> 8 != 0x66 && w >> 8 != 0x67) || int8_t(w & 0xFF) != -(at + 2)) return false;
    bp.while_equal = w >> 8 == 0x67;
    bp.period = cycles + 10;  // the branch taken
    bp.length = at + 2;
    bp.reg = x;
    return true;
}

// The start of a beam-wait loop that pc lies in, or 1 (odd: none).
uint32_t beam_poll_head(Machine* m, uint32_t pc, BeamPoll& bp) {
    // Most code is no such loop: its first word says so.
    if ((pc & 1) || pc + 2 > AMIGA_CHIP_SIZE) return 1;
    uint32_t w = uint32_t(m->chip[pc]) << 8 | m->chip[pc + 1];
    bool member = (w & 0xF1F8) == 0x2010 || (w & 0xF1F8) == 0x2028 || (w & 0xF1FF) == 0x2039 ||
                  (w & 0xF1F8) == 0xC080 || (w & 0xFFF8) == 0x0280 || (w & 0xF1F8) == 0xB080 ||
                  (w & 0xFFF8) == 0x0C80 || w >> 8 == 0x66 || w >> 8 == 0x67;
    if (!member) return 1;
    for (uint32_t back = 0; back <= 16 && back <= pc; back += 2)
        if (beam_poll_at(m, pc - back, bp) && back < uint32_t(bp.length)) return pc - back;
    return 1;
}

}  // namespace

// The core works on the machine's registers from here on. It is not reset:
// boot sets the registers, and a reset would load them from vectors that
// the Kickstart replacement has not written yet.
void interp_init(Machine* m) {
    interp_m = m;
    m68k_init();
    m68k_set_cpu_type(1);
    m68k_attach(&m->cpu);
    // Plain RAM only: its reads have no side effect, so fetching program
    // words directly gives what the memory map would.
    m68k_map_fetch(0, AMIGA_CHIP_SIZE, m->chip);
    m68k_map_fetch(AMIGA_SLOW_BASE, AMIGA_SLOW_SIZE, m->slow);
    m68k_set_fence(TRAP_BASE, TRAP_SIZE);
}

int interp_run(Machine* m, int max, uint64_t until) {
    CpuState& c = m->cpu;
    // Whatever native code or the host changed since the last slice is
    // looked at before the first instruction.
    m->next_event = 0;
    uint32_t idle = 0;        // cycles of a branch to itself just run, else 0
    uint32_t poll_head = 1, poll_length = 0;  // the beam-wait loop last found
    for (int done = 0; done < max;) {
        if (m->cycles >= until || m->fatal) break;
        // A stopped CPU executes nothing; the frame loop wakes it.
        if (m68k_get_stopped()) break;
        uint32_t pc = m68k_get_reg(nullptr, M68K_REG_PC) & 0xFFFFFF;
        int mask = m68k_get_sr_system() >> 8 & 7;
        if (in_trap_region(pc)) break;
        // The first instruction is never tested, so a hook that declined
        // to act lets its instruction run.
        if (done > 0 && m->hook_count && hook_at(m, pc)) break;
        sched_poll(m, m->cycles);
        // An interrupt is taken (by the frame loop) only once it has been
        // pending across one whole instruction.
        int level = custom_ipl(m);
        if (level > mask && c.ipl_seen > mask) break;
        c.ipl_seen = uint8_t(level);
        if (idle && level <= mask && !(m68k_get_sr_system() & 0x8000) && !(m->hook_count && hook_at(m, pc))) {
            // A BRA.S to itself waiting for an interrupt: until the chipset's
            // next event nothing can end the wait, so its iterations up to
            // there are counted at once, each as it would have run.
            uint64_t limit = until < m->next_event ? until : m->next_event;
            if (m->cycles < limit) {
                uint64_t k = (limit - m->cycles + idle - 1) / idle;
                if (k > uint64_t(max - done)) k = uint64_t(max - done);
                m->cycles += k * idle;
                m->insns += k;
                done += int(k);
                continue;
            }
        }
        // Inside a beam-wait loop the CPU steps to the loop's start, where
        // the iterations that go round before the next event are counted.
        // Stepping is exact whatever the code now holds, so the head last
        // found serves until the loop is left; at the head it is decoded
        // again.
        bool to_head = false;
        if (level <= mask && !m->hook_count && !(m68k_get_sr_system() & 0x8000)) {
            BeamPoll bp{};
            bool at_head = false;
            if (pc != poll_head && pc - poll_head < poll_length) {
                to_head = true;
            } else if (pc == poll_head) {
                at_head = beam_poll_at(m, pc, bp);
            } else {
                poll_head = beam_poll_head(m, pc, bp);
                poll_length = poll_head == 1 ? 0 : uint32_t(bp.length);
                to_head = poll_head != 1 && poll_head != pc;
                at_head = poll_head == pc;
            }
            if (at_head) {
                uint64_t limit = until < m->next_event ? until : m->next_event;
                uint64_t t = m->cycles, k = 0, most = uint64_t(max - done) / 4;
                uint64_t fit = limit > t ? (limit - t) / uint64_t(bp.period) : 0;
                if (fit < most) most = fit;
                if (!(bp.mask & 0xFF)) {
                    // The horizontal position is masked off, and the line
                    // stays until the event: every iteration reads the same.
                    uint32_t v = custom_read_beam_at(m, t + uint64_t(bp.read_at));
                    if (((v & bp.mask) == bp.value) == bp.while_equal) k = most;
                } else {
                    while (k < most) {
                        uint32_t v = custom_read_beam_at(m, t + k * uint64_t(bp.period) + uint64_t(bp.read_at));
                        if (((v & bp.mask) == bp.value) != bp.while_equal) break;
                        k++;
                    }
                }
                t += k * uint64_t(bp.period);
                if (k > 0) {
                    beam_poll_leave(c, bp, custom_read_beam_at(m, t - uint64_t(bp.period) + uint64_t(bp.read_at)));
                    m->cycles = t;
                    m->insns += 4 * k;
                    done += int(4 * k);
                    idle = 0;
                    continue;
                }
            }
        }
        // Until the chipset's next event nothing the CPU could observe
        // happens and the level stays at or below the mask, so the
        // instructions up to there run as one batch. The core ends it
        // wherever this loop would have stopped or looked again: after an
        // access outside RAM, an SR change, STOP, and before the trap
        // region. Hooks, tracing and a call that might reach `max` first
        // go one instruction at a time.
        uint64_t limit = until < m->next_event ? until : m->next_event;
        uint64_t left = limit > m->cycles ? limit - m->cycles : 0;
        bool batch = !to_head && left > 4 && left < BATCH_MAX && level <= mask && !m->hook_count &&
                     !(m68k_get_sr_system() & 0x8000) && (left + 3) / MIN_INSN_CYCLES <= uint64_t(max - done);
        int cycles;
        m->in_step = 1;
        if (batch) {
            uint64_t before = m->insns;
            m68k_run(int(left), &m->cycles, &m->insns);
            done += int(m->insns - before);
            cycles = m68k_last_cycles();
        } else {
            cycles = m68k_execute(1);
            m->insns++;
            m->cycles += uint64_t(cycles);
            done++;
        }
        m->in_step = 0;
        if (m68k_get_stopped()) break;
        // A batch holds no traced instruction, so a BRA.S * in it kept its PC.
        idle = m68k_get_reg(nullptr, M68K_REG_IR) == IDLE_BRANCH &&
                       (batch || (m68k_get_reg(nullptr, M68K_REG_PC) & 0xFFFFFF) == pc)
                   ? uint32_t(cycles)
                   : 0;
    }
    // The frame loop brings the chipset on from here.
    return c.stopped;
}

void interp_end_batch() { m68k_end_batch(); }


// The core's bus: every access goes through the machine's memory map.
unsigned m68k_read_memory_8(unsigned a) { return mem_read8(interp_m, io_read(a)) & 0xFF; }
unsigned m68k_read_memory_16(unsigned a) { return mem_read16(interp_m, io_read(a)) & 0xFFFF; }
unsigned m68k_read_memory_32(unsigned a) { return mem_read32(interp_m, io_read(a)); }
void m68k_write_memory_8(unsigned a, unsigned v) { mem_write8(interp_m, io_access(a), v); }
void m68k_write_memory_16(unsigned a, unsigned v) { mem_write16(interp_m, io_access(a), v); }
void m68k_write_memory_32(unsigned a, unsigned v) { mem_write32(interp_m, io_access(a), v); }

// The disassembler reads RAM only, with no side effects; elsewhere 0.
unsigned m68k_read_disassembler_8(unsigned a) {
    const uint8_t* p = mem_ram(interp_m, a & 0xFFFFFF);
    return p ? *p : 0;
}
unsigned m68k_read_disassembler_16(unsigned a) {
    return m68k_read_disassembler_8(a) << 8 | m68k_read_disassembler_8(a + 1);
}
unsigned m68k_read_disassembler_32(unsigned a) {
    return m68k_read_disassembler_16(a) << 16 | m68k_read_disassembler_16(a + 2);
}
