// The CPU adapter: runs the 68000 core on the machine's own registers up to
// the scheduler's deadline, and gives the core its bus.
#include "runtime/interp.h"

#include "runtime/amiga.h"
#include "runtime/m68k/m68k.h"
#include "runtime/mem.h"
#include "runtime/sched.h"

Machine* interp_m = nullptr;

namespace {

constexpr uint32_t TRAP_BASE = 0xF00000, TRAP_SIZE = 0x20000;

// An access outside chip and slow RAM may move the chipset's next event,
// change the interrupt level or raise the fatal flag: the deadline comes
// to the end of this instruction, and the frame loop looks again.
inline uint32_t io_access(uint32_t a) {
    if (a >= AMIGA_CHIP_SIZE && a - AMIGA_SLOW_BASE >= AMIGA_SLOW_SIZE) m68k_end_batch();
    return a;
}

// A custom register read changes nothing the loop looks at, so a program
// polling the beam or the blitter stays in its batch; a read that strobes
// or finds the chipset due cuts the deadline itself (mem.cpp).
inline uint32_t io_read(uint32_t a) {
    if ((a & 0xFFF000) == 0xDFF000) return a;
    return io_access(a);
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
    // A batch stops before the trap region, where native code takes over.
    m68k_set_fence(TRAP_BASE, TRAP_SIZE);
}

void interp_cut() { m68k_end_batch(); }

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
