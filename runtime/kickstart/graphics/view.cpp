// graphics.library's display: a View of ViewPorts turned into copper
// instructions (MakeVPort), merged into one chip-RAM list (MrgCop) and
// handed to the vertical-blank work (LoadView); colour changes patch both.
#include "runtime/amiga.h"
#include "runtime/chipset/regs.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"

namespace {

// Builds the picture in stages. hle_gfx_make_vport turns one ViewPort into its own instruction
// list, collecting it in Ins first so that a refusal leaves the earlier list as it was.
// hle_gfx_mrgcop then joins the lists behind one end marker and notes in CopPtr where each part
// begins, and hle_gfx_load_view publishes the result in GfxBase. After a change of layout the
// calls must run in that order; a colour change needs none of them, because gfx_set_color finds
// the colour's MOVE by its fixed place.
constexpr uint32_t END_INS = 0xFFFFFFFE;
constexpr uint32_t WAIT_255 = 0xFFDFFFFE;  // line 255, horizontal 0xDF: the last wait before line 256

// The instructions of one MakeVPort, collected before anything is written.
struct Ins {
    uint32_t word[GFX_MAX_INS];
    int count;
    // Set when an instruction was dropped; the caller has to test it before using the words.
    bool overflow;
    bool wait255;
};

void emit(Ins* b, uint32_t ins) {
    if (b->count == GFX_MAX_INS) {
        b->overflow = true;
        return;
    }
    b->word[b->count++] = ins;
}
// Bit 0 of the first word stays clear, which marks a MOVE. The value is cut to 16 bits, so a
// negative modulo goes out as two's complement.
void move(Ins* b, uint32_t reg, uint32_t value) { emit(b, (reg & 0x1FE) << 16 | (value & 0xFFFF)); }
// A WAIT carries 8 bits of line: 44 gives 0x2C01FFFE, and so does 300, which is why lines from 256
// on need WAIT_255 in front.
void wait(Ins* b, int32_t line) { emit(b, uint32_t((line & 0xFF) << 8 | 1) << 16 | 0xFFFE); }
void wait_below(Ins* b, int32_t line) {
    if (line >= 256 && !b->wait255) {
        emit(b, WAIT_255);
        b->wait255 = true;
    }
    wait(b, line);
}

// The user copper lists of the ViewPort; false when one of them is refused.
bool user_lists(Machine* m, Ins* b, uint32_t ucl, int32_t top, int32_t height) {
    uint32_t us = 0;
    for (; ucl && hle_walk(m, &us, ucl); ucl = hle_r32(m, ucl)) {
        uint32_t cs = 0;
        for (uint32_t cl = hle_r32(m, ucl + UCL_FIRST); cl && hle_walk(m, &cs, cl); cl = hle_r32(m, cl + CL_NEXT)) {
            int32_t count = gfx_sext16(hle_r16(m, cl + CL_COUNT));
            uint32_t ins = hle_r32(m, cl + CL_COPINS);
            // An instruction is three words, the opcode and two operands, hence the step of 6
            // bytes. A count of 0 or below adds nothing.
            for (int32_t i = 0; i < count && !b->overflow; i++, ins += 6) {
                uint32_t op = hle_r16(m, ins), w1 = hle_r16(m, ins + 2), w2 = hle_r16(m, ins + 4);
                if (op == 0) {
                    move(b, w1, w2);
                } else if (op == 1) {
                    int32_t line = gfx_sext16(w1);
                    if (line >= height) return true;  // the list's end marker waits below the ViewPort
                    if (w2 != 0) {
                        amiga_fatal(m, "MakeVPort: a user copper WAIT at horizontal position %u is not implemented", w2);
                        return false;
                    }
                    wait_below(b, top + line);
                } else {
                    amiga_fatal(m, "MakeVPort: user copper instruction %u is not implemented", op);
                    return false;
                }
            }
            if (b->overflow) return true;
        }
        if (m->fatal) return false;
    }
    return !m->fatal;
}

}  // namespace

