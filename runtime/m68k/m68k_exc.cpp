// 68000 exception processing: the 6-byte group 1/2 frame, vector fetch
// through the bus, and the per-vector processing times.
#include "runtime/m68k/m68k_internal.h"

namespace m68ki {

int exception(int vector, uint32_t stacked_pc, int cycles) {
    uint32_t old_sr = get_sr();
    set_sr((old_sr & ~0x8000u) | 0x2000u);  // supervisor, trace off
    push32(stacked_pc);
    push16(old_sr);
    R->pc = rd32((uint32_t)vector * 4);
    R->stopped = 0;
    return cycles;
}

// Unassigned opcodes: line A and line F emulator traps, else illegal. The
// stacked PC is the opcode's own address.
int illegal_op(uint32_t op, uint32_t& pc) {
    int vec = (op >> 12) == 0xA ? 10 : (op >> 12) == 0xF ? 11 : 4;
    run.no_trace = 1;
    return raise(pc, vec, pc - 2, 34) - base_cycles[op];
}

int privilege_violation(uint32_t& pc) {
    run.no_trace = 1;
    return raise(pc, 8, pc - 2, 34) - base_cycles[run.ir];
}

}  // namespace m68ki

int m68k_exception_cycles(int vector) {
    switch (vector) {
    case 0:
    case 1: return 40;  // reset
    case 2:
    case 3: return 50;  // bus and address error
    case 5: return 38;  // divide by zero
    case 6: return 40;  // CHK
    default:
        if (vector >= 24 && vector <= 31) return M68K_INT_AUTOVECTOR_CYCLES;  // spurious and autovectors
        return 34;
    }
}
