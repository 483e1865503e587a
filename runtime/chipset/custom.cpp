// The custom chip register file: the four shared control words (DMACON,
// INTENA, INTREQ, ADKCON), the few readable registers, the blitter and
// copper address registers, and the hand-off of every other write to the
// chip that owns it. Unmodelled registers answer a fixed value and are
// logged once each.
#include "runtime/chipset/custom.h"

#include "runtime/chipset/cia.h"
#include "runtime/chipset/regs.h"
#include "runtime/game.h"
#include "runtime/sched.h"

namespace {

constexpr uint32_t LOG_READ = 0x50000000;
constexpr uint32_t LOG_WRITE = 0x60000000;

// Set/clear registers: bit 15 chooses between OR-ing in and clearing.
uint16_t set_clear(uint16_t reg, uint32_t v, uint32_t set_mask) {
    if (v & CUSTOM_SETCLR) return uint16_t(reg | (v & set_mask));
    return uint16_t(reg & ~v);
}

// Pointer registers hold 21-bit even addresses, written a word at a time.
void set_pointer_word(uint32_t& ptr, bool high, uint32_t v) {
    if (high) ptr = (ptr & 0xFFFF) | (v & 0x1F) << 16;
    else ptr = (ptr & 0x1F0000) | (v & 0xFFFE);
}

// The counters the mouse and joystick drive: bits 9/8 and 1/0 are the
// quadrature outputs a joystick produces when its switches close.
uint32_t joy_encode(uint8_t j) {
    uint32_t up = j & 1, down = j >> 1 & 1, left = j >> 2 & 1, right = j >> 3 & 1;
    return left << 9 | (left ^ up) << 8 | right << 1 | (right ^ down);
}

uint32_t& blit_pointer(Machine* m, uint32_t reg) {
    switch ((reg - BLTCPTH) >> 2) {
    case 0: return m->blit.bltcpt;
    case 1: return m->blit.bltbpt;
    case 2: return m->blit.bltapt;
    default: return m->blit.bltdpt;
    }
}

void ignored(Machine* m, uint32_t reg) {
    amiga_log_once(m, LOG_WRITE | reg, "write to custom register 0x%03X ignored", reg);
}

bool is_display(uint32_t reg) {
    return (reg >= DIWSTRT && reg <= DDFSTOP) || (reg >= BPL1PTH && reg <= COLOR31);
}

// The beam at `now`. The scheduler's cached line holds it whenever the
// chipset was brought up to the CPU or a read skipped that because the next
// event (never later than the line's end) is still ahead; else it is
// worked out from the time.
void beam(const Machine* m, uint64_t now, uint32_t& line, uint32_t& hpos) {
    const PaulaState& p = m->paula;
    if (now >= p.line_start && now - p.line_start < SCHED_LINE_CYCLES) {
        line = p.line;
        hpos = uint32_t(now - p.line_start) >> 1;
    } else {
        line = uint32_t(sched_line(m, now));
        hpos = uint32_t(sched_hpos(m, now));
    }
}

}  // namespace

uint32_t custom_read_beam_at(const Machine* m, uint64_t now) {
    uint32_t line, hpos;
    beam(m, now, line, hpos);
    uint32_t vposr = (m->denise.lof_toggle ? 0 : VPOSR_LOF) | (line >> 8 & 1);
    return vposr << 16 | (line & 0xFF) << 8 | (hpos & 0xFF);
}

uint32_t custom_read_beam(Machine* m) { return custom_read_beam_at(m, sched_now(m)); }

uint32_t custom_read(Machine* m, uint32_t reg) {
    PaulaState& p = m->paula;
    switch (reg) {
    case DMACONR: return (p.dmacon & DMACON_WRITABLE) | (m->blit.blit_zero ? uint32_t(DMACON_BZERO) : 0u);
    case VPOSR: return custom_read_beam(m) >> 16;
    case VHPOSR: return custom_read_beam(m) & 0xFFFF;
    case JOY0DAT:
        if (game_def.joysticks > 1) return joy_encode(p.joy[0]);
        return uint32_t(p.mouse_y) << 8 | p.mouse_x;
    case JOY1DAT: return joy_encode(p.joy[1]);
    case CLXDAT:
        amiga_log_once(m, LOG_READ | reg, "collision detection is not emulated (CLXDAT read)");
        return 0x8000;
    case ADKCONR: return p.adkcon;
    case POT0DAT:
    case POT1DAT: return 0;
    case POTGOR: {
        uint32_t v = 0x5500;
        if (p.mouse_right || (p.joy[0] & 0x20)) v &= ~0x0400u;
        if (p.joy[1] & 0x20) v &= ~0x4000u;
        return v;
    }
    case SERDATR: return 0x3000;
    case DSKBYTR: return 0;
    case INTENAR: return p.intena;
    case INTREQR: return p.intreq;
    case DENISEID: return 0xFFFF;
    case COPJMP1:
    case COPJMP2:
        copper_restart(m, reg == COPJMP1 ? 1 : 2);
        return 0;
    default:
        amiga_log_once(m, LOG_READ | reg, "read of write-only custom register 0x%03X", reg);
        return 0;
    }
}

