// Boot and reset without a ROM, and disk insertion.
#pragma once

struct Machine;

// 0, or -1 with the reason in fatal_msg.
int amiga_boot(Machine* m);
int amiga_reset(Machine* m);
// Puts role (or -1 for none) into drive 0-3.
void amiga_insert(Machine* m, int drive, int role);
