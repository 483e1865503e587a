// The host side of the sound: Paula's 48 kHz stereo ring handed to the audio
// device after every frame, as the machine made it ("original") or through a
// crossfeed ("modern"), with the device's queue kept short.
#pragma once
#include <SDL.h>

#include <cstdint>

struct Machine;

extern const char* const sdl_stereo_choices[3];

// count stereo frames (left, right; at most 4096) of the ring: returns
// frames itself when modern is 0, else the crossfed copy.
const int16_t* sdl_stereo_mix(const int16_t* frames, int count, int modern);

// What one push did, for tests and measurements.
struct StereoPush {
    uint32_t sent;     // frames queued
    uint32_t skipped;  // frames of a backlog dropped (more than the ring)
    uint32_t trimmed;  // frames dropped because the device queue was long
    uint32_t padded;   // frames of silence put first because it ran dry
    int chunks;        // pieces queued (at most two)
};

// The output: a device, or 0 (silent), and the ring position already sent.
struct StereoOut {
    SDL_AudioDeviceID device;
    uint32_t consumed;
    int primed;        // something was sent: a dry queue is now an underrun
    int volume;        // 0-100 (percent); sdl_stereo_open sets 100
    int muted;
};

// The device queue's bounds in frames: refilled with silence to a frame and
// a half when below one PAL frame's worth, so that one late frame does not
// run it dry; never left above three.
constexpr uint32_t STEREO_QUEUE_LOW = 960;
constexpr uint32_t STEREO_QUEUE_REFILL = 1440;
constexpr uint32_t STEREO_QUEUE_MAX = 2880;

// The bounds a push keeps: below `low` (before the push) the queue is
// refilled with silence to `refill`, and new frames that would take it past
// `max` are dropped. `pad` 0 leaves the refill out for this push.
struct StereoMarks {
    uint32_t low, refill, max;
    int pad;
};
constexpr StereoMarks STEREO_MARKS = {STEREO_QUEUE_LOW, STEREO_QUEUE_REFILL, STEREO_QUEUE_MAX, 1};
// The bounds while every level-th frame is presented and a present
// typically takes present_ns. The next push comes only after the present,
// so before the push that precedes one the queue is kept at least the
// present's length plus 15 ms (the device takes a whole buffer at once, and
// presents vary); the lower bound stops rising at 80 ms. Between presents
// the frames' sound arrives in bursts, a frame a period on average: the
// upper bound leaves room for level + 1 frames above the lower one (at most
// four), or the queue would be trimmed at the top and refilled with silence
// at the bottom of each swing. At level 1 with presents of up to 5 ms these
// are the usual bounds.
constexpr uint32_t STEREO_SKIP_LOW_MAX = 3840;
StereoMarks sdl_stereo_marks(uint64_t present_ns, int level);

// Opens the default device (48 kHz, S16, stereo, no callback) and starts
// it; without one the program runs silent (device 0).
void sdl_stereo_open(StereoOut* out);
void sdl_stereo_close(StereoOut* out);
// Sends the frames the machine made since the last push, at the output's
// volume. compress 2 (fast-forward at 2x) plays them in half the time: each
// pair of frames is averaged into one, so the sound runs on, an octave up;
// an odd frame left over waits for the next push.
StereoPush sdl_stereo_push(StereoOut* out, const Machine* m, int modern, const StereoMarks& marks = STEREO_MARKS,
                           int compress = 1);
// Catches up with the ring without sending (fast-forward, a paused game
// coming back).
void sdl_stereo_skip(StereoOut* out, const Machine* m);
// The device's queue in frames.
uint32_t sdl_stereo_queued(const StereoOut* out);
