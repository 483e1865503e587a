// input.device without a task: keyboard bytes from the CIA-A server and the
// mouse sampled once a frame become InputEvents in a fixed buffer, and the
// framework passes them through the handler chain when an interrupt ends.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"

namespace {

constexpr uint32_t HANDLERS = 0xC02E70;
constexpr uint32_t EVENTS = 0xC02F00;
constexpr int EVENT_SIZE = 22;
constexpr int EVENT_SLOTS = HLE_INPUT_SLOTS;

// InputEvent: ie_NextEvent 0, ie_Class 4, ie_SubClass 5, ie_Code 6,
// ie_Qualifier 8, ie_X 10, ie_Y 12, ie_TimeStamp 14.
constexpr uint32_t IECLASS_RAWKEY = 1;
constexpr uint32_t IECLASS_RAWMOUSE = 2;
constexpr uint32_t IECODE_NOBUTTON = 0xFF;
constexpr uint16_t QUAL_RBUTTON = 0x2000;
constexpr uint16_t QUAL_LEFTBUTTON = 0x4000;
constexpr uint16_t QUAL_RELATIVEMOUSE = 0x8000;

constexpr uint32_t LOG_COMMAND = 0xB3000000;
constexpr uint32_t LOG_FULL = 0xB3010000;
constexpr uint32_t LOG_HANDLER = 0xB3020000;

uint32_t slot(int i) { return EVENTS + uint32_t(i * EVENT_SIZE); }

bool on_handler_list(Machine* m, uint32_t node) {
    uint32_t steps = 0;
    for (uint32_t n = hle_r32(m, HANDLERS); hle_r32(m, n) && hle_walk(m, &steps, HANDLERS); n = hle_r32(m, n))
        if (n == node) return true;
    return false;
}

// A handler added twice would loop the chain, and removing one that is not
// on the list would write through its stale links (address 0 for a fresh
// node, which holds ExecBase's pointer): both are refused.
void add_handler(Machine* m, uint32_t node) {
    if (on_handler_list(m, node)) {
        amiga_log_once(m, LOG_HANDLER | 9, "input.device: handler 0x%06X is already installed", node);
        return;
    }
    hle_enqueue(m, HANDLERS, node);
}

void remove_handler(Machine* m, uint32_t node) {
    if (!on_handler_list(m, node)) {
        amiga_log_once(m, LOG_HANDLER | 10, "input.device: handler 0x%06X is not installed", node);
        return;
    }
    hle_remove(m, node);
}

void mouse_event(Machine* m, uint32_t code, int dx, int dy) { hle_input_event(m, IECLASS_RAWMOUSE, code, dx, dy); }

}  // namespace

// Only the first opening takes the mouse as it stands, so that opening
// reports nothing; a later one must not swallow movement not yet reported.
void hle_input_open(Machine* m) {
    HleInput& in = m->hle.input;
    if (in.open) return;
    in.open = 1;
    in.last_x = m->paula.mouse_x;
    in.last_y = m->paula.mouse_y;
    in.last_left = m->paula.mouse_left;
    in.last_right = m->paula.mouse_right;
}

void hle_input_io(Machine* m, uint32_t io) {
    hle_w8(m, io + IO_ERROR, 0);
    uint32_t command = hle_r16(m, io + IO_COMMAND);
    switch (command) {
    case 9: add_handler(m, hle_r32(m, io + IO_DATA)); return;
    case 10: remove_handler(m, hle_r32(m, io + IO_DATA)); return;
    case 1: case 12: case 13: case 14: case 15: case 16:
        amiga_log_once(m, LOG_COMMAND | command, "input.device command %u accepted and ignored", command);
        return;
    default: amiga_fatal(m, "input.device command %u is not implemented", command); return;
    }
}

