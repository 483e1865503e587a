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
    uint32_t eclock_rem;      // CIA-A only: CPU cycles not yet an E tick (0-9)
};

// cia 0 is CIA-A (0xBFE001, odd bytes), 1 is CIA-B (0xBFD000, even bytes).
uint32_t cia_read(Machine* m, int cia, int reg);
void cia_write(Machine* m, int cia, int reg, uint32_t value);

// Advances both CIAs' timers by elapsed CPU cycles (one E tick per 10).
void cia_run(Machine* m, uint64_t cycles);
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
