// The frame clock. Sleeping to an absolute deadline keeps the average
// period exact whatever one frame costs; only a long stall (a slow disk, a
// suspended process) moves the schedule.
#include "host/platform/pacing.h"

#include <chrono>
#include <thread>

#if defined(__linux__)
#include <cerrno>
#include <time.h>
#endif

uint64_t sdl_pacing_now() {
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void sdl_pacing_start(Pacing* p) {
    p->next = sdl_pacing_now();
    p->restarts = 0;
}

void sdl_pacing_advance(Pacing* p) { p->next += PACING_FRAME_NS; }

uint64_t sdl_pacing_settle(Pacing* p, uint64_t now) {
    if (now < p->next) return p->next - now;
    if (now - p->next >= PACING_RESTART_NS) {
        p->next = now;
        p->restarts++;
    }
    return 0;
}

static void sleep_until(uint64_t deadline) {
#if defined(__linux__)
    // steady_clock is CLOCK_MONOTONIC here: an absolute sleep does not add
    // the time spent getting into it.
    timespec ts = {time_t(deadline / 1000000000u), long(deadline % 1000000000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
    }
#else
    std::this_thread::sleep_until(std::chrono::steady_clock::time_point(std::chrono::nanoseconds(deadline)));
#endif
}

uint64_t sdl_pacing_wait(Pacing* p) {
    uint64_t now = sdl_pacing_now();
    uint64_t wait = sdl_pacing_settle(p, now);
    if (wait) sleep_until(p->next);
    return wait;
}
