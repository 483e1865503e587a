// Amiga memory and exec lists as the Kickstart replacement sees them: every
// access goes through the memory map, nothing is cached on the host side.
#include <cstring>

#include "runtime/kickstart/core/hle.h"
#include "runtime/mem.h"

// Gives native code big-endian access to Amiga memory and, on top of it, strings, doubly linked
// exec lists, message ports and library jump tables. The list functions keep no state of their
// own: the links in Amiga memory are the only record, so a header needs the links hle_new_list
// writes before nodes go in. Byte and word writes drop the value's upper bits.
uint32_t hle_r8(Machine* m, uint32_t a) { return mem_read8(m, a); }
uint32_t hle_r16(Machine* m, uint32_t a) { return mem_read16(m, a); }
uint32_t hle_r32(Machine* m, uint32_t a) { return mem_read32(m, a); }
void hle_w8(Machine* m, uint32_t a, uint32_t v) { mem_write8(m, a, v & 0xFF); }
void hle_w16(Machine* m, uint32_t a, uint32_t v) { mem_write16(m, a, v & 0xFFFF); }
void hle_w32(Machine* m, uint32_t a, uint32_t v) { mem_write32(m, a, v); }

int hle_strcmp(Machine* m, uint32_t a, const char* text) {
    for (size_t i = 0;; i++) {
        uint32_t c = hle_r8(m, a + uint32_t(i));
        // A longer Amiga string differs at text's NUL, so text is not read past its end.
        if (c != uint8_t(text[i])) return 1;
        if (!c) return 0;
    }
}

uint32_t hle_string(Machine* m, uint32_t a, const char* text) {
    size_t n = std::strlen(text);
    for (size_t i = 0; i <= n; i++) hle_w8(m, a + uint32_t(i), uint8_t(text[i]));
    return a;
}

void hle_name(Machine* m, uint32_t a, char* buffer) {
    int i = 0;
    // Stopping at 63 leaves buffer[63] for the NUL.
    for (; i < 63; i++) {
        char c = char(hle_r8(m, a + uint32_t(i)));
        if (!c) break;
        buffer[i] = c;
    }
    buffer[i] = 0;
}

bool hle_walk(Machine* m, uint32_t* steps, uint32_t list) {
    // A node's two links take 8 bytes; the limit is twice the nodes that fit. The caller starts
    // steps at 0 for each walk.
    if (++*steps <= 2 * (AMIGA_CHIP_SIZE + AMIGA_SLOW_SIZE) / 8) return true;
    amiga_fatal(m, "the list at 0x%06X does not end", list);
    return false;
}

void hle_new_list(Machine* m, uint32_t list, uint8_t type) {
    // The header doubles as both end nodes, so linking and unlinking need no empty-list case.
    hle_w32(m, list + LH_HEAD, list + LH_TAIL);
    hle_w32(m, list + LH_TAIL, 0);
    hle_w32(m, list + LH_TAILPRED, list);
    hle_w8(m, list + LH_TYPE, type);
}

void hle_add_head(Machine* m, uint32_t list, uint32_t node) {
    uint32_t first = hle_r32(m, list + LH_HEAD);
    hle_w32(m, node + LN_SUCC, first);
    hle_w32(m, node + LN_PRED, list);
    hle_w32(m, first + LN_PRED, node);
    hle_w32(m, list + LH_HEAD, node);
}

void hle_add_tail(Machine* m, uint32_t list, uint32_t node) {
    uint32_t tail = list + LH_TAIL;
    uint32_t last = hle_r32(m, list + LH_TAILPRED);
    hle_w32(m, node + LN_SUCC, tail);
    hle_w32(m, node + LN_PRED, last);
    hle_w32(m, last + LN_SUCC, node);
    hle_w32(m, list + LH_TAILPRED, node);
}

// The node must be on a list; its own links stay as they were.
void hle_remove(Machine* m, uint32_t node) {
    uint32_t succ = hle_r32(m, node + LN_SUCC);
    uint32_t pred = hle_r32(m, node + LN_PRED);
    hle_w32(m, pred + LN_SUCC, succ);
    hle_w32(m, succ + LN_PRED, pred);
}

uint32_t hle_rem_head(Machine* m, uint32_t list) {
    uint32_t first = hle_r32(m, list);
    if (!hle_r32(m, first)) return 0;  // the head is the tail sentinel
    hle_remove(m, first);
    return first;
}

void hle_enqueue(Machine* m, uint32_t list, uint32_t node) {
    // Priorities are signed: 0xFF is -1 and sorts after 0.
    int8_t pri = int8_t(hle_r8(m, node + LN_PRI));
    uint32_t at = hle_r32(m, list + LH_HEAD), steps = 0;
    // Stop at the first node of lower priority; equal ones keep arrival order.
    while (hle_r32(m, at + LN_SUCC) && int8_t(hle_r8(m, at + LN_PRI)) >= pri) {
        if (!hle_walk(m, &steps, list)) return;
        at = hle_r32(m, at + LN_SUCC);
    }
    // When the walk ran to the end, at is the tail sentinel and the node is appended.
    uint32_t pred = hle_r32(m, at + LN_PRED);
    hle_w32(m, node + LN_SUCC, at);
    hle_w32(m, node + LN_PRED, pred);
    hle_w32(m, pred + LN_SUCC, node);
    hle_w32(m, at + LN_PRED, node);
}

// Signals the port's task unless mp_Flags says otherwise (PA_SIGNAL is 0).
void hle_put_msg(Machine* m, uint32_t port, uint32_t message) {
    hle_add_tail(m, port + MP_MSGLIST, message);
    uint32_t task = hle_r32(m, port + MP_SIGTASK);
    // The message stays queued even when no signal is sent.
    if ((hle_r8(m, port + MP_FLAGS) & 3) == 0 && task) {
        uint32_t bit = hle_r8(m, port + MP_SIGBIT) & 31;
        hle_w32(m, task + TC_SIGRECVD, hle_r32(m, task + TC_SIGRECVD) | (1u << bit));
    }
}

void hle_jump_table(Machine* m, uint32_t base, uint32_t neg_size, int number) {
    for (uint32_t slot = 6; slot <= neg_size; slot += 6) {
        hle_w16(m, base - slot, 0x4EF9);
        // Slot 30 of library 5 jumps to 0xF0501E; a slot of 0x1000 or more would spill into the
        // library number.
        hle_w32(m, base - slot + 2, HLE_TRAP_BASE + (uint32_t(number) << 12) + slot);
    }
}
