// IDCMP: the window's UserPort, IntuiMessages for mouse buttons, mouse
// moves, raw keys and the 10 Hz tick (one outstanding at most), sent by
// intuition's input handler and the vertical-blank work; replied messages
// come back to the WindowPort and are freed there.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/graphics/gfx.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/intuition/intuition.h"

namespace {

// Carries input to the active window as messages. int_set_idcmp creates or drops the UserPort,
// int_message fills a message and queues it there, and hle_int_input and hle_int_vblank decide
// which events deserve one. A message names the WindowPort as its reply port, so both senders
// first empty that port to reclaim what the program has answered. The tick shares int_ticks with
// int_free_messages: it holds the message still out and is cleared when that message is freed.
constexpr uint32_t IB = HLE_INTUITION_BASE;
constexpr uint32_t IECLASS_RAWKEY = 1, IECLASS_RAWMOUSE = 2, IECODE_NOBUTTON = 0xFF;

int32_t clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Screen mouse position moved by a relative event, kept on the screen; the
// window's position follows it.
void move_mouse(Machine* m, uint32_t w, int32_t dx, int32_t dy) {
    uint32_t s = hle_r32(m, w + WD_WSCREEN);
    // Limits the position to the screen: x 318 moved by 5 on a 320-pixel screen stops at 319.
    int32_t x = clamp(gfx_sext16(hle_r16(m, s + SC_MOUSEX)) + dx, 0, gfx_sext16(hle_r16(m, s + SC_WIDTH)) - 1);
    int32_t y = clamp(gfx_sext16(hle_r16(m, s + SC_MOUSEY)) + dy, 0, gfx_sext16(hle_r16(m, s + SC_HEIGHT)) - 1);
    hle_w16(m, s + SC_MOUSEX, uint32_t(x));
    hle_w16(m, s + SC_MOUSEY, uint32_t(y));
    // Relative to the window's corner, so it is negative when the pointer is left of or above the
    // window.
    hle_w16(m, w + WD_MOUSEX, uint32_t(x - gfx_sext16(hle_r16(m, w + WD_LEFTEDGE))));
    hle_w16(m, w + WD_MOUSEY, uint32_t(y - gfx_sext16(hle_r16(m, w + WD_TOPEDGE))));
}

void free_replied(Machine* m, uint32_t w) {
    if (uint32_t port = hle_r32(m, w + WD_WINDOWPORT)) int_free_messages(m, port);
}

}  // namespace

bool int_got(Machine* m, uint32_t a, const char* what) {
    if (!a) amiga_fatal(m, "intuition: no memory for %s", what);
    return a != 0;
}

void int_free_messages(Machine* m, uint32_t port) {
    uint32_t steps = 0;
    while (uint32_t msg = hle_rem_head(m, port + MP_MSGLIST)) {
        // Compared before the message is freed; if the address stayed in int_ticks, hle_int_vblank
        // would send no further tick.
        if (msg == m->hle.int_ticks) m->hle.int_ticks = 0;
        hle_free(m, msg, IM_SIZE);
        if (!hle_walk(m, &steps, port)) return;
    }
}

