// Paula's group of the machine record, which also carries Agnus's control
// words: interrupt enable and request, DMA control, ADKCON, the input ports
// the host feeds (mouse counters and buttons, joystick bytes) and where the
// beam stands. The audio channels and their output ring join it later.
#pragma once
#include <cstdint>

struct Machine;

struct PaulaState {
    uint16_t intena;      // bit 14 is the master enable
    uint16_t intreq;      // bits 0-13 pending, bit 14 stored only
    uint16_t dmacon;      // bits 0-10 only
    uint16_t adkcon;      // read back only
    uint16_t potgo;       // stored, never consulted

    uint8_t mouse_x, mouse_y;        // 8-bit counters read through JOY0DAT
    uint8_t mouse_left, mouse_right; // 1 while held
    uint8_t joy[2];                  // per port: up, down, left, right, fire, button 2

    // The scheduler's beam: the start cycle and number of the line that
    // holds `done`, and whether that line's start events have run. Kept
    // here rather than recomputed so a catch-up inside a line needs no
    // division.
    uint64_t line_start;
    uint32_t line;
    uint8_t line_begun;

    uint64_t cck_rem;     // the odd CPU cycle not yet turned into a colour clock
};

// The audio unit's entry points, called by the register file and the
// scheduler.
void paula_audio_write(Machine* m, int channel, int reg, uint32_t value);
void paula_dmacon_changed(Machine* m, uint32_t old_dmacon);
void paula_audio_run(Machine* m, uint32_t ticks);
