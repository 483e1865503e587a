// A cleared machine whose chipset is run without the CPU, for the copper
// and the display: register set-up, chip RAM words, whole frames, and
// reading the frame buffer by beam line and line-buffer position.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "machine_fixture.h"
#include "runtime/chipset/custom.h"
#include "runtime/mem.h"
#include "runtime/sched.h"

constexpr uint64_t PAL_FRAME = 142102;
constexpr uint32_t RED = 0xFF0000, GREEN = 0x00FF00, BLUE = 0x0000FF, WHITE = 0xFFFFFF;

class DisplayTest : public MachineTest {
protected:
    void words(uint32_t at, std::initializer_list<uint16_t> ws) {
        for (uint16_t w : ws) { mem_chip_write16(m, at, w); at += 2; }
    }
    // A register write by the CPU at the chipset's present time.
    void reg(uint32_t r, uint32_t v) {
        m->cycles = m->done;
        custom_write(m, r, v, 0);
    }
    void pointer(uint32_t r, uint32_t addr) { reg(r, addr >> 16); reg(r + 2, addr & 0xFFFF); }
    // Runs the chipset to the end of the current frame (the start of line 0
    // of the next), so the whole frame has been drawn.
    void run_frame() { sched_catch_up(m, (m->done / PAL_FRAME + 1) * PAL_FRAME); }
    // Runs the chipset to colour clock hpos of beam line `line` in this frame.
    void run_to(int line, int hpos) {
        sched_catch_up(m, m->done / PAL_FRAME * PAL_FRAME + uint64_t(line) * 454 + 2 * uint64_t(hpos));
    }
    // The colour drawn at line-buffer position x of beam line `line`.
    uint32_t px(int line, int x, int half = 0) const {
        return m->frame[2 * (line - 25)][2 * (x - 120) + half];
    }
    // The first (line, position) showing colour c, or (-1, -1).
    std::pair<int, int> first(uint32_t c) const {
        for (int line = 25; line < 313; line++)
            for (int x = 120; x < 455; x++)
                if (px(line, x) == c) return {line, x};
        return {-1, -1};
    }
};
