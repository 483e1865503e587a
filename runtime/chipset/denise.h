// The display's state: playfield and sprite registers, palette and the beam's drawing position.
#pragma once
#include <cstdint>

struct Machine;

struct DeniseState {
    uint8_t lof_toggle;  // 0 in a long frame (VPOSR LOF set)
};

// A display register write, after the line was rendered up to its position.
void denise_write(Machine* m, uint32_t reg, uint32_t value);
void denise_begin_frame(Machine* m);
void denise_begin_line(Machine* m, int line);
// Renders the current line up to colour clock hpos.
void denise_render_to(Machine* m, int hpos);
void denise_end_line(Machine* m);
