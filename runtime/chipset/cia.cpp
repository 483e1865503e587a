// The two 8520 CIAs. Timers run on the E clock (a tenth of the CPU clock);
// elapsed cycles are gathered and applied in bulk when a timer can next
// underflow or a register is accessed, so the scheduler's step before each
// instruction costs an add and a compare. The keyboard is modelled without
// its serial handshake: one queued key reaches CIA-A per frame.
#include "runtime/chipset/cia.h"

#include <algorithm>

#include "runtime/amiga.h"
#include "runtime/chipset/custom.h"
#include "runtime/chipset/disk.h"
#include "runtime/chipset/regs.h"

namespace {

CiaState& cia_of(Machine* m, int cia) { return cia ? m->cia_b : m->cia_a; }

// The interrupt output is level-like: raised whenever an enabled source is
// pending at the moment something changes.
void raise_if_enabled(Machine* m, int cia) {
    CiaState& c = cia_of(m, cia);
    if (c.icr & c.icr_mask & CIA_ICR_SOURCES) custom_set_intreq(m, cia ? INT_EXTER : INT_PORTS);
}

// Counts n ticks down a timer; returns its underflows. A counter of 0
// stands for 65,536, so a counter holding c underflows on its c-th tick.
uint64_t count_down(uint16_t& counter, uint16_t latch, uint8_t& cr, uint64_t n) {
    uint64_t c = counter ? counter : 65536;
    if (n < c) {
        counter = uint16_t(c - n);
        return 0;
    }
    counter = latch;
    if (cr & CIA_CR_RUNMODE) {  // one-shot: stop, the rest of the ticks is dropped
        cr &= uint8_t(~CIA_CR_START);
        return 1;
    }
    n -= c;
    uint64_t period = latch ? latch : 65536;
    uint64_t under = 1 + n / period;
    counter = uint16_t(period - n % period);
    return under;
}

uint8_t pick(uint32_t v, int byte) { return uint8_t(v >> (8 * byte)); }
uint32_t put(uint32_t v, int byte, uint32_t b) {
    return (v & ~(0xFFu << (8 * byte))) | (b & 0xFF) << (8 * byte);
}

uint32_t port_a_input(Machine* m) {
    const PaulaState& p = m->paula;
    uint32_t in = 0x03 | (disk_status(m) & 0x3C);
    if (!(p.mouse_left || (p.joy[0] & 0x10))) in |= 0x40;
    if (!(p.joy[1] & 0x10)) in |= 0x80;
    return in;
}

uint8_t prb_out(const CiaState& c) { return uint8_t(~c.ddrb | c.prb); }

void write_timer_hi(uint16_t& latch, uint16_t& counter, uint8_t& cr, uint32_t v) {
    latch = uint16_t((latch & 0xFF) | (v & 0xFF) << 8);
    if (!(cr & CIA_CR_START)) counter = latch;
    if (cr & CIA_CR_RUNMODE) {
        counter = latch;
        cr |= CIA_CR_START;
    }
}

// The E ticks until the first at which one of this CIA's running timers
// underflows, or `due` if that is sooner. Timer B counting timer A's
// underflows can only underflow together with timer A.
uint32_t due_ticks(const CiaState& c, uint64_t due) {
    if (c.cra & CIA_CR_START) due = std::min<uint64_t>(due, c.ta ? c.ta : 65536);
    if ((c.crb & CIA_CR_START) && !(c.crb & CIA_CRB_INMODE)) due = std::min<uint64_t>(due, c.tb ? c.tb : 65536);
    return uint32_t(due);
}

}  // namespace

uint32_t cia_read(Machine* m, int cia, int reg) {
    cia_sync(m);
    CiaState& c = cia_of(m, cia);
    switch (reg & 15) {
    case CIA_PRA:
        if (cia == 0) return (port_a_input(m) & ~c.ddra & 0xFF) | (c.pra & c.ddra);
        return uint8_t(~c.ddra | c.pra);
    case CIA_PRB: return prb_out(c);
    case CIA_DDRA: return c.ddra;
    case CIA_DDRB: return c.ddrb;
    case CIA_TALO: return c.ta & 0xFF;
    case CIA_TAHI: return c.ta >> 8;
    case CIA_TBLO: return c.tb & 0xFF;
    case CIA_TBHI: return c.tb >> 8;
    case CIA_TODLO: {
        uint8_t v = pick(c.tod_latched ? c.tod_latch : c.tod, 0);
        c.tod_latched = 0;
        return v;
    }
    case CIA_TODMID: return pick(c.tod_latched ? c.tod_latch : c.tod, 1);
    case CIA_TODHI:
        c.tod_latch = c.tod;
        c.tod_latched = 1;
        return pick(c.tod, 2);
    case CIA_UNUSED: return 0xFF;
    case CIA_SDR: return c.sdr;
    case CIA_ICR: {
        uint32_t v = c.icr | ((c.icr & c.icr_mask & CIA_ICR_SOURCES) ? CIA_ICR_IR : 0);
        c.icr = 0;
        return v;
    }
    case CIA_CRA: return c.cra;
    default: return c.crb;
    }
}

