// Save states are not built yet: both directions refuse with a text.
#include "runtime/state.h"

#include "runtime/amiga.h"

size_t state_save(Machine*, uint8_t*) { return 0; }

const char* state_load(Machine*, const uint8_t*, size_t) {
    return "save states are not supported yet";
}
