// Text with a font the game supplies (there is no ROM font): glyph lookup
// in the TextFont's tables, TextLength, SetFont, and Text in JAM1, JAM2
// and COMPLEMENT, proportional or fixed, with kerning.
#include <algorithm>

#include "runtime/amiga.h"
#include "runtime/kickstart/graphics/draw.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"
#include "runtime/mem.h"

namespace {

// The font's tables, each checked once to lie in RAM.
struct Font {
    int32_t ysize, xsize, baseline, modulo;
    uint32_t lo, hi;
    bool proportional;
    const uint8_t* data;   // ysize rows of modulo bytes
    const uint8_t* loc;    // (hi - lo + 2) longs
    const uint8_t* space;  // words, or nullptr
    const uint8_t* kern;   // words, or nullptr
};

// Points this far out lie outside every bitmap and layer.
constexpr int64_t FAR = 1 << 24;

struct Glyph {
    uint32_t offset, width;
    int32_t kern, advance;
};

bool font_open(Machine* m, const char* call, uint32_t rp, Font* f) {
    uint32_t tf = hle_r32(m, rp + RP_FONT);
    if (!tf) {
        amiga_fatal(m, "graphics %s with no font: Kickstart's ROM font (topaz) is not in this runtime", call);
        return false;
    }
    f->ysize = int32_t(hle_r16(m, tf + TF_YSIZE));
    f->xsize = int32_t(hle_r16(m, tf + TF_XSIZE));
    f->baseline = int32_t(hle_r16(m, tf + TF_BASELINE));
    f->modulo = int32_t(hle_r16(m, tf + TF_MODULO));
    f->lo = hle_r8(m, tf + TF_LOCHAR);
    f->hi = hle_r8(m, tf + TF_HICHAR);
    // A font whose HiChar is below LoChar still has its one "not a glyph" entry.
    uint32_t entries = (f->hi >= f->lo ? f->hi - f->lo : 0) + 2;
    uint32_t data = hle_r32(m, tf + TF_CHARDATA), loc = hle_r32(m, tf + TF_CHARLOC);
    uint32_t space = hle_r32(m, tf + TF_CHARSPACE), kern = hle_r32(m, tf + TF_CHARKERN);
    f->proportional = (hle_r8(m, tf + TF_FLAGS) & FPF_PROPORTIONAL) && space;
    f->data = draw_ram(m, data, uint32_t(f->ysize * f->modulo));
    f->loc = draw_ram(m, loc, 4 * entries);
    f->space = f->proportional ? draw_ram(m, space, 2 * entries) : nullptr;
    f->kern = kern ? draw_ram(m, kern, 2 * entries) : nullptr;
    if (!f->data || !f->loc || (f->proportional && !f->space) || (kern && !f->kern)) {
        amiga_fatal(m, "graphics %s: the TextFont at 0x%06X has tables outside RAM", call, tf & 0xFFFFFF);
        return false;
    }
    return true;
}

Glyph glyph(const Font& f, uint32_t ch) {
    uint32_t i = (ch >= f.lo && ch <= f.hi) ? ch - f.lo : (f.hi >= f.lo ? f.hi - f.lo : 0) + 1;
    uint32_t loc = mem_be32(f.loc + 4 * i);
    Glyph g{loc >> 16, loc & 0xFFFF, 0, f.xsize};
    if (f.kern) g.kern = gfx_sext16(mem_be16(f.kern + 2 * i));
    if (f.proportional) g.advance = gfx_sext16(mem_be16(f.space + 2 * i));
    return g;
}

// The characters are read once into host memory (at most 65,535 of them).
uint32_t read_string(Machine* m, uint32_t string, uint32_t count, uint8_t* out) {
    for (uint32_t i = 0; i < count; i++) out[i] = uint8_t(hle_r8(m, string + i));
    return count;
}

// 65,535 characters of word-sized advances can pass 32 bits.
int64_t length(const Font& f, int32_t spacing, const uint8_t* s, uint32_t count) {
    int64_t total = 0;
    for (uint32_t i = 0; i < count; i++) {
        Glyph g = glyph(f, s[i]);
        total += spacing + g.kern + g.advance;
    }
    return total;
}

}  // namespace

