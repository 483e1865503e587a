// The 68000 core's state, handler table, execution loop and register access.
#include "runtime/m68k/m68k_internal.h"

#include <cstring>

namespace m68ki {

namespace {
CpuState own;  // for programs that run the core without a machine
}
CpuState* R = &own;
Run run;
Handler handlers[65536];
uint8_t base_cycles[65536];

void set_op(uint32_t op, Handler h, int cycles) {
  handlers[op] = h;
  base_cycles[op] = (uint8_t)cycles;
}

void build_table() {
  static bool built = false;
  if (built) return;
  for (uint32_t op = 0; op < 65536; op++) set_op(op, illegal_op, 0);
  reg_alu();
  reg_muldiv();
  reg_move();
  reg_shift();
  reg_bits();
  reg_bcd();
  reg_flow();
  built = true;
}

}  // namespace m68ki

using namespace m68ki;

void m68k_init() {
  build_table();
  R = &own;
  std::memset(&own, 0, sizeof own);
  std::memset(&run, 0, sizeof run);
  own.sr = 0x2700;
}

void m68k_attach(CpuState* regs) {
  R = regs;
  run.reset_cycles = 0;
}

void m68k_set_cpu_type(unsigned) {}

void m68k_pulse_reset() {
  R->stopped = 0;
  R->sr = 0x2700;
  set_ccr(0);
  R->r[15] = rd32(0);
  R->pc = rd32(4);
  run.reset_cycles = 40;
}

void m68k_clear_reset_cycles() { run.reset_cycles = 0; }

// One instruction; returns its cycles.
static inline int step() {
  uint32_t op = rd16(R->pc);
  run.ir = op;
  R->pc += 2;
  return base_cycles[op] + handlers[op](op);
}

// Everything that is not a plain run: reset cycles to charge, a stopped
// CPU, tracing, or a batch that STOP or a new T bit cut short.
static int execute_slow(int cycles, int cyc) {
  cyc += run.reset_cycles;
  run.reset_cycles = 0;
  for (;;) {
    if (R->stopped) return cycles > cyc ? cycles : cyc;
    if (R->sr & 0x8000) {
      // The trace exception follows every instruction that started with T
      // set, except those that end in illegal or privilege exceptions.
      run.no_trace = 0;
      cyc += step();
      if (!run.no_trace) cyc += exception(9, R->pc, 34);
      run.no_trace = 0;
    } else {
      run.target = cycles;
      do cyc += step(); while (cyc < run.target);
    }
    if (cyc >= cycles) return cyc;
  }
}

[[gnu::noinline]] static int run_batch(int cycles) {
  // Setting T or executing STOP drops the target to leave this loop.
  run.target = cycles;
  int cyc = 0;
  // Several call sites give the indirect branch predictor more context.
  for (;;) {
    cyc += step();
    if (cyc >= run.target) break;
    cyc += step();
    if (cyc >= run.target) break;
    cyc += step();
    if (cyc >= run.target) break;
    cyc += step();
    if (cyc >= run.target) break;
  }
  if (cyc < cycles) [[unlikely]] return execute_slow(cycles, cyc);
  return cyc;
}

int m68k_execute(int cycles) {
  if (run.reset_cycles | R->stopped | (R->sr & 0x8000)) [[unlikely]] return execute_slow(cycles, 0);
  if (cycles > 1) return run_batch(cycles);
  // One instruction per call, as the machine's adapter runs the core: a T
  // bit or STOP it sets is seen on entry to the next call.
  return step();
}

void m68k_set_reg(int reg, unsigned v) {
  switch (reg) {
    case M68K_REG_PC: R->pc = v & 0xFFFFFF; break;
    case M68K_REG_SR: set_sr(v); break;
    case M68K_REG_SP: R->r[15] = v; break;
    case M68K_REG_USP: (supervisor() ? R->other_sp : R->r[15]) = v; break;
    case M68K_REG_ISP: (supervisor() ? R->r[15] : R->other_sp) = v; break;
    case M68K_REG_IR: run.ir = v & 0xFFFF; break;
    default: if (reg >= 0 && reg < 16) R->r[reg] = v; break;
  }
}

void m68k_set_stopped(int stopped) { R->stopped = stopped != 0; }
