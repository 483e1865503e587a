// What every device shares: the table exec finds devices in, and the one
// BeginIO/AbortIO path with its reply.
#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"
#include "runtime/kickstart/os/lvo.h"

namespace {

// The unit number is the drive number and the index into hle_td_units, so the bound check must
// come before the lookup.
int32_t td_open(Machine* m, uint32_t io, uint32_t unit) {
    if (unit > 3) return HLE_NO_UNIT;
    hle_device_opened(m, io, HLE_TD_BASE, hle_td_units[unit]);
    return 0;
}

bool td_perform(Machine* m, uint32_t io) {
    hle_td_io(m, io);
    return true;
}

int32_t input_open(Machine* m, uint32_t io, uint32_t unit) {
    if (unit != 0) return HLE_NO_UNIT;
    hle_input_open(m);
    hle_device_opened(m, io, HLE_INPUT_BASE, 0);
    return 0;
}

bool input_perform(Machine* m, uint32_t io) {
    hle_input_io(m, io);
    return true;
}

// Channels are allocated by key, so every unit opens.
int32_t audio_open(Machine* m, uint32_t io, uint32_t) { return hle_audio_open(m, io); }

// A false result means the request is still in progress; hle_device_begin_io then sends no reply
// for it.
bool audio_perform(Machine* m, uint32_t io) { return hle_audio_io(m, io) != 0; }

}  // namespace

// The order of the rows matters: hle_td_call, hle_in_call and hle_audio_call pick rows 0, 1 and 2
// by position. A null abort entry means AbortIO has nothing to cancel.
const HleDevice hle_devices[] = {
    {"trackdisk.device", HLE_TD_BASE, td_open, td_perform, nullptr},
    {"input.device", HLE_INPUT_BASE, input_open, input_perform, nullptr},
    {"audio.device", HLE_AUDIO_BASE, audio_open, audio_perform, hle_audio_abort},
};
const int hle_device_count = int(sizeof hle_devices / sizeof hle_devices[0]);

const HleDevice* hle_device_at(uint32_t base) {
    for (const HleDevice& d : hle_devices)
        if (d.base == base) return &d;
    return nullptr;
}

// Returns whether the request finished during the call. A finished request is replied to unless
// the caller set IOF_QUICK, since a quick caller reads the result from the request itself; after a
// fatal stop no message is sent either.
bool hle_device_begin_io(Machine* m, const HleDevice* device, uint32_t io) {
    if (!device->perform(m, io)) return false;
    if (!m->fatal && !(hle_r8(m, io + IO_FLAGS) & IOF_QUICK)) hle_reply_msg(m, io);
    return true;
}

HleResult hle_device_call(Machine* m, const HleDevice* device, uint32_t offset) {
    uint32_t io = m->cpu.a[1];
    switch (offset) {
    case DEV_BeginIO: hle_device_begin_io(m, device, io); return HLE_RETURNED;
    case DEV_AbortIO:
        if (device->abort) device->abort(m, io);
        // D0 is 0 whether or not the device has an abort function.
        m->cpu.d[0] = 0;
        return HLE_RETURNED;
    default: return HLE_NOT_IMPLEMENTED;
    }
}

HleResult hle_td_call(Machine* m, uint32_t offset) { return hle_device_call(m, &hle_devices[0], offset); }
HleResult hle_in_call(Machine* m, uint32_t offset) { return hle_device_call(m, &hle_devices[1], offset); }
HleResult hle_audio_call(Machine* m, uint32_t offset) { return hle_device_call(m, &hle_devices[2], offset); }