uint32_t draw_text_length(Machine* m, uint32_t rp, uint32_t string, uint32_t count) {
    static uint8_t s[0x10000];
    Font f;
    if (!font_open(m, "TextLength", rp, &f)) return 0;
    count = read_string(m, string, count & 0xFFFF, s);
    return uint32_t(length(f, gfx_sext16(hle_r16(m, rp + RP_TXSPACING)), s, count)) & 0xFFFF;
}

void draw_set_font(Machine* m, uint32_t rp, uint32_t font) {
    hle_w32(m, rp + RP_FONT, font);
    if (font) {
        hle_w16(m, rp + RP_TXHEIGHT, hle_r16(m, font + TF_YSIZE));
        hle_w16(m, rp + RP_TXWIDTH, hle_r16(m, font + TF_XSIZE));
        hle_w16(m, rp + RP_TXBASELINE, hle_r16(m, font + TF_BASELINE));
    }
    hle_w8(m, rp + RP_ALGOSTYLE, 0);
}

void draw_text(Machine* m, uint32_t rp, uint32_t string, uint32_t count) {
    static uint8_t s[0x10000];
    static DrawContext c;
    Font f;
    if (!font_open(m, "Text", rp, &f)) return;
    uint32_t style = hle_r8(m, rp + RP_ALGOSTYLE), mode = hle_r8(m, rp + RP_DRAWMODE);
    if (style) {
        amiga_fatal(m, "graphics Text with algorithmic style 0x%02X is not implemented", style);
        return;
    }
    if (mode & INVERSVID) {
        amiga_fatal(m, "graphics Text in draw mode 0x%02X (INVERSVID) is not implemented", mode);
        return;
    }
    if (!draw_open(m, rp, &c)) return;
    count = read_string(m, string, count & 0xFFFF, s);
    int32_t spacing = gfx_sext16(hle_r16(m, rp + RP_TXSPACING));
    int64_t x = gfx_sext16(hle_r16(m, rp + RP_CP_X));
    int32_t top = gfx_sext16(hle_r16(m, rp + RP_CP_Y)) - f.baseline;
    uint32_t fg = hle_r8(m, rp + RP_FGPEN);
    bool comp = (mode & 3) == COMPLEMENT;
    if ((mode & 3) == JAM2) {
        int64_t width = std::min<int64_t>(length(f, spacing, s, count), FAR);
        if (width > 0 && f.ysize > 0)
            draw_fill(&c, int32_t(x), top, int32_t(x + width - 1), top + f.ysize - 1, hle_r8(m, rp + RP_BGPEN), false);
    }
    const uint32_t row_bits = uint32_t(f.modulo) * 8;
    for (uint32_t i = 0; i < count; i++) {
        Glyph g = glyph(f, s[i]);
        x += g.kern;
        // Bits past the end of a row belong to no glyph: they are not drawn,
        // so a bad location never reads past the font's data.
        uint32_t width = g.offset < row_bits ? std::min(g.width, row_bits - g.offset) : 0;
        if (x < -FAR || x > FAR) width = 0;  // nowhere near any bitmap
        for (int32_t r = 0; r < f.ysize; r++) {
            const uint8_t* row = f.data + r * f.modulo;
            for (uint32_t b = 0; b < width; b++) {
                uint32_t bit = g.offset + b;
                if (row[bit >> 3] & (0x80 >> (bit & 7))) draw_pixel(&c, int32_t(x) + int32_t(b), top + r, fg, comp);
            }
        }
        x += g.advance + spacing;
    }
    hle_w16(m, rp + RP_CP_X, uint32_t(x & 0xFFFF));
}
