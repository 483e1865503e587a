// The frame loop: one PAL frame of CPU slices, interrupts and traps; and
// the host's input injectors.
#pragma once
#include <cstdint>

struct Machine;

// Runs one frame; non-zero when a fatal error stopped it.
int amiga_run_frame(Machine* m);

// Runs the CPU from its registers: at most `max` instructions while
// cycles < until, stopping before anything only the frame loop decides (the
// trap region, STOP, a due interrupt, a hook after the first instruction).
// Returns 1 when the CPU is stopped.
int amiga_run_cpu(Machine* m, int max, uint64_t until);

// Queues a key event (Amiga raw code); dropped when the queue is full.
void amiga_key(Machine* m, int code, int released);
// Moves the mouse counters (wrapping at 8 bits) and sets the buttons.
void amiga_mouse(Machine* m, int dx, int dy, int left, int right);
// Sets a port's joystick byte: bit 0 up, 1 down, 2 left, 3 right, 4 fire,
// 5 second button. Opposite directions held together cancel.
void amiga_joystick(Machine* m, int port, int bits);
