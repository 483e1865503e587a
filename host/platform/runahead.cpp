// Run-ahead: see runahead.h. The save is a plain copy of the state's
// sections (no file header, no checks): it goes back into the same machine
// a few milliseconds later.
#include "host/platform/runahead.h"

#include <cstring>

#include "host/platform/pacing.h"
#include "runtime/chipset/denise.h"
#include "runtime/state.h"

namespace {

// The saved sections, back to back in buffer, copied out of the machine
// record or back into it.
void sections(Machine* m, uint8_t* buffer, bool into_record) {
    uint8_t* record = reinterpret_cast<uint8_t*>(m);
    for (int i = 0; i < state_field_count; i++) {
        uint8_t* field = record + state_fields[i].offset;
        size_t n = state_fields[i].length;
        std::memcpy(into_record ? field : buffer, into_record ? buffer : field, n);
        buffer += n;
    }
}

} // namespace

void sdl_runahead_begin(RunAhead* r, Machine* m) {
    r->saved.resize(state_size);
    sections(m, r->saved.data(), false);
    std::memcpy(r->roles, m->roles, sizeof r->roles);
    for (int i = 0; i < AMIGA_ROLES; i++) {
        MachineRole& role = m->roles[i];
        if (!role.writable) continue;
        r->disks[i].assign(role.writable, role.writable + AMIGA_DISK_SIZE);
        role.image = role.writable = r->disks[i].data();
    }
    r->access_count = m->access_count;
    r->fatal = m->fatal;
    std::memcpy(r->fatal_msg, m->fatal_msg, sizeof r->fatal_msg);
    std::memcpy(r->log_keys, m->log_keys, sizeof r->log_keys);
    r->log_key_count = m->log_key_count;
    r->log_suppressed = m->log_suppressed;
    r->log = m->log;
    m->log = nullptr;
    r->active = 1;
}

void sdl_runahead_end(RunAhead* r, Machine* m) {
    if (!r->active) return;
    sections(m, r->saved.data(), true);
    denise_forget_lines(m);  // the frame buffer holds the rows of the frames run ahead
    std::memcpy(m->roles, r->roles, sizeof m->roles);
    m->access_count = r->access_count;
    m->fatal = r->fatal;
    std::memcpy(m->fatal_msg, r->fatal_msg, sizeof m->fatal_msg);
    std::memcpy(m->log_keys, r->log_keys, sizeof m->log_keys);
    m->log_key_count = r->log_key_count;
    m->log_suppressed = r->log_suppressed;
    m->log = r->log;
    r->active = 0;
}

int sdl_runahead_frames(RunAhead* r, int setting, uint64_t emulate_ns, int* lowered) {
    *lowered = 0;
    if (setting != r->setting) r->setting = setting, r->cut = 0, r->slow = 0;
    int frames = setting - r->cut;
    // Half the period for all the frames of an iteration leaves the picture
    // and the sleep their share; a second of iterations over it takes one
    // frame off.
    if (frames > 0 && emulate_ns > PACING_FRAME_NS / 2) {
        if (++r->slow >= 50) {
            r->cut++;
            r->slow = 0;
            *lowered = 1;
            frames--;
        }
    } else {
        r->slow = 0;
    }
    return frames;
}
