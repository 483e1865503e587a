// Paula's group of the machine record, which also carries Agnus's control
// words: interrupt enable and request, DMA control, ADKCON, the input ports
// the host feeds (mouse counters and buttons, joystick bytes) and where the
// beam stands; then the four audio channels, the 48 kHz output ring and
// the mixer that fills it.
#pragma once
#include <cstdint>

struct Machine;

constexpr int PAULA_RING = 4096;  // stereo frames, a power of two

// One DMA sound channel: the registers as written and where playback stands.
struct PaulaChannel {
    uint32_t aud_lc;      // AUDxLC, 21-bit even
    uint16_t aud_len;     // words; 0 is 65,536
    uint16_t aud_per;     // colour clocks a byte; 0 is 65,536, below 113 is 113
    uint16_t aud_vol;     // AND 0x7F; above 64 plays as 64
    uint16_t aud_dat;     // stored only: CPU-driven output is not played
    uint32_t aud_ptr;     // the next word to fetch
    uint32_t aud_remain;  // words left before the buffer restarts
    uint32_t aud_on;      // DMA running
    uint32_t aud_phase;   // 0: the high byte of aud_word is next, 1: the low byte
    int8_t aud_sample;    // the byte being output
    uint32_t aud_count;   // colour clocks until the next byte
    uint16_t aud_word;    // the last word fetched
};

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

    // CPU cycles not yet given to the audio. The scheduler gathers them and
    // Paula runs them when she next fetches, before a write to her
    // registers or DMACON, and when the scheduler finishes a catch-up; in
    // between (and so in every saved state) only the odd cycle is left.
    uint64_t cck_rem;

    PaulaChannel aud[4];
    int16_t samples[PAULA_RING][2];  // stereo frames, left then right
    uint32_t sample_count;           // frames written; the ring index is count & 0xFFF
    uint32_t resample_acc;           // 48,000 per colour clock, wrapping at 3,546,895

    // The mixer's running sums and filter stages. A save state keeps them,
    // so that the sound after a load goes on from the same samples.
    int32_t mix_left, mix_right;     // volume x sample summed since the last frame
    int32_t mix_ticks;               // colour clocks in those sums
    int32_t lp_left[2], lp_right[2]; // the two low-pass stages per side, 8.8 fixed point
};

// The audio unit's entry points, called by the register file and the
// scheduler. reg is the offset within the channel's block (AUD_LCH ...).
void paula_audio_write(Machine* m, int channel, int reg, uint32_t value);
void paula_dmacon_changed(Machine* m, uint32_t old_dmacon);
void paula_audio_run(Machine* m, uint32_t ticks);
// Colour clocks a byte lasts: periods below 113 would ask for bytes faster
// than DMA can fetch them.
inline uint32_t paula_period(uint32_t per) { return per == 0 ? 65536 : per < 113 ? 113 : per; }

// Colour clocks until a playing channel next fetches a word from chip RAM
// (and may restart its buffer with an interrupt); UINT32_MAX when none
// plays. The byte between two fetches only changes the level heard.
inline uint32_t paula_next_fetch(const PaulaState& p) {
    uint32_t n = UINT32_MAX;
    for (const PaulaChannel& c : p.aud) {
        if (!c.aud_on) continue;
        uint32_t t = c.aud_phase ? c.aud_count : c.aud_count + paula_period(c.aud_per);
        if (t < n) n = t;
    }
    return n;
}
// Runs the colour clocks gathered in cck_rem, keeping the odd cycle.
void paula_sync(Machine* m);

// The gathered time reaches a channel's next word fetch, which reads chip
// RAM and may request an interrupt, so Paula must run now.
inline bool paula_due(const PaulaState& p) {
    uint32_t n = paula_next_fetch(p);
    return n != UINT32_MAX && (p.cck_rem >> 1) >= n;
}

// The channel's DMA word fetch, restarting the buffer (and requesting the
// channel's interrupt) when the last one ran out.
void paula_fetch(Machine* m, int channel);