void hle_input_event(Machine* m, uint32_t cls, uint32_t code, int x, int y) {
    HleState& h = m->hle;
    if (!h.input.open) return;
    int n = h.input_events;
    if (n >= EVENT_SLOTS) {
        amiga_log_once(m, LOG_FULL, "input.device event queue full; event dropped");
        return;
    }
    uint16_t q = h.input.qualifier;
    if (h.input.last_right) q |= QUAL_RBUTTON;
    if (h.input.last_left) q |= QUAL_LEFTBUTTON;
    if (cls == IECLASS_RAWMOUSE) q |= QUAL_RELATIVEMOUSE;
    uint32_t e = slot(n);
    hle_w32(m, e + IE_NEXTEVENT, 0);
    hle_w8(m, e + IE_CLASS, cls);
    hle_w8(m, e + IE_SUBCLASS, 0);
    hle_w16(m, e + IE_CODE, code);
    hle_w16(m, e + IE_QUALIFIER, q);
    hle_w16(m, e + IE_X, uint32_t(x) & 0xFFFF);
    hle_w16(m, e + IE_Y, uint32_t(y) & 0xFFFF);
    hle_w32(m, e + IE_TIMESTAMP + TV_SECS, 0);
    hle_w32(m, e + IE_TIMESTAMP + TV_MICRO, 0);
    // Events queued while the chain runs (from a nested interrupt) stay out
    // of the chain being delivered: they get their own delivery after it.
    if (n > h.input_delivering) hle_w32(m, slot(n - 1), e);
    h.input_events = n + 1;
}

void hle_input_key(Machine* m, uint32_t serial) {
    HleInput& in = m->hle.input;
    if (!in.open) return;
    uint32_t s = serial & 0xFF, inv = ~s & 0xFF;
    uint32_t raw = ((inv >> 1) | (inv << 7)) & 0xFF;
    if (s >= 0x30 && s <= 0x3F) {
        uint16_t bit = uint16_t(1u << ((s >> 1) ^ 0x1F));
        in.qualifier = (s & 1) ? uint16_t(in.qualifier | bit) : uint16_t(in.qualifier & ~bit);
    }
    hle_input_event(m, IECLASS_RAWKEY, raw, 0, 0);
}

// Button states are taken in before their event is queued, so that an
// event's qualifier tells the state it leaves, as with the shift keys.
void hle_input_vblank(Machine* m) {
    HleInput& in = m->hle.input;
    if (!in.open) return;
    const PaulaState& p = m->paula;
    int dx = int8_t(uint8_t(p.mouse_x - in.last_x));
    int dy = int8_t(uint8_t(p.mouse_y - in.last_y));
    in.last_x = p.mouse_x;
    in.last_y = p.mouse_y;
    uint8_t left = p.mouse_left ? 1 : 0, right = p.mouse_right ? 1 : 0;
    if (left != in.last_left) {
        in.last_left = left;
        mouse_event(m, left ? 0x68 : 0xE8, dx, dy);
        if (right != in.last_right) {
            in.last_right = right;
            mouse_event(m, right ? 0x69 : 0xE9, 0, 0);
        }
    } else if (right != in.last_right) {
        in.last_right = right;
        mouse_event(m, right ? 0x69 : 0xE9, dx, dy);
    } else if (dx || dy) {
        mouse_event(m, IECODE_NOBUTTON, dx, dy);
    }
}

bool hle_input_pending(Machine* m) { return m->hle.input_events > 0 && hle_r32(m, hle_r32(m, HANDLERS)) != 0; }

// Keeps what nested interrupts queued while the chain ran, moved to the
// front of the buffer in order and linked afresh.
void hle_input_take(Machine* m) {
    HleState& h = m->hle;
    int from = h.input_delivering < h.input_events ? h.input_delivering : h.input_events;
    int left = h.input_events - from;
    for (int i = 0; i < left; i++) {
        uint32_t src = slot(from + i), dst = slot(i);
        for (int b = 4; b < EVENT_SIZE; b += 2) hle_w16(m, dst + uint32_t(b), hle_r16(m, src + uint32_t(b)));
        hle_w32(m, dst, i + 1 < left ? slot(i + 1) : 0);
    }
    h.input_events = left;
    h.input_delivering = 0;
}
