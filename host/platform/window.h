// The window mode's loop state, shared by the loop's units, and the probe
// through which tests and measurements watch an iteration.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "host/app/host.h"
#include "host/platform/frameskip.h"
#include "host/platform/pacing.h"
#include "host/platform/runahead.h"
#include "host/platform/stereo.h"

struct WindowLoop {
    const RunOptions* options;
    SDL_Window* window;
    SDL_GLContext context;
    StereoOut audio;

    int mouse_in_window;
    float mouse_x, mouse_y;     // window coordinates
    int left, right;            // host buttons
    float acc_x, acc_y;         // relative motion in Amiga pixels

    // Applied host states; -1 until first set.
    int relative, grab, fullscreen, cursor;

    // Per iteration.
    int quit, offered, replaced;
    int fast;                   // fast-forward held or toggled this iteration
    int fast_toggled;           // the toggle command's state
    int speed;                  // frames per host frame; 0 as fast as possible
    int rewinding;              // the rewind key held this iteration
    int rewind_stuck;           // ... and there was nothing more to take back
    int rewind_choice;          // the setting the past was kept for; -1 at start
    RunAhead ahead;             // the machine saved while frames run ahead
    int ahead_frames;           // frames run ahead in the last iteration

    Pacing pacing;
    FrameSkip skip;
    int script_result;          // -1 while the script goes on
    int status;                 // the exit status once the loop ends
    int ended;

    // What the last iteration did, for tests and measurements.
    uint32_t iterations;
    uint32_t frames_run;        // emulated frames in the last iteration
    int presented;              // the last iteration presented its picture
    StereoPush push;
    uint64_t emulate_ns, present_ns, sleep_ns;
    uint64_t work_ns;           // the last iteration before its present
};

// Called at fixed points of every iteration when set: before the events
// are taken, once they and the host state are done (before the frame),
// after the emulated frames (and the audio push), after the game picture
// is drawn, after the menu is drawn over it, before the swap, and after the
// swap. On an iteration whose present is skipped only before_events,
// before_frame, after_frame and after_draw are called (presented is 0).
struct WindowProbe {
    void (*before_events)(WindowLoop* loop, void* user);
    void (*before_frame)(WindowLoop* loop, void* user);
    void (*after_frame)(WindowLoop* loop, void* user);
    void (*after_picture)(WindowLoop* loop, void* user);
    void (*after_draw)(WindowLoop* loop, void* user);
    void (*after_swap)(WindowLoop* loop, void* user);
    void* user;
};
extern WindowProbe sdl_window_probe;

// The window's report callbacks.
void sdl_report_window(int level, const char* text);
void sdl_report_given(int level, const char* text);
void sdl_banner_window(const char* text);

// One event of the loop (window_events.cpp).
void window_event(WindowLoop* w, const SDL_Event* e);
// Releases the Amiga keys that host keys hold down (the menu opened).
void window_release_keys();
// Boot with the disk set's images; 0, or -1 after a fatal boot.
int window_boot(WindowLoop* w, int replaced);
