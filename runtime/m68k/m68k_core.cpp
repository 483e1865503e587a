// The 68000 core's state, handler table, execution loop and register access.
#include "runtime/m68k/m68k_internal.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace m68ki {

namespace {
CpuState own;  // for programs that run the core without a machine
}
CpuState* R = &own;
Run run;
Handler handlers[65536];
const uint8_t* fetch_page[256];
uint8_t base_cycles[65536];

namespace {
// The pattern that bound each opcode, for the start-up check only.
const char* bound_by[65536];

[[noreturn]] void table_fault(const char* what, uint32_t op, const char* a, const char* b) {
    std::fprintf(stderr, "68000 opcode table: %s %04X (\"%s\"%s%s%s)\n", what, op, a, b ? ", \"" : "", b ? b : "",
                 b ? "\"" : "");
    std::abort();
}
}  // namespace

void bind(OpPattern p, uint32_t fields, Handler h, int cycles) {
    uint32_t op = p.bits | fields;
    if ((fields & p.mask) || fields > 0xFFFF)
        table_fault("fields outside the pattern's letters give", op, p.text, nullptr);
    if (bound_by[op]) table_fault("two bindings claim", op, bound_by[op], p.text);
    bound_by[op] = p.text;
    handlers[op] = h;
    base_cycles[op] = (uint8_t)cycles;
}

uint32_t prog16_slow(uint32_t a) {
    a &= 0xFFFFFF;
    const uint8_t* p = fetch_page[a >> 16];
    if (p && !(a & 1)) return load16(p + (a & 0xFFFF));
    return rd16(a);
}
uint32_t prog32_slow(uint32_t a) {
    a &= 0xFFFFFF;
    const uint8_t* p = fetch_page[a >> 16];
    if (p && !(a & 1) && (a & 0xFFFF) <= 0xFFFC) return load32(p + (a & 0xFFFF));
    return rd32(a);
}

void build_table() {
    static bool built = false;
    if (built) return;
    // Every opcode no binding claims is illegal.
    for (uint32_t op = 0; op < 65536; op++) handlers[op] = wrap<illegal_op>, base_cycles[op] = 0;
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
    std::memset(fetch_page, 0, sizeof fetch_page);
    run.page_key = ~0u;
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
    run.page_key = ~0u;
}

void m68k_clear_reset_cycles() { run.reset_cycles = 0; }

// One instruction; returns its cycles.
static inline int step() {
    uint32_t op = prog16(R->pc);
    run.ir = op;
    Step v = handlers[op](op, R->pc + 2);
    R->pc = uint32_t(v.pc);
    return base_cycles[op] + int(v.extra);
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
            do cyc += step();
            while (cyc < run.target);
        }
        if (cyc >= cycles) return cyc;
    }
}

namespace {
// Opcode fetches of a batch. The page of the last opcode is kept with a key
// that one mask and compare test against the PC (same 64 KB page, even
// address), so most fetches are that test and one load. A page the fence
// touches is never kept, so the fence is looked at only on the slow path.
// The fetch map does not change during a batch.
struct OpFetch {
    uint32_t key = ~0u;  // page bits of the kept page; ~0 matches no PC
    const uint8_t* page = nullptr;
    uint32_t fence_base, fence_size;

    // False if pc is in the fence; else the opcode at pc in op.
    bool operator()(uint32_t pc, uint32_t& op) {
        if ((pc & 0xFF0001) == key) [[likely]] {
            op = load16(page + (pc & 0xFFFF));
            return true;
        }
        return slow(pc, op);
    }
    [[gnu::noinline]] bool slow(uint32_t pc, uint32_t& op) {
        uint32_t a = pc & 0xFFFFFF;
        if (a - fence_base < fence_size) return false;
        const uint8_t* p = fetch_page[a >> 16];
        if (!p || (a & 1)) {
            op = rd16(a);
            return true;
        }
        uint32_t lo = a & 0xFF0000;
        if (!fence_size || fence_base >= lo + 0x10000 || fence_base + fence_size <= lo) key = lo, page = p;
        run.page_key = lo, run.page_host = p;  // for the extension words
        op = load16(p + (a & 0xFFFF));
        return true;
    }
};
}  // namespace