// Checks first, then collects, then writes to the ViewPort. The list keeps the planes off while it
// loads colours, window and plane pointers, turns them on at the top line, adds the user's
// instructions and turns them off below the last line.
void hle_gfx_make_vport(Machine* m, uint32_t view, uint32_t vp) {
    uint32_t modes = hle_r16(m, vp + VP_MODES);
    uint32_t ri = hle_r32(m, vp + VP_RASINFO);
    // Without a RasInfo or BitMap the ViewPort shows no planes rather than
    // whatever low memory holds.
    uint32_t bm = ri ? hle_r32(m, ri + RI_BITMAP) : 0;
    int32_t bpr = bm ? int32_t(hle_r16(m, bm + BM_BYTESPERROW)) : 0;
    int32_t depth = bm ? int32_t(hle_r8(m, bm + BM_DEPTH)) : 0;
    int32_t rx = ri ? gfx_sext16(hle_r16(m, ri + RI_RXOFFSET)) : 0;
    int32_t ry = ri ? gfx_sext16(hle_r16(m, ri + RI_RYOFFSET)) : 0;
    // The mask lets just 0x4000 and 0x0080 through; 0x4000 has no effect on the list.
    if (modes & 0xBF7F) {
        amiga_fatal(m, "MakeVPort: ViewPort modes 0x%04X are not implemented", modes);
        return;
    }
    if ((modes & 0x0080) && depth != 6) {
        amiga_fatal(m, "MakeVPort: EXTRA_HALFBRITE with %d bitplanes", depth);
        return;
    }
    // BPLCON1 is written as 0, so there is no fine scrolling and the offset can move by whole
    // 16-pixel words alone.
    if (rx % 16) {
        amiga_fatal(m, "MakeVPort: a horizontal RxOffset of %d is not implemented", rx);
        return;
    }
    int32_t top = gfx_sext16(hle_r16(m, vp + VP_DYOFFSET)) + gfx_sext16(hle_r16(m, view + VIEW_DYOFFSET));
    int32_t left = gfx_sext16(hle_r16(m, vp + VP_DXOFFSET)) + gfx_sext16(hle_r16(m, view + VIEW_DXOFFSET));
    int32_t width = gfx_sext16(hle_r16(m, vp + VP_DWIDTH));
    int32_t height = gfx_sext16(hle_r16(m, vp + VP_DHEIGHT));

    // Static, so the list of the previous call is still in it until the reset below.
    static Ins b;
    b = Ins{};
    // This WAIT must stay the single instruction before the colours: gfx_set_color expects colour
    // n at index 1 + n. It leaves two lines for the setup before the ViewPort starts.
    wait(&b, top - 2);
    if (uint32_t cm = hle_r32(m, vp + VP_COLORMAP)) {
        uint32_t n = hle_r16(m, cm + CM_COUNT), table = hle_r32(m, cm + CM_TABLE);
        for (uint32_t i = 0; i < n && i < 32; i++) move(&b, COLOR00 + 2 * i, hle_r16(m, table + 2 * i));
    }
    // For left 129 and width 320 the fetch starts at (129 - 17) / 2 = 0x38 and stops at 0x38 - 8 +
    // 160 = 0xD0.
    int32_t ddf = ((left - 17) / 2) & 0xF8;
    move(&b, DIWSTRT, 0x0500 | (left & 0xFF));
    move(&b, BPLCON0, BPLCON0_COLOR);  // no planes yet
    move(&b, BPLCON2, hle_r8(m, vp + VP_SPRITEPRI));
    // The hardware takes the ninth bit of the horizontal stop as 1: 129 + 320 = 0x1C1 is written
    // as 0xC1.
    move(&b, DIWSTOP, 0x4000 | ((left + width) & 0xFF));
    move(&b, DDFSTRT, uint32_t(ddf));
    move(&b, DDFSTOP, uint32_t(ddf - 8 + width / 16 * 8));
    move(&b, BPLCON1, 0);
    // Bytes to skip after a displayed row: a bitmap 80 bytes wide behind a 320-pixel ViewPort
    // gives 80 - 40 = 40. Odd and even planes have a register each and get the same value.
    move(&b, BPL1MOD, uint32_t(bpr - width / 8));
    move(&b, BPL2MOD, uint32_t(bpr - width / 8));
    for (int32_t i = 0; i < depth && i < 6; i++) {
        // Scrolling moves the start address: with 40 bytes per row, ry 10 and rx 16 add 400 + 2
        // bytes.
        uint32_t plane = hle_r32(m, bm + BM_PLANES + 4 * uint32_t(i)) + uint32_t(bpr * ry + rx / 8);
        move(&b, BPL1PTH + 4 * uint32_t(i), plane >> 16);
        move(&b, BPL1PTL + 4 * uint32_t(i), plane & 0xFFFF);
    }
    wait(&b, top);
    move(&b, BPLCON0, BPLCON0_COLOR | uint32_t(depth & 15) << BPLCON0_BPU_SHIFT);
    // A refusal has already raised its fatal, and the ViewPort's list has not been touched yet.
    if (!user_lists(m, &b, hle_r32(m, vp + VP_UCOPINS), top, height)) return;
    if (top + height >= 256 && !b.wait255) emit(&b, WAIT_255);
    wait(&b, top + height);
    move(&b, BPLCON0, BPLCON0_COLOR);
    if (b.overflow) {
        amiga_fatal(m, "MakeVPort: more than %d copper instructions", GFX_MAX_INS);
        return;
    }

    uint32_t dsp = hle_r32(m, vp + VP_DSPINS);
    if (!dsp) {
        dsp = hle_alloc(m, CL_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
        if (!dsp) {
            amiga_fatal(m, "MakeVPort: out of memory");
            return;
        }
        // Stored before the buffer is allocated, so hle_gfx_free_vport_coplists can find it even
        // if that allocation fails.
        hle_w32(m, vp + VP_DSPINS, dsp);
    }
    uint32_t buf = hle_r32(m, dsp + CL_COPLSTART);
    if (!buf) {
        buf = hle_alloc(m, GFX_DSPINS_BYTES, MEMF_PUBLIC, 0);
        if (!buf) {
            amiga_fatal(m, "MakeVPort: out of memory");
            return;
        }
        hle_w32(m, dsp + CL_COPLSTART, buf);
    }
    for (int i = 0; i < b.count; i++) hle_w32(m, buf + 4 * uint32_t(i), b.word[i]);
    hle_w16(m, dsp + CL_COUNT, uint32_t(b.count));
}

void hle_gfx_mrgcop(Machine* m, uint32_t view) {
    // Starts at 1 for the end marker, which no ViewPort counts.
    uint32_t needed = 1, steps = 0;
    for (uint32_t vp = hle_r32(m, view + VIEW_VIEWPORT); vp && hle_walk(m, &steps, view); vp = hle_r32(m, vp + VP_NEXT))
        if (uint32_t dsp = hle_r32(m, vp + VP_DSPINS)) needed += hle_r16(m, dsp + CL_COUNT);
    if (m->fatal) return;
    uint32_t cpr = hle_r32(m, view + VIEW_LOFCPRLIST);
    if (!cpr) {
        cpr = hle_alloc(m, CPR_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
        if (!cpr) {
            amiga_fatal(m, "MrgCop: out of memory");
            return;
        }
        hle_w32(m, view + VIEW_LOFCPRLIST, cpr);
    }
    uint32_t start = hle_r32(m, cpr + CPR_START), max = hle_r16(m, cpr + CPR_MAXCOUNT);
    // The block is reused while the list fits, with three longwords to spare: needed 101 makes a
    // block of 104, and later lists up to 101 stay at the same address.
    if (!start || max < needed + 3) {
        if (start) hle_free(m, start, max * 4);
        // Cleared along with the size, so a failed allocation leaves no pointer to the freed block
        // behind.
        hle_w32(m, cpr + CPR_START, 0);
        hle_w16(m, cpr + CPR_MAXCOUNT, 0);
        // MaxCount is a word: a longer list could not be freed by its size.
        start = needed + 3 <= 0xFFFF ? hle_alloc(m, (needed + 3) * 4, MEMF_CHIP, 0) : 0;
        if (!start) {
            amiga_fatal(m, "MrgCop: out of chip memory");
            return;
        }
        hle_w32(m, cpr + CPR_START, start);
        hle_w16(m, cpr + CPR_MAXCOUNT, needed + 3);
    }
    uint32_t pos = start;
    // The first pass has already checked the chain with hle_walk. Parts are copied in chain order,
    // so the ViewPorts must be linked from the top of the screen down.
    for (uint32_t vp = hle_r32(m, view + VIEW_VIEWPORT); vp; vp = hle_r32(m, vp + VP_NEXT)) {
        uint32_t dsp = hle_r32(m, vp + VP_DSPINS);
        if (!dsp) continue;
        uint32_t count = hle_r16(m, dsp + CL_COUNT), src = hle_r32(m, dsp + CL_COPLSTART);
        // gfx_set_color patches the merged copy through this address.
        hle_w32(m, dsp + CL_COPPTR, pos);
        for (uint32_t i = 0; i < count; i++, pos += 4) hle_w32(m, pos, hle_r32(m, src + 4 * i));
    }
    hle_w32(m, pos, END_INS);
}

void hle_gfx_load_view(Machine* m, uint32_t view) {
    hle_w32(m, HLE_GFX_BASE + GFX_ACTIVIEW, view);
    if (!view) {
        amiga_log_once(m, 0xB1000002, "LoadView(NULL): ActiView cleared, copper left alone");
        return;
    }
    // Without a merged list the previous LOFlist stays in place.
    if (uint32_t cpr = hle_r32(m, view + VIEW_LOFCPRLIST))
        hle_w32(m, HLE_GFX_BASE + GFX_LOFLIST, hle_r32(m, cpr + CPR_START));
}

// Frees what hle_gfx_make_vport allocated, with the same sizes. The merged list belongs to the
// View and is left alone.
void hle_gfx_free_vport_coplists(Machine* m, uint32_t vp) {
    uint32_t dsp = hle_r32(m, vp + VP_DSPINS);
    if (!dsp) return;
    if (uint32_t buf = hle_r32(m, dsp + CL_COPLSTART)) hle_free(m, buf, GFX_DSPINS_BYTES);
    hle_free(m, dsp, CL_SIZE);
    hle_w32(m, vp + VP_DSPINS, 0);
}

// Colour n's instruction sits at index 1 + n of the ViewPort's list and,
// from CopPtr on, of the merged list. Both are patched only where they
// hold MOVE COLORn: a map longer than the 32 colours emitted would
// otherwise overwrite the display setup or run past the 512-byte buffer.
void gfx_set_color(Machine* m, uint32_t vp, uint32_t n, uint32_t colour) {
    uint32_t cm = hle_r32(m, vp + VP_COLORMAP);
    if (!cm || n >= hle_r16(m, cm + CM_COUNT)) return;
    // The table is changed before any early return below, so the next MakeVPort picks up the
    // colour even when no instruction can be patched.
    hle_w16(m, hle_r32(m, cm + CM_TABLE) + 2 * n, colour);
    uint32_t dsp = hle_r32(m, vp + VP_DSPINS);
    if (!dsp || n >= 32 || 1 + n >= hle_r16(m, dsp + CL_COUNT)) return;
    uint32_t at = hle_r32(m, dsp + CL_COPLSTART) + 4 * (1 + n);
    uint32_t reg = COLOR00 + 2 * n;
    if (hle_r16(m, at) != reg) return;
    uint32_t ins = reg << 16 | (colour & 0xFFFF);
    hle_w32(m, at, ins);
    if (uint32_t merged = hle_r32(m, dsp + CL_COPPTR)) {
        uint32_t mat = merged + 4 * (1 + n);
        if (hle_r16(m, mat) == reg) hle_w32(m, mat, ins);
    }
}
