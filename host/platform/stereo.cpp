// Audio output: the push of Paula's ring to the device after each frame,
// the "modern" crossfeed (each side also hears the other through a one-pole
// low-pass, the direct path through a bass shelf, gain 1 for a centred
// sound), and the bounds on the device's queue that keep sound and picture
// together over a long game.
#include "host/platform/stereo.h"

#include <cstdio>
#include <cstring>

#include "runtime/amiga.h"

const char* const sdl_stereo_choices[3] = {"original", "modern", nullptr};

struct StereoFilter {
    double a0, a1, b0, b1, b2, g;
    double x[2], s[2], t[2]; // previous input, cross path, direct path; left and right
    bool coeffs_loaded;
    bool states_valid;
};

static StereoFilter stereo;
static int16_t stereo_out[PAULA_RING * 2];

static int16_t clamp16(double v) {
    if (v > 32767.0) return 32767;
    if (v < -32768.0) return -32768;
    return int16_t(v);
}

const int16_t* sdl_stereo_mix(const int16_t* frames, int count, int modern) {
    if (!modern) {
        stereo.states_valid = false;
        return frames;
    }
    StereoFilter& f = stereo;
    if (!f.coeffs_loaded) {
        f.a0 = 0.040252368159273924;
        f.a1 = 0.9124428864011084;
        f.b0 = 0.9721383503893737;
        f.b1 = -0.8779114208568993;
        f.b2 = 0.8779114208568993;
        f.g = 0.812005663461717;
        f.coeffs_loaded = true;
    }
    if (!f.states_valid) {
        std::memset(f.x, 0, sizeof f.x);
        std::memset(f.s, 0, sizeof f.s);
        std::memset(f.t, 0, sizeof f.t);
        f.states_valid = true;
    }
    for (int i = 0; i < count; i++) {
        for (int c = 0; c < 2; c++) {
            double x = frames[2 * i + c];
            f.t[c] = f.b0 * x + f.b1 * f.x[c] + f.b2 * f.t[c];
            f.s[c] = f.a0 * x + f.a1 * f.s[c];
            f.x[c] = x;
        }
        stereo_out[2 * i] = clamp16(f.g * (f.t[0] + f.s[1]));
        stereo_out[2 * i + 1] = clamp16(f.g * (f.t[1] + f.s[0]));
    }
    return stereo_out;
}

void sdl_stereo_open(StereoOut* out) {
    *out = {};
    out->volume = 100;
    SDL_AudioSpec want = {}, have = {};
    want.freq = 48000;
    want.format = AUDIO_S16LSB;
    want.channels = 2;
    want.samples = 512;
    out->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!out->device) {
        std::fprintf(stderr, "audio: %s; running without sound\n", SDL_GetError());
        return;
    }
    SDL_PauseAudioDevice(out->device, 0);
}

void sdl_stereo_close(StereoOut* out) {
    if (out->device) SDL_CloseAudioDevice(out->device);
    out->device = 0;
}

uint32_t sdl_stereo_queued(const StereoOut* out) {
    return out->device ? SDL_GetQueuedAudioSize(out->device) / 4 : 0;
}

void sdl_stereo_skip(StereoOut* out, const Machine* m) { out->consumed = m->paula.sample_count; }

StereoMarks sdl_stereo_marks(uint64_t present_ns, int level) {
    // Frames of 48 kHz in a span of nanoseconds, rounded down.
    uint64_t low = present_ns * 48 / 1000000 + 720;
    uint32_t swing = level < 1 ? 1920 : level > 3 ? 3840 : uint32_t(960 * level + 960);
    StereoMarks k = STEREO_MARKS;
    k.low = uint32_t(low < STEREO_QUEUE_LOW ? STEREO_QUEUE_LOW : low > STEREO_SKIP_LOW_MAX ? STEREO_SKIP_LOW_MAX : low);
    k.refill = k.low + 480;
    k.max = k.low + swing;
    return k;
}

// The volume as a factor of 1/65536: the square of the level, so that half
// way sounds about half as loud.
static int32_t stereo_gain(const StereoOut* out) {
    if (out->muted) return 0;
    int v = out->volume < 0 ? 0 : out->volume > 100 ? 100 : out->volume;
    return int32_t(v * v * 65536 / 10000);
}

// Queues count frames at the output's volume.
static void stereo_queue(StereoOut* out, const int16_t* frames, uint32_t count) {
    static int16_t scaled[PAULA_RING * 2];
    int32_t gain = stereo_gain(out);
    if (gain != 65536) {
        for (uint32_t i = 0; i < 2 * count; i++) scaled[i] = int16_t((int32_t(frames[i]) * gain) >> 16);
        frames = scaled;
    }
    SDL_QueueAudio(out->device, frames, count * 4);
}

StereoPush sdl_stereo_push(StereoOut* out, const Machine* m, int modern, const StereoMarks& marks, int compress) {
    StereoPush r = {};
    uint32_t produced = m->paula.sample_count;
    uint32_t available = produced - out->consumed;
    if (available > uint32_t(PAULA_RING)) {
        r.skipped = available;
        out->consumed = produced;
        return r;
    }
    if (!out->device) {
        out->consumed = produced;
        return r;
    }
    if (compress == 2) {
        available &= ~1u;
        produced = out->consumed + available;
    }
    uint32_t playing = compress == 2 ? available / 2 : available;
    uint32_t queued = sdl_stereo_queued(out);
    if (out->primed && marks.pad && queued < marks.low && playing) {
        static int16_t silence[4096 * 2];
        r.padded = marks.refill - queued;
        for (uint32_t left = r.padded; left;) {
            uint32_t n = left < 4096 ? left : 4096;
            SDL_QueueAudio(out->device, silence, n * 4);
            left -= n;
        }
        queued += r.padded;
    }
    // The device's clock and the frame pacing drift apart: frames that would
    // take the queue past its bound are dropped from the front of the new
    // ones, a few samples at a time.
    if (queued + playing > marks.max) {
        uint32_t excess = queued + playing - marks.max;
        r.trimmed = excess < playing ? excess : playing;
        out->consumed += compress == 2 ? 2 * r.trimmed : r.trimmed;
    }
    if (compress == 2) {
        static int16_t halved[PAULA_RING];
        uint32_t n = 0;
        for (; out->consumed != produced; out->consumed += 2, n++) {
            const int16_t* a = m->paula.samples[out->consumed & (PAULA_RING - 1)];
            const int16_t* b = m->paula.samples[(out->consumed + 1) & (PAULA_RING - 1)];
            halved[2 * n] = int16_t((a[0] + b[0]) >> 1);
            halved[2 * n + 1] = int16_t((a[1] + b[1]) >> 1);
        }
        if (n) {
            stereo_queue(out, sdl_stereo_mix(halved, int(n), modern), n);
            r.sent = n;
            r.chunks = 1;
        }
    }
    while (out->consumed != produced) {
        uint32_t at = out->consumed & (PAULA_RING - 1);
        uint32_t chunk = produced - out->consumed;
        if (chunk > uint32_t(PAULA_RING) - at) chunk = uint32_t(PAULA_RING) - at;
        const int16_t* mixed = sdl_stereo_mix(&m->paula.samples[at][0], int(chunk), modern);
        stereo_queue(out, mixed, chunk);
        out->consumed += chunk;
        r.sent += chunk;
        r.chunks++;
    }
    if (r.sent) out->primed = 1;
    return r;
}
