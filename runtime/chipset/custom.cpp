// The custom chip register file: the four shared control words (DMACON,
// INTENA, INTREQ, ADKCON), the few readable registers, the blitter and
// copper address registers, and the hand-off of every other write to the
// chip that owns it. Unmodelled registers answer a fixed value and are
// logged once each.
#include "runtime/chipset/custom.h"

#include "runtime/chipset/cia.h"
#include "runtime/game.h"
#include "runtime/interp.h"
#include "runtime/sched.h"

namespace {

constexpr uint32_t LOG_READ = 0x50000000;
constexpr uint32_t LOG_WRITE = 0x60000000;

// Set/clear registers: bit 15 chooses between OR-ing in and clearing.
uint16_t set_clear(uint16_t reg, uint32_t v, uint32_t set_mask) {
    if (v & 0x8000) return uint16_t(reg | (v & set_mask));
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
    switch ((reg - 0x48) >> 2) {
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
    return (reg >= 0x08E && reg <= 0x094) || (reg >= 0x0E0 && reg <= 0x1BE);
}

}  // namespace

uint32_t custom_read(Machine* m, uint32_t reg) {
    PaulaState& p = m->paula;
    switch (reg) {
    case 0x002: return (p.dmacon & 0x07FF) | (m->blit.blit_zero ? 0x2000 : 0);
    case 0x004: {
        int line = sched_line(m, amiga_now(m));
        return (m->denise.lof_toggle ? 0 : 0x8000) | (line >> 8 & 1);
    }
    case 0x006: {
        uint64_t now = amiga_now(m);
        return uint32_t(sched_line(m, now) & 0xFF) << 8 | (sched_hpos(m, now) & 0xFF);
    }
    case 0x00A:
        if (game_def.joysticks > 1) return joy_encode(p.joy[0]);
        return uint32_t(p.mouse_y) << 8 | p.mouse_x;
    case 0x00C: return joy_encode(p.joy[1]);
    case 0x00E:
        amiga_log_once(m, LOG_READ | reg, "collision detection is not emulated (CLXDAT read)");
        return 0x8000;
    case 0x010: return p.adkcon;
    case 0x012:
    case 0x014: return 0;
    case 0x016: {
        uint32_t v = 0x5500;
        if (p.mouse_right || (p.joy[0] & 0x20)) v &= ~0x0400u;
        if (p.joy[1] & 0x20) v &= ~0x4000u;
        return v;
    }
    case 0x018: return 0x3000;
    case 0x01A: return 0;
    case 0x01C: return p.intena;
    case 0x01E: return p.intreq;
    case 0x07C: return 0xFFFF;
    case 0x088:
    case 0x08A:
        copper_restart(m, reg == 0x088 ? 1 : 2);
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
        int hpos = from_copper ? m->copper.cop_hpos : sched_hpos(m, amiga_now(m));
        denise_render_to(m, hpos);
        denise_write(m, reg, v);
        return;
    }
    if (reg >= 0x0A0 && reg <= 0x0DA) {
        paula_audio_write(m, int((reg - 0x0A0) >> 4), int(reg & 0xF), v);
        return;
    }
    switch (reg) {
    case 0x020:
    case 0x022:
    case 0x024:
    case 0x07E: disk_write_reg(m, reg, v); break;
    case 0x02A:
    case 0x02C: amiga_log_once(m, LOG_WRITE | reg, "beam position write 0x%03X ignored", reg); break;
    case 0x02E: m->copper.danger = uint8_t(v >> 1 & 1); break;
    case 0x030:
    case 0x032: amiga_log_once(m, LOG_WRITE | reg, "serial port write 0x%03X ignored", reg); break;
    case 0x034: p.potgo = uint16_t(v); break;
    case 0x036: amiga_log_once(m, LOG_WRITE | reg, "JOYTEST write ignored"); break;
    case 0x040: m->blit.bltcon0 = uint16_t(v); break;
    case 0x042: m->blit.bltcon1 = uint16_t(v); break;
    case 0x044: m->blit.bltafwm = uint16_t(v); break;
    case 0x046: m->blit.bltalwm = uint16_t(v); break;
    case 0x048: case 0x04A: case 0x04C: case 0x04E:
    case 0x050: case 0x052: case 0x054: case 0x056:
        set_pointer_word(blit_pointer(m, reg), !(reg & 2), v);
        break;
    case 0x058: blit_start(m, v); break;
    case 0x060: m->blit.bltcmod = uint16_t(v & 0xFFFE); break;
    case 0x062: m->blit.bltbmod = uint16_t(v & 0xFFFE); break;
    case 0x064: m->blit.bltamod = uint16_t(v & 0xFFFE); break;
    case 0x066: m->blit.bltdmod = uint16_t(v & 0xFFFE); break;
    case 0x070: m->blit.bltcdat = uint16_t(v); break;
    case 0x072: m->blit.bltbdat = uint16_t(v); break;
    case 0x074: m->blit.bltadat = uint16_t(v); break;
    case 0x080:
    case 0x082: set_pointer_word(m->copper.cop1lc, reg == 0x080, v); break;
    case 0x084:
    case 0x086: set_pointer_word(m->copper.cop2lc, reg == 0x084, v); break;
    case 0x088:
    case 0x08A: copper_restart(m, reg == 0x088 ? 1 : 2); break;
    case 0x08C:
    case 0x098: break;  // COPINS, CLXCON: nothing to do, nothing worth saying
    case 0x096: {
        uint32_t old = p.dmacon;
        p.dmacon = set_clear(p.dmacon, v, 0x07FF) & 0x07FF;
        paula_dmacon_changed(m, old);
        break;
    }
    case 0x09A: p.intena = set_clear(p.intena, v, 0x7FFF); break;
    case 0x09C:
        p.intreq = set_clear(p.intreq, v, 0x7FFF);
        // The CIA lines are levels: a handler cannot clear them while the
        // CIA still asserts them.
        if (!(v & 0x8000)) cia_reassert(m);
        break;
    case 0x09E: p.adkcon = set_clear(p.adkcon, v, 0x7FFF); break;
    default: ignored(m, reg); break;
    }
}
