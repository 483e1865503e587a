// The 68000 interpreter core: the operations the machine uses to run 68000
// code, and the memory callbacks every program that links the core defines.
#pragma once

#include <cstdint>

#include "runtime/m68k/m68k_regs.h"

enum {
    M68K_REG_D0 = 0,
    M68K_REG_D1,
    M68K_REG_D2,
    M68K_REG_D3,
    M68K_REG_D4,
    M68K_REG_D5,
    M68K_REG_D6,
    M68K_REG_D7,
    M68K_REG_A0 = 8,
    M68K_REG_A1,
    M68K_REG_A2,
    M68K_REG_A3,
    M68K_REG_A4,
    M68K_REG_A5,
    M68K_REG_A6,
    M68K_REG_A7 = 15,  // the active stack pointer
    M68K_REG_PC = 16,
    M68K_REG_SR = 17,
    M68K_REG_SP = 18,  // same as A7
    M68K_REG_USP = 19,
    M68K_REG_ISP = 20,
    M68K_REG_IR = 21,  // opcode of the current (or last) instruction
};

// Cycles of an autovector interrupt exception on the 68000.
constexpr int M68K_INT_AUTOVECTOR_CYCLES = 44;

void m68k_init();  // builds the tables; the core then works on its own record
// From here on the core works on `regs` (the machine's record).
void m68k_attach(CpuState* regs);
void m68k_set_cpu_type(unsigned type);  // only 1 (68000) exists
// Loads SSP and PC from vectors 0 and 1 and enters supervisor mode with
// interrupts masked; the reset's 40 cycles are charged to the next execute.
void m68k_pulse_reset();
void m68k_clear_reset_cycles();
// Opcodes and extension words in [base, base + size) are read straight
// from `ram` (big-endian bytes) instead of through the callbacks. Only for
// plain RAM, whose reads have no side effect; base and size are multiples
// of 64 KB in the 24-bit space. m68k_init clears the map.
void m68k_map_fetch(uint32_t base, uint32_t size, const uint8_t* ram);

namespace m68ki {
extern CpuState* R;  // the record the core works on
// The core's own bookkeeping, not registers: not saved, not seen by others.
struct Run {
    int32_t target;  // the run loop's end; 0 forces a look at trace and STOP
    uint32_t ir;     // current opcode
    int32_t reset_cycles;
    uint32_t no_trace;                // set by exceptions that end the instruction untraced
    uint32_t fence_base, fence_size;  // where a batch never starts an instruction
    int32_t last;                     // cycles of the last instruction of a batch
    // A mapped page of recent opcodes: a PC with (pc & 0xFF0001) == page_key
    // has its word at page_host + (pc & 0xFFFF). ~0 (no page) while reset
    // cycles are pending, so the inline fast path need not test them, and
    // after any change of the fetch map.
    uint32_t page_key;
    const uint8_t* page_host;
};
extern Run run;
extern uint8_t base_cycles[65536];  // table time of each opcode
// A handler gets the opcode and the PC after it; it returns the PC after the
// instruction and the cycles it takes beyond its table entry (may be
// negative). Both come back in registers (a two-word record), so the PC
// stays in host registers instead of going through the register record for
// every word.
struct Step {
    uint64_t pc;  // 32 bits used; a full word keeps the two fields in two registers
    int64_t extra;
};
using Handler = Step (*)(uint32_t op, uint32_t pc);
extern Handler handlers[65536];
extern const uint8_t* fetch_page[256];  // host address of each 64 KB page, or null
int execute(int cycles);
}  // namespace m68ki

