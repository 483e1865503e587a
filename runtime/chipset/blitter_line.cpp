// The blitter's line mode: one pixel per step along the major axis, the
// minor axis stepping when the error term (BLTAPT) was not negative. C is
// read and D written at every step; SING keeps one pixel per row, for lines
// that outline areas to be filled.
#include "runtime/amiga.h"
#include "runtime/chipset/blitter.h"
#include "runtime/mem.h"

namespace {

constexpr uint32_t PTR_MASK = 0x1FFFFE;

inline uint32_t rotr16(uint32_t v, uint32_t n) {
    n &= 15;
    return ((v >> n) | (v << (16 - n))) & 0xFFFF;
}

}  // namespace

void blit_line(Machine* m, uint32_t h) {
    BlitState& s = m->blit;
    const uint32_t lf = s.bltcon0 & 0xFF, con1 = s.bltcon1;
    const bool sud = con1 & BLIT_SUD, sul = con1 & BLIT_SUL, aul = con1 & BLIT_AUL, sing = con1 & BLIT_SING;
    const uint32_t amod = uint32_t(int32_t(int16_t(s.bltamod)));
    const uint32_t bmod = uint32_t(int32_t(int16_t(s.bltbmod)));
    const uint32_t cmod = uint32_t(int32_t(int16_t(s.bltcmod)));
    uint32_t p = s.bltcon0 >> 12;
    uint32_t t = rotr16(s.bltbdat, s.bltcon1 >> 12);
    uint32_t sign = (con1 & BLIT_SIGN) ? 1 : 0;
    uint32_t cpt = s.bltcpt, dpt = s.bltdpt, err = s.bltapt, c = s.bltcdat, any = 0;
    bool row_drawn = false;

    // A step along x moves the pixel inside the word and the word at the ends.
    auto step_x = [&](bool left) {
        if (left) {
            if (p == 0) { p = 15; cpt = (cpt - 2) & PTR_MASK; } else p--;
        } else {
            if (p == 15) { p = 0; cpt = (cpt + 2) & PTR_MASK; } else p++;
        }
    };
    auto step_y = [&](bool up) { cpt = (cpt + (up ? -cmod : cmod)) & PTR_MASK; };

    for (uint32_t n = 0; n < h; n++) {
        c = mem_chip16(m, cpt);
        uint32_t d = c;
        if (!(sing && row_drawn)) d = blit_minterm(lf, s.bltadat >> p, (t & 1) ? 0xFFFF : 0, c);
        any |= d;
        mem_chip_write16(m, dpt, d);

        bool both = sign == 0;
        err += both ? amod : bmod;
        sign = err >> 15 & 1;
        bool moved_y;
        if (sud) {  // major axis x
            step_x(aul);
            if (both) step_y(sul);
            moved_y = both;
        } else {    // major axis y
            step_y(aul);
            if (both) step_x(sul);
            moved_y = true;
        }
        row_drawn = !moved_y;
        dpt = cpt;
        t = ((t << 1) | (t >> 15)) & 0xFFFF;
    }
    s.bltcpt = cpt;
    s.bltdpt = dpt;
    s.bltapt = err;
    s.bltcdat = uint16_t(c);
    s.bltcon0 = uint16_t((s.bltcon0 & 0x0FFF) | p << 12);
    s.bltcon1 = uint16_t((s.bltcon1 & ~BLIT_SIGN) | sign << 6);
    s.blit_zero = any == 0;
}
