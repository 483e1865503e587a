// What rewind and run-ahead cost on a real disk: rewind's capture after
// each frame (CPU time, median, 99th percentile and worst), the bytes a
// frame's difference keeps and so what 60 seconds hold, and the time of one
// step back; run-ahead's CPU time per host frame at 1 and 2 frames (the
// save, the frames run ahead and the restore, over the real frame's own
// time). Boots the disk in this process as the headless host does,
// optionally driven by an input script (the sample's play script gives it
// moving pictures).
//   rewind_cost FRAMES DISK.adf [SCRIPT]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <time.h>

#include "host/platform/runahead.h"
#include "runtime/amiga.h"
#include "runtime/boot.h"
#include "runtime/rewind.h"
#include "runtime/run.h"
#include "runtime/script.h"

namespace {

double cpu_ms() {
    timespec t;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

std::string slurp(const char* path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

double at(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(q * double(v.size())))];
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: rewind_cost FRAMES DISK.adf [SCRIPT]\n");
        return 2;
    }
    int frames = std::atoi(argv[1]);
    std::string image = slurp(argv[2]), script = argc > 3 ? slurp(argv[3]) : "";
    if (image.size() != AMIGA_DISK_SIZE) {
        std::fprintf(stderr, "%s is not an 880 KB image\n", argv[2]);
        return 2;
    }
    static Machine m;
    amiga_init(&m);
    amiga_attach(&m, 0, reinterpret_cast<uint8_t*>(image.data()), 0);
    for (int d = 0; d < 4; d++) amiga_insert(&m, d, d == 0 ? 0 : -1);
    if (amiga_boot(&m) != 0) {
        std::fprintf(stderr, "boot: %s\n", m.fatal_msg);
        return 1;
    }
    static ScriptState s;
    if (!script.empty()) script_init(&s, script.c_str());
    auto frame = [&]() {
        if (!script.empty()) {
            int a;
            while ((a = script_tick(&s, &m)) != SCRIPT_RUN_FRAME && a < SCRIPT_ENDED) {}
        }
        amiga_run_frame(&m);
    };
    static RewindRing ring;
    rewind_configure(&ring, uint32_t(frames), size_t(1) << 40);
    std::vector<double> capture;
    std::vector<double> real, ahead[2];
    static RunAhead ra;
    for (int f = 0; f < frames; f++) {
        double t0 = cpu_ms();
        frame();
        real.push_back(cpu_ms() - t0);
        // Run-ahead after every 3rd frame at 1 and 2 frames in turn; the
        // machine comes back each time, so the run itself is unchanged.
        if (f % 3 > 0) {
            int n = f % 3;
            t0 = cpu_ms();
            sdl_runahead_begin(&ra, &m);
            for (int i = 0; i < n; i++) amiga_run_frame(&m);
            sdl_runahead_end(&ra, &m);
            ahead[n - 1].push_back(cpu_ms() - t0);
        }
        if (m.fatal) {
            std::fprintf(stderr, "frame %d: %s\n", f, m.fatal_msg);
            return 1;
        }
        t0 = cpu_ms();
        rewind_capture(&ring, &m);
        capture.push_back(cpu_ms() - t0);
    }
    if (std::getenv("REWIND_WORST")) {
        for (size_t i = 0; i < capture.size(); i++)
            if (capture[i] > 1.0) std::printf("capture %zu: %.3f ms\n", i, capture[i]);
    }
    double per_frame = double(ring.bytes) / double(std::max<uint32_t>(1, rewind_depth(&ring)));
    std::vector<double> step;
    for (int i = 0; i < 200 && rewind_depth(&ring) > 0; i++) {
        double t0 = cpu_ms();
        if (const char* e = rewind_step(&ring, &m)) {
            std::fprintf(stderr, "step: %s\n", e);
            return 1;
        }
        step.push_back(cpu_ms() - t0);
    }
    std::printf("%-28s capture ms median %.3f p99 %.3f max %.3f | %.0f bytes a frame, 60 s = %.1f MB | step back "
                "median %.3f max %.3f ms\n",
                argv[2], at(capture, 0.5), at(capture, 0.99), at(capture, 1.0), per_frame, per_frame * 3000 / 1e6,
                at(step, 0.5), at(step, 1.0));
    std::printf("%-28s frame ms median %.3f | run-ahead extra ms a host frame: 1 frame median %.3f max %.3f, 2 "
                "frames median %.3f max %.3f\n",
                "", at(real, 0.5), at(ahead[0], 0.5), at(ahead[0], 1.0), at(ahead[1], 0.5), at(ahead[1], 1.0));
    return 0;
}
