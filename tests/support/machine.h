// Machines for tests: one built as at boot for native calls, or one booted
// from a boot block of test code that runs as the boot block would, with
// A6 = ExecBase; and the machine's log lines captured.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/amiga.h"
#include "tests/support/files.h"

// A machine booted from a disk whose first bytes are boot (the 12-byte
// header included); DF0 holds role 0.
Machine* boot_machine(const std::vector<uint8_t>& boot);
// Runs frames until n have run or a fatal error stops them.
void run_frames(Machine* m, int n);
// Calls a library vector natively, as a JSR from return_to would.
void call_vector(Machine* m, uint32_t number, uint32_t offset, uint32_t return_to = 0x2000);
// Log lines of the machine since the last call.
std::vector<std::string> take_log();

// A fresh machine with the system built as at boot, for native calls
// (allocated with new, never freed by the tests).
Machine* test_machine();
// Bytes free for allocation across chip and slow RAM: whether a failed
// operation gave back everything it took.
uint32_t test_free_bytes(Machine* m);
