// The display's renderer: turns the record of one beam line (what the
// display fetched and set on it) into pixels of the frame buffer. It knows
// no machine: a line's record is all it reads, so it can be fed records
// directly. It keeps the pixels of the rows it drew and gives them back
// when a line's record comes again (render_cache.cpp).
#pragma once
#include <cstdint>

constexpr int RENDER_FRAME_W = 670;  // pixels per frame row: positions 120-454, two halves each
constexpr int RENDER_FRAME_H = 576;  // two rows per beam line 25-312
constexpr int RENDER_FIRST_LINE = 25;
constexpr int RENDER_LAST_LINE = RENDER_FIRST_LINE + RENDER_FRAME_H / 2 - 1;
constexpr int RENDER_FIRST_X = 120;  // first line-buffer position shown
constexpr int RENDER_END_X = 455;    // one past the last

// The two line inputs that are not registers, recorded as changes under
// these numbers (past the custom registers' range).
enum RenderInput : uint32_t {
    RENDER_FETCH = 0x200,    // the line's fetch was decided: value 1 fetched, -1 not
    RENDER_SHOWN = 0x202,    // the host's sprite switches: value sprites_on | hidden << 8
};

struct RenderSprite {
    uint16_t pos, ctl, data, datb;  // SPRxPOS, SPRxCTL and the line's pattern
};

// Everything drawing reads at one point of a line. Plain bytes without
// padding: the cache compares them as bytes.
struct RenderRegs {
    uint32_t colour[32];   // 0x00RRGGBB
    RenderSprite spr[8];
    uint16_t bplcon0, bplcon1, bplcon2, diwstrt, diwstop;
    int16_t fetch_state;   // 1 once this line's words are fetched
    uint8_t armed;         // one bit per sprite drawn on this line
    uint8_t sprites_on;    // the host's switch for all sprites
    uint8_t hidden;        // sprites the host hides (its own pointer)
    uint8_t unused;
};

// A register written at line-buffer position x: it holds from x on.
// Colours carry their 0x00RRGGBB value.
struct RenderChange {
    int16_t x;
    uint16_t reg;
    uint32_t value;
};

// One beam line as the display recorded it: its inputs at the line's
// start, the changes in the order they were made (x never decreasing),
// and the bitplane words it fetched.
struct RenderLine {
    // Whose line this is, and when: the rows kept are given back only to
    // the same source in an unbroken run of lines.
    const void* source;
    uint32_t frame;
    int32_t line;              // beam line
    int32_t lace, field;       // interlaced: only the rows of parity `field` are written
    const RenderRegs* start;
    const RenderChange* change;
    int32_t changes;
    int32_t fetch_words;       // words per plane
    int32_t pix_start;         // line-buffer position of the first fetched pixel
    int32_t scroll_delay;      // 0 or 8, taken off the scroll values
    const uint16_t (*planes)[64];
};

// Puts the line's pixels into its rows of frame (RENDER_FRAME_H rows of
// RENDER_FRAME_W), drawing them unless the rows kept for it hold them.
void render_line(const RenderLine& line, uint32_t (*frame)[RENDER_FRAME_W]);
// Drops every kept row: the frame buffer no longer holds what was drawn.
void render_forget();
// Draws the line's shown positions into out (RENDER_FRAME_W pixels).
void render_draw(const RenderLine& line, uint32_t* out);
// The inputs after a change: how the display's registers and the two other
// inputs feed drawing (a sprite's SPRxCTL disarms it, SPRxDATA arms it).
void render_apply(RenderRegs& r, const RenderChange& c);

// Inside the renderer: the playfield indices of a run of positions, by
// position: idx the first (or only) half, idx2 the second high-resolution
// half; the sprite colour index (16-31, 0 for none) and pair, or null sidx
// when no sprite shows.
struct RenderIndices {
    const uint8_t* idx;
    const uint8_t* idx2;
    const uint8_t* sidx;
    const uint8_t* spair;
};
// Hold-and-modify colours of positions [a, b) into out, the indices read
// from `from` (<= a) on; *hold is the colour before `from` and becomes the
// last one (in render_modes.cpp).
void render_ham(const RenderRegs& r, uint32_t* hold, int from, int a, int b, const RenderIndices& in,
                uint32_t (*out)[2]);
// Dual-playfield colours of positions [a, b) into out (in render_modes.cpp).
void render_dual(const RenderRegs& r, int a, int b, const RenderIndices& in, uint32_t (*out)[2]);
