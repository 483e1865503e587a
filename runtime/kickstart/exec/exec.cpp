// exec.library's entry: the jump-table offsets it implements, with the list,
// interrupt, signal, semaphore and memory calls that fit in a line or two.
#include "runtime/kickstart/exec/exec.h"

#include "runtime/amiga.h"
#include "runtime/chipset/regs.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/os/lvo.h"

namespace {

// Each call takes its arguments from the emulated CPU's registers, works on exec structures in
// Amiga memory and, where it has a result, leaves it in D0. hle_exec_call picks the handler by
// jump-table offset from exec_calls, whose rows use the helpers here, code in exec's other
// sources, or a short lambda. A handler returns HLE_RETURNED for an ordinary return, or HLE_JUMPED
// when it has already set the PC and stack itself. Only one task runs, so Forbid and Permit merely
// count, and a request that cannot be honoured ends in amiga_fatal.
constexpr uint32_t E = HLE_EXEC_BASE;

// INTENA takes its direction from INT_SETCLR: with it the named bits are switched on, without it
// they are switched off. Bits not named keep their state, so callers need no read first.
void intena(Machine* m, uint32_t v) { hle_w16(m, custom_address(INTENA), v); }

// Calls the routine at A5 as if an exception had entered it. The routine ends with RTE, which
// brings back the caller's address and the SR saved here, and with it the previous mode.
HleResult supervisor(Machine* m) {
    CpuState& c = m->cpu;
    uint32_t sr = m68k_full_sr(c);
    uint32_t ret = hle_r32(m, c.a[7]);
    c.a[7] += 4;
    // The return address has to be popped before this, because entering supervisor mode from user
    // mode exchanges A7 for the supervisor stack, where the frame is built.
    m68k_write_sr(c, sr | 0x2000);
    hle_push32(m, ret);
    // RTE on the 68000 expects six bytes: the SR word at A7 and the PC above it. Hence the PC is
    // pushed first and the SR last.
    c.a[7] -= 2;
    hle_w16(m, c.a[7], sr);
    c.pc = c.a[5];
    return HLE_JUMPED;
}

// The return is done first, so the A7 recorded below is already past the return address. D0 is 0
// when the CPU was in supervisor mode before, otherwise the old supervisor stack pointer, which
// the caller keeps for UserState.
HleResult super_state(Machine* m) {
    CpuState& c = m->cpu;
    hle_rts(m);
    if (c.sr & 0x2000) {
        c.d[0] = 0;
        return HLE_JUMPED;
    }
    // Stay on the user stack: it becomes the supervisor stack from now on.
    c.d[0] = c.other_sp;
    // SR is changed directly here, not through m68k_write_sr, so the stacks are not exchanged. In
    // supervisor mode other_sp stands for the user stack pointer, which therefore equals A7 at
    // this moment.
    c.other_sp = c.a[7];
    c.sr |= 0x2000;
    return HLE_JUMPED;
}

// Undoes SuperState: D0 is the supervisor stack pointer that call returned. A7 is left alone, so
// the program carries on with the stack it is using, now as the user stack.
HleResult user_state(Machine* m) {
    CpuState& c = m->cpu;
    hle_rts(m);
    c.sr &= uint16_t(~0x2000);
    c.other_sp = c.d[0];
    return HLE_JUMPED;
}

// The mask keeps the number within the 16 vectors, so 19 selects vector 3 and cannot address
// memory past the table.
uint32_t int_vector(uint32_t n) { return E + EB_INTVECTS + IV_SIZE * (n & 15); }

void set_int_vector(Machine* m) {
    uint32_t v = int_vector(m->cpu.d[0]), node = m->cpu.a[1];
    // The old node is read before the vector is overwritten, and goes back in D0 so the caller can
    // reinstall it later. Data and code are copied out of the new node, so changing the node
    // afterwards does not alter the vector; a null node clears all three fields.
    m->cpu.d[0] = hle_r32(m, v + IV_NODE);
    hle_w32(m, v + IV_DATA, node ? hle_r32(m, node + IS_DATA) : 0);
    hle_w32(m, v + IV_CODE, node ? hle_r32(m, node + IS_CODE) : 0);
    hle_w32(m, v + IV_NODE, node);
}

// A server list exists only on vectors whose code field is HLE_SERVER_MARK; their data field then
// points to the list header. A vector taken over by SetIntVector loses the mark, and adding or
// removing servers there is fatal.
void int_server(Machine* m, bool add) {
    uint32_t n = m->cpu.d[0] & 15, v = int_vector(n), node = m->cpu.a[1];
    if (hle_r32(m, v + IV_CODE) != HLE_SERVER_MARK) {
        amiga_fatal(m, "%sIntServer on interrupt %u, which has no server list", add ? "Add" : "Rem", n);
        return;
    }
    uint32_t list = hle_r32(m, v + IV_DATA);
    if (add) {
        hle_enqueue(m, list, node);
        // The source is enabled only once the server is linked. For interrupt 5 this sets bit
        // 0x20.
        intena(m, INT_SETCLR | (1u << n));
        return;
    }
    hle_remove(m, node);
    // The header's first long leads to the first node. If that node's successor is zero it is the
    // tail sentinel, so no servers are left and the source is switched off.
    if (!hle_r32(m, hle_r32(m, list))) intena(m, 1u << n);
}

// A node whose type is still NT_SOFTINT is already pending, so causing it again does nothing and
// it takes one slot at most.
void cause(Machine* m) {
    uint32_t node = m->cpu.a[1];
    if (hle_r8(m, node + LN_TYPE) == NT_SOFTINT) return;
    HleState& h = m->hle;
    if (h.soft_count >= HLE_SOFTS) {
        amiga_fatal(m, "more than 16 software interrupts pending");
        return;
    }
    hle_w8(m, node + LN_TYPE, NT_SOFTINT);
    // The node is stored before INTREQ is written, so it is in the queue by the time the software
    // interrupt is taken.
    h.soft[h.soft_count++] = node;
    hle_w16(m, custom_address(INTREQ), INT_SETCLR | INT_SOFT);
}

// Frees the blocks a MemList describes, then the list itself. The list has to go last because the
// addresses and lengths are read from it; with 3 entries its own size is ML_ME + 3 * ME_SIZE.
void free_entry(Machine* m) {
    uint32_t list = m->cpu.a[0];
    uint32_t n = hle_r16(m, list + ML_NUMENTRIES);
    for (uint32_t i = 0; i < n && !m->fatal; i++) {
        uint32_t addr = hle_r32(m, list + ML_ME + ME_SIZE * i + ME_ADDR),
                 len = hle_r32(m, list + ML_ME + ME_SIZE * i + ME_LENGTH);
        // An entry with a zero address or length holds no memory and is passed over.
        if (addr && len) hle_free(m, addr, len);
    }
    hle_free(m, list, ML_ME + ME_SIZE * n);
}

void insert(Machine* m) {
    uint32_t list = m->cpu.a[0], node = m->cpu.a[1], pred = m->cpu.a[2];
    // A null predecessor asks for the head of the list.
    if (!pred) {
        hle_add_head(m, list, node);
        return;
    }
    uint32_t succ = hle_r32(m, pred);
    if (!succ) {  // pred is the list's tail sentinel: insert before it
        // The sentinel overlaps the list header, so its LN_PRED is the header's TailPred: the last
        // real node, or the header itself when the list is empty. Linking after it is an append in
        // both cases.
        uint32_t last = hle_r32(m, pred + LN_PRED);
        hle_w32(m, node + LN_SUCC, pred);
        hle_w32(m, node + LN_PRED, last);
        hle_w32(m, last + LN_SUCC, node);
        hle_w32(m, pred + LN_PRED, node);
        return;
    }
    hle_w32(m, node + LN_SUCC, succ);
    hle_w32(m, node + LN_PRED, pred);
    hle_w32(m, succ + LN_PRED, node);
    hle_w32(m, pred + LN_SUCC, node);
}

// Returns 0 for an empty list. The test works because the header, read as a node, has its
// always-zero Tail field where LN_PRED would be, while a real node has a nonzero predecessor.
uint32_t rem_tail(Machine* m, uint32_t list) {
    uint32_t last = hle_r32(m, list + LH_TAILPRED);
    if (!hle_r32(m, last + LN_PRED)) return 0;  // TailPred is the header: empty
    hle_remove(m, last);
    return last;
}

// Clears all but the links, and an empty wait queue; ss_QueueCount -1 is free.
void init_semaphore(Machine* m, uint32_t s) {
    for (uint32_t o = LN_PRI; o < SEM_SIZE; o++) hle_w8(m, s + o, 0);
    hle_w8(m, s + LN_TYPE, NT_SIGNALSEM);
    const uint32_t q = s + SEM_WAITQUEUE;
    // An empty exec list points into itself: Head at the Tail field, Tail zero, TailPred at the
    // header. List walks and rem_tail rely on this shape.
    hle_w32(m, q + LH_HEAD, q + LH_TAIL);
    hle_w32(m, q + LH_TAIL, 0);
    hle_w32(m, q + LH_TAILPRED, q);
    hle_w16(m, s + SEM_QUEUECOUNT, 0xFFFF);
}

// The owner may obtain again, and each obtain raises both counters: from a fresh semaphore, two
// obtains leave a nest count of 2 and a queue count of 1, since 0xFFFF wraps to 0 first. Another
// owner is fatal, as no second task runs that could release it.
void obtain_semaphore(Machine* m, uint32_t s) {
    uint32_t owner = hle_r32(m, s + SEM_OWNER);
    uint32_t task = hle_this_task(m);
    if (owner && owner != task) {
        amiga_fatal(m, "exec: semaphore 0x%06X is held by task 0x%06X; only one task runs", s, owner);
        return;
    }
    hle_w32(m, s + SEM_OWNER, task);
    hle_w16(m, s + SEM_NESTCOUNT, hle_r16(m, s + SEM_NESTCOUNT) + 1);
    hle_w16(m, s + SEM_QUEUECOUNT, hle_r16(m, s + SEM_QUEUECOUNT) + 1);
    m->cpu.d[0] = 1;
}

// Ownership ends only with the outermost release. After two obtains the first release leaves the
// nest count at 1 and the owner in place; the second reaches 0 and clears the owner.
void release_semaphore(Machine* m, uint32_t s) {
    uint32_t nest = (hle_r16(m, s + SEM_NESTCOUNT) - 1) & 0xFFFF;
    hle_w16(m, s + SEM_NESTCOUNT, nest);
    hle_w16(m, s + SEM_QUEUECOUNT, hle_r16(m, s + SEM_QUEUECOUNT) - 1);
    if (nest == 0) hle_w32(m, s + SEM_OWNER, 0);
}

HleResult find_in(Machine* m, uint32_t list) {
    char name[64];
    hle_name(m, m->cpu.a[1], name);
    m->cpu.d[0] = hle_exec_find_name(m, list, name);
    return HLE_RETURNED;
}

}  // namespace

