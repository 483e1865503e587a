// The window's frame clock: one PAL frame every 20,031,887 ns, kept by
// sleeping to each deadline rather than waiting for the display.
#pragma once
#include <cstdint>

constexpr uint64_t PACING_FRAME_NS = 20031887;
// More than ten frames late, the schedule restarts from now instead of
// running the missed frames back to back.
constexpr uint64_t PACING_RESTART_NS = 200318871;

struct Pacing {
    uint64_t next;      // the deadline of the next host frame
    uint32_t restarts;  // times the schedule restarted
};

// A monotonic clock in nanoseconds.
uint64_t sdl_pacing_now();
void sdl_pacing_start(Pacing* p);
// Moves the deadline on by one frame.
void sdl_pacing_advance(Pacing* p);
// Sleeps until the deadline, or restarts the schedule when far behind.
// Returns the nanoseconds slept.
uint64_t sdl_pacing_wait(Pacing* p);
// The same decision for a given time, without sleeping: how long to sleep.
uint64_t sdl_pacing_settle(Pacing* p, uint64_t now);
