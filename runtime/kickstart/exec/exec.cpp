// exec.library's entry: the jump-table offsets it implements, with the list,
// interrupt, signal, semaphore and memory calls that fit in a line or two.
#include "runtime/kickstart/exec/exec.h"

#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"

namespace {

constexpr uint32_t E = HLE_EXEC_BASE;

void intena(Machine* m, uint32_t v) { hle_w16(m, 0xDFF09A, v); }

int supervisor(Machine* m) {
    CpuState& c = m->cpu;
    uint32_t sr = amiga_full_sr(c);
    uint32_t ret = hle_r32(m, c.a[7]);
    c.a[7] += 4;
    if (!(c.sr & 0x2000)) {
        uint32_t usp = c.a[7];
        c.a[7] = c.other_sp;
        c.other_sp = usp;
    }
    hle_push32(m, ret);
    c.a[7] -= 2;
    hle_w16(m, c.a[7], sr);
    c.sr |= 0x2000;
    c.pc = c.a[5];
    return 1;
}

int super_state(Machine* m) {
    CpuState& c = m->cpu;
    hle_rts(m);
    if (c.sr & 0x2000) {
        c.d[0] = 0;
        return 1;
    }
    // Stay on the user stack: it becomes the supervisor stack from now on.
    c.d[0] = c.other_sp;
    c.other_sp = c.a[7];
    c.sr |= 0x2000;
    return 1;
}

int user_state(Machine* m) {
    CpuState& c = m->cpu;
    hle_rts(m);
    c.sr &= uint16_t(~0x2000);
    c.other_sp = c.d[0];
    return 1;
}

uint32_t int_vector(uint32_t n) { return E + 84 + 12 * (n & 15); }

void set_int_vector(Machine* m) {
    uint32_t v = int_vector(m->cpu.d[0]), node = m->cpu.a[1];
    m->cpu.d[0] = hle_r32(m, v + 8);
    hle_w32(m, v, node ? hle_r32(m, node + 14) : 0);
    hle_w32(m, v + 4, node ? hle_r32(m, node + 18) : 0);
    hle_w32(m, v + 8, node);
}

void int_server(Machine* m, bool add) {
    uint32_t n = m->cpu.d[0] & 15, v = int_vector(n), node = m->cpu.a[1];
    if (hle_r32(m, v + 4) != HLE_SERVER_MARK) {
        amiga_fatal(m, "%sIntServer on interrupt %u, which has no server list", add ? "Add" : "Rem", n);
        return;
    }
    uint32_t list = hle_r32(m, v);
    if (add) {
        hle_enqueue(m, list, node);
        intena(m, 0x8000 | (1u << n));
        return;
    }
    hle_remove(m, node);
    if (!hle_r32(m, hle_r32(m, list))) intena(m, 1u << n);
}

void cause(Machine* m) {
    uint32_t node = m->cpu.a[1];
    if (hle_r8(m, node + 8) == NT_SOFTINT) return;
    HleState& h = m->hle;
    if (h.soft_count >= HLE_SOFTS) {
        amiga_fatal(m, "more than 16 software interrupts pending");
        return;
    }
    hle_w8(m, node + 8, NT_SOFTINT);
    h.soft[h.soft_count++] = node;
    hle_w16(m, 0xDFF09C, 0x8004);
}

void free_entry(Machine* m) {
    uint32_t list = m->cpu.a[0];
    uint32_t n = hle_r16(m, list + 14);
    for (uint32_t i = 0; i < n && !m->fatal; i++) {
        uint32_t addr = hle_r32(m, list + 16 + 8 * i), len = hle_r32(m, list + 20 + 8 * i);
        if (addr && len) hle_free(m, addr, len);
    }
    hle_free(m, list, 16 + 8 * n);
}

void insert(Machine* m) {
    uint32_t list = m->cpu.a[0], node = m->cpu.a[1], pred = m->cpu.a[2];
    if (!pred) {
        hle_add_head(m, list, node);
        return;
    }
    uint32_t succ = hle_r32(m, pred);
    if (!succ) {  // pred is the list's tail sentinel: insert before it
        uint32_t last = hle_r32(m, pred + 4);
        hle_w32(m, node, pred);
        hle_w32(m, node + 4, last);
        hle_w32(m, last, node);
        hle_w32(m, pred + 4, node);
        return;
    }
    hle_w32(m, node, succ);
    hle_w32(m, node + 4, pred);
    hle_w32(m, succ + 4, node);
    hle_w32(m, pred, node);
}

uint32_t rem_tail(Machine* m, uint32_t list) {
    uint32_t last = hle_r32(m, list + 8);
    if (!hle_r32(m, last + 4)) return 0;  // TailPred is the header: empty
    hle_remove(m, last);
    return last;
}

// SignalSemaphore: ss_NestCount 14, ss_WaitQueue 16, ss_Owner 40, ss_QueueCount 44.
void init_semaphore(Machine* m, uint32_t s) {
    for (uint32_t o = 9; o <= 45; o++) hle_w8(m, s + o, 0);
    hle_w8(m, s + 8, NT_SIGNALSEM);
    hle_w32(m, s + 16, s + 20);
    hle_w32(m, s + 20, 0);
    hle_w32(m, s + 24, s + 16);
    hle_w16(m, s + 44, 0xFFFF);
}

void obtain_semaphore(Machine* m, uint32_t s) {
    uint32_t owner = hle_r32(m, s + 40);
    uint32_t task = hle_this_task(m);
    if (owner && owner != task) {
        amiga_fatal(m, "exec: semaphore 0x%06X is held by task 0x%06X; only one task runs", s, owner);
        return;
    }
    hle_w32(m, s + 40, task);
    hle_w16(m, s + 14, hle_r16(m, s + 14) + 1);
    hle_w16(m, s + 44, hle_r16(m, s + 44) + 1);
    m->cpu.d[0] = 1;
}

void release_semaphore(Machine* m, uint32_t s) {
    uint32_t nest = (hle_r16(m, s + 14) - 1) & 0xFFFF;
    hle_w16(m, s + 14, nest);
    hle_w16(m, s + 44, hle_r16(m, s + 44) - 1);
    if (nest == 0) hle_w32(m, s + 40, 0);
}

int find_in(Machine* m, uint32_t list) {
    char name[64];
    hle_name(m, m->cpu.a[1], name);
    m->cpu.d[0] = hle_exec_find_name(m, list, name);
    return 0;
}

}  // namespace