uint32_t hle_this_task(Machine* m) { return hle_r32(m, EXEC_THISTASK); }

// A header and a node both begin with the pointer to the next node, so passing a found node
// continues the search behind it for a duplicate name. The walk stops at the sentinel, whose
// successor is zero, or when hle_walk ends it; nodes without a name are skipped.
uint32_t hle_exec_find_name(Machine* m, uint32_t start, const char* name) {
    uint32_t steps = 0;
    for (uint32_t n = hle_r32(m, start); n && hle_r32(m, n) && hle_walk(m, &steps, start); n = hle_r32(m, n)) {
        uint32_t at = hle_r32(m, n + LN_NAME);
        if (at && hle_strcmp(m, at, name) == 0) return n;
    }
    return 0;
}

namespace {

using Cpu = CpuState;
constexpr HleResult DONE = HLE_RETURNED;

HleResult find_resident(Machine* m) {
    char name[64];
    hle_name(m, m->cpu.a[1], name);
    // The comparison uses the string in Amiga memory; the host copy serves the error text.
    if (hle_strcmp(m, m->cpu.a[1], "dos.library") != 0) {
        amiga_fatal(m, "FindResident(\"%s\") is not implemented", name);
        return DONE;
    }
    m->cpu.d[0] = HLE_DOS_ROMTAG;
    return DONE;
}

// EB_IDNESTCNT is -1 while interrupts are on. After two Disables it is 1: the first Enable brings
// it to 0 and changes nothing else, the second reaches -1 and sets INT_INTEN.
HleResult enable(Machine* m) {
    int8_t n = int8_t(hle_r8(m, E + EB_IDNESTCNT) - 1);
    hle_w8(m, E + EB_IDNESTCNT, uint8_t(n));
    if (n < 0) intena(m, INT_SETCLR | INT_INTEN);
    return DONE;
}

HleResult find_name(Machine* m) {
    char name[64];
    hle_name(m, m->cpu.a[1], name);
    m->cpu.d[0] = hle_exec_find_name(m, m->cpu.a[0], name);
    return DONE;
}

HleResult find_task(Machine* m) {
    // A null name asks for the running task.
    if (m->cpu.a[1]) {
        amiga_fatal(m, "FindTask by name is not implemented");
        return DONE;
    }
    m->cpu.d[0] = hle_this_task(m);
    return DONE;
}

HleResult set_task_pri(Machine* m) {
    Cpu& c = m->cpu;
    // The old priority is returned sign-extended, so a stored 0xFB comes back as 0xFFFFFFFB, which
    // is -5.
    uint32_t old = uint32_t(hle_sext8(hle_r8(m, c.a[1] + LN_PRI)));
    hle_w8(m, c.a[1] + LN_PRI, c.d[0]);
    c.d[0] = old;
    return DONE;
}

HleResult set_signal(Machine* m) {
    Cpu& c = m->cpu;
    uint32_t old = hle_r32(m, task_sigrecvd(m));
    // D1 selects the bits to change and D0 gives their new values. With 0x1100 received, D0 = 0
    // and D1 = 0x1000 leave 0x0100 and return 0x1100; a zero D1 only reads.
    hle_w32(m, task_sigrecvd(m), (c.d[0] & c.d[1]) | (old & ~c.d[1]));
    c.d[0] = old;
    return DONE;
}

HleResult add_port(Machine* m) {
    uint32_t port = m->cpu.a[1];
    // The message list is set up anew here, so a port has to be added before messages are queued
    // on it.
    hle_new_list(m, port + MP_MSGLIST, NT_MESSAGE);
    hle_w8(m, port + LN_TYPE, NT_MSGPORT);
    hle_enqueue(m, EXEC_PORTLIST, port);
    return DONE;
}

HleResult put_msg(Machine* m) {
    Cpu& c = m->cpu;
    // dos is asked first. A packet for one of its handler ports is served during this call, and
    // the message is then neither marked nor queued here.
    if (!hle_exec_dos.packet(m, c.a[0], c.a[1])) {
        hle_w8(m, c.a[1] + LN_TYPE, NT_MESSAGE);
        hle_put_msg(m, c.a[0], c.a[1]);
    }
    return DONE;
}

// The message stays queued: D0 only points to it, and the caller still has to fetch it with
// GetMsg. A first node without a successor is the sentinel, meaning the port is empty.
HleResult wait_port(Machine* m) {
    Cpu& c = m->cpu;
    uint32_t first = hle_r32(m, c.a[0] + MP_MSGLIST);
    if (hle_r32(m, first)) {
        c.d[0] = first;
        return DONE;
    }
    // Passing the port makes the wait loop answer with the message instead of the signal bits.
    return hle_wait(m, 1u << (hle_r8(m, c.a[0] + MP_SIGBIT) & 31), c.a[0], 0);
}

HleResult send_io(Machine* m) {
    // With IOF_QUICK clear, completion is announced through the reply port; DoIO sets the flag
    // instead.
    hle_w8(m, m->cpu.a[1] + IO_FLAGS, 0);
    hle_begin_io(m, m->cpu.a[1]);
    return DONE;
}

// A request is complete if it was finished in place, leaving IOF_QUICK set, or has been replied
// to. It is not taken off the reply port here; WaitIO does that.
HleResult check_io(Machine* m) {
    Cpu& c = m->cpu;
    bool done = (hle_r8(m, c.a[1] + IO_FLAGS) & IOF_QUICK) || hle_r8(m, c.a[1] + LN_TYPE) == NT_REPLYMSG;
    c.d[0] = done ? c.a[1] : 0;
    return DONE;
}

HleResult abort_io(Machine* m) {
    uint32_t io = m->cpu.a[1];
    const HleDevice* device = hle_device_at(hle_r32(m, io + IO_DEVICE));
    // A device without an abort hook simply lets the request run on, and D0 is 0 either way.
    if (device && device->abort) device->abort(m, io);
    m->cpu.d[0] = 0;
    return DONE;
}

HleResult add_semaphore(Machine* m) {
    init_semaphore(m, m->cpu.a[1]);
    hle_enqueue(m, EXEC_SEMLIST, m->cpu.a[1]);
    return DONE;
}

HleResult copy_mem(Machine* m) {
    Cpu& c = m->cpu;
    // Copying bytes upwards needs no alignment, so CopyMemQuick shares this code. Overlap is
    // harmless when the destination lies below the source; above it, copied bytes would be read
    // again as source.
    for (uint32_t i = 0; i < c.d[0] && !m->fatal; i++) hle_w8(m, c.a[1] + i, hle_r8(m, c.a[0] + i));
    return DONE;
}

const HleCall exec_calls[] = {
    HLE_CALL(EXEC, Supervisor, supervisor),
    HLE_CALL(EXEC, FindResident, find_resident),
    HLE_CALL(EXEC, Alert, [](Machine* m) { amiga_fatal(m, "exec Alert(0x%08X)", m->cpu.d[7]); return DONE; }),
    HLE_CALL(EXEC, Disable, [](Machine* m) {
        // Every Disable clears the master enable, nested or not; only Enable looks at the count.
        intena(m, INT_INTEN);
        hle_w8(m, E + EB_IDNESTCNT, hle_r8(m, E + EB_IDNESTCNT) + 1);
        return DONE;
    }),
    HLE_CALL(EXEC, Enable, enable),
    HLE_CALL(EXEC, Forbid, [](Machine* m) { hle_w8(m, E + EB_TDNESTCNT, hle_r8(m, E + EB_TDNESTCNT) + 1); return DONE; }),
    HLE_CALL(EXEC, Permit, [](Machine* m) { hle_w8(m, E + EB_TDNESTCNT, hle_r8(m, E + EB_TDNESTCNT) - 1); return DONE; }),
    HLE_CALL(EXEC, SuperState, super_state),
    HLE_CALL(EXEC, UserState, user_state),
    HLE_CALL(EXEC, SetIntVector, [](Machine* m) { set_int_vector(m); return DONE; }),
    HLE_CALL(EXEC, AddIntServer, [](Machine* m) { int_server(m, true); return DONE; }),
    HLE_CALL(EXEC, RemIntServer, [](Machine* m) { int_server(m, false); return DONE; }),
    HLE_CALL(EXEC, Cause, [](Machine* m) { cause(m); return DONE; }),
    HLE_CALL(EXEC, AllocMem, [](Machine* m) { m->cpu.d[0] = hle_alloc(m, m->cpu.d[0], m->cpu.d[1], 0); return DONE; }),
    HLE_CALL(EXEC, AllocAbs, [](Machine* m) { m->cpu.d[0] = hle_alloc(m, m->cpu.d[0], 0, m->cpu.a[1]); return DONE; }),
    HLE_CALL(EXEC, FreeMem, [](Machine* m) {
        // A null address or zero size frees nothing.
        if (m->cpu.a[1] && m->cpu.d[0]) hle_free(m, m->cpu.a[1], m->cpu.d[0]);
        return DONE;
    }),
    HLE_CALL(EXEC, AvailMem, [](Machine* m) { m->cpu.d[0] = hle_exec_avail(m, m->cpu.d[1]); return DONE; }),
    HLE_CALL(EXEC, FreeEntry, [](Machine* m) { free_entry(m); return DONE; }),
    HLE_CALL(EXEC, Insert, [](Machine* m) { insert(m); return DONE; }),
    HLE_CALL(EXEC, AddHead, [](Machine* m) { hle_add_head(m, m->cpu.a[0], m->cpu.a[1]); return DONE; }),
    HLE_CALL(EXEC, AddTail, [](Machine* m) { hle_add_tail(m, m->cpu.a[0], m->cpu.a[1]); return DONE; }),
    HLE_CALL(EXEC, Remove, [](Machine* m) { hle_remove(m, m->cpu.a[1]); return DONE; }),
    HLE_CALL(EXEC, RemHead, [](Machine* m) { m->cpu.d[0] = hle_rem_head(m, m->cpu.a[0]); return DONE; }),
    HLE_CALL(EXEC, RemTail, [](Machine* m) { m->cpu.d[0] = rem_tail(m, m->cpu.a[0]); return DONE; }),
    HLE_CALL(EXEC, Enqueue, [](Machine* m) { hle_enqueue(m, m->cpu.a[0], m->cpu.a[1]); return DONE; }),
    HLE_CALL(EXEC, FindName, find_name),
    HLE_CALL(EXEC, FindTask, find_task),
    HLE_CALL(EXEC, SetTaskPri, set_task_pri),
    HLE_CALL(EXEC, SetSignal, set_signal),
    HLE_CALL(EXEC, Wait, [](Machine* m) { return hle_wait(m, m->cpu.d[0], 0, 0); }),
    HLE_CALL(EXEC, Signal, [](Machine* m) {
        uint32_t task = m->cpu.a[1];
        // Signals are only added here. A blocked task notices them when hle_exec_wait_loop next
        // runs.
        hle_w32(m, task + TC_SIGRECVD, hle_r32(m, task + TC_SIGRECVD) | m->cpu.d[0]);
        return DONE;
    }),
    HLE_CALL(EXEC, AllocSignal, [](Machine* m) {
        // Only the low byte of D0 counts, so 0xFF becomes -1 and asks for any free signal. Failure
        // returns as 0xFFFFFFFF.
        m->cpu.d[0] = uint32_t(hle_exec_alloc_signal(m, hle_sext8(m->cpu.d[0])));
        return DONE;
    }),
    HLE_CALL(EXEC, FreeSignal, [](Machine* m) {
        // The unsigned test also skips the -1 of a failed AllocSignal.
        if (m->cpu.d[0] <= 31) hle_exec_free_signal(m, int(m->cpu.d[0]));
        return DONE;
    }),
    HLE_CALL(EXEC, AddPort, add_port),
    HLE_CALL(EXEC, RemPort, [](Machine* m) { hle_remove(m, m->cpu.a[1]); return DONE; }),
    HLE_CALL(EXEC, PutMsg, put_msg),
    HLE_CALL(EXEC, GetMsg, [](Machine* m) { m->cpu.d[0] = hle_rem_head(m, m->cpu.a[0] + MP_MSGLIST); return DONE; }),
    HLE_CALL(EXEC, ReplyMsg, [](Machine* m) { hle_reply_msg(m, m->cpu.a[1]); return DONE; }),
    HLE_CALL(EXEC, WaitPort, wait_port),
    HLE_CALL(EXEC, FindPort, [](Machine* m) { return find_in(m, EXEC_PORTLIST); }),
    HLE_CALL(EXEC, OldOpenLibrary, [](Machine* m) { return hle_exec_open_library(m, m->cpu.a[1], 0); }),
    HLE_CALL(EXEC, CloseLibrary, [](Machine* m) {
        uint32_t lib = m->cpu.a[1];
        // Only the open count drops; the library stays in memory. Null is accepted.
        if (lib) hle_w16(m, lib + LIB_OPENCNT, hle_r16(m, lib + LIB_OPENCNT) - 1);
        return DONE;
    }),
    HLE_CALL(EXEC, SetFunction, hle_exec_set_function),
    HLE_CALL(EXEC, OpenDevice, hle_exec_open_device),
    HLE_CALL(EXEC, CloseDevice, [](Machine*) { return DONE; }),
    HLE_CALL(EXEC, DoIO, [](Machine* m) { return hle_exec_do_io(m, m->cpu.a[1]); }),
    HLE_CALL(EXEC, SendIO, send_io),
    HLE_CALL(EXEC, CheckIO, check_io),
    HLE_CALL(EXEC, WaitIO, [](Machine* m) { return hle_exec_wait_io(m, m->cpu.a[1]); }),
    HLE_CALL(EXEC, AbortIO, abort_io),
    HLE_CALL(EXEC, RawDoFmt, hle_exec_raw_do_fmt),
    HLE_CALL(EXEC, OpenLibrary, [](Machine* m) { return hle_exec_open_library(m, m->cpu.a[1], m->cpu.d[0]); }),
    HLE_CALL(EXEC, InitSemaphore, [](Machine* m) { init_semaphore(m, m->cpu.a[0]); return DONE; }),
    HLE_CALL(EXEC, ObtainSemaphore, [](Machine* m) { obtain_semaphore(m, m->cpu.a[0]); return DONE; }),
    HLE_CALL(EXEC, ReleaseSemaphore, [](Machine* m) { release_semaphore(m, m->cpu.a[0]); return DONE; }),
    // One task runs, so an attempt always succeeds as an obtain does.
    HLE_CALL(EXEC, AttemptSemaphore, [](Machine* m) { obtain_semaphore(m, m->cpu.a[0]); return DONE; }),
    HLE_CALL(EXEC, FindSemaphore, [](Machine* m) { return find_in(m, EXEC_SEMLIST); }),
    HLE_CALL(EXEC, AddSemaphore, add_semaphore),
    HLE_CALL(EXEC, RemSemaphore, [](Machine* m) { hle_remove(m, m->cpu.a[1]); return DONE; }),
    HLE_CALL(EXEC, CopyMem, copy_mem),
    HLE_CALL(EXEC, CopyMemQuick, copy_mem),
};

}  // namespace

HleResult hle_exec_call(Machine* m, uint32_t offset) { return hle_run_call(m, exec_calls, offset); }
