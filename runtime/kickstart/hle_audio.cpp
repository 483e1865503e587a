// audio.device. Not built yet: opening it and every call are refused.
#include "runtime/amiga.h"
#include "runtime/kickstart/hle.h"
#include "runtime/kickstart/hle_libs.h"

// Stands in for audio.device: an open or a request raises a fatal, while build, abort and
// interrupt do nothing.
int hle_audio_call(Machine*, uint32_t) { return -1; }
void hle_audio_build(Machine*) {}

int32_t hle_audio_open(Machine* m, uint32_t) {
    amiga_fatal(m, "OpenDevice(\"audio.device\") is not implemented yet");
    return -1;
}

int hle_audio_io(Machine* m, uint32_t io) {
    // Offset 28 is io_Command in an IORequest.
    amiga_fatal(m, "audio.device command %u is not implemented", hle_r16(m, io + 28));
    return 1;
}

void hle_audio_abort(Machine*, uint32_t) {}
void hle_audio_interrupt(Machine*, uint32_t) {}
