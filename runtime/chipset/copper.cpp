// The copper: runs MOVE, WAIT and SKIP from chip RAM one memory slot (two
// colour clocks) at a time, in step with the beam. It loses the fixed slot
// 0xE0 and the slots that bitplane DMA takes, which is what moves a MOVE's
// visible position on a busy line.
#include "runtime/chipset/copper.h"

#include "runtime/amiga.h"
#include "runtime/chipset/custom.h"
#include "runtime/chipset/regs.h"
#include "runtime/mem.h"

namespace {

// The beam position test of WAIT and SKIP. Only the low 8 bits of the line
// take part, so lines 256-312 compare as 0-56.
bool position_reached(const CopperState& c, int line, bool is_wait) {
    uint32_t vm = (uint32_t(c.ir2) >> 8 | 0x80) & 0xFF;
    uint32_t beam_v = uint32_t(line) & vm, want_v = (uint32_t(c.ir1) >> 8) & vm;
    if (beam_v != want_v) return beam_v > want_v;
    uint32_t hm = c.ir2 & 0xFE;
    // In the last slot of a line a waiting copper sees position 0.
    uint32_t beam_h = is_wait && c.cop_hpos > 0xE1 ? 0 : uint32_t(c.cop_hpos) & hm;
    return beam_h >= (c.ir1 & 0xFE & hm);
}

bool same_masked_line(const CopperState& c, int line) {
    uint32_t vm = (uint32_t(c.ir2) >> 8 | 0x80) & 0xFF;
    return (uint32_t(line) & vm) == ((uint32_t(c.ir1) >> 8) & vm);
}

void execute(Machine* m, CopperState& c, int line) {
    if (!(c.ir1 & 1)) {
        uint32_t reg = c.ir1 & 0x1FE;
        if (reg < BLTCON0 || (reg < COP1LCH && !c.danger)) {
            amiga_log_once(m, 0x70000000 | reg, "copper stopped on a MOVE to 0x%03X", reg);
            c.cop_state = COPPER_STOPPED;  // the next pass moves the position on
            return;
        }
        custom_write(m, reg, c.ir2, 1);
        c.cop_hpos += 2;
        return;
    }
    if (!(c.ir2 & 1)) {
        c.cop_state = COPPER_WAIT_START;
    } else if (position_reached(c, line, false)) {
        c.cop_pc = (c.cop_pc + 4) & 0x1FFFFE;
    }
    c.cop_hpos += 2;
}

}  // namespace

void copper_restart(Machine* m, int which) {
    CopperState& c = m->copper;
    c.cop_pc = which == 1 ? c.cop1lc : c.cop2lc;
    c.cop_state = COPPER_FETCH1;
}

int copper_next_slot(const Machine* m, int line) {
    const CopperState& c = m->copper;
    if (!custom_dma_on(m->paula.dmacon, DMACON_COPEN) || c.cop_state == COPPER_STOPPED) return -1;
    if (c.cop_state != COPPER_WAITING) return c.cop_hpos;
    if (!same_masked_line(c, line)) return -1;
    uint32_t hm = c.ir2 & 0xFE, want = c.ir1 & 0xFE & hm;
    if (hm == 0xFE) {
        // The usual full mask: the first slot at or after the target, which
        // must come before the line's last slot (where the beam reads 0).
        int h = c.cop_hpos;
        if (want == 0) return h < 228 ? h : -1;
        if (h < int(want)) h += (int(want) - h + 1) & ~1;
        return h <= 0xE1 ? h : -1;
    }
    CopperState probe = c;
    for (; probe.cop_hpos < 228; probe.cop_hpos += 2)
        if (position_reached(probe, line, true)) return probe.cop_hpos;
    return -1;
}

void copper_run(Machine* m, int line, int target) {
    CopperState& c = m->copper;
    if (!custom_dma_on(m->paula.dmacon, DMACON_COPEN)) {
        if (c.cop_hpos < target) c.cop_hpos = target;
        return;
    }
    while (c.cop_hpos < target && !m->fatal) {
        switch (c.cop_state) {
        case COPPER_STOPPED:
            c.cop_hpos = target;
            return;
        case COPPER_WAITING:
            if (position_reached(c, line, true)) {
                c.cop_state = COPPER_FETCH1;
            } else if (!same_masked_line(c, line)) {
                c.cop_hpos = target;  // nothing can happen before a later line
                return;
            }
            c.cop_hpos += 2;
            continue;
        default: break;
        }
        if (c.cop_hpos == 0xE0 || denise_copper_blocked(m, c.cop_hpos)) {
            c.cop_hpos += 2;
            continue;
        }
        switch (c.cop_state) {
        case COPPER_WAIT_START:
            c.cop_state = COPPER_WAITING;
            c.cop_hpos += 2;
            break;
        case COPPER_FETCH1:
            c.ir1 = uint16_t(mem_chip16(m, c.cop_pc));
            c.cop_state = COPPER_FETCH2;
            c.cop_hpos += 2;
            break;
        default:  // COPPER_FETCH2
            c.ir2 = uint16_t(mem_chip16(m, c.cop_pc + 2));
            c.cop_state = COPPER_FETCH1;
            c.cop_pc = (c.cop_pc + 4) & 0x1FFFFE;
            execute(m, c, line);
            break;
        }
    }
}
