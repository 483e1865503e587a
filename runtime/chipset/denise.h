// The display's state: playfield and sprite registers, palette, the line's
// fetched bitplane data and the line buffer it is drawn into.
#pragma once
#include <cstdint>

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
    int32_t render_x;            // next line-buffer position to draw
    int32_t draw_to;             // drawn up to here before the next change
    uint32_t linebuf[DENISE_LINE_W][2];  // two high-resolution halves per position
    uint8_t lof_toggle;          // 0 in a long frame (VPOSR LOF set)
    uint8_t lace;                // BPLCON0 LACE at the start of the frame
    uint8_t capture_phase;       // row parity of the last finished frame
};

// What drawing reads for one run of positions of a line: a line is drawn
// once it ends, from its runs, and not at all when its runs and fetched
// words are those that drew the rows it would write.
struct DeniseRun {
    int16_t x0, x1;
    uint16_t bplcon0, bplcon1, bplcon2, diwstrt, diwstop;
    int16_t fetch_state;
    uint32_t visible;              // sprites_on, and hide_pointer in bit 1
    uint32_t colour[32];
    uint16_t spr[8][4];            // pos, ctl, data, datb of the armed sprites
    uint8_t armed[8];
};

constexpr int DENISE_RUNS = 8;     // a line with more is always drawn

struct DeniseLineKey {
    int32_t runs;                  // 0: nothing known
    int32_t fetch_words, pix_start, scroll_delay;
    DeniseRun run[DENISE_RUNS];
    uint16_t planes[6][64];
};

// Not machine state: the key of every frame row's content (per beam line,
// per row parity) and the line being recorded. Forgotten whenever the
// frame buffer is replaced.
struct DeniseCache {
    DeniseLineKey current;
    // Per frame row: in interlaced frames the key of each field's line
    // (slot = row parity); otherwise the row's two latest pictures, the
    // one shown in slot `shown` and the one before it in the other, each
    // with its pixels, so a program that switches between two pictures
    // every frame (two copper lists, double buffering) gets its rows back
    // instead of drawing them.
    DeniseLineKey rows[288][2];
    uint32_t pixels[288][2][670];
    uint8_t shown[288];
    uint8_t laced[288];            // 1 when the row's slots are fields
    // Hold-and-modify's last colour, carried from one run of a line to the
    // next; set again at every line's window start, so never saved.
    uint32_t ham_hold;
};

// The playfield indices of a run of positions, by position: idx the first
// (or only) half, idx2 the second high-resolution half; the sprite colour
// index (16-31, 0 for none) and pair, or null sidx when no sprite shows.
struct DeniseIndices {
    const uint8_t* idx;
    const uint8_t* idx2;
    const uint8_t* sidx;
    const uint8_t* spair;
};

// The frame buffer was replaced (a reset, a loaded state): draw every line.
void denise_forget_lines(Machine* m);

// The window and data-fetch registers as a booted Kickstart leaves them
// (its standard PAL low-resolution screen): programs that take over the
// display often set only the rest.
void denise_boot(Machine* m);
// A display register write, after the line was rendered up to its position.
void denise_write(Machine* m, uint32_t reg, uint32_t value);
void denise_begin_frame(Machine* m);
void denise_begin_line(Machine* m, int line);
// The beam has reached colour clock hpos: decides the line's fetch and
// marks the pixels up to there as due; they are drawn before the next
// register change or at the line's end.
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
// Hold-and-modify colours of positions [a, b) into out, the indices read
// from `from` (<= a) on; *hold is the colour before `from` and becomes the
// last one (in denise_modes.cpp).
void denise_draw_ham(const DeniseState& d, uint32_t* hold, int from, int a, int b, const DeniseIndices& in,
                     uint32_t (*out)[2]);
// Dual-playfield colours of positions [a, b) into out (in denise_modes.cpp).
void denise_draw_dual(const DeniseState& d, int a, int b, const DeniseIndices& in, uint32_t (*out)[2]);
// Sprite DMA for one line (in denise_sprites.cpp).
void denise_sprite_dma(Machine* m, int line);
// Register writes to SPRxPOS/CTL/DATA/DATB (reg 0x140-0x17E).
void denise_sprite_write(Machine* m, uint32_t reg, uint32_t value);
// Sprite colour indices (16-31, 0 for none) and pair numbers over
// positions [a, b); returns 0, leaving them unset, when no sprite shows.
int denise_sprite_run(const Machine* m, int a, int b, uint8_t* sidx, uint8_t* spair);
