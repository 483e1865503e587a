// Machines booted from a boot block of test code, for the Kickstart
// replacement's tests: the code runs as the boot block would, with A6 =
// ExecBase, and the tests read what it left in memory.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "runtime/amiga.h"

std::vector<uint8_t> fixture_bytes(const std::string& path);
// A machine booted from a disk whose first bytes are boot (the 12-byte
// header included); DF0 holds role 0.
Machine* boot_machine(const std::vector<uint8_t>& boot);
// Runs frames until n have run or a fatal error stops them.
void run_frames(Machine* m, int n);
// Calls a library vector natively, as a JSR from return_to would.
void call_vector(Machine* m, uint32_t number, uint32_t offset, uint32_t return_to = 0x2000);
// Log lines of the machine since the last call.
std::vector<std::string> take_log();
