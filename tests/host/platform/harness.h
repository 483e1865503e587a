// Runs the program's real window in the test process: under a private
// Xvfb, with a fresh preference folder, and with callbacks at fixed points
// of every iteration of the loop. The program keeps process-wide state (the
// options, the disk set, the script), so each test runs in its own process,
// as CTest runs them.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/platform/window.h"

struct Harness {
    std::string pref;                 // the preference folder, made empty
    std::vector<std::string> args;    // after --pref: images and options
    // Each gets the loop and the iteration's number (from 0).
    std::function<void(WindowLoop*, int)> before_events, before_frame, after_frame, after_picture, after_draw;
    int quit_after = 0;               // push a quit event at this iteration (0: never)
    bool no_overlays = false;         // hide the menu's welcome box, banner, notes and disk light
    // Frame skip as settings.ini says; otherwise off, so that a busy
    // machine cannot leave out the presents a test reads back.
    bool frame_skip = false;

    explicit Harness(const std::string& name);
    // sdl_main with the arguments; its exit status.
    int run();
};

// Skips the test when no X server can be started.
#define NEED_DISPLAY()                                        \
    do {                                                      \
        std::string why = xvfb_start();                       \
        if (!why.empty()) GTEST_SKIP() << why;                \
    } while (0)

// The drawable's pixels, top row first, as 0x00RRGGBB.
std::vector<uint32_t> read_window(WindowLoop* w, int* width, int* height);
void write_png(const std::string& path, const std::vector<uint32_t>& pixels, int width, int height);
void push_key(int scancode, bool down, uint16_t mod = 0, bool repeat = false);
void push_quit();

// The joyprobe's records in Amiga memory.
struct ProbeRecord {
    uint16_t joy1dat, potgor;
    uint8_t pra;
    uint16_t joy0dat;
};
// Frames recorded so far (0 before the program runs).
uint32_t probe_count();
ProbeRecord probe_record(uint32_t index);
// The JOY1DAT value of a port byte (up, down, left, right bits).
uint16_t joy_word(int bits);

std::string slurp(const std::string& path);
void write_text(const std::string& path, const std::string& text);

// Iterations until the joyprobe records frames (boot, CLI, LoadSeg).
constexpr int PROBE_BOOT_LIMIT = 400;
// Runs the probe program on `disk` until it records frames, then hands each
// iteration to `step` (before the events) and, when given, to `after` (after
// the frame) with its number counted from there; quits when step returns
// false, or when the probe never starts.
void run_probe(Harness& h, const std::string& disk, std::function<bool(WindowLoop*, int)> step,
               std::function<void(WindowLoop*, int)> after = nullptr);

// Interleaved stereo samples as SDL's disk driver wrote them to a file.
std::vector<int16_t> read_samples(const std::string& path);
// The stereo frames that are not silent, in order: what was sent and what
// played compare once the device's and the queue's padding is left out.
std::vector<int16_t> sounding(const std::vector<int16_t>& samples);