void cia_write(Machine* m, int cia, int reg, uint32_t value) {
    cia_sync(m);
    CiaState& c = cia_of(m, cia);
    uint8_t v = uint8_t(value);
    switch (reg & 15) {
    case CIA_PRA: c.pra = v; break;
    case CIA_PRB:
    case CIA_DDRB: {
        uint8_t before = prb_out(c);
        ((reg & 15) == CIA_PRB ? c.prb : c.ddrb) = v;
        uint8_t after = prb_out(c);
        if (cia == 1 && after != before) disk_prb_changed(m, before, after);
        break;
    }
    case CIA_DDRA: c.ddra = v; break;
    case CIA_TALO: c.ta_latch = uint16_t((c.ta_latch & 0xFF00) | v); break;
    case CIA_TAHI: write_timer_hi(c.ta_latch, c.ta, c.cra, v); break;
    case CIA_TBLO: c.tb_latch = uint16_t((c.tb_latch & 0xFF00) | v); break;
    case CIA_TBHI: write_timer_hi(c.tb_latch, c.tb, c.crb, v); break;
    case CIA_TODLO:
    case CIA_TODMID:
    case CIA_TODHI: {
        int byte = (reg & 15) - CIA_TODLO;
        if (c.crb & CIA_CRB_ALARM) {
            c.alarm = put(c.alarm, byte, v);
        } else {
            c.tod = put(c.tod, byte, v);
            if (byte == 0) c.tod_halted = 0;
            if (byte == 2) c.tod_halted = 1;
        }
        break;
    }
    case CIA_UNUSED: break;
    case CIA_SDR: c.sdr = v; break;
    case CIA_ICR:
        if (v & CIA_ICR_SETCLR) c.icr_mask |= v & CIA_ICR_SOURCES;
        else c.icr_mask &= uint8_t(~(v & CIA_ICR_SOURCES));
        raise_if_enabled(m, cia);
        break;
    case CIA_CRA:
        if (v & CIA_CR_LOAD) c.ta = c.ta_latch;
        c.cra = v & uint8_t(~CIA_CR_LOAD);
        break;
    default:
        if (v & CIA_CR_LOAD) c.tb = c.tb_latch;
        c.crb = v & uint8_t(~CIA_CR_LOAD);
        break;
    }
    cia_sync(m);  // the write may have started or reloaded a timer
}

void cia_run(Machine* m, uint64_t cycles) {
    while (cycles > (1u << 30)) {  // keeps the gathered count in range
        cycles -= 1u << 30;
        if (cia_clock(m->cia_a, 1u << 30)) cia_sync(m);
    }
    if (cia_clock(m->cia_a, uint32_t(cycles))) cia_sync(m);
}

void cia_sync(Machine* m) {
    CiaState& a = m->cia_a;
    uint32_t ticks = a.eclock_rem / 10;
    a.eclock_rem -= ticks * 10;
    if (ticks) {
        cia_timers(m, 0, ticks);
        cia_timers(m, 1, ticks);
    }
    // Capped so the gathered count stays far from overflowing.
    uint64_t due = due_ticks(m->cia_b, due_ticks(a, 1u << 26));
    a.eclock_due = uint32_t(due * 10);
}

void cia_timers(Machine* m, int cia, uint64_t n) {
    CiaState& c = cia_of(m, cia);
    uint64_t ua = 0, ub = 0;
    if (c.cra & CIA_CR_START) ua = count_down(c.ta, c.ta_latch, c.cra, n);
    if (ua) c.icr |= CIA_ICR_TA;
    if (c.crb & CIA_CR_START) {
        uint64_t k = 0;
        switch (c.crb & CIA_CRB_INMODE) {
        case 0: k = n; break;
        case CIA_CRB_INMODE_TA: k = ua; break;
        default: break;  // the CNT pin: nothing drives it
        }
        if (k) ub = count_down(c.tb, c.tb_latch, c.crb, k);
        if (ub) c.icr |= CIA_ICR_TB;
    }
    if (ua || ub) raise_if_enabled(m, cia);
}

void cia_tod_tick(Machine* m, int cia) {
    CiaState& c = cia_of(m, cia);
    if (c.tod_halted) return;
    c.tod = (c.tod + 1) & 0xFFFFFF;
    if (c.tod == c.alarm) {
        c.icr |= CIA_ICR_ALRM;
        raise_if_enabled(m, cia);
    }
}

void cia_frame(Machine* m) {
    if (m->key_head == m->key_tail) return;
    uint8_t entry = m->keys[m->key_head & 63];
    m->key_head = (m->key_head + 1) & 63;
    // The keyboard sends each bit inverted, bit 7 (the release flag) last.
    m->cia_a.sdr = uint8_t(~(entry << 1 | entry >> 7));
    m->cia_a.icr |= CIA_ICR_SP;
    raise_if_enabled(m, 0);
}

void cia_flag(Machine* m) {
    m->cia_b.icr |= CIA_ICR_FLG;
    raise_if_enabled(m, 1);
}

void cia_reassert(Machine* m) {
    raise_if_enabled(m, 0);
    raise_if_enabled(m, 1);
}