// The machine's batch: runs instructions while fewer than `cycles` have
// passed, adding each one's cycles to *clock and 1 to *count as it ends, so
// a memory callback inside an instruction sees the time it started. Ends
// early, after the instruction that caused it, on STOP, on an SR change of
// T, S or the interrupt mask, and on m68k_end_batch(); and before an
// instruction that would start in the fence. A stopped or tracing CPU runs
// one instruction as m68k_execute(1) does. Returns the cycles used.
// The batch keeps the PC, the clock and the count in locals: a callback may
// read *clock and *count but not change them, and the PC in the register
// record is current only between instructions and after the batch. The
// fetch map must not change during a batch.
int m68k_run(int cycles, uint64_t* clock, uint64_t* count);
// For memory callbacks: the batch ends after the running instruction.
inline void m68k_end_batch() { m68ki::run.target = 0; }
// Cycles of the last instruction m68k_run executed.
inline int m68k_last_cycles() { return m68ki::run.last; }
// A batch never starts an instruction at a 24-bit address in [base, base + size).
void m68k_set_fence(uint32_t base, uint32_t size);

// Runs whole instructions until at least `cycles` have passed; returns the
// cycles used. With 1 it runs exactly one instruction (plus any exception it
// raised). A stopped CPU uses up the cycles doing nothing.
inline int m68k_execute(int cycles) {
    using namespace m68ki;
    CpuState& r = *R;
    // One instruction from mapped RAM, the way the machine's adapter runs
    // the core, is decoded here at the call site; a T bit or STOP it sets is
    // seen on entry to the next call.
    uint32_t pc = r.pc;
    if (cycles == 1 && (pc & 0xFF0001) == run.page_key && !(r.stopped | (r.sr & 0x8000))) [[likely]] {
        const uint8_t* p = run.page_host + (pc & 0xFFFF);
        uint32_t op = uint32_t(p[0]) << 8 | p[1];
        run.ir = op;
        Step v = handlers[op](op, pc + 2);
        r.pc = uint32_t(v.pc);
        return base_cycles[op] + int(v.extra);
    }
    return execute(cycles);
}

inline unsigned m68k_get_reg(void*, int reg) {
    const CpuState& r = *m68ki::R;
    switch (reg) {
    case M68K_REG_PC: return r.pc;
    case M68K_REG_SR: return m68k_full_sr(r);
    case M68K_REG_SP: return r.r[15];
    case M68K_REG_USP: return (r.sr & 0x2000) ? r.other_sp : r.r[15];
    case M68K_REG_ISP: return (r.sr & 0x2000) ? r.r[15] : r.other_sp;
    case M68K_REG_IR: return m68ki::run.ir;
    default: return (reg >= 0 && reg < 16) ? r.r[reg] : 0;
    }
}
void m68k_set_reg(int reg, unsigned value);
// SR without the condition codes (T, S, interrupt mask): a cheap read for
// the interrupt test made before every instruction.
inline unsigned m68k_get_sr_system() { return m68ki::R->sr; }

inline int m68k_get_stopped() { return m68ki::R->stopped != 0; }
void m68k_set_stopped(int stopped);

// Base cycle count of the instruction being executed (or last executed):
// what the instruction takes before any data-dependent part.
inline int m68k_current_base_cycles() { return m68ki::base_cycles[m68ki::run.ir & 0xFFFF]; }
// Base cycle count of an opcode: the table time, before any data-dependent part.
inline int m68k_base_cycles(uint32_t op) { return m68ki::base_cycles[op & 0xFFFF]; }
// Exception processing cycles for an exception vector number.
int m68k_exception_cycles(int vector);

// Writes a text form of the instruction at pc into buf (at least 100
// bytes); returns the instruction's length in bytes. Reads memory only
// through m68k_read_disassembler_*.
unsigned m68k_disassemble(char* buf, unsigned pc);

// Defined by the program that links the core. Addresses are 24-bit.
unsigned m68k_read_memory_8(unsigned address);
unsigned m68k_read_memory_16(unsigned address);
unsigned m68k_read_memory_32(unsigned address);
void m68k_write_memory_8(unsigned address, unsigned value);
void m68k_write_memory_16(unsigned address, unsigned value);
void m68k_write_memory_32(unsigned address, unsigned value);
unsigned m68k_read_disassembler_8(unsigned address);
unsigned m68k_read_disassembler_16(unsigned address);
unsigned m68k_read_disassembler_32(unsigned address);
