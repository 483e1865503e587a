// The display's state: playfield and sprite registers, palette, the line's
// fetched bitplane data, and the record of what the beam set on the line,
// which the renderer (render.h) turns into pixels.
#pragma once
#include <cstdint>

#include "runtime/chipset/render.h"

struct Machine;

enum DeniseSpriteMode : int32_t {
    SPRITE_IDLE = 0,
    SPRITE_CONTROL = 1,
    SPRITE_WAIT = 2,
    SPRITE_ACTIVE = 3,
};

struct DeniseSprite {
    uint32_t spr_ptr;            // DMA pointer
    uint16_t spr_pos, spr_ctl;   // SPRxPOS, SPRxCTL
    uint16_t spr_data, spr_datb; // the current line's pattern
    int32_t vstart, vstop;
    int32_t armed;               // drawn on the current line
    int32_t spr_state;           // a DeniseSpriteMode
};

constexpr int DENISE_LINE_W = 512;  // line buffer positions, low-resolution pixels

struct DeniseState {
    uint16_t bplcon0, bplcon1, bplcon2;
    int16_t bpl1mod, bpl2mod;
    uint32_t bplpt[6];
    uint16_t diwstrt, diwstop, ddfstrt, ddfstop;
    uint32_t colour[32];         // 0x00RRGGBB
    DeniseSprite sprite[8];
    uint32_t pointer_addr;       // the pointer sprite's list, taken at line 25
    int32_t line;                // beam line being drawn
    int32_t fetch_state;         // 0 undecided, 1 fetched, -1 no fetch on this line
    int32_t fetch_end;           // colour clock of the modulo step; -1 once done
    int32_t fetch_words;         // words per plane on this line
    int32_t pix_start;           // line-buffer position of the first fetched pixel
    int32_t scroll_delay;        // 0 or 8, taken off the scroll values
    uint16_t planes[6][64];      // the line's bitplane words
    int32_t render_x;            // a change from now on holds from this position
    int32_t draw_to;             // the beam has passed positions up to here
    // The frame's last line, at its positions 120-454 (two halves each),
    // copied from the frame buffer once the line ends.
    uint32_t linebuf[DENISE_LINE_W][2];
    uint8_t lof_toggle;          // 0 in a long frame (VPOSR LOF set)
    uint8_t lace;                // BPLCON0 LACE at the start of the frame
    uint8_t capture_phase;       // row parity of the last finished frame
};

// Changes one line can record: every drawing input (32 colours, BPLCON0-2,
// DIWSTRT/STOP, the 32 sprite registers, the fetch and the host's sprite
// switches: 71) at each position a change can land on (the odd positions
// 121-455: 168; before them a change is part of the line's start). A
// register written twice at one position is recorded once, so a line
// never holds more.
constexpr int DENISE_CHANGES = 71 * 168;

// The current line as the renderer will read it: the drawing inputs at the
// line's first shown position and every change after it, at the position
// it holds from; the fetched words stay in DeniseState. Drawn at the
// line's end, and the next line starts from it. Not saved: saves fall
// between frames, in lines that show nothing.
struct DeniseLine {
    RenderRegs start;
    uint32_t shown;              // the host's sprite switches as last recorded
    int32_t changes;
    RenderChange change[DENISE_CHANGES];
};

// The frame buffer was replaced (a reset, a loaded state): draw every line,
// and record the current line afresh from the registers as they are.
void denise_forget_lines(Machine* m);

// The window and data-fetch registers as a booted Kickstart leaves them
// (its standard PAL low-resolution screen): programs that take over the
// display often set only the rest.
void denise_boot(Machine* m);
// A display register write, recorded at the position the beam has reached.
void denise_write(Machine* m, uint32_t reg, uint32_t value);
void denise_begin_frame(Machine* m);
void denise_begin_line(Machine* m, int line);
// The beam has reached colour clock hpos: decides the line's fetch and
// moves the position later changes hold from.
void denise_render_to(Machine* m, int hpos);
void denise_end_line(Machine* m);
// The colour clock at which this line's bitplane fetch reads chip RAM, or
// -1 when it is decided already.
int denise_next_fetch(const Machine* m);
// Playfield colour index 0-63 at line-buffer position x; half picks the
// high-resolution half.
int denise_playfield(const DeniseState& d, int x, int half);
// 1 when bitplane DMA owns copper slot hpos of the current line.
int denise_copper_blocked(const Machine* m, int hpos);
// A low-resolution pixel of the last finished field, y = 0 at beam line 42.
uint32_t denise_capture(const Machine* m, int x, int y);
// The centre of the game's pointer sprite in frame coordinates; 0 when none.
int denise_pointer(Machine* m, int* x, int* y);
// Sprite DMA for one line (in denise_sprites.cpp).
void denise_sprite_dma(Machine* m, int line);
// Register writes to SPRxPOS/CTL/DATA/DATB (reg 0x140-0x17E).
void denise_sprite_write(Machine* m, uint32_t reg, uint32_t value);
