// The drawing half of graphics.library on a full-size screen: a 320 x 256
// five-plane RectFill, a 40-character Text line with an 8 x 8 font, and a
// 320 x 200 five-plane BltBitMap (word-aligned and shifted), each called
// natively as the dispatcher would.
#include <benchmark/benchmark.h>

#include <memory>

#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"

namespace {

// Addresses in the machine's memory. A plane is 10240 bytes, so five from 0x10000 end at 0x1C800,
// short of the second set at 0x30000.
constexpr uint32_t BM = 0x1000, BM2 = 0x1040, RP = 0x1100, FONT = 0x1200, STRING = 0x1300, DATA = 0x1400;
constexpr uint32_t PLANES = 0x10000, PLANES2 = 0x30000, PLANE_BYTES = 40 * 256;

// The benchmarks share one static Machine; a new call sets it up again, so a pointer from an
// earlier call sees the new state.
Machine* machine() {
    static auto storage = std::make_unique<Machine>();
    Machine* m = amiga_init(storage.get());
    for (uint32_t b : {BM, BM2}) {
        hle_w16(m, b, 40);
        hle_w16(m, b + 2, 256);
        hle_w8(m, b + 5, 5);
        for (uint32_t i = 0; i < 5; i++) hle_w32(m, b + 8 + 4 * i, (b == BM ? PLANES : PLANES2) + PLANE_BYTES * i);
    }
    m->cpu.a[1] = RP;
    hle_gfx_call(m, 198);  // InitRastPort
    // Has to follow InitRastPort, which resets the whole RastPort, its bitmap pointer included.
    hle_w32(m, RP + 4, BM);
    // An 8 x 8 fixed font of 96 characters, glyphs side by side.
    hle_w16(m, FONT + 20, 8);
    hle_w16(m, FONT + 24, 8);
    hle_w16(m, FONT + 26, 6);
    hle_w8(m, FONT + 32, 32);
    // Codes 32 to 126 are 95 glyphs; the 96th slot is the one shown for codes outside that range.
    hle_w8(m, FONT + 33, 126);
    hle_w32(m, FONT + 34, DATA);
    hle_w16(m, FONT + 38, 96);
    hle_w32(m, FONT + 40, DATA + 0x400);
    // Each entry holds the glyph's bit offset in the high word and its width in the low one: i = 2
    // gives 0x00100008.
    for (uint32_t i = 0; i < 96; i++) hle_w32(m, DATA + 0x400 + 4 * i, (8 * i) << 16 | 8);
    for (uint32_t i = 0; i < 96 * 8; i++) hle_w8(m, DATA + i, i * 37 + 11);
    m->cpu.a[1] = RP;
    m->cpu.a[0] = FONT;
    hle_gfx_call(m, 66);  // SetFont
    for (uint32_t i = 0; i < 40; i++) hle_w8(m, STRING + i, 33 + i);
    return m;
}

void BM_RectFillFullScreen(benchmark::State& state) {
    Machine* m = machine();
    uint32_t pen = 0;
    for (auto _ : state) {
        m->cpu.a[1] = RP;
        m->cpu.d[0] = pen++ & 31;
        hle_gfx_call(m, 342);  // SetAPen
        m->cpu.a[1] = RP;
        m->cpu.d[0] = 0;
        m->cpu.d[1] = 0;
        // RectFill's corners are inclusive, so 319 and 255 cover all 320 x 256 pixels.
        m->cpu.d[2] = 319;
        m->cpu.d[3] = 255;
        hle_gfx_call(m, 306);
    }
    benchmark::DoNotOptimize(m->chip[PLANES]);
}
BENCHMARK(BM_RectFillFullScreen)->Unit(benchmark::kMicrosecond);

void BM_Text40Characters(benchmark::State& state) {
    Machine* m = machine();
    for (auto _ : state) {
        m->cpu.a[1] = RP;
        m->cpu.d[0] = 10;
        m->cpu.d[1] = 100;
        // Text advances the pen position, so each pass must move it back to draw in the same
        // place.
        hle_gfx_call(m, 240);  // Move
        m->cpu.a[1] = RP;
        m->cpu.a[0] = STRING;
        m->cpu.d[0] = 40;
        hle_gfx_call(m, 60);
    }
    benchmark::DoNotOptimize(m->chip[PLANES]);
}
BENCHMARK(BM_Text40Characters)->Unit(benchmark::kMicrosecond);

void BM_BltBitMap320x200(benchmark::State& state) {
    Machine* m = machine();
    const uint32_t shift = uint32_t(state.range(0));
    for (auto _ : state) {
        m->cpu.a[0] = BM2;
        m->cpu.a[1] = BM;
        m->cpu.d[0] = shift;
        m->cpu.d[1] = 0;
        m->cpu.d[2] = 0;
        m->cpu.d[3] = 0;
        // The width shrinks with the source offset to stay inside the 320-pixel row: a shift of 3
        // copies 317 pixels.
        m->cpu.d[4] = 320 - shift;
        m->cpu.d[5] = 200;
        // Minterm 0xC0 is a plain copy of the source.
        m->cpu.d[6] = 0xC0;
        m->cpu.d[7] = 0xFF;
        hle_gfx_call(m, 30);
    }
    benchmark::DoNotOptimize(m->chip[PLANES]);
}
BENCHMARK(BM_BltBitMap320x200)->Arg(0)->Arg(3)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
