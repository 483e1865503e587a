// Frame skip decisions from measured costs. A level n fits when n frames of
// work and one present take no more than n periods' budget; the smallest
// level that fits is taken at once when the current one does not, and a
// lower level only once it has fitted with room to spare for a while, so
// that a picture near the limit does not flicker between two rates.
#include "host/platform/frameskip.h"

#include <algorithm>

#include "host/platform/pacing.h"

// The share of a period a frame may use; the rest absorbs the sleep's
// overshoot and the odd slow frame.
constexpr uint64_t SKIP_BUDGET_NS = PACING_FRAME_NS * 9 / 10;
// A lower level must fit within this share of the budget ...
constexpr uint64_t SKIP_ROOM_PERCENT = 90;
// ... for this many presents in a row before it is taken.
constexpr int SKIP_ROOMY_PRESENTS = 25;
// The first presents (the shaders' first use, the window settling) say
// nothing about the steady cost: the window fills first.
constexpr int SKIP_MIN_PRESENTS = SKIP_WINDOW;

void sdl_skip_start(FrameSkip* s, int enabled) {
    *s = {};
    s->enabled = enabled;
    s->level = 1;
}

bool sdl_skip_present(FrameSkip* s) {
    if (!s->enabled) return true;
    bool present = s->phase == 0;
    s->phase = (s->phase + 1) % s->level;
    return present;
}

static uint64_t median(const uint64_t* v, int n) {
    if (n <= 0) return 0;
    uint64_t sorted[SKIP_WINDOW];
    std::copy(v, v + n, sorted);
    std::nth_element(sorted, sorted + n / 2, sorted + n);
    return sorted[n / 2];
}

uint64_t sdl_skip_present_cost(const FrameSkip* s) { return median(s->present, s->presents); }

static bool fits(int n, uint64_t work, uint64_t present, uint64_t budget) {
    return uint64_t(n) * work + present <= uint64_t(n) * budget;
}

int sdl_skip_record(FrameSkip* s, uint64_t work_ns, bool presented, uint64_t present_ns) {
    if (!s->enabled) return 0;
    std::copy_backward(s->work, s->work + SKIP_WINDOW - 1, s->work + SKIP_WINDOW);
    s->work[0] = work_ns;
    s->works = std::min(s->works + 1, SKIP_WINDOW);
    if (!presented) return 0;
    std::copy_backward(s->present, s->present + SKIP_WINDOW - 1, s->present + SKIP_WINDOW);
    s->present[0] = present_ns;
    s->presents = std::min(s->presents + 1, SKIP_WINDOW);
    if (s->presents < SKIP_MIN_PRESENTS) return 0;

    uint64_t work = median(s->work, s->works), present = median(s->present, s->presents);
    int need = SKIP_MAX_LEVEL;
    for (int n = 1; n <= SKIP_MAX_LEVEL; n++)
        if (fits(n, work, present, SKIP_BUDGET_NS)) {
            need = n;
            break;
        }
    if (need > s->level) {
        s->level = need;
        s->phase %= s->level;
        s->roomy = 0;
    } else if (s->level > 1 && fits(s->level - 1, work, present, SKIP_BUDGET_NS * SKIP_ROOM_PERCENT / 100)) {
        if (++s->roomy >= SKIP_ROOMY_PRESENTS) {
            s->level--;
            s->phase %= s->level;
            s->roomy = 0;
        }
    } else {
        s->roomy = 0;
    }
    if (s->level > 1 && !s->engaged) {
        s->engaged = 1;
        return 1;
    }
    return 0;
}
