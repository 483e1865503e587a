// The display's two other playfield modes, coloured from the playfield
// indices render.cpp gathers for a run of positions: hold-and-modify (each
// pixel takes a palette colour or changes one component of the colour
// before it) and dual playfield (the odd and the even planes as two
// playfields, each with its own colours, scroll and sprite priority).
// Extra half-bright needs no mode of its own: it is the single
// playfield's palette.
#include <cstring>

#include "runtime/chipset/regs.h"
#include "runtime/chipset/render.h"

namespace {

// One hold-and-modify pixel: planes 5 and 6 pick set (from colours 0-15),
// modify blue, modify red or modify green; planes 1-4 give the value.
inline uint32_t ham_step(const uint32_t* colour, uint32_t prev, int p) {
    uint32_t v = uint32_t(p & 15) * 0x11;
    switch (p >> 4) {
    case 0: return colour[p];
    case 1: return (prev & 0xFFFF00) | v;
    case 2: return (prev & 0x00FFFF) | v << 16;
    default: return (prev & 0xFF00FF) | v << 8;
    }
}

inline void put_pair(uint32_t* out, uint32_t first, uint32_t second) {
    uint64_t v = uint64_t(first) | uint64_t(second) << 32;
    std::memcpy(out, &v, 8);
}

}  // namespace

void render_ham(const RenderRegs& r, uint32_t* hold, int from, int a, int b, const RenderIndices& in,
                uint32_t (*out)[2]) {
    const uint32_t* colour = r.colour;
    bool hires = custom_hires(r.bplcon0);
    uint32_t c = *hold;
    // Pixels of the window that the frame does not show still move the hold.
    for (int x = from; x < a; x++) {
        c = ham_step(colour, c, in.idx[x]);
        if (hires) c = ham_step(colour, c, in.idx2[x]);
    }
    // A sprite covers the picture without changing what the next pixel
    // modifies: the hold follows the playfield alone.
    int pf2p = int(r.bplcon2 & BPLCON2_PF2P) >> 3;
    for (int x = a; x < b; x++) {
        int p = in.idx[x];
        c = ham_step(colour, c, p);
        uint32_t first = c, second = c;
        if (hires) second = c = ham_step(colour, c, in.idx2[x]);
        int s = in.sidx ? in.sidx[x] : 0;
        if (s) {
            bool front = in.spair[x] < pf2p;
            if (front || !p) first = colour[s];
            if (front || !(hires ? in.idx2[x] : p)) second = colour[s];
        }
        put_pair(out[x], first, second);
    }
    *hold = c;
}

void render_dual(const RenderRegs& r, int a, int b, const RenderIndices& in, uint32_t (*out)[2]) {
    // Per index of the six planes: the colour shown with no sprite, and
    // which playfield shows it (0 none, 1 or 2), for the sprite priority.
    uint32_t pal[64];
    uint8_t shows[64];
    bool pf2_front = r.bplcon2 & BPLCON2_PF2PRI;
    for (int p = 0; p < 64; p++) {
        int pf1 = (p & 1) | (p >> 1 & 2) | (p >> 2 & 4);       // planes 1, 3, 5
        int pf2 = (p >> 1 & 1) | (p >> 2 & 2) | (p >> 3 & 4);  // planes 2, 4, 6
        int which = pf2_front ? (pf2 ? 2 : pf1 ? 1 : 0) : (pf1 ? 1 : pf2 ? 2 : 0);
        shows[p] = uint8_t(which);
        pal[p] = which == 1 ? r.colour[pf1] : which == 2 ? r.colour[8 + pf2] : r.colour[0];
    }
    bool hires = custom_hires(r.bplcon0);
    if (!in.sidx) {
        for (int x = a; x < b; x++) put_pair(out[x], pal[in.idx[x]], pal[hires ? in.idx2[x] : in.idx[x]]);
        return;
    }
    // A sprite pair k is in front of a playfield whose priority field
    // (PF1P, PF2P) is above k, and always in front of the background.
    const int before[3] = {8, int(r.bplcon2 & BPLCON2_PF1P), int(r.bplcon2 & BPLCON2_PF2P) >> 3};
    for (int x = a; x < b; x++) {
        int p = in.idx[x], p2 = hires ? in.idx2[x] : p;
        int s = in.sidx[x], k = in.spair[x];
        uint32_t first = pal[p], second = pal[p2];
        if (s && k < before[shows[p]]) first = r.colour[s];
        if (s && k < before[shows[p2]]) second = r.colour[s];
        put_pair(out[x], first, second);
    }
}
