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
// Calls a library vector natively, as a JSR from return_to would.
void call_vector(Machine* m, uint32_t number, uint32_t offset, uint32_t return_to = 0x2000);
// A machine booted from a boot block that only loops (BRA.S to itself): the
// system up and idle, for calling the libraries natively.
Machine* idle_machine();
// An idle machine and the calls the native tests make on it.
struct LibraryMachine {
    Machine* m = idle_machine();
    CpuState& c = m->cpu;
    // A vector of library number n called natively; its D0.
    uint32_t lib_call(uint32_t number, uint32_t offset) {
        call_vector(m, number, offset);
        return c.d[0];
    }
    // exec's AvailMem(MEMF_ANY): whether a call gave back what it took.
    uint32_t avail() {
        c.d[1] = 0;
        return lib_call(0, 216);
    }
};
// Runs frames until n have run or a fatal error stops them.
void run_frames(Machine* m, int n);
// Log lines of the machine since the last call.
std::vector<std::string> take_log();

// A fresh machine with the system built as at boot, for native calls
// (allocated with new, never freed by the tests).
Machine* test_machine();
// Bytes free for allocation across chip and slow RAM: whether a failed
// operation gave back everything it took.
uint32_t test_free_bytes(Machine* m);
