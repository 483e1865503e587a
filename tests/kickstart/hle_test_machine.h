// A machine for the Kickstart replacement's native tests: the record with
// its memory ready for allocations, and the free memory count that tells
// whether a failed operation gave back everything it took.
#pragma once
#include <cstdint>

struct Machine;

// A fresh machine (allocated with new, never freed by the tests).
Machine* test_machine();
// Bytes free for allocation across chip and slow RAM.
uint32_t test_free_bytes(Machine* m);
