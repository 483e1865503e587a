// One 8520 CIA: ports, timers A and B, the time-of-day counter, the serial
// data register and the interrupt control register. CIA-A drives PORTS
// (level 2), CIA-B drives EXTER (level 6).
#pragma once
#include <cstdint>

struct Machine;

struct CiaState {
    uint8_t pra, prb;         // output latches
    uint8_t ddra, ddrb;       // 1 bits are outputs
    uint16_t ta_latch, ta;
    uint16_t tb_latch, tb;
    uint8_t cra, crb;         // the LOAD strobe (bit 4) is never stored
    uint32_t tod, alarm;      // 24 bits used
    uint32_t tod_latch;       // taken by a TODHI read
    uint8_t tod_latched;      // reads come from tod_latch until TODLO is read
    uint8_t tod_halted;       // TODHI written, TODLO not yet
    uint8_t sdr;
    uint8_t icr;              // pending: TA, TB, ALRM, SP, FLG
    uint8_t icr_mask;         // enabled sources, same bits
    // CIA-A only: the E clock of both CIAs. Timers are advanced lazily:
    // elapsed CPU cycles gather in eclock_rem until they reach eclock_due,
    // the first cycle at which a timer can underflow, or until a register
    // is accessed. Code that changes timer fields directly sets eclock_due
    // to 0 (a cleared record already has it).
    uint32_t eclock_rem;      // CPU cycles not yet applied as E ticks
    uint32_t eclock_due;
};

// cia 0 is CIA-A (0xBFE001, odd bytes), 1 is CIA-B (0xBFD000, even bytes).
uint32_t cia_read(Machine* m, int cia, int reg);
void cia_write(Machine* m, int cia, int reg, uint32_t value);

// Advances both CIAs' timers by elapsed CPU cycles (one E tick per 10).
void cia_run(Machine* m, uint64_t cycles);
// Applies the gathered cycles to the timers now.
void cia_sync(Machine* m);
// The scheduler's cheap form of cia_run, for CIA-A's record: true when
// cia_sync must run because an underflow may be due.
inline bool cia_clock(CiaState& a, uint32_t cycles) {
    a.eclock_rem += cycles;
    return a.eclock_rem >= a.eclock_due;
}
// CPU cycles until cia_clock asks for a sync (0: at once).
inline uint32_t cia_cycles_to_due(const CiaState& a) {
    return a.eclock_rem >= a.eclock_due ? 0 : a.eclock_due - a.eclock_rem;
}
// Advances one CIA's timers by n E ticks.
void cia_timers(Machine* m, int cia, uint64_t n);
// One time-of-day count: CIA-A per frame, CIA-B per line.
void cia_tod_tick(Machine* m, int cia);
// Once per frame: hands at most one queued key to CIA-A's serial register.
void cia_frame(Machine* m);
// CIA-B's FLAG input (the disk index pulse).
void cia_flag(Machine* m);
// After an INTREQ clear: raises PORTS / EXTER again while a CIA still
// has an enabled source pending.
void cia_reassert(Machine* m);
