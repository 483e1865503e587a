// Input from the host, stored where the CIAs and the register file read
// it. Called between frames.
#include "runtime/amiga.h"
#include "runtime/run.h"

void amiga_key(Machine* m, int code, int released) {
    int next = (m->key_tail + 1) & 63;
    if (next == m->key_head) return;  // full: 63 events waiting
    m->keys[m->key_tail & 63] = uint8_t((code & 0x7F) | (released ? 0x80 : 0));
    m->key_tail = next;
}

void amiga_mouse(Machine* m, int dx, int dy, int left, int right) {
    PaulaState& p = m->paula;
    p.mouse_x = uint8_t(p.mouse_x + dx);
    p.mouse_y = uint8_t(p.mouse_y + dy);
    p.mouse_left = left != 0;
    p.mouse_right = right != 0;
}

void amiga_joystick(Machine* m, int port, int bits) {
    uint8_t j = uint8_t(bits);
    // A stick cannot point both ways at once; a keyboard mapping can.
    if ((j & 0x03) == 0x03) j &= uint8_t(~0x03);
    if ((j & 0x0C) == 0x0C) j &= uint8_t(~0x0C);
    m->paula.joy[port & 1] = j;
}