// Flags without a port make one, no flags with a port drop it, and in the remaining cases just the
// flags change.
int int_set_idcmp(Machine* m, uint32_t w, uint32_t flags) {
    hle_w32(m, w + WD_IDCMPFLAGS, flags);
    uint32_t port = hle_r32(m, w + WD_USERPORT);
    if (flags && !port) {
        port = hle_alloc(m, MP_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
        if (!int_got(m, port, "an IDCMP port")) return -1;
        // The port signals the running task, so the signal is allocated here and that task is
        // stored in MP_SIGTASK below.
        int sig = hle_exec_alloc_signal(m, -1);
        if (sig < 0) {
            hle_free(m, port, MP_SIZE);
            amiga_fatal(m, "intuition: no free signal for an IDCMP port");
            return -1;
        }
        hle_w8(m, port + LN_TYPE, NT_MSGPORT);
        hle_w8(m, port + MP_SIGBIT, uint32_t(sig));
        hle_w32(m, port + MP_SIGTASK, hle_r32(m, EXEC_THISTASK));
        hle_new_list(m, port + MP_MSGLIST, NT_MESSAGE);
        hle_w32(m, w + WD_USERPORT, port);
    } else if (!flags && port) {
        // The first node's successor is 0 when the list is empty, because the head then points at
        // the list's own tail field.
        if (hle_r32(m, hle_r32(m, port + MP_MSGLIST))) {
            amiga_fatal(m, "ModifyIDCMP(0) with messages still queued");
            return -1;
        }
        hle_exec_free_signal(m, int(hle_r8(m, port + MP_SIGBIT) & 31));
        hle_free(m, port, MP_SIZE);
        hle_w32(m, w + WD_USERPORT, 0);
    }
    return 0;
}

uint32_t int_message(Machine* m, uint32_t w, uint32_t cls, uint32_t code, uint32_t qualifier) {
    uint32_t port = hle_r32(m, w + WD_USERPORT);
    // No port is no error: the event is dropped and the caller gets 0.
    if (!port) return 0;
    uint32_t msg = hle_alloc(m, IM_SIZE, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!msg) {
        amiga_fatal(m, "intuition: no memory for an IntuiMessage");
        return 0;
    }
    hle_w8(m, msg + LN_TYPE, NT_MESSAGE);
    hle_w32(m, msg + MN_REPLYPORT, hle_r32(m, w + WD_WINDOWPORT));
    hle_w16(m, msg + MN_LENGTH, IM_SIZE);
    hle_w32(m, msg + IM_CLASS, cls);
    hle_w16(m, msg + IM_CODE, code);
    hle_w16(m, msg + IM_QUALIFIER, qualifier);
    // Copied from the window, so the mouse has to be moved before the message is made.
    hle_w16(m, msg + IM_MOUSEX, hle_r16(m, w + WD_MOUSEX));
    hle_w16(m, msg + IM_MOUSEY, hle_r16(m, w + WD_MOUSEY));
    hle_w32(m, msg + IM_IDCMPWINDOW, w);
    hle_put_msg(m, port, msg);
    return msg;
}

void hle_int_input(Machine* m) {
    uint32_t chain = m->cpu.a[0];
    // The handler takes the event chain in A0 and returns it in D0; this is set first so that the
    // early return below passes the chain on too.
    m->cpu.d[0] = chain;  // the events go on to later handlers unchanged
    uint32_t w = hle_r32(m, IB + IB_ACTIVEWINDOW);
    if (!w) return;
    free_replied(m, w);
    // InputEvent: ie_NextEvent 0, ie_Class 4, ie_Code 6, ie_Qualifier 8, ie_X 10, ie_Y 12.
    uint32_t steps = 0;
    for (uint32_t e = chain; e && !m->fatal && hle_walk(m, &steps, chain); e = hle_r32(m, e)) {
        uint32_t cls = hle_r8(m, e + IE_CLASS), code = hle_r16(m, e + IE_CODE), qual = hle_r16(m, e + IE_QUALIFIER);
        uint32_t idcmp = hle_r32(m, w + WD_IDCMPFLAGS);
        if (cls == IECLASS_RAWMOUSE) {
            // Moved even if the program asked for no mouse messages, so the positions in Screen
            // and Window stay current.
            move_mouse(m, w, gfx_sext16(hle_r16(m, e + IE_X)), gfx_sext16(hle_r16(m, e + IE_Y)));
            if (code == IECODE_NOBUTTON) {
                if ((idcmp & MOUSEMOVE) && (hle_r32(m, w + WD_FLAGS) & REPORTMOUSE))
                    int_message(m, w, MOUSEMOVE, IECODE_NOBUTTON, qual);
            } else if (idcmp & MOUSEBUTTONS) {
                int_message(m, w, MOUSEBUTTONS, code, qual);
            }
        } else if (cls == IECLASS_RAWKEY && (idcmp & RAWKEY)) {
            int_message(m, w, RAWKEY, code, qual);
        }
    }
}

void hle_int_vblank(Machine* m) {
    // Every fifth frame gives 10 ticks a second at 50 frames.
    if (m->frame_count % 5) return;
    uint32_t w = hle_r32(m, IB + IB_ACTIVEWINDOW);
    if (!w || !(hle_r32(m, w + WD_IDCMPFLAGS) & INTUITICKS)) return;
    // Has to come before the test of int_ticks: freeing the answered tick is what clears it.
    free_replied(m, w);
    if (m->hle.int_ticks) return;
    const HleInput& in = m->hle.input;
    // 0x2000 and 0x4000 are the right and left button bits of an event qualifier.
    uint32_t qual = in.qualifier | (in.last_right ? 0x2000 : 0) | (in.last_left ? 0x4000 : 0);
    m->hle.int_ticks = int_message(m, w, INTUITICKS, 0, qual);
}
