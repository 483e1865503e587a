// The blitter's state: its registers and the running blit.
#pragma once
#include <cstdint>

struct Machine;

struct BlitState {
    uint16_t bltcon0, bltcon1, bltafwm, bltalwm;
    uint32_t bltapt, bltbpt, bltcpt, bltdpt;  // 21-bit even addresses
    uint16_t bltamod, bltbmod, bltcmod, bltdmod;  // bit 0 always clear
    uint16_t bltadat, bltbdat, bltcdat;
    uint32_t blit_zero;  // the last blit wrote only zero words
};

// BLTSIZE was written: runs a blit of that size.
void blit_start(Machine* m, uint32_t size);
