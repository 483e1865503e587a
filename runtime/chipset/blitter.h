// The blitter's state: its registers and the shifter history. Blits run to
// completion inside the BLTSIZE write, so nothing else survives a blit.
#pragma once
#include <cstdint>

struct Machine;

struct BlitState {
    uint16_t bltcon0, bltcon1, bltafwm, bltalwm;
    uint32_t bltapt, bltbpt, bltcpt, bltdpt;  // 21-bit even addresses; line mode: A is the error term
    uint16_t bltamod, bltbmod, bltcmod, bltdmod;  // bit 0 always clear; signed when used
    uint16_t bltadat, bltbdat, bltcdat;
    uint16_t prev_a, prev_b;  // the previous masked A word and B word, feeding the shifters
    uint32_t blit_zero;  // the last blit produced only zero words
};

// BLTCON0 / BLTCON1 bits.
constexpr uint32_t BLIT_USEA = 0x0800, BLIT_USEB = 0x0400, BLIT_USEC = 0x0200, BLIT_USED = 0x0100;
constexpr uint32_t BLIT_LINE = 0x0001, BLIT_DESC = 0x0002, BLIT_FCI = 0x0004, BLIT_IFE = 0x0008,
                   BLIT_EFE = 0x0010;
constexpr uint32_t BLIT_SING = 0x0002, BLIT_AUL = 0x0004, BLIT_SUL = 0x0008, BLIT_SUD = 0x0010,
                   BLIT_SIGN = 0x0040;

// BLTSIZE was written: carries out the whole blit before returning, then
// requests the BLIT interrupt.
void blit_start(Machine* m, uint32_t size);
// Line mode, h steps; called by blit_start.
void blit_line(Machine* m, uint32_t h);

// The minterm LF applied bit by bit to A, B and C: one product term per set
// bit of LF (bit 7 = ABC ... bit 0 = abc).
inline uint32_t blit_minterm(uint32_t lf, uint32_t a, uint32_t b, uint32_t c) {
    uint32_t d = 0;
    if (lf & 0x80) d |= a & b & c;
    if (lf & 0x40) d |= a & b & ~c;
    if (lf & 0x20) d |= a & ~b & c;
    if (lf & 0x10) d |= a & ~b & ~c;
    if (lf & 0x08) d |= ~a & b & c;
    if (lf & 0x04) d |= ~a & b & ~c;
    if (lf & 0x02) d |= ~a & ~b & c;
    if (lf & 0x01) d |= ~a & ~b & ~c;
    return d & 0xFFFF;
}
