// Emulated frames per second of a headless machine running a CPU-bound
// 68000 loop: with the chipset idle, and with bitplane and copper DMA on,
// a copper list changing a colour every line, and CIA-A timer and VERTB
// interrupts. "realtime" is the same figure as a multiple of 50 frames a
// second.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "runtime/amiga.h"
#include "runtime/interp.h"
#include "runtime/mem.h"
#include "runtime/run.h"

namespace {

constexpr uint32_t LOAD = 0x1000;
constexpr uint32_t COPPER_LIST = 0x10000;

std::vector<uint8_t> workload() {
    std::vector<uint8_t> code;
    std::FILE* f = std::fopen(MACHINE_WORKLOAD_BIN, "rb");
    if (!f) {
        std::fprintf(stderr, "cannot open %s\n", MACHINE_WORKLOAD_BIN);
        std::exit(1);
    }
    int c;
    while ((c = std::fgetc(f)) != EOF) code.push_back(uint8_t(c));
    std::fclose(f);
    return code;
}

Machine* start(bool active) {
    static auto storage = std::make_unique<Machine>();
    Machine* m = amiga_init(storage.get());
    interp_init(m);
    std::vector<uint8_t> code = workload();
    mem_dma_load(m, LOAD, code.data(), code.size());
    mem_write32(m, 0x6C, LOAD + 4);
    mem_write32(m, 0x68, LOAD + 8);
    m->cpu.pc = LOAD;
    m->cpu.sr = 0x2700;
    m->cpu.a[7] = 0x7FFF0;
    m->cpu.other_sp = 0x70000;
    if (!active) return m;
    // A copper list: a colour change on every display line, four planes.
    uint32_t a = COPPER_LIST;
    auto op = [&](uint32_t w1, uint32_t w2) { mem_write16(m, a, w1); mem_write16(m, a + 2, w2); a += 4; };
    for (int p = 0; p < 4; p++) {
        op(0x0E0 + 4 * uint32_t(p), 0x0003);
        op(0x0E2 + 4 * uint32_t(p), uint32_t(p) * 0x2800);
    }
    for (uint32_t line = 0x2C; line < 0x12C; line++) {
        op((line & 0xFF) << 8 | 0x07, 0xFFFE);
        op(0x180, line * 0x111 & 0xFFF);
    }
    op(0xFFFF, 0xFFFE);
    mem_write16(m, 0xDFF080, COPPER_LIST >> 16);
    mem_write16(m, 0xDFF082, COPPER_LIST & 0xFFFF);
    mem_write16(m, 0xDFF100, 0x4200);
    mem_write16(m, 0xDFF08E, 0x2C81);
    mem_write16(m, 0xDFF090, 0x2CC1);
    mem_write16(m, 0xDFF092, 0x0038);
    mem_write16(m, 0xDFF094, 0x00D0);
    mem_write16(m, 0xDFF096, 0x8380);  // master, bitplanes, copper
    // CIA-A timer A every 709 E ticks (about 20 interrupts a frame).
    mem_write8(m, 0xBFE401, 709 & 0xFF);
    mem_write8(m, 0xBFE501, 709 >> 8);
    mem_write8(m, 0xBFED01, 0x81);
    mem_write8(m, 0xBFEE01, 0x11);
    mem_write16(m, 0xDFF09A, 0xC028);
    return m;
}

void run(benchmark::State& state, bool active) {
    Machine* m = start(active);
    for (auto _ : state) {
        if (amiga_run_frame(m)) {
            state.SkipWithError(m->fatal_msg);
            break;
        }
    }
    if (active && mem_read32(m, 0x204) < 19 * state.iterations())
        state.SkipWithError("the CIA interrupts did not arrive");
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["realtime"] =
        benchmark::Counter(double(state.iterations()) / 50.0, benchmark::Counter::kIsRate);
    state.counters["insns/frame"] = double(m->insns) / double(state.iterations());
}

void BM_MachineIdleChipset(benchmark::State& state) { run(state, false); }
void BM_MachineActiveChipset(benchmark::State& state) { run(state, true); }

BENCHMARK(BM_MachineIdleChipset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MachineActiveChipset)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
