// The game's speed, sound and input latency in the real window under Xvfb,
// against the wall clock. Run by hand, never in CI (SDL's disk audio driver
// consumes the sound in real time: SDL_AUDIODRIVER=disk
// SDL_DISKAUDIOFILE=/dev/null).
//
//   window_speed soak DISK SECONDS SCALE crt(0/1) skip(auto/off) [busy]
//       emulated and displayed frames a second, the skip level, and the
//       sound queue's underruns; "busy" keeps one more core busy.
//   window_speed fast DISK SECONDS SPEED(2x/4x/8x/max)
//       fast-forward toggled on for SECONDS: frames a second against the
//       speed named, the indicator's text; then off: how long until the
//       game runs at 1x again with its sound.
//   window_speed latency DISK PRESSES SCALE crt(0/1) [busy]
//       fire pressed at random moments (an SDL key event pushed from a
//       second thread): the time to the first presented frame whose picture
//       shows the joyprobe's reaction (its top band turns red).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "host/app/host.h"
#include "host/config/bindings.h"
#include "host/menu/menu_state.h"
#include "host/platform/gl.h"
#include "host/platform/video.h"
#include "host/platform/window.h"
#include "runtime/amiga.h"
#include "tests/support/xvfb.h"

namespace {

std::string mode;
double seconds;
int presses;
std::atomic<bool> stop_busy{false};

// The run starts once the game runs (the joyprobe's first frames).
uint64_t t_start, t_end;
uint32_t frame_start;
std::atomic<bool> started{false}, finished{false};
uint32_t frames_done;
uint64_t presented, levels[5], dry, pushes, padded, trimmed, queue_max, queue_min = ~0ull;
std::vector<double> present_ms, work_ms;
// An underrun after a present that took longer than the sound queued before
// it is a stall no queue within its bounds could cover; the others are the
// loop's own doing.
uint64_t dry_stalled, stalls;
uint32_t queued_before_present;
int stalled_recently;

std::string loadavg() {
    std::ifstream f("/proc/loadavg");
    std::string a, b, c;
    f >> a >> b >> c;
    return a + " " + b + " " + c;
}

double pct(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[size_t(p * double(v.size() - 1))];
}

void quit() {
    SDL_Event e = {};
    e.type = SDL_QUIT;
    SDL_PushEvent(&e);
}

// --- soak ---
uint64_t sent, queued_start, queued_end;
void soak_probe() {
    // An iteration's present time is known once it has swapped: taken at
    // the start of the next.
    sdl_window_probe.before_events = [](WindowLoop* w, void*) {
        if (started && !finished && w->presented && w->iterations) {
            present_ms.push_back(double(w->present_ns) / 1e6);
            if (w->present_ns * 48 / 1000000 > queued_before_present) {
                stalls++;
                stalled_recently = 2;
            }
        }
    };
    sdl_window_probe.before_frame = [](WindowLoop* w, void*) {
        if (!sdl_booted || finished) return;
        if (!started) {
            if (machine.frame_count < 300) return;  // boot and the first seconds
            started = true;
            t_start = sdl_pacing_now();
            frame_start = machine.frame_count;
            queued_start = sdl_stereo_queued(&w->audio);
            return;
        }
        uint32_t q = sdl_stereo_queued(&w->audio);
        dry += q == 0;
        dry_stalled += q == 0 && stalled_recently > 0;
        if (q == 0)
            std::fprintf(stderr, "underrun at %.1f s: last present %.1f ms, %.1f ms queued before it, every %d%s\n",
                         double(sdl_pacing_now() - t_start) / 1e9, double(w->present_ns) / 1e6,
                         double(queued_before_present) / 48.0, w->skip.level, w->skip.level == 1 ? "" : " frames");
        if (stalled_recently > 0) stalled_recently--;
        queue_min = std::min<uint64_t>(queue_min, q);
    };
    sdl_window_probe.after_frame = [](WindowLoop* w, void*) { queued_before_present = sdl_stereo_queued(&w->audio); };
    sdl_window_probe.after_draw = [](WindowLoop* w, void*) {
        if (!started || finished) return;
        presented += w->presented;
        work_ms.push_back(double(w->work_ns) / 1e6);
        levels[w->skip.level]++;
        pushes++;
        padded += w->push.padded;
        trimmed += w->push.trimmed;
        sent += w->push.sent;
        queue_max = std::max<uint64_t>(queue_max, sdl_stereo_queued(&w->audio));
        if (sdl_pacing_now() - t_start >= uint64_t(seconds * 1e9)) {
            finished = true;
            t_end = sdl_pacing_now();
            frames_done = machine.frame_count - frame_start;
            queued_end = sdl_stereo_queued(&w->audio);
            quit();
        }
    };
}

void soak_report() {
    double s = double(t_end - t_start) / 1e9;
    uint64_t frames = frames_done;
    std::printf("over %.1f s: emulated %.3f frames/s (%.2f%% of 49.920), displayed %.2f frames/s\n", s,
                double(frames) / s, 100.0 * (double(frames) / s / 49.9201 - 1), double(presented) / s);
    std::printf("skip level share: 1 %.1f%%, 2 %.1f%%, 3 %.1f%%, 4 %.1f%%\n", 100.0 * double(levels[1]) / double(pushes),
                100.0 * double(levels[2]) / double(pushes), 100.0 * double(levels[3]) / double(pushes),
                100.0 * double(levels[4]) / double(pushes));
    std::printf("present ms: median %.1f, p90 %.1f, max %.1f; work before it ms: median %.2f, p90 %.2f\n",
                pct(present_ms, 0.5), pct(present_ms, 0.9), pct(present_ms, 1), pct(work_ms, 0.5), pct(work_ms, 0.9));
    std::printf("sound: %llu underruns (queue empty before a push) in %llu pushes; queue min %.1f ms, max %.1f ms; "
                "padded %.1f ms, trimmed %.1f ms in all\n",
                (unsigned long long)dry, (unsigned long long)pushes, double(queue_min) / 48.0,
                double(queue_max) / 48.0, double(padded) / 48.0, double(trimmed) / 48.0);
    double consumed = double(queued_start + sent + padded - queued_end) / 48000.0;
    std::printf("the device consumed %.2f s of sound in %.2f s\n", consumed, s);
    std::printf("presents longer than the sound queued before them: %llu; underruns after one: %llu, others: "
                "%llu\n",
                (unsigned long long)stalls, (unsigned long long)dry_stalled, (unsigned long long)(dry - dry_stalled));
}

// --- fast ---
uint64_t t_release, t_back;
uint32_t fast_frames;
std::string indicator;
void fast_probe() {
    sdl_window_probe.before_events = [](WindowLoop* w, void*) {
        if (!sdl_booted || finished) return;
        uint64_t now = sdl_pacing_now();
        if (!started) {
            if (machine.frame_count < 300) return;
            started = true;
            w->fast_toggled = 1;
            t_start = now;
            frame_start = machine.frame_count;
            return;
        }
        if (!t_release && now - t_start >= uint64_t(seconds * 1e9)) {
            fast_frames = machine.frame_count - frame_start;
            t_end = now;
            w->fast_toggled = 0;
            t_release = now;
        }
    };
    sdl_window_probe.after_draw = [](WindowLoop* w, void*) {
        if (started && !t_release && w->presented && menu && !menu->speed.empty()) indicator = menu->speed;
    };
    sdl_window_probe.after_frame = [](WindowLoop* w, void*) {
        if (!t_release || finished) return;
        // Back: one frame an iteration, its sound sent, on the schedule.
        if (w->frames_run == 1 && w->push.sent > 0 && !t_back) t_back = sdl_pacing_now();
        if (t_back && sdl_pacing_now() - t_back > 2000000000ull) {
            finished = true;
            quit();
        }
    };
}

// --- latency ---
std::atomic<uint64_t> pressed_at{0};
std::atomic<bool> seen{false};
std::vector<double> latencies;
bool frame_red;
int sample_x, sample_y;

void latency_probe() {
    sdl_window_probe.after_draw = [](WindowLoop* w, void*) {
        frame_red = false;
        if (!w->presented || !sdl_booted || machine.frame_count < 300) return;
        if (!started) {
            started = true;
            VideoRect r;
            sdl_video_rect(w->window, &r);
            int scale = r.h / r.view.h;
            sample_x = r.x + r.w / 2 - 4;
            sample_y = r.window_h - 1 - (r.y + 8 * scale + scale / 2);
        }
        // The back buffer about to be shown: eight pixels in the middle of
        // the first band.
        uint8_t px[8 * 4];
        gl.ReadPixels(sample_x, sample_y, 8, 1, GL_RGBA, GL_UNSIGNED_BYTE, px);
        int r = 0, g = 0;
        for (int i = 0; i < 8; i++) {
            r += px[4 * i];
            g += px[4 * i + 1];
        }
        frame_red = r > 8 * 80 && r > 2 * g;
    };
    sdl_window_probe.after_swap = [](WindowLoop*, void*) {
        uint64_t at = pressed_at.load();
        if (frame_red && at && !seen.load()) {
            latencies.push_back(double(sdl_pacing_now() - at) / 1e6);
            seen = true;
        }
    };
}

void presser() {
    std::mt19937 rng(29);
    std::uniform_int_distribution<int> gap(120, 320);
    while (!started) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < presses; i++) {
        seen = false;
        SDL_Event e = {};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.scancode = SDL_SCANCODE_RCTRL;
        pressed_at = sdl_pacing_now();
        SDL_PushEvent(&e);
        for (int k = 0; k < 200 && !seen; k++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(60));
        pressed_at = 0;
        e.type = SDL_KEYUP;
        e.key.state = SDL_RELEASED;
        SDL_PushEvent(&e);
        std::this_thread::sleep_for(std::chrono::milliseconds(gap(rng)));
    }
    finished = true;
    quit();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: see the top of bench/window_speed.cpp\n");
        return 2;
    }
    mode = argv[1];
    std::string disk = argv[2];
    std::string scale = "3", crt = "0", skip = "auto", speed = "4x";
    bool busy = false;
    if (mode == "soak" && argc >= 7) {
        seconds = std::atof(argv[3]);
        scale = argv[4];
        crt = argv[5];
        skip = argv[6];
        busy = argc > 7 && std::string(argv[7]) == "busy";
    } else if (mode == "fast" && argc >= 5) {
        seconds = std::atof(argv[3]);
        speed = std::string(argv[4]) == "max" ? "as fast as possible" : argv[4];
    } else if (mode == "latency" && argc >= 6) {
        presses = std::atoi(argv[3]);
        scale = argv[4];
        crt = argv[5];
        busy = argc > 6 && std::string(argv[6]) == "busy";
    } else {
        std::fprintf(stderr, "usage: see the top of bench/window_speed.cpp\n");
        return 2;
    }
    std::string why = xvfb_start("2048x1536x24");
    if (!why.empty()) {
        std::fprintf(stderr, "%s\n", why.c_str());
        return 1;
    }
    std::string pref = std::filesystem::temp_directory_path().string() + "/window_speed/";
    std::filesystem::remove_all(pref);
    std::filesystem::create_directories(pref);
    std::ofstream(pref + "settings.ini") << "crt=" << crt << "\nwelcome=0\nframe_skip=" << skip
                                         << "\nfast_forward_speed=" << speed << "\n";
    std::vector<std::thread> threads;
    if (busy)
        threads.emplace_back([] {
            volatile uint64_t n = 0;
            while (!stop_busy) n = n + 1;
        });
    if (mode == "soak") soak_probe();
    if (mode == "fast") fast_probe();
    if (mode == "latency") {
        latency_probe();
        threads.emplace_back(presser);
    }
    std::printf("load before: %s\n", loadavg().c_str());
    char* args[] = {argv[0], (char*)"--pref", pref.data(), (char*)"--scale", scale.data(), disk.data(), nullptr};
    int status = sdl_main(6, args);
    finished = true;
    stop_busy = true;
    for (auto& t : threads) t.join();
    std::printf("load after: %s\n", loadavg().c_str());
    if (mode == "soak") {
        soak_report();
        // Every present's time, in order, for a closer look at the slow ones.
        std::ofstream trace(pref + "presents.txt");
        for (double ms : present_ms) trace << ms << "\n";
        std::printf("present times: %spresents.txt\n", pref.c_str());
    }
    if (mode == "fast") {
        double s = double(t_end - t_start) / 1e9, fps = double(fast_frames) / s;
        int n = speed == "as fast as possible" ? 0 : std::atoi(speed.c_str());
        std::printf("fast %s over %.1f s: %.1f frames/s", speed.c_str(), s, fps);
        if (n) std::printf(" (%.2f%% off %dx)", 100.0 * (fps / (49.9201 * n) - 1), n);
        std::printf("; indicator \"%s\"; back to 1x with sound %.0f ms after the release\n", indicator.c_str(),
                    t_back ? double(t_back - t_release) / 1e6 : -1.0);
    }
    if (mode == "latency")
        std::printf("latency over %zu presses: median %.1f ms, p90 %.1f ms, worst %.1f ms, best %.1f ms\n",
                    latencies.size(), pct(latencies, 0.5), pct(latencies, 0.9), pct(latencies, 1), pct(latencies, 0));
    return status;
}
