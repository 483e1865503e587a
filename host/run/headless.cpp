// The headless run and what both run modes share around a run: boot,
// write-back of writable disks, shots, state files, the script step, the
// fatal report and the end-of-run lines.
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "host/media/disks.h"
#include "host/media/places.h"
#include "host/media/vouch.h"
#include "host/app/host.h"
#include "host/util/png.h"
#include "host/util/files.h"
#include "runtime/boot.h"
#include "runtime/game.h"
#include "runtime/rewind.h"
#include "runtime/run.h"
#include "runtime/state.h"

// Boots the machine and runs it frame by frame without a window, and holds the steps that the
// window mode also uses. In sdl_headless, disks are offered and checked, sdl_boot starts the
// machine, run_frames loops until a script, frame limit or fatal error yields a status, and
// sdl_end_run prints the totals and may alter that status. All of it works on the one global
// machine. Rewinding needs sdl_rewind_setup before the first captured frame.
const SdlRect sdl_capture = {0, 17, 320, 256};
RewindRing sdl_rewind;

// One buffer serves both saving and loading, so the two must not overlap. Being static, it also
// stays off the stack.
static uint8_t sdl_state_buf[STATE_BUFFER_SIZE];

void sdl_log(const char* text) {
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

// Anything but level 0 is counted as well as printed; sdl_headless reads the count to decide
// whether to boot at all.
void sdl_report_headless(int level, const char* text) {
    if (level == 0) {
        sdl_log(text);
        return;
    }
    std::fprintf(stderr, "%s\n", text);
    sdl_report_errors++;
}

void sdl_report_fatal() {
    // Both a failed boot and the end of a run may come here, and the report is printed once.
    if (sdl_fatal_shown) return;
    sdl_fatal_shown = 1;
    const CpuState& c = machine.cpu;
    std::fprintf(stderr, "fatal: %s\n", machine.fatal_msg);
#ifndef NDEBUG
    // Debug builds only: release output is compared byte for byte.
    if (machine.fatal_file) std::fprintf(stderr, "  raised at %s:%d\n", machine.fatal_file, int(machine.fatal_line));
#endif
    std::fprintf(stderr, "  PC %06X SR %04X  frame %u\n", c.pc, m68k_full_sr(c), machine.frame_count);
    std::fprintf(stderr, "  D %08X %08X %08X %08X %08X %08X %08X %08X\n", c.d[0], c.d[1], c.d[2], c.d[3], c.d[4],
                 c.d[5], c.d[6], c.d[7]);
    std::fprintf(stderr, "  A %08X %08X %08X %08X %08X %08X %08X %08X\n", c.a[0], c.a[1], c.a[2], c.a[3], c.a[4],
                 c.a[5], c.a[6], c.a[7]);
    std::fflush(stderr);
}

// The disks are attached and put in the drives before the processor starts, since the machine
// boots from them.
int sdl_boot(SdlNotice banner) {
    const int32_t* drives = sdl_disks_boot_drives();
    sdl_disks_attach(&machine, banner);
    for (int d = 0; d < 4; d++) amiga_insert(&machine, d, drives[d]);
    int r = -1;
    // A fatal error raised while attaching or inserting leaves r at -1, so no boot is tried. A
    // machine that has already started is reset instead of booted.
    if (!machine.fatal) r = machine.started ? amiga_reset(&machine) : amiga_boot(&machine);
    if (r < 0) {
        sdl_report_fatal();
        return -1;
    }
    return 0;
}

// Checks DF0 before touching the machine, so a refused reset leaves the running game as it was.
// Refusals go to the user through note.
int sdl_user_reset(SdlReport note) {
    int role = machine.drive_role[0];
    if (role < 0) {
        note(1, "Not reset: DF0 is empty");
        return -1;
    }
    // The optional drive set may be null and is tested before it is read. A disk from either set's
    // first drive will do.
    bool boots = role == game_def.drives[0] || (game_def.drives_optional && role == game_def.drives_optional[0]);
    if (!boots) {
        char text[160];
        std::snprintf(text, sizeof text, "Not reset: the game does not boot from %.60s in DF0",
                      game_def.disk_table[role].label);
        note(1, text);
        return -1;
    }
    // Built before the reset, so it names the frame at which the user asked, whatever the reset
    // does to the counter.
    char line[64];
    std::snprintf(line, sizeof line, "reset at frame %u", machine.frame_count);
    // A failed reset leaves its fatal error to stop the next frame.
    if (amiga_reset(&machine) < 0) return -1;
    sdl_log(line);
    note(0, "Machine reset");
    return 0;
}

// Called after each frame, so roles that are not writable or have not changed are passed over
// without any file work.
void sdl_flush_disks() {
    for (uint32_t i = 0; i < game_def.disk_count && i < AMIGA_ROLES; i++) {
        MachineRole& r = machine.roles[i];
        if (!r.writable || !r.dirty) continue;
        char path[1300];
        std::snprintf(path, sizeof path, "%s%s.adf", sdl_pref, game_def.disk_table[i].stem);
        if (!files_write(path, r.writable, AMIGA_DISK_SIZE)) std::fprintf(stderr, "cannot write %s\n", path);
        // Cleared even when the write failed, so the message comes once per change and not once
        // per frame.
        r.dirty = 0;
    }
}

int sdl_shot(const RunOptions* options, const char* name, SdlRect rect) {
    std::error_code ignored;
    // An error here is ignored because a missing folder shows up when the picture is written.
    std::filesystem::create_directories(options->shot_dir, ignored);
    char path[SDL_SHOT_PATH_MAX + 1];
    // The start-up made sure the folder leaves room for any shot's name.
    int length = std::snprintf(path, sizeof path, "%s/%s.png", options->shot_dir, name);
    // snprintf returns the length it wanted, so a value equal to the buffer size already means a
    // cut name, which must not be written to.
    if (length >= int(sizeof path) || sdl_png_write(path, &machine, rect) < 0) {
        std::fprintf(stderr, "cannot write %s\n", path);
        return -1;
    }
    std::printf("shot %s (frame %u, %d colours)\n", path, machine.frame_count, script_colours(&machine));
    std::fflush(stdout);
    return 0;
}

int sdl_state_save(const char* path, SdlReport report) {
    char text[1200];
    size_t length = state_save(&machine, sdl_state_buf);
    // A length of 0 means that no state was made, and then no file is written.
    if (length == 0 || !files_write(path, sdl_state_buf, length)) {
        std::snprintf(text, sizeof text, "cannot write the state %.1023s", path);
        report(1, text);
        return -1;
    }
    std::snprintf(text, sizeof text, "state saved to %.1023s (frame %u)", path, machine.frame_count);
    report(0, text);
    return 0;
}

// Returns null on success, else a short reason fit for a notification; the report gets the longer
// line with the path.
const char* sdl_state_load(const char* path, SdlReport report) {
    char text[1300];
    const char* why = nullptr;
    long n = files_read_into(path, sdl_state_buf, sizeof sdl_state_buf, &why);
    // This compares addresses, not text, so it holds only if files_read_into hands back that very
    // constant.
    if (n < 0 && why == FILES_NOT_REGULAR) {
        std::snprintf(text, sizeof text, "%.1023s: %s", path, why);
        report(1, text);
        return FILES_NOT_REGULAR;
    }
    if (n < 0) {
        std::snprintf(text, sizeof text, "no state at %.1023s", path);
        report(1, text);
        return "no state file";
    }
    // This is the runtime's state_load. It gets the number of bytes read, not the buffer's size,
    // as the rest may hold an earlier state.
    if (const char* e = state_load(&machine, sdl_state_buf, size_t(n))) {
        std::snprintf(text, sizeof text, "%.1023s: %s", path, e);
        report(1, text);
        return e;
    }
    std::snprintf(text, sizeof text, "state loaded from %.1023s (frame %u)", path, machine.frame_count);
    report(0, text);
    return nullptr;
}

void sdl_rewind_setup(int seconds) {
    // A script that rewinds needs the past whatever the setting says.
    if (sdl_script.text && script_uses(sdl_script.text, sdl_script.length, "rewind") && seconds < 60) seconds = 60;
    // Seconds become frames at 50 a second, so the 60-second minimum for a rewinding script asks
    // for 3000 frames. The byte limit is passed along with it.
    rewind_configure(&sdl_rewind, uint32_t(seconds) * 50, SDL_REWIND_BYTES);
}

// Returns -1 when a frame should run, otherwise the exit status. It loops because a script may
// give several commands between two frames.
int sdl_script_step(const RunOptions* options) {
    for (;;) {
        ScriptAnswer answer = script_tick(&sdl_script, &machine);
        // A command that stopped the machine ends the run with its status
        // before anything after it (a frame limit, a shot, a save) happens.
        if (machine.fatal) return 1;
        switch (answer) {
        case SCRIPT_RUN_FRAME: return -1;
        case SCRIPT_SHOT:
            // Script shots use the fixed rectangle, so their size does not depend on the view.
            if (sdl_shot(options, sdl_script.shot_name, sdl_capture) < 0) return 1;
            break;
        case SCRIPT_SAVE_STATE:
            if (sdl_state_save(options->state_path, sdl_report_headless) < 0) return 2;
            break;
        case SCRIPT_LOAD_STATE:
            if (sdl_state_load(options->state_path, sdl_report_headless)) return 2;
            break;
        case SCRIPT_REWIND:
            for (int i = 0; i < sdl_script.first; i++)
                if (const char* e = rewind_step(&sdl_rewind, &machine)) {
                    // i counts the steps already taken: a rewind of 10 that fails on its fourth
                    // step reports 3 frames. Those steps are not undone.
                    std::fprintf(stderr, "script error: line %d: rewind %d: %s after %d frames\n", sdl_script.line,
                                 sdl_script.first, e, i);
                    return 2;
                }
            break;
        case SCRIPT_ENDED: return 0;
        case SCRIPT_TIMEOUT: std::fprintf(stderr, "script timeout: %s\n", sdl_script.message); return 3;
        case SCRIPT_ERROR: std::fprintf(stderr, "script error: %s\n", sdl_script.message); return 2;
        default: break;
        }
    }
}

int sdl_end_run(const RunOptions* options, int status) {
    if (machine.fatal && !sdl_fatal_shown) sdl_report_fatal();
    if (machine.log_suppressed)
        std::printf("log: %u further messages not shown after %d kinds\n", machine.log_suppressed, AMIGA_LOG_KEYS);
    std::printf("frames %u, instructions %llu, cycles %llu, reads %d, loads %d\n", machine.frame_count,
                (unsigned long long)machine.insns, (unsigned long long)machine.cycles, machine.load_reads,
                machine.load_count);
    for (int i = 0; i < HLE_LIBS; i++) {
        const char* name = hle_library_name(uint32_t(i));
        int length = int(std::strcspn(name, "."));  // "exec" of "exec.library"
        // Slot j is the library vector at offset -6 * j, so slot 5 prints as -30. Slots without
        // calls are left out.
        for (int j = 0; j < HLE_SLOTS; j++)
            if (machine.hle.calls[i][j])
                std::printf("  %.*s -%d: %u calls\n", length, name, 6 * j, machine.hle.calls[i][j]);
    }
    std::fflush(stdout);
    // A run whose dump is lost has failed, whatever ended it.
    if (options->dump_path && !files_write(options->dump_path, machine.chip, AMIGA_CHIP_SIZE)) {
        std::fprintf(stderr, "cannot write %s\n", options->dump_path);
        // An earlier failure keeps its own status, so the first cause is not hidden.
        if (status == 0) status = 1;
    }
    return status;
}

// The script and the limit come before the frame, the capture and disk writes after it, so they
// work between whole frames.
static int run_frames(const RunOptions* options) {
    static uint32_t seen;
    for (;;) {
        if (options->script_path) {
            int r = sdl_script_step(options);
            if (r != -1) return r;
        }
        // Tested after the script, which thus still acts on the last frame. A limit of 0 means
        // none.
        if (options->frames && int32_t(machine.frame_count) >= options->frames) return 0;
        machine.hide_pointer = game_system_cursor(&machine);
        // A failed frame leaves at once, so the stopped machine is not put into the rewind ring.
        if (amiga_run_frame(&machine)) return 1;
        rewind_capture(&sdl_rewind, &machine);
        sdl_flush_disks();
        // Prints only when the count moved, and then the difference: from 40 to 43 prints 3.
        if (machine.access_count != seen) {
            std::fprintf(stderr, "ACCESS %u %u\n", machine.frame_count, machine.access_count - seen);
            seen = machine.access_count;
        }
    }
}

int sdl_headless(const RunOptions* options, int image_count, char** images) {
    for (int i = 0; i < image_count; i++) sdl_disks_offer(images[i], 0, sdl_report_headless);
    sdl_places_offer(sdl_report_headless);
    // Tested after all images are offered, so the user sees every complaint in one run.
    if (sdl_report_errors) {
        // Images the catalogue does not know: what to add to use them.
        sdl_vouch_print(stderr);
        return 2;
    }
    if (!sdl_disks_ready()) {
        char missing[256];
        sdl_disks_missing(missing, sizeof missing);
        std::fprintf(stderr, "%s is missing: %s\n", game_def.title, missing);
        return 2;
    }
    if (sdl_boot(sdl_log) < 0) return 1;
    // Zero seconds keeps no past unless the script rewinds, which raises it.
    sdl_rewind_setup(0);
    int status = run_frames(options);
    // A fatal frame leaves run_frames before its own flush, so its disk changes are written here.
    sdl_flush_disks();
    return sdl_end_run(options, status);
}
