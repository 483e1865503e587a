// Instructions per second of the 68000 core on a mixed workload, in large
// batches (m68k_execute, and m68k_run as the machine calls it) and one
// instruction per m68k_execute(1) call (as the machine's CPU adapter drives
// it when it cannot batch). 512 KB of RAM at 0 behind a range check; program
// words come straight from the RAM, as the machine maps its RAM for them.
#include "runtime/m68k/m68k.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cstdint>

namespace {

constexpr unsigned kRamSize = 512 * 1024;
alignas(64) unsigned char ram[kRamSize];

void load_workload() {
  std::FILE* f = std::fopen(M68K_WORKLOAD_BIN, "rb");
  if (!f) {
    std::fprintf(stderr, "cannot open %s\n", M68K_WORKLOAD_BIN);
    std::exit(1);
  }
  std::fread(ram, 1, kRamSize, f);
  std::fclose(f);
}

void start() {
  static bool loaded = false;
  if (!loaded) load_workload(), loaded = true;
  m68k_init();
  m68k_map_fetch(0, kRamSize, ram);
  m68k_set_cpu_type(1);
  m68k_pulse_reset();
  m68k_clear_reset_cycles();
}

// Average cycles per instruction of the workload, measured one instruction
// at a time; the batch benchmark converts its cycles with it.
double cycles_per_instruction() {
  static double cpi = 0;
  if (cpi == 0) {
    start();
    long cycles = 0;
    const long n = 20'000'000;
    for (long i = 0; i < n; i++) cycles += m68k_execute(1);
    cpi = double(cycles) / double(n);
  }
  return cpi;
}

void check_not_faulted(benchmark::State& state) {
  if (m68k_get_reg(nullptr, M68K_REG_PC) < 0x400) state.SkipWithError("workload hit an exception vector");
}

void BM_Batch(benchmark::State& state) {
  double cpi = cycles_per_instruction();
  start();
  long cycles = 0;
  for (auto _ : state) cycles += m68k_execute(1'000'000);
  check_not_faulted(state);
  state.SetItemsProcessed(int64_t(double(cycles) / cpi));
  state.counters["cycles_per_insn"] = cpi;
}
BENCHMARK(BM_Batch)->Unit(benchmark::kMillisecond);

// The machine's batch call: the clock and the instruction count kept up to
// date through pointers, a fence above the RAM.
void BM_MachineBatch(benchmark::State& state) {
  start();
  m68k_set_fence(0xF00000, 0x10000);
  uint64_t clock = 0, count = 0;
  for (auto _ : state) m68k_run(1'000'000, &clock, &count);
  m68k_set_fence(0, 0);
  check_not_faulted(state);
  state.SetItemsProcessed(int64_t(count));
  state.counters["cycles_per_insn"] = double(clock) / double(count);
}
BENCHMARK(BM_MachineBatch)->Unit(benchmark::kMillisecond);

void BM_OnePerCall(benchmark::State& state) {
  start();
  const int n = 100'000;
  long insns = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; i++) benchmark::DoNotOptimize(m68k_execute(1));
    insns += n;
  }
  check_not_faulted(state);
  state.SetItemsProcessed(insns);
}
BENCHMARK(BM_OnePerCall)->Unit(benchmark::kMillisecond);

}  // namespace

// The memory map: RAM below 0x80000, reads above give 0, writes are dropped.
// Big-endian words are loaded whole and byte-swapped, as a host-side RAM
// path would do.
unsigned m68k_read_memory_8(unsigned a) { return a < kRamSize ? ram[a] : 0; }
unsigned m68k_read_memory_16(unsigned a) {
  uint16_t v;
  if (a >= kRamSize - 1) return 0;
  std::memcpy(&v, ram + a, 2);
  return __builtin_bswap16(v);
}
unsigned m68k_read_memory_32(unsigned a) {
  uint32_t v;
  if (a >= kRamSize - 3) return 0;
  std::memcpy(&v, ram + a, 4);
  return __builtin_bswap32(v);
}
void m68k_write_memory_8(unsigned a, unsigned v) {
  if (a < kRamSize) ram[a] = (unsigned char)v;
}
void m68k_write_memory_16(unsigned a, unsigned v) {
  uint16_t w = __builtin_bswap16((uint16_t)v);
  if (a < kRamSize - 1) std::memcpy(ram + a, &w, 2);
}
void m68k_write_memory_32(unsigned a, unsigned v) {
  uint32_t w = __builtin_bswap32(v);
  if (a < kRamSize - 3) std::memcpy(ram + a, &w, 4);
}
unsigned m68k_read_disassembler_8(unsigned a) { return m68k_read_memory_8(a); }
unsigned m68k_read_disassembler_16(unsigned a) { return m68k_read_memory_16(a); }
unsigned m68k_read_disassembler_32(unsigned a) { return m68k_read_memory_32(a); }

BENCHMARK_MAIN();
