// The slow paths of the memory map: chip mirrors, odd addresses, the CIA and
// custom pages, the trap region and unmapped space.
#include "runtime/mem.h"

#include "runtime/chipset/cia.h"
#include "runtime/chipset/custom.h"
#include "runtime/sched.h"

namespace {

constexpr uint32_t MIRROR_END = 0x200000;
constexpr uint32_t TRAP_BASE = 0xF00000;
constexpr uint32_t TRAP_END = 0xF20000;

bool is_custom(uint32_t a) { return (a & 0xFFF000) == 0xDFF000; }
bool is_cia(uint32_t a) { return (a >> 16) == 0xBF; }

// A register access sees the chipset at its own time. A write (or a read
// that strobes: COPJMP) can move the chipset's next event, so the CPU looks
// again after it; other reads leave the event where the catch-up put it.
void catch_up(Machine* m, bool changes) {
    if (m->in_step) sched_access(m, sched_now(m));
    else sched_catch_up(m, m->cycles);
    if (changes) m->next_event = 0;
}

bool strobes(uint32_t reg) { return reg == COPJMP1 || reg == COPJMP2; }

// A custom register read. What the readable registers show changes only at
// the chipset's events or by writes (the beam position comes from the time
// itself), so before the next event there is nothing to catch up.
void catch_up_read(Machine* m, uint32_t reg) {
    // The CPU's batch ends after a strobe, and after a catch-up (an event
    // may have raised the interrupt level): the CPU looks again.
    if (strobes(reg)) {
        catch_up(m, true);
        if (m->in_step) sched_cut(m);
        return;
    }
    uint64_t now = m->in_step ? sched_now(m) : m->cycles;
    if (now < m->next_event) return;
    catch_up(m, false);
    if (m->in_step) sched_cut(m);
}

void log_odd(Machine* m, uint32_t a) {
    amiga_log_once(m, 0x40000000, "word access at odd address 0x%06X", a);
}

// Which CIA an address selects: 0 CIA-A, 1 CIA-B, -1 none.
int cia_select(uint32_t a) {
    if ((a & 1) && !(a & 0x1000)) return 0;
    if (!(a & 1) && !(a & 0x2000)) return 1;
    return -1;
}

}  // namespace

uint8_t* mem_ram(Machine* m, uint32_t a) {
    a &= 0xFFFFFF;
    if (a < AMIGA_CHIP_SIZE) return m->chip + a;
    if (a < MIRROR_END) {
        amiga_log_once(m, 0x10000000 | (a >> 16), "chip RAM mirror access at 0x%06X", a);
        return m->chip + (a & (AMIGA_CHIP_SIZE - 1));
    }
    if (a - AMIGA_SLOW_BASE < AMIGA_SLOW_SIZE) return m->slow + (a - AMIGA_SLOW_BASE);
    return nullptr;
}

uint32_t mem_io_read8(Machine* m, uint32_t a) {
    a &= 0xFFFFFF;
    if (is_cia(a)) {
        catch_up(m, false);
        int cia = cia_select(a);
        return cia < 0 ? 0xFF : cia_read(m, cia, (a >> 8) & 15) & 0xFF;
    }
    if (is_custom(a)) {
        catch_up_read(m, a & 0x1FE);
        uint32_t w = custom_read(m, a & 0x1FE);
        return (a & 1) ? (w & 0xFF) : ((w >> 8) & 0xFF);
    }
    if (a >= TRAP_BASE && a < TRAP_END) return 0;
    amiga_log_once(m, 0x20000000 | (a >> 12), "read from unmapped 0x%06X", a);
    return 0;
}

void mem_io_write8(Machine* m, uint32_t a, uint32_t v) {
    a &= 0xFFFFFF;
    v &= 0xFF;
    if (is_cia(a)) {
        catch_up(m, true);
        int cia = cia_select(a);
        if (cia >= 0) cia_write(m, cia, (a >> 8) & 15, v);
        return;
    }
    if (is_custom(a)) {
        catch_up(m, true);
        custom_write(m, a & 0x1FE, v * 0x101, 0);
        return;
    }
    amiga_log_once(m, 0x30000000 | (a >> 12), "write to unmapped 0x%06X", a);
}

uint32_t mem_read8_other(Machine* m, uint32_t a) {
    if (uint8_t* p = mem_ram(m, a)) return *p;
    return mem_io_read8(m, a);
}

void mem_write8_other(Machine* m, uint32_t a, uint32_t v) {
    if (uint8_t* p = mem_ram(m, a)) { *p = uint8_t(v); return; }
    mem_io_write8(m, a, v);
}

uint32_t mem_read16_other(Machine* m, uint32_t a) {
    a &= 0xFFFFFF;
    // Registers first: programs poll them in tight loops.
    if (is_custom(a) && !(a & 1)) {
        catch_up_read(m, a & 0x1FE);
        return custom_read(m, a & 0x1FE) & 0xFFFF;
    }
    if (a & 1) {
        log_odd(m, a);
        uint32_t hi = mem_read8(m, a);
        return hi << 8 | mem_read8(m, (a + 1) & 0xFFFFFF);
    }
    if (uint8_t* p = mem_ram(m, a)) return mem_be16(p);
    uint32_t hi = mem_io_read8(m, a);
    return hi << 8 | mem_io_read8(m, a + 1);
}

void mem_write16_other(Machine* m, uint32_t a, uint32_t v) {
    a &= 0xFFFFFF;
    v &= 0xFFFF;
    if (a & 1) {
        log_odd(m, a);
        mem_write8(m, a, v >> 8);
        mem_write8(m, (a + 1) & 0xFFFFFF, v & 0xFF);
        return;
    }
    if (uint8_t* p = mem_ram(m, a)) { mem_put16(p, v); return; }
    if (is_custom(a)) {
        catch_up(m, true);
        custom_write(m, a & 0x1FE, v, 0);
        return;
    }
    mem_io_write8(m, a, v >> 8);
    mem_io_write8(m, a + 1, v & 0xFF);
}

uint32_t mem_read32_other(Machine* m, uint32_t a) {
    a &= 0xFFFFFF;
    // A long register read (VPOSR with VHPOSR, a beam poll's usual form):
    // both words in one call, each with its own catch-up test.
    if (is_custom(a) && !(a & 1) && (a & 0xFFF) <= 0xFFC) {
        uint32_t r = a & 0x1FE, r2 = (a + 2) & 0x1FE;
        catch_up_read(m, r);
        if (r == VPOSR) {
            // The second word's catch-up would find the chipset already
            // where the first left it, at this same instant.
            return custom_read_beam(m);
        }
        uint32_t hi = custom_read(m, r) & 0xFFFF;
        catch_up_read(m, r2);
        return hi << 16 | (custom_read(m, r2) & 0xFFFF);
    }
    uint32_t hi = mem_read16(m, a);
    return hi << 16 | mem_read16(m, (a + 2) & 0xFFFFFF);
}

void mem_write32_other(Machine* m, uint32_t a, uint32_t v) {
    mem_write16(m, a, v >> 16);
    mem_write16(m, (a + 2) & 0xFFFFFF, v & 0xFFFF);
}

void mem_dma_load(Machine* m, uint32_t a, const uint8_t* bytes, size_t length) {
    for (size_t i = 0; i < length; i++) {
        uint32_t at = uint32_t(a + i) & 0xFFFFFF;
        uint8_t* p = mem_ram(m, at);
        if (!p) {
            amiga_fatal(m, "disk transfer to non-RAM address 0x%06X", at);
            return;
        }
        *p = bytes[i];
    }
}
