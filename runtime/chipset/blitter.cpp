// The blitter's area mode and the common start of every blit: rows of words
// from up to three sources (A, B, C) shifted, masked, combined by the
// minterm, optionally area-filled, and written to D. The row loop is a
// template per channel set, direction and minterm family, so a plain copy
// costs a few operations a word.
#include "runtime/chipset/blitter.h"

#include <array>
#include <utility>

#include "runtime/amiga.h"
#include "runtime/chipset/custom.h"
#include "runtime/chipset/regs.h"
#include "runtime/mem.h"

namespace {

constexpr uint32_t PTR_MASK = 0x1FFFFE;

// Fill of one byte with a carry in: low 8 bits the filled byte, bit 8 the
// carry out. Index [exclusive][carry][byte].
constexpr auto blit_fill_table = [] {
    std::array<std::array<std::array<uint16_t, 256>, 2>, 2> t{};
    for (int ex = 0; ex < 2; ex++)
        for (int cin = 0; cin < 2; cin++)
            for (int v = 0; v < 256; v++) {
                uint32_t carry = uint32_t(cin), out = 0;
                for (int bit = 0; bit < 8; bit++) {
                    uint32_t d = (uint32_t(v) >> bit) & 1;
                    uint32_t o = ex ? (carry ^= d) : (carry | d);
                    if (!ex) carry ^= d;
                    out |= o << bit;
                }
                t[ex][cin][v] = uint16_t(out | carry << 8);
            }
    return t;
}();

inline uint32_t blit_fill(uint32_t d, uint32_t& carry, const std::array<std::array<uint16_t, 256>, 2>& t) {
    uint32_t lo = t[carry][d & 0xFF];
    uint32_t hi = t[lo >> 8][d >> 8];
    carry = hi >> 8;
    return (lo & 0xFF) | (hi & 0xFF) << 8;
}

// Minterm families: the common ones spelled out, the rest through the
// general sum of products with its term masks worked out once.
struct MintermA { uint32_t operator()(uint32_t a, uint32_t, uint32_t) const { return a; } };
struct MintermB { uint32_t operator()(uint32_t, uint32_t b, uint32_t) const { return b; } };
struct MintermCookie {  // 0xCA: A selects B, else C (masked sprites, "cookie cut")
    uint32_t operator()(uint32_t a, uint32_t b, uint32_t c) const { return (a & b) | (~a & c & 0xFFFF); }
};
struct MintermAny {
    uint32_t t[8];  // 0xFFFF where LF has the term's bit
    explicit MintermAny(uint32_t lf) {
        for (int i = 0; i < 8; i++) t[i] = (lf >> i & 1) ? 0xFFFF : 0;
    }
    uint32_t operator()(uint32_t a, uint32_t b, uint32_t c) const {
        uint32_t nb = ~b, nc = ~c;
        uint32_t hi = (b & c & t[7]) | (b & nc & t[6]) | (nb & c & t[5]) | (nb & nc & t[4]);
        uint32_t lo = (b & c & t[3]) | (b & nc & t[2]) | (nb & c & t[1]) | (nb & nc & t[0]);
        return ((a & hi) | (~a & lo)) & 0xFFFF;
    }
};

struct AreaJob {
    uint32_t w, h;
    const std::array<std::array<uint16_t, 256>, 2>* fill;  // nullptr: no fill
    uint32_t fci;
};

template <bool UA, bool UB, bool UC, bool UD, bool DESC, class Fn>
void blit_area_run(Machine* m, const AreaJob& job, const Fn& fn) {
    BlitState& s = m->blit;
    const uint32_t inc = DESC ? uint32_t(-2) : 2u;
    const uint32_t ash = s.bltcon0 >> 12, bsh = s.bltcon1 >> 12;
    const uint32_t ashift = DESC ? 16 - ash : ash, bshift = DESC ? 16 - bsh : bsh;
    // Modulos are signed; descending blits subtract them.
    auto mod = [](uint16_t v) { return DESC ? uint32_t(-int32_t(int16_t(v))) : uint32_t(int32_t(int16_t(v))); };
    const uint32_t amod = mod(s.bltamod), bmod = mod(s.bltbmod), cmod = mod(s.bltcmod), dmod = mod(s.bltdmod);
    uint32_t apt = s.bltapt, bpt = s.bltbpt, cpt = s.bltcpt, dpt = s.bltdpt;
    uint32_t adat = s.bltadat, bdat = s.bltbdat, cdat = s.bltcdat;
    uint32_t prev_a = 0, prev_b = 0, any = 0;
    const uint32_t fwm = s.bltafwm, lwm = s.bltalwm, last = job.w - 1;
    uint8_t* chip = m->chip;

    for (uint32_t row = 0; row < job.h; row++) {
        uint32_t carry = job.fci;
        for (uint32_t i = 0; i < job.w; i++) {
            if constexpr (UA) { adat = mem_be16(chip + (apt & 0x7FFFE)); apt = (apt + inc) & PTR_MASK; }
            if constexpr (UB) { bdat = mem_be16(chip + (bpt & 0x7FFFE)); bpt = (bpt + inc) & PTR_MASK; }
            if constexpr (UC) { cdat = mem_be16(chip + (cpt & 0x7FFFE)); cpt = (cpt + inc) & PTR_MASK; }
            uint32_t a = adat;
            if (i == 0) a &= fwm;
            if (i == last) a &= lwm;
            uint32_t sa, sb;
            if constexpr (DESC) {
                sa = ((a << 16 | prev_a) >> ashift) & 0xFFFF;
                sb = ((bdat << 16 | prev_b) >> bshift) & 0xFFFF;
            } else {
                sa = ((prev_a << 16 | a) >> ashift) & 0xFFFF;
                sb = ((prev_b << 16 | bdat) >> bshift) & 0xFFFF;
            }
            prev_a = a;
            prev_b = bdat;
            uint32_t d = fn(sa, sb, cdat);
            if (DESC && job.fill) d = blit_fill(d, carry, *job.fill);
            any |= d;
            if constexpr (UD) { mem_put16(chip + (dpt & 0x7FFFE), d); dpt = (dpt + inc) & PTR_MASK; }
        }
        if constexpr (UA) apt = (apt + amod) & PTR_MASK;
        if constexpr (UB) bpt = (bpt + bmod) & PTR_MASK;
        if constexpr (UC) cpt = (cpt + cmod) & PTR_MASK;
        if constexpr (UD) dpt = (dpt + dmod) & PTR_MASK;
    }
    s.bltapt = apt; s.bltbpt = bpt; s.bltcpt = cpt; s.bltdpt = dpt;
    s.bltadat = uint16_t(adat); s.bltbdat = uint16_t(bdat); s.bltcdat = uint16_t(cdat);
    s.prev_a = uint16_t(prev_a); s.prev_b = uint16_t(prev_b);
    s.blit_zero = any == 0;
}

// One runner per channel set (bits 3-0: A, B, C, D) and direction (bit 4).
template <class Fn>
using AreaRunner = void (*)(Machine*, const AreaJob&, const Fn&);

template <class Fn, size_t... I>
constexpr std::array<AreaRunner<Fn>, 32> blit_area_table(std::index_sequence<I...>) {
    return {&blit_area_run<(I & 8) != 0, (I & 4) != 0, (I & 2) != 0, (I & 1) != 0, (I & 16) != 0, Fn>...};
}

template <class Fn>
void blit_area_with(Machine* m, const AreaJob& job, const Fn& fn) {
    static constexpr auto table = blit_area_table<Fn>(std::make_index_sequence<32>());
    uint32_t sel = (m->blit.bltcon0 >> 8 & 0xF) | (m->blit.bltcon1 & BLIT_DESC) << 3;
    table[sel](m, job, fn);
}

void blit_area(Machine* m, uint32_t w, uint32_t h) {
    const BlitState& s = m->blit;
    AreaJob job{w, h, nullptr, 0};
    // Fill works only in descending mode; exclusive wins over inclusive.
    if ((s.bltcon1 & BLIT_DESC) && (s.bltcon1 & (BLIT_IFE | BLIT_EFE))) {
        job.fill = &blit_fill_table[(s.bltcon1 & BLIT_EFE) ? 1 : 0];
        job.fci = (s.bltcon1 & BLIT_FCI) ? 1 : 0;
    }
    switch (s.bltcon0 & 0xFF) {
    case 0xF0: blit_area_with(m, job, MintermA{}); break;
    case 0xCC: blit_area_with(m, job, MintermB{}); break;
    case 0xCA: blit_area_with(m, job, MintermCookie{}); break;
    default: blit_area_with(m, job, MintermAny(s.bltcon0 & 0xFF)); break;
    }
}

}  // namespace

void blit_start(Machine* m, uint32_t size) {
    if (!custom_dma_on(m->paula.dmacon, DMACON_BLTEN))
        amiga_log_once(m, 0xA0000000, "blit started with blitter DMA off; run anyway");
    uint32_t w = size & 0x3F, h = size >> 6 & 0x3FF;
    if (w == 0) w = 64;
    if (h == 0) h = 1024;
    m->blit.prev_a = m->blit.prev_b = 0;
    m->blit.blit_zero = 1;
    if (m->blit.bltcon1 & BLIT_LINE)
        blit_line(m, h);
    else
        blit_area(m, w, h);
    custom_set_intreq(m, INT_BLIT);
}