void custom_write(Machine* m, uint32_t reg, uint32_t value, int from_copper) {
    PaulaState& p = m->paula;
    uint32_t v = value & 0xFFFF;
    if (is_display(reg)) {
        // The line so far is drawn with the old value.
        int hpos = from_copper ? m->copper.cop_hpos : sched_hpos(m, sched_now(m));
        denise_render_to(m, hpos);
        denise_write(m, reg, v);
        return;
    }
    if (reg >= AUD0LCH && reg <= AUD3DAT) {
        paula_audio_write(m, int((reg - AUD0LCH) / AUD_STRIDE), int(reg % AUD_STRIDE), v);
        return;
    }
    switch (reg) {
    case DSKPTH:
    case DSKPTL:
    case DSKLEN:
    case DSKSYNC: disk_write_reg(m, reg, v); break;
    case VPOSW:
    case VHPOSW: amiga_log_once(m, LOG_WRITE | reg, "beam position write 0x%03X ignored", reg); break;
    case COPCON: m->copper.danger = (v & COPCON_CDANG) ? 1 : 0; break;
    case SERDAT:
    case SERPER: amiga_log_once(m, LOG_WRITE | reg, "serial port write 0x%03X ignored", reg); break;
    case POTGO: p.potgo = uint16_t(v); break;
    case JOYTEST: amiga_log_once(m, LOG_WRITE | reg, "JOYTEST write ignored"); break;
    case BLTCON0: m->blit.bltcon0 = uint16_t(v); break;
    case BLTCON1: m->blit.bltcon1 = uint16_t(v); break;
    case BLTAFWM: m->blit.bltafwm = uint16_t(v); break;
    case BLTALWM: m->blit.bltalwm = uint16_t(v); break;
    case BLTCPTH: case BLTCPTL: case BLTBPTH: case BLTBPTL:
    case BLTAPTH: case BLTAPTL: case BLTDPTH: case BLTDPTL:
        set_pointer_word(blit_pointer(m, reg), !(reg & 2), v);
        break;
    case BLTSIZE: blit_start(m, v); break;
    case BLTCMOD: m->blit.bltcmod = uint16_t(v & 0xFFFE); break;
    case BLTBMOD: m->blit.bltbmod = uint16_t(v & 0xFFFE); break;
    case BLTAMOD: m->blit.bltamod = uint16_t(v & 0xFFFE); break;
    case BLTDMOD: m->blit.bltdmod = uint16_t(v & 0xFFFE); break;
    case BLTCDAT: m->blit.bltcdat = uint16_t(v); break;
    case BLTBDAT: m->blit.bltbdat = uint16_t(v); break;
    case BLTADAT: m->blit.bltadat = uint16_t(v); break;
    case COP1LCH:
    case COP1LCL: set_pointer_word(m->copper.cop1lc, reg == COP1LCH, v); break;
    case COP2LCH:
    case COP2LCL: set_pointer_word(m->copper.cop2lc, reg == COP2LCH, v); break;
    case COPJMP1:
    case COPJMP2: copper_restart(m, reg == COPJMP1 ? 1 : 2); break;
    case COPINS:
    case CLXCON: break;  // COPINS, CLXCON: nothing to do, nothing worth saying
    case DMACON: {
        uint32_t old = p.dmacon;
        p.dmacon = set_clear(p.dmacon, v, DMACON_WRITABLE) & DMACON_WRITABLE;
        paula_dmacon_changed(m, old);
        break;
    }
    case INTENA: p.intena = set_clear(p.intena, v, INT_WRITABLE); break;
    case INTREQ:
        p.intreq = set_clear(p.intreq, v, INT_WRITABLE);
        // The CIA lines are levels: a handler cannot clear them while the
        // CIA still asserts them.
        if (!(v & INT_SETCLR)) cia_reassert(m);
        break;
    case ADKCON: p.adkcon = set_clear(p.adkcon, v, INT_WRITABLE); break;
    default: ignored(m, reg); break;
    }
}
