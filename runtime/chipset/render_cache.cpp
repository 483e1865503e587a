// The rows the renderer keeps. Most lines are the same frame after frame,
// and programs that switch between two pictures (two copper lists, double
// buffering) show one of two; so each beam line keeps its two latest
// drawings with the records that made them, and a line whose record
// matches one is copied from it, or not written at all when its rows hold
// it already.
//
// The rows belong to one source (a machine) and one unbroken run of its
// lines: a line of another source, or one that does not follow the last
// (a state loaded, a reset, time taken back), drops them all. That is what
// keeps machines in one process apart; the rows are no machine's state and
// are never saved.
#include <cstring>

#include "runtime/chipset/regs.h"
#include "runtime/chipset/render.h"

namespace {

constexpr int ROWS = RENDER_FRAME_H / 2;
constexpr int KEPT_CHANGES = 32;  // a line with more changes is drawn every time

// A record reduced to what its pixels depend on.
struct Key {
    RenderRegs start;
    int32_t changes, fetch_words, pix_start, scroll_delay;
    RenderChange change[KEPT_CHANGES];
    uint16_t planes[6][64];
};

struct Entry {
    int32_t valid;
    Key key;
    uint32_t pixels[RENDER_FRAME_W];
};

struct Cache {
    const void* source;
    uint32_t frame;
    int32_t line;
    Entry entry[ROWS][2];
    uint8_t latest[ROWS];                 // the entry used last, per beam line
    int8_t shows[RENDER_FRAME_H];         // the entry a frame row holds, -1 none
};

Cache cache;

void forget_rows() {
    for (auto& e : cache.entry) e[0].valid = e[1].valid = 0;
    std::memset(cache.shows, -1, sizeof cache.shows);
}

// The line's start inputs with the sprites it cannot show cleared, so a
// sprite moving elsewhere does not make every line new. Sets *fetched when
// some part of the line draws fetched words.
void key_start(const RenderLine& l, RenderRegs& s, bool* fetched) {
    s = *l.start;
    unsigned touched = 0;
    bool shown = false;
    *fetched = s.fetch_state == 1;
    for (int i = 0; i < l.changes; i++) {
        uint32_t reg = l.change[i].reg;
        if (reg >= SPR0POS && reg <= SPR7DATB) touched |= 1u << ((reg - SPR0POS) >> 3);
        shown |= reg == RENDER_SHOWN;
        *fetched |= reg == RENDER_FETCH && int32_t(l.change[i].value) == 1;
    }
    if (!s.sprites_on && !shown) {
        std::memset(s.spr, 0, sizeof s.spr);
        s.armed = 0;
        return;
    }
    for (int n = 0; n < 8; n++)
        if (!(s.armed >> n & 1) && !(touched >> n & 1)) s.spr[n] = RenderSprite{};
}

bool same(const Key& k, const RenderLine& l, const RenderRegs& start, bool fetched) {
    if (k.changes != l.changes || std::memcmp(&k.start, &start, sizeof start) != 0) return false;
    // A line without changes may have no change list at all.
    if (l.changes && std::memcmp(k.change, l.change, sizeof(RenderChange) * size_t(l.changes)) != 0) return false;
    if (!fetched) return k.fetch_words == 0 && k.pix_start == 0 && k.scroll_delay == 0;
    if (k.fetch_words != l.fetch_words || k.pix_start != l.pix_start || k.scroll_delay != l.scroll_delay)
        return false;
    // All the words, past the fetched ones too: they are what the last wider
    // fetch left, the same frame after frame, and one comparison is quicker.
    return std::memcmp(k.planes, l.planes, sizeof k.planes) == 0;
}

void store(Key& k, const RenderLine& l, const RenderRegs& start, bool fetched) {
    k.start = start;
    k.changes = l.changes;
    if (l.changes) std::memcpy(k.change, l.change, sizeof(RenderChange) * size_t(l.changes));
    k.fetch_words = k.pix_start = k.scroll_delay = 0;
    if (!fetched) return;
    k.fetch_words = l.fetch_words;
    k.pix_start = l.pix_start;
    k.scroll_delay = l.scroll_delay;
    std::memcpy(k.planes, l.planes, sizeof k.planes);
}

// Whether this line comes right after the last one drawn, from the same source.
bool follows(const RenderLine& l) {
    if (l.source != cache.source) return false;
    if (l.line == RENDER_FIRST_LINE) return l.frame == cache.frame + 1 && cache.line == RENDER_LAST_LINE;
    return l.frame == cache.frame && l.line == cache.line + 1;
}

}  // namespace

void render_forget() {
    forget_rows();
    cache.source = nullptr;
}

void render_line(const RenderLine& l, uint32_t (*frame)[RENDER_FRAME_W]) {
    if (l.line < RENDER_FIRST_LINE || l.line > RENDER_LAST_LINE) return;
    if (!follows(l)) forget_rows();
    cache.source = l.source;
    cache.frame = l.frame;
    cache.line = l.line;
    int r = l.line - RENDER_FIRST_LINE;
    int first = 2 * r + (l.lace ? l.field : 0), rows = l.lace ? 1 : 2;
    constexpr size_t bytes = sizeof(uint32_t) * RENDER_FRAME_W;
    if (l.changes > KEPT_CHANGES) {
        render_draw(l, frame[first]);
        if (rows == 2) std::memcpy(frame[first + 1], frame[first], bytes);
        for (int k = 0; k < rows; k++) cache.shows[first + k] = -1;
        return;
    }
    RenderRegs start;
    bool fetched;
    key_start(l, start, &fetched);
    Entry* kept = cache.entry[r];
    int e = cache.latest[r];
    if (!(kept[e].valid && same(kept[e].key, l, start, fetched))) {
        e ^= 1;
        if (!(kept[e].valid && same(kept[e].key, l, start, fetched))) {
            // Drawn into the older entry; rows that showed it no longer do.
            for (int k = 2 * r; k < 2 * r + 2; k++)
                if (cache.shows[k] == e) cache.shows[k] = -1;
            render_draw(l, kept[e].pixels);
            store(kept[e].key, l, start, fetched);
            kept[e].valid = 1;
        }
    }
    cache.latest[r] = uint8_t(e);
    for (int k = first; k < first + rows; k++) {
        if (cache.shows[k] == e) continue;
        std::memcpy(frame[k], kept[e].pixels, bytes);
        cache.shows[k] = int8_t(e);
    }
}
