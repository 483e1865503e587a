// dos.library's ReadArgs and FreeArgs: a command line parsed against a
// template into the caller's array of longs, the values kept in one block of
// Amiga memory that FreeArgs gives back.
#pragma once
#include <cstdint>

struct Machine;

// ReadArgs: D1 template, D2 result array, D3 caller's RDArgs or 0; D0 = the
// RDArgs in use, or 0 with IoErr set. argblock is the running command's
// argument block (0 when no command runs), read when D3 supplies no text.
void hle_dos_readargs(Machine* m, uint32_t argblock);
// FreeArgs: D1 RDArgs; frees the block ReadArgs allocated (once).
void hle_dos_freeargs(Machine* m);
