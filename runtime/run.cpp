// The frame loop. Until it is built a frame is a fatal error, so that no
// run pretends to have executed anything.
#include "runtime/run.h"

#include "runtime/amiga.h"

int amiga_run_frame(Machine* m) {
    amiga_fatal(m, "the frame loop is not built yet");
    return 1;
}
