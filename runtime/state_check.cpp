// What a loaded state may hold. A state of this build always passes; a
// damaged or forged one is refused before it reaches the machine, because
// every number the units later use as an index, a count, a position or a
// loop bound is checked here against its range, and the times against each
// other. The refusal names the section that holds the bad value.
#include "runtime/state.h"

#include <cstring>

#include "runtime/amiga.h"
#include "runtime/game.h"
#include "runtime/sched.h"

namespace {

const char* refuse(const char* section) {
    for (int i = 0; i < state_field_count; i++)
        if (std::strcmp(state_fields[i].name, section) == 0) return state_fields[i].message;
    return "not an Nuvaris state";
}

template <class T>
bool within(T v, long long lo, long long hi) {
    return static_cast<long long>(v) >= lo && static_cast<long long>(v) <= hi;
}

bool flag(uint8_t v) { return v <= 1; }

template <size_t N>
bool terminated(const char (&text)[N]) {
    return std::memchr(text, 0, N) != nullptr;
}

// The chipset's time follows the CPU's by less than a frame, the frame
// count is the number of frames the chipset has begun, and the beam line
// the scheduler keeps (with Paula's group) is the one that holds `done`.
const char* check_time(const Machine& x) {
    // Each of the three is compared with the frame count the other two
    // agree on, so the refusal names the one that is off.
    auto near = [&](uint64_t t, uint32_t frames) {
        const uint32_t f = uint32_t(t / SCHED_FRAME_CYCLES);
        return f == frames || f + 1 == frames;
    };
    const bool done_ok = near(x.done, x.frame_count), cycles_ok = near(x.cycles, x.frame_count);
    if (!done_ok && !cycles_ok) return refuse("frame_count");
    if (!done_ok) return refuse("done");
    if (!cycles_ok || x.done > x.cycles || x.cycles - x.done > SCHED_FRAME_CYCLES) return refuse("cycles");
    const PaulaState& p = x.paula;
    if (p.line >= SCHED_FRAME_LINES || p.line_begun > 1) return refuse("paula");
    // A line start that does not hold `done` is worked out afresh.
    const bool holds = x.done - p.line_start < SCHED_LINE_CYCLES;
    if (holds && (p.line_start % SCHED_LINE_CYCLES || p.line != p.line_start / SCHED_LINE_CYCLES % SCHED_FRAME_LINES))
        return refuse("paula");
    // The line's start events have run once the beam is past its first
    // cycle; at a frame's first cycle they are what counted the frame. A
    // wrong flag would run them again, or never, and the count would drift
    // from the beam until a later save of this machine failed to load.
    if (holds && x.done != p.line_start && !p.line_begun) return refuse("paula");
    const bool begun = holds ? p.line != 0 || x.done != p.line_start || p.line_begun
                             : x.done % SCHED_FRAME_CYCLES != 0;
    if (x.frame_count != uint32_t(x.done / SCHED_FRAME_CYCLES) + (begun ? 1u : 0u))
        return refuse(holds && p.line == 0 && x.done == p.line_start ? "paula" : "frame_count");
    return nullptr;
}

const char* check_cpu(const CpuState& c) {
    if (!flag(c.x) || !flag(c.n) || !flag(c.z) || !flag(c.v) || !flag(c.c) || !flag(c.stopped) || c.ipl_seen > 7)
        return refuse("cpu");
    return nullptr;
}

const char* check_copper(const CopperState& c) {
    if (!within(c.cop_state, COPPER_FETCH1, COPPER_WAIT_START) || !within(c.cop_hpos, 0, 256) || !flag(c.danger))
        return refuse("copper");
    return nullptr;
}

const char* check_denise(const DeniseState& d) {
    constexpr int END_X = 456;  // the line buffer's last drawn position + 1
    bool ok = within(d.line, 0, SCHED_FRAME_LINES - 1) && within(d.fetch_state, -1, 1) &&
              within(d.fetch_end, -1, 1024) && within(d.fetch_words, 0, 64) && within(d.pix_start, 0, 1024) &&
              (d.scroll_delay == 0 || d.scroll_delay == 8) && within(d.render_x, 0, END_X) &&
              within(d.draw_to, 0, END_X) && flag(d.lof_toggle) && flag(d.lace) && flag(d.capture_phase);
    for (const DeniseSprite& s : d.sprite)
        ok = ok && within(s.spr_state, SPRITE_IDLE, SPRITE_ACTIVE) && within(s.vstart, 0, 511) &&
             within(s.vstop, 0, 511) && within(s.armed, 0, 1);
    return ok ? nullptr : refuse("denise");
}

const char* check_paula(const PaulaState& p) {
    constexpr uint32_t MAX_PERIOD = 65536, MAX_LENGTH = 65536;
    // Per output frame: at most 74 colour clocks of four channels at full
    // volume, and the filter stages within that range.
    constexpr int32_t MIX_MAX = 1 << 22, LP_MAX = 1 << 24;
    bool ok = p.cck_rem <= 1 && p.resample_acc < 3546895 && within(p.mix_ticks, 0, 128) &&
              within(p.mix_left, -MIX_MAX, MIX_MAX) && within(p.mix_right, -MIX_MAX, MIX_MAX);
    for (int i = 0; i < 2; i++)
        ok = ok && within(p.lp_left[i], -LP_MAX, LP_MAX) && within(p.lp_right[i], -LP_MAX, LP_MAX);
    for (const PaulaChannel& c : p.aud)
        ok = ok && c.aud_on <= 1 && c.aud_phase <= 1 && c.aud_remain <= MAX_LENGTH && c.aud_count <= MAX_PERIOD;
    return ok ? nullptr : refuse("paula");
}

const char* check_cia(const CiaState& c, const char* section, bool clock) {
    bool ok = c.tod <= 0xFFFFFF && c.alarm <= 0xFFFFFF && c.tod_latch <= 0xFFFFFF && flag(c.tod_latched) &&
              flag(c.tod_halted) && c.icr <= 0x1F && c.icr_mask <= 0x1F;
    // CIA-A keeps the E clock of both: at most the capped wait, in cycles.
    if (clock) ok = ok && c.eclock_due <= 10u << 26 && c.eclock_rem <= (10u << 26) + 10;
    return ok ? nullptr : refuse(section);
}

const char* check_floppy(const FloppyState& f) {
    for (int d = 0; d < 4; d++)
        if (f.cylinder[d] >= DISK_CYLINDERS || !flag(f.change_latch[d]) || !flag(f.motor[d])) return refuse("floppy");
    return nullptr;
}

bool check_dos(const DosState& d) {
    bool ok = within(d.assign_count, 0, DOS_ASSIGNS) && within(d.volume_count, 0, DOS_VOLUMES) &&
              within(d.script_drive, -1, 3);
    for (const DosHandleSlot& s : d.slots)
        ok = ok && flag(s.in_use) && (s.drive < 4 || s.drive == DOS_DRIVE_NIL || s.drive == DOS_DRIVE_CONSOLE);
    for (const DosAssign& a : d.assigns) ok = ok && terminated(a.name) && a.drive < 4;
    for (const auto& name : d.drive_volume) ok = ok && terminated(name);
    for (const DosVolume& v : d.volumes) ok = ok && terminated(v.name);
    return ok;
}

// A continuation resumes by its kind; the interrupt kinds that end the
// interrupt carry the level and the INTREQ bit they serve, which become a
// shift.
bool check_frame(const HleFrame& f) {
    switch (f.kind) {
    case HLE_FRAME_INTERRUPT: case HLE_FRAME_SERVERS: case HLE_FRAME_SOFT:
        return f.irq.level <= 7 && f.irq.bit <= 15;
    case HLE_FRAME_INPUT: case HLE_FRAME_LIB_OPEN: case HLE_FRAME_FMT: return true;
    default: return false;
    }
}

const char* check_hle(const HleState& h) {
    bool ok = within(h.depth, 0, HLE_FRAMES);
    for (int i = 0; ok && i < h.depth; i++) ok = check_frame(h.frames[i]);
    ok = ok && within(h.soft_count, 0, HLE_SOFTS) &&
              within(h.stub_count, 0, HLE_STUBS) && within(h.input_events, 0, HLE_INPUT_SLOTS) &&
              within(h.input_delivering, 0, HLE_INPUT_SLOTS) && check_dos(h.dos);
    for (const HleAudioChannel& c : h.audio.ch) ok = ok && within(c.count, 0, HLE_AUDIO_QUEUE) && flag(c.allocated);
    return ok ? nullptr : refuse("hle");
}

// The drives' roles must be disks of this game in drives it has, with
// images in this machine.
const char* check_drives(const Machine* m, const Machine& x) {
    const int roles = game_def.disk_count < uint32_t(AMIGA_ROLES) ? int(game_def.disk_count) : AMIGA_ROLES;
    for (int d = 0; d < 4; d++) {
        const int role = x.drive_role[d];
        if (role == -1) continue;
        if (role < 0 || role >= roles || d >= game_def.drive_count) return refuse("drive_role");
        if (!m->roles[role].image) return "state was saved with different disk images";
    }
    return nullptr;
}

}  // namespace

const char* state_check(const Machine* m, const Machine& x) {
    if (const char* e = check_drives(m, x)) return e;
    if (const char* e = check_cpu(x.cpu)) return e;
    if (const char* e = check_time(x)) return e;
    if (const char* e = check_copper(x.copper)) return e;
    if (const char* e = check_denise(x.denise)) return e;
    if (const char* e = check_paula(x.paula)) return e;
    if (const char* e = check_cia(x.cia_a, "cia_a", true)) return e;
    if (const char* e = check_cia(x.cia_b, "cia_b", false)) return e;
    if (const char* e = check_floppy(x.floppy)) return e;
    if (const char* e = check_hle(x.hle)) return e;
    if (!within(x.key_head, 0, 63)) return refuse("key_head");
    if (!within(x.key_tail, 0, 63)) return refuse("key_tail");
    if (!within(x.load_count, 0, AMIGA_LOADS)) return refuse("load_count");
    return nullptr;
}