uint32_t hle_this_task(Machine* m) { return hle_r32(m, E + 276); }

uint32_t hle_exec_find_name(Machine* m, uint32_t start, const char* name) {
    uint32_t steps = 0;
    for (uint32_t n = hle_r32(m, start); n && hle_r32(m, n) && hle_walk(m, &steps, start); n = hle_r32(m, n)) {
        uint32_t at = hle_r32(m, n + 10);
        if (at && hle_strcmp(m, at, name) == 0) return n;
    }
    return 0;
}

int hle_exec_call(Machine* m, uint32_t offset) {
    CpuState& c = m->cpu;
    char name[64];
    switch (offset) {
    case 30: return supervisor(m);
    case 96:
        hle_name(m, c.a[1], name);
        if (hle_strcmp(m, c.a[1], "dos.library") != 0) {
            amiga_fatal(m, "FindResident(\"%s\") is not implemented", name);
            return 0;
        }
        c.d[0] = HLE_DOS_ROMTAG;
        return 0;
    case 108: amiga_fatal(m, "exec Alert(0x%08X)", c.d[7]); return 0;
    case 120:
        intena(m, 0x4000);
        hle_w8(m, E + 294, hle_r8(m, E + 294) + 1);
        return 0;
    case 126: {
        int8_t n = int8_t(hle_r8(m, E + 294) - 1);
        hle_w8(m, E + 294, uint8_t(n));
        if (n < 0) intena(m, 0xC000);
        return 0;
    }
    case 132: hle_w8(m, E + 295, hle_r8(m, E + 295) + 1); return 0;
    case 138: hle_w8(m, E + 295, hle_r8(m, E + 295) - 1); return 0;
    case 150: return super_state(m);
    case 156: return user_state(m);
    case 162: set_int_vector(m); return 0;
    case 168: int_server(m, true); return 0;
    case 174: int_server(m, false); return 0;
    case 180: cause(m); return 0;
    case 198: c.d[0] = hle_alloc(m, c.d[0], c.d[1], 0); return 0;
    case 204: c.d[0] = hle_alloc(m, c.d[0], 0, c.a[1]); return 0;
    case 210:
        if (c.a[1] && c.d[0]) hle_free(m, c.a[1], c.d[0]);
        return 0;
    case 216: c.d[0] = hle_exec_avail(m, c.d[1]); return 0;
    case 228: free_entry(m); return 0;
    case 234: insert(m); return 0;
    case 240: hle_add_head(m, c.a[0], c.a[1]); return 0;
    case 246: hle_add_tail(m, c.a[0], c.a[1]); return 0;
    case 252: hle_remove(m, c.a[1]); return 0;
    case 258: c.d[0] = hle_rem_head(m, c.a[0]); return 0;
    case 264: c.d[0] = rem_tail(m, c.a[0]); return 0;
    case 270: hle_enqueue(m, c.a[0], c.a[1]); return 0;
    case 276:
        hle_name(m, c.a[1], name);
        c.d[0] = hle_exec_find_name(m, c.a[0], name);
        return 0;
    case 294:
        if (c.a[1]) {
            amiga_fatal(m, "FindTask by name is not implemented");
            return 0;
        }
        c.d[0] = hle_this_task(m);
        return 0;
    case 300: {
        uint32_t old = uint32_t(hle_sext8(hle_r8(m, c.a[1] + 9)));
        hle_w8(m, c.a[1] + 9, c.d[0]);
        c.d[0] = old;
        return 0;
    }
    case 306: {
        uint32_t old = hle_r32(m, task_sigrecvd(m));
        hle_w32(m, task_sigrecvd(m), (c.d[0] & c.d[1]) | (old & ~c.d[1]));
        c.d[0] = old;
        return 0;
    }
    case 318: return hle_wait(m, c.d[0], 0, 0);
    case 324: hle_w32(m, c.a[1] + 26, hle_r32(m, c.a[1] + 26) | c.d[0]); return 0;
    case 330: c.d[0] = uint32_t(hle_exec_alloc_signal(m, hle_sext8(c.d[0]))); return 0;
    case 336:
        if (c.d[0] <= 31) hle_exec_free_signal(m, int(c.d[0]));
        return 0;
    case 354:
        hle_new_list(m, c.a[1] + 20, NT_MESSAGE);
        hle_w8(m, c.a[1] + 8, NT_MSGPORT);
        hle_enqueue(m, EXEC_PORTLIST, c.a[1]);
        return 0;
    case 360: hle_remove(m, c.a[1]); return 0;
    case 366:
        if (!hle_dos_packet(m, c.a[0], c.a[1])) {
            hle_w8(m, c.a[1] + 8, NT_MESSAGE);
            hle_put_msg(m, c.a[0], c.a[1]);
        }
        return 0;
    case 372: c.d[0] = hle_rem_head(m, c.a[0] + 20); return 0;
    case 378: hle_reply_msg(m, c.a[1]); return 0;
    case 384: {
        uint32_t first = hle_r32(m, c.a[0] + 20);
        if (hle_r32(m, first)) {
            c.d[0] = first;
            return 0;
        }
        return hle_wait(m, 1u << (hle_r8(m, c.a[0] + 15) & 31), c.a[0], 0);
    }
    case 390: return find_in(m, EXEC_PORTLIST);
    case 408: return hle_exec_open_library(m, c.a[1], 0);
    case 414:
        if (c.a[1]) hle_w16(m, c.a[1] + 32, hle_r16(m, c.a[1] + 32) - 1);
        return 0;
    case 420: return hle_exec_set_function(m);
    case 444: return hle_exec_open_device(m);
    case 450: return 0;
    case 456: return hle_exec_do_io(m, c.a[1]);
    case 462:
        hle_w8(m, c.a[1] + 30, 0);
        hle_begin_io(m, c.a[1]);
        return 0;
    case 468: {
        bool done = (hle_r8(m, c.a[1] + 30) & 1) || hle_r8(m, c.a[1] + 8) == NT_REPLYMSG;
        c.d[0] = done ? c.a[1] : 0;
        return 0;
    }
    case 474: return hle_exec_wait_io(m, c.a[1]);
    case 480:
        if (hle_r32(m, c.a[1] + 20) == HLE_AUDIO_BASE) hle_audio_abort(m, c.a[1]);
        c.d[0] = 0;
        return 0;
    case 522: return hle_exec_raw_do_fmt(m);
    case 552: return hle_exec_open_library(m, c.a[1], c.d[0]);
    case 558: init_semaphore(m, c.a[0]); return 0;
    case 564:
    case 576: obtain_semaphore(m, c.a[0]); return 0;
    case 570: release_semaphore(m, c.a[0]); return 0;
    case 594: return find_in(m, EXEC_SEMLIST);
    case 600:
        init_semaphore(m, c.a[1]);
        hle_enqueue(m, EXEC_SEMLIST, c.a[1]);
        return 0;
    case 606: hle_remove(m, c.a[1]); return 0;
    case 624:
    case 630:
        for (uint32_t i = 0; i < c.d[0] && !m->fatal; i++) hle_w8(m, c.a[1] + i, hle_r8(m, c.a[0] + i));
        return 0;
    default: return -1;
    }
}
