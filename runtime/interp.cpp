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
    uint64_t prev = m->done;  // where the chipset was last brought for the CPU
    uint32_t idle = 0;        // cycles of a branch to itself just run, else 0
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
        sched_poll(m, prev, m->cycles);
        prev = m->cycles;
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
                prev = m->cycles - idle;
                continue;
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
        bool batch = left > 4 && left < BATCH_MAX && level <= mask && !m->hook_count &&
                     !(m68k_get_sr_system() & 0x8000) && (left + 3) / MIN_INSN_CYCLES <= uint64_t(max - done);
        int cycles;
        m->in_step = 1;
        if (batch) {
            uint64_t before = m->insns;
            m68k_run(int(left), &m->cycles, &m->insns);
            done += int(m->insns - before);
            cycles = m68k_last_cycles();
            prev = m->cycles - uint64_t(cycles);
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
    if (prev > m->done) sched_advance(m, prev);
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
