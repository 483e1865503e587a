// What the host's units share: the machine, the preference folder, the run
// options, the report callbacks and the wrappers both run modes use.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/amiga.h"
#include "runtime/rewind.h"
#include "runtime/script.h"

// A report: level 0 information, otherwise an error or warning.
using SdlReport = void (*)(int level, const char* text);
// A notice line (the disk set's banner).
using SdlNotice = void (*)(const char* text);

struct RunOptions {
    int headless;
    int frames;             // --frames, 0 none
    const char* script_path;
    const char* shot_dir;
    const char* state_path;
    const char* dump_path;
    int no_sprites;
    int no_crt;
    int scale;              // 0 when not given
};

struct SdlRect {
    int x, y, w, h;
};

constexpr int SDL_MAX_IMAGES = 16;
// The longest path of a shot: the shot folder, "/", the name and ".png".
constexpr size_t SDL_SHOT_PATH_MAX = 1279;

extern Machine machine;
extern char sdl_pref[1024];
extern ScriptState sdl_script;
extern int sdl_report_errors;
extern int sdl_booted;
extern int sdl_fatal_shown;
// The fixed rectangle of the frame buffer that script shots capture.
extern const SdlRect sdl_capture;
// The recent past for rewind, captured after every frame while configured.
extern RewindRing sdl_rewind;
// The most memory rewind keeps, whatever its length in seconds.
constexpr size_t SDL_REWIND_BYTES = size_t(64) << 20;

int sdl_main(int argc, char** argv);
void sdl_log(const char* text);
void sdl_report_headless(int level, const char* text);
void sdl_report_fatal();
int sdl_boot(SdlNotice banner);
// A reset the user asks for: done only when DF0 holds a disk the game boots
// from; the outcome goes to note. 0 when the machine was reset.
int sdl_user_reset(SdlReport note);
void sdl_flush_disks();
int sdl_shot(const RunOptions* options, const char* name, SdlRect rect);
int sdl_state_save(const char* path, SdlReport report);
const char* sdl_state_load(const char* path, SdlReport report);
// Keeps seconds of the past (0: off), or 60 when the script rewinds.
void sdl_rewind_setup(int seconds);
int sdl_script_step(const RunOptions* options);
// The end of a run in either mode: fatal report, statistics, dump.
int sdl_end_run(const RunOptions* options, int status);
int sdl_headless(const RunOptions* options, int image_count, char** images);
// The window mode; returns the exit status.
int sdl_window(const RunOptions* options, int image_count, char** images);
// The scancode that opens the menu.
uint16_t sdl_menu_key();