[[gnu::noinline]] static int run_batch(int cycles) {
    // STOP and SR writes that change T, S or the mask drop the target to
    // leave this loop. The PC lives in a local until the batch ends.
    run.target = cycles;
    uint32_t pc = R->pc;
    int cyc = 0;
    OpFetch fetch{.fence_base = 0, .fence_size = 0};
    do {
        uint32_t op;
        fetch(pc, op);
        run.ir = op;
        Step v = handlers[op](op, pc + 2);
        pc = uint32_t(v.pc);
        cyc += base_cycles[op] + int(v.extra);
    } while (cyc < run.target);
    R->pc = pc;
    if (cyc < cycles) [[unlikely]]
        return execute_slow(cycles, cyc);
    return cyc;
}

// What the inline m68k_execute leaves: batches, the slow cases, single
// instructions outside mapped RAM and the first in a page.
int m68ki::execute(int cycles) {
    if (run.reset_cycles | R->stopped | (R->sr & 0x8000)) [[unlikely]]
        return execute_slow(cycles, 0);
    if (cycles > 1) return run_batch(cycles);
    uint32_t a = R->pc & 0xFFFFFF;
    if (const uint8_t* p = fetch_page[a >> 16]; p && !(a & 1)) run.page_key = a & 0xFF0000, run.page_host = p;
    return step();
}

int m68k_run(int cycles, uint64_t* clock, uint64_t* count) {
    if (run.reset_cycles | R->stopped | (R->sr & 0x8000)) [[unlikely]] {
        int c = execute(1);
        *clock += uint64_t(c);
        ++*count;
        run.last = c;
        return c;
    }
    // The PC, the clock and the count are kept in locals; the clock and the
    // count are still stored after every instruction, for the memory
    // callbacks of the next one, but never loaded back.
    run.target = cycles;
    uint64_t clk = *clock, n = *count;
    uint32_t pc = R->pc;
    int cyc = 0, c = run.last;
    OpFetch fetch{.fence_base = run.fence_base, .fence_size = run.fence_size};
    do {
        uint32_t op;
        if (!fetch(pc, op)) break;
        run.ir = op;
        Step v = handlers[op](op, pc + 2);
        pc = uint32_t(v.pc);
        c = base_cycles[op] + int(v.extra);
        cyc += c;
        *clock = clk += uint64_t(c);
        *count = ++n;
    } while (cyc < run.target);
    R->pc = pc;
    run.last = c;
    return cyc;
}

void m68k_set_fence(uint32_t base, uint32_t size) {
    run.fence_base = base;
    run.fence_size = size;
}

void m68k_map_fetch(uint32_t base, uint32_t size, const uint8_t* ram) {
    run.page_key = ~0u;
    for (uint32_t off = 0; off < size; off += 0x10000) fetch_page[((base + off) >> 16) & 0xFF] = ram + off;
}

void m68k_set_reg(int reg, unsigned v) {
    switch (reg) {
    case M68K_REG_PC: R->pc = v; break;
    case M68K_REG_SR: set_sr(v); break;
    case M68K_REG_SP: R->r[15] = v; break;
    case M68K_REG_USP: (supervisor() ? R->other_sp : R->r[15]) = v; break;
    case M68K_REG_ISP: (supervisor() ? R->r[15] : R->other_sp) = v; break;
    case M68K_REG_IR: run.ir = v & 0xFFFF; break;
    default:
        if (reg >= 0 && reg < 16) R->r[reg] = v;
        break;
    }
}

void m68k_set_stopped(int stopped) { R->stopped = stopped != 0; }
