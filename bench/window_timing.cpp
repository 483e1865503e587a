// The window's timing under Xvfb: frame periods over a run of a disk, and
// each iteration split into emulation, presentation and sleep.
// Usage: window_timing DISK FRAMES crt(0/1) [queue]. Run by hand, never in CI.
// With "queue", the audio device queue over the run as well: each frame's
// queue before its push (0 is an underrun: the device ran dry) and after
// it, and the frames padded or trimmed to keep it short. A long run with
// sound, with SDL's disk driver consuming in real time (window_timing_sample
// is this with the sample game's definition):
//   SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null window_timing_sample build/sample-disk1.adf 30000 0 queue
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/platform/window.h"
#include "tests/support/xvfb.h"

static std::vector<uint64_t> starts, emulate, present, sleeps, queue, queue_before, cpu;
static uint64_t padded, trimmed;

// The main thread's CPU time: with LP_NUM_THREADS=0 Mesa's llvmpipe draws on
// this thread too, so a busy machine's waiting is left out.
static uint64_t thread_cpu() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return uint64_t(t.tv_sec) * 1000000000u + uint64_t(t.tv_nsec);
}

static double pct(std::vector<uint64_t> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return double(v[size_t(p * double(v.size() - 1))]) / 1e6;
}

int main(int argc, char** argv) {
    if (argc < 4) return 2;
    std::string why = xvfb_start();
    if (!why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    int frames = std::atoi(argv[2]);
    std::string pref = std::filesystem::temp_directory_path().string() + "/window_timing/";
    std::filesystem::remove_all(pref);
    std::filesystem::create_directories(pref);
    std::ofstream(pref + "settings.ini") << "crt=" << argv[3] << "\nwelcome=0\n";
    static int limit;
    limit = frames;
    sdl_window_probe.before_events = [](WindowLoop* w, void*) {
        starts.push_back(sdl_pacing_now());
        cpu.push_back(thread_cpu());
        if (w->iterations == uint32_t(limit)) {
            SDL_Event e = {};
            e.type = SDL_QUIT;
            SDL_PushEvent(&e);
        }
    };
    sdl_window_probe.before_frame = [](WindowLoop* w, void*) {
        if (w->iterations > 0) queue_before.push_back(sdl_stereo_queued(&w->audio));
    };
    sdl_window_probe.after_draw = [](WindowLoop* w, void*) {
        if (w->iterations > 50) {
            padded += w->push.padded != 0;
            trimmed += w->push.trimmed != 0;
        }
        if (w->iterations > 0) {
            emulate.push_back(w->emulate_ns);
            present.push_back(w->present_ns);
            sleeps.push_back(w->sleep_ns);
            queue.push_back(sdl_stereo_queued(&w->audio));
        }
    };
    std::string scale = "3";
    char* args[] = {argv[0], (char*)"--pref", pref.data(), (char*)"--scale", scale.data(), argv[1], nullptr};
    int status = sdl_main(6, args);
    std::vector<uint64_t> periods;
    for (size_t i = 51; i < starts.size(); i++) periods.push_back(starts[i] - starts[i - 1]);
    // present_ns and sleep_ns of an iteration are known only after its swap:
    // shift by one so each row is one iteration.
    std::printf("status %d, %zu periods (after the first second)\n", status, periods.size());
    std::printf("period ms: median %.3f, p1 %.3f, p99 %.3f, max %.3f\n", pct(periods, 0.5), pct(periods, 0.01),
                pct(periods, 0.99), pct(periods, 1));
    std::printf("emulate ms: median %.3f p99 %.3f | present ms: median %.3f p99 %.3f | sleep ms: median %.3f\n",
                pct(emulate, 0.5), pct(emulate, 0.99), pct(present, 0.5), pct(present, 0.99), pct(sleeps, 0.5));
    std::vector<uint64_t> cpu_iter;
    for (size_t i = 51; i < cpu.size(); i++) cpu_iter.push_back(cpu[i] - cpu[i - 1]);
    std::printf("main-thread CPU per iteration ms: median %.3f, p99 %.3f (of a 20.032 ms frame)\n",
                pct(cpu_iter, 0.5), pct(cpu_iter, 0.99));
    std::vector<uint64_t> late(queue.begin() + std::min<size_t>(50, queue.size()), queue.end());
    std::printf("audio queue frames after 1 s: median %.0f, max %.0f (%.1f ms)\n", pct(late, 0.5) * 1e6,
                pct(late, 1) * 1e6, pct(late, 1) * 1e6 / 48.0);
    if (argc > 4 && std::string(argv[4]) == "queue") {
        std::vector<uint64_t> before(queue_before.begin() + std::min<size_t>(50, queue_before.size()),
                                     queue_before.end());
        size_t dry = size_t(std::count(before.begin(), before.end(), 0u));
        std::printf("after 1 s, %zu frames: queue after the push median %.1f ms, p99 %.1f ms, max %.1f ms; "
                    "before the push min %.1f ms, median %.1f ms\n",
                    late.size(), pct(late, 0.5) * 1e6 / 48.0, pct(late, 0.99) * 1e6 / 48.0, pct(late, 1) * 1e6 / 48.0,
                    pct(before, 0) * 1e6 / 48.0, pct(before, 0.5) * 1e6 / 48.0);
        std::printf("underruns (queue empty before a push): %zu; frames padded with silence: %llu; trimmed: %llu\n",
                    dry, (unsigned long long)padded, (unsigned long long)trimmed);
    }
    return status;
}
