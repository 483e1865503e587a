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

namespace {

enum : uint8_t { ICR_TA = 1, ICR_TB = 2, ICR_ALRM = 4, ICR_SP = 8, ICR_FLG = 16 };
enum : uint8_t { CR_START = 1, CR_RUNMODE = 8, CR_LOAD = 16, CRB_ALARM = 0x80 };

CiaState& cia_of(Machine* m, int cia) { return cia ? m->cia_b : m->cia_a; }

// The interrupt output is level-like: raised whenever an enabled source is
// pending at the moment something changes.
void raise_if_enabled(Machine* m, int cia) {
    CiaState& c = cia_of(m, cia);
    if (c.icr & c.icr_mask & 0x1F) custom_set_intreq(m, cia ? 0x2000 : 0x0008);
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
    if (cr & CR_RUNMODE) {  // one-shot: stop, the rest of the ticks is dropped
        cr &= uint8_t(~CR_START);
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
    if (!(cr & CR_START)) counter = latch;
    if (cr & CR_RUNMODE) {
        counter = latch;
        cr |= CR_START;
    }
}

// The E ticks until the first at which one of this CIA's running timers
// underflows, or `due` if that is sooner. Timer B counting timer A's
// underflows can only underflow together with timer A.
uint32_t due_ticks(const CiaState& c, uint64_t due) {
    if (c.cra & CR_START) due = std::min<uint64_t>(due, c.ta ? c.ta : 65536);
    if ((c.crb & CR_START) && !(c.crb & 0x60)) due = std::min<uint64_t>(due, c.tb ? c.tb : 65536);
    return uint32_t(due);
}

}  // namespace

uint32_t cia_read(Machine* m, int cia, int reg) {
    cia_sync(m);
    CiaState& c = cia_of(m, cia);
    switch (reg & 15) {
    case 0:
        if (cia == 0) return (port_a_input(m) & ~c.ddra & 0xFF) | (c.pra & c.ddra);
        return uint8_t(~c.ddra | c.pra);
    case 1: return prb_out(c);
    case 2: return c.ddra;
    case 3: return c.ddrb;
    case 4: return c.ta & 0xFF;
    case 5: return c.ta >> 8;
    case 6: return c.tb & 0xFF;
    case 7: return c.tb >> 8;
    case 8: {
        uint8_t v = pick(c.tod_latched ? c.tod_latch : c.tod, 0);
        c.tod_latched = 0;
        return v;
    }
    case 9: return pick(c.tod_latched ? c.tod_latch : c.tod, 1);
    case 10:
        c.tod_latch = c.tod;
        c.tod_latched = 1;
        return pick(c.tod, 2);
    case 11: return 0xFF;
    case 12: return c.sdr;
    case 13: {
        uint32_t v = c.icr | ((c.icr & c.icr_mask & 0x1F) ? 0x80 : 0);
        c.icr = 0;
        return v;
    }
    case 14: return c.cra;
    default: return c.crb;
    }
}

void cia_write(Machine* m, int cia, int reg, uint32_t value) {
    cia_sync(m);
    CiaState& c = cia_of(m, cia);
    uint8_t v = uint8_t(value);
    switch (reg & 15) {
    case 0: c.pra = v; break;
    case 1:
    case 3: {
        uint8_t before = prb_out(c);
        (reg == 1 ? c.prb : c.ddrb) = v;
        uint8_t after = prb_out(c);
        if (cia == 1 && after != before) disk_prb_changed(m, before, after);
        break;
    }
    case 2: c.ddra = v; break;
    case 4: c.ta_latch = uint16_t((c.ta_latch & 0xFF00) | v); break;
    case 5: write_timer_hi(c.ta_latch, c.ta, c.cra, v); break;
    case 6: c.tb_latch = uint16_t((c.tb_latch & 0xFF00) | v); break;
    case 7: write_timer_hi(c.tb_latch, c.tb, c.crb, v); break;
    case 8:
    case 9:
    case 10: {
        int byte = reg - 8;
        if (c.crb & CRB_ALARM) {
            c.alarm = put(c.alarm, byte, v);
        } else {
            c.tod = put(c.tod, byte, v);
            if (byte == 0) c.tod_halted = 0;
            if (byte == 2) c.tod_halted = 1;
        }
        break;
    }
    case 11: break;
    case 12: c.sdr = v; break;
    case 13:
        if (v & 0x80) c.icr_mask |= v & 0x1F;
        else c.icr_mask &= uint8_t(~(v & 0x1F));
        raise_if_enabled(m, cia);
        break;
    case 14:
        if (v & CR_LOAD) c.ta = c.ta_latch;
        c.cra = v & uint8_t(~CR_LOAD);
        break;
    default:
        if (v & CR_LOAD) c.tb = c.tb_latch;
        c.crb = v & uint8_t(~CR_LOAD);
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
    if (c.cra & CR_START) ua = count_down(c.ta, c.ta_latch, c.cra, n);
    if (ua) c.icr |= ICR_TA;
    if (c.crb & CR_START) {
        uint64_t k = 0;
        switch (c.crb & 0x60) {
        case 0x00: k = n; break;
        case 0x40: k = ua; break;
        default: break;  // the CNT pin: nothing drives it
        }
        if (k) ub = count_down(c.tb, c.tb_latch, c.crb, k);
        if (ub) c.icr |= ICR_TB;
    }
    if (ua || ub) raise_if_enabled(m, cia);
}

void cia_tod_tick(Machine* m, int cia) {
    CiaState& c = cia_of(m, cia);
    if (c.tod_halted) return;
    c.tod = (c.tod + 1) & 0xFFFFFF;
    if (c.tod == c.alarm) {
        c.icr |= ICR_ALRM;
        raise_if_enabled(m, cia);
    }
}

void cia_frame(Machine* m) {
    if (m->key_head == m->key_tail) return;
    uint8_t entry = m->keys[m->key_head & 63];
    m->key_head = (m->key_head + 1) & 63;
    // The keyboard sends each bit inverted, bit 7 (the release flag) last.
    m->cia_a.sdr = uint8_t(~(entry << 1 | entry >> 7));
    m->cia_a.icr |= ICR_SP;
    raise_if_enabled(m, 0);
}

void cia_flag(Machine* m) {
    m->cia_b.icr |= ICR_FLG;
    raise_if_enabled(m, 1);
}

void cia_reassert(Machine* m) {
    raise_if_enabled(m, 0);
    raise_if_enabled(m, 1);
}
