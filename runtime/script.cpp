// Input scripts, the running side: one tick before every frame executes
// commands until one of them needs a frame to pass, and carries the
// commands that last several frames (waits, keys, clicks, fire) forward.
#include "runtime/script.h"

#include "runtime/chipset/denise.h"

#include <cstdio>
#include <cstring>

#include "runtime/amiga.h"
#include "runtime/boot.h"
#include "runtime/game.h"
#include "runtime/run.h"

namespace {

// One bit per 24-bit colour; left all clear after every count.
uint8_t script_seen[1 << 21];

// What one tick of a command came to. STEP_FRAME keeps the command for the next tick, STEP_DONE
// means it needed nothing more from this tick, so the next line can run before the same frame, and
// STEP_TIMEOUT ends the script.
enum Step { STEP_FRAME, STEP_DONE, STEP_TIMEOUT };
// Lies outside the ScriptAnswer values (0 to 7), so execute can return either kind through one
// int.
constexpr int NEXT_LINE = -1;

// Returns SCRIPT_ERROR so that a caller can write the message and leave in one statement; a long
// line is cut to fit the message.
int fail(ScriptState* s, const char* expected, const char* line) {
    std::snprintf(s->message, sizeof s->message, "line %d: %s: %s", s->line, expected, line);
    return SCRIPT_ERROR;
}

// At no more than 100 counts a frame, the furthest move allowed takes 41 frames.
constexpr int SCRIPT_CLICK_RANGE = 4096;

// The mouse counters wrap at 8 bits, so a step beyond 127 could read as a move the other way; 100
// stays below that.
int clamp100(int v) { return v > 100 ? 100 : v < -100 ? -100 : v; }

// Does this frame's part of the command in progress.
Step advance(ScriptState* s, Machine* m) {
    switch (s->command) {
    case SCRIPT_WAIT:
        // `wait 3` answers STEP_FRAME on three ticks and is done on the fourth, which goes on to
        // the next line. Zero or a negative number costs no frame.
        if (s->count >= s->first) return STEP_DONE;
        s->count++;
        return STEP_FRAME;
    case SCRIPT_UNTIL: {
        // Looks at the picture before counting a frame, so a count already on screen passes at
        // once. It must match exactly: going from 5 colours to 9 does not satisfy 7.
        int seen = script_colours(m);
        if (seen == s->first) return STEP_DONE;
        // Tested after the match, so a picture that comes right on the very last frame still
        // counts.
        if (s->count >= s->second) {
            std::snprintf(s->message, sizeof s->message, "line %d: %d colours never reached in %d frames (%d on screen)",
                          s->line, s->first, s->second, seen);
            return STEP_TIMEOUT;
        }
        s->count++;
        return STEP_FRAME;
    }
    case SCRIPT_KEY:
        // The phase doubles as the released flag: 0 presses on the first tick, 1 releases on the
        // second.
        amiga_key(m, s->first, s->phase);
        // The release takes no frame of its own, so the next command starts in the same tick,
        // before the frame that sees the release.
        return s->phase++ ? STEP_DONE : STEP_FRAME;
    case SCRIPT_MOUSE:
        if (s->phase++) return STEP_DONE;
        // amiga_mouse sets both buttons, so the current ones are handed back to leave them as they
        // are.
        amiga_mouse(m, s->first, s->second, m->paula.mouse_left, m->paula.mouse_right);
        return STEP_FRAME;
    case SCRIPT_FIRE: {
        // Starts from the port's present byte so that held directions survive. script_tick has
        // already put back a `joy` setting by now.
        int bits = m->paula.joy[1];
        // Counts 0 to 2 hold the button, count 3 lets it go, and count 4 ends here: three frames
        // down and one up.
        if (s->count > 3) return STEP_DONE;
        amiga_joystick(m, 1, s->count++ < 3 ? bits | 0x10 : bits & ~0x10);
        return STEP_FRAME;
    }
    case SCRIPT_CLICK:
        // Phases: 0 homing to the top-left corner, 1 moving, 2 pressed, 3 released.
        if (s->phase == 0) {
            // Eight frames of -100 make 800 counts on each axis, so the move that follows starts
            // from a known corner if the pointer stops at the screen's edges.
            if (s->count < 8) {
                amiga_mouse(m, -100, -100, 0, 0);
                s->count++;
                return STEP_FRAME;
            }
            // Falls through to the move, so no frame is lost between the phases.
            s->phase = 1;
        }
        if (s->phase == 1) {
            // The two numbers hold what is left to move. `click 250 40` sends (100, 40), (100, 0)
            // and (50, 0), then both are zero.
            if (s->first || s->second) {
                int dx = clamp100(s->first), dy = clamp100(s->second);
                s->first -= dx;
                s->second -= dy;
                amiga_mouse(m, dx, dy, 0, 0);
                return STEP_FRAME;
            }
            s->phase = 2;
            // Homing left the count at 8; without this reset the press below would be skipped.
            s->count = 0;
        }
        if (s->phase == 2) {
            if (s->count < 3) {
                // Button 0 gives left only, 1 right only, and 2 both.
                amiga_mouse(m, 0, 0, s->button != 1, s->button != 0);
                s->count++;
                return STEP_FRAME;
            }
            // The release gets a whole frame before the command ends, so a click straight after it
            // is seen as a second press.
            s->phase = 3;
            amiga_mouse(m, 0, 0, 0, 0);
            return STEP_FRAME;
        }
        return STEP_DONE;
    default: return STEP_DONE;
    }
}

// Starts a command that takes frames; its first frame's part runs at once.
int start(ScriptState* s, Machine* m, int command, int first, int second) {
    // All the progress fields must be set before advance, which reads them at once.
    s->command = command;
    s->phase = s->count = 0;
    s->first = first;
    s->second = second;
    switch (advance(s, m)) {
    case STEP_FRAME: return SCRIPT_RUN_FRAME;
    case STEP_TIMEOUT: return SCRIPT_TIMEOUT;
    // A command that needs no frame, such as `wait 0`, is cleared here so that the next tick does
    // not resume it.
    default: s->command = SCRIPT_NONE; return NEXT_LINE;
    }
}

// The index in the game's disk table is the role number amiga_insert takes. Names must match
// exactly, case included.
int find_role(const char* stem) {
    for (uint32_t i = 0; i < game_def.disk_count; i++)
        if (std::strcmp(game_def.disk_table[i].stem, stem) == 0) return int(i);
    return -1;
}

// Executes the line in line_buf: an answer for the host, or NEXT_LINE.
int execute(ScriptState* s, Machine* m) {
    // script_split writes terminators into its input, so it gets a copy and line_buf stays whole
    // for the error messages.
    char words_buf[sizeof s->line_buf];
    std::memcpy(words_buf, s->line_buf, sizeof words_buf);
    char* w[6];
    // More than six words give 7, which fits none of the counts tested below. The first word is
    // there because script_read_line skips blank lines.
    int n = script_split(words_buf, w, 6);
    const char* line = s->line_buf;
    const char* cmd = w[0];
    int a = 0, b = 0;
    s->phase = s->count = 0;

    if (std::strlen(cmd) > 31) return fail(s, "unknown directive", line);
    if (std::strcmp(cmd, "wait") == 0 && n == 2 && script_number(w[1], &a)) return start(s, m, SCRIPT_WAIT, a, 0);
    if (std::strcmp(cmd, "until") == 0) {
        // The default timeout, about a minute at PAL's 50 frames a second.
        b = 3000;
        if ((n != 3 && n != 4) || std::strcmp(w[1], "colours") != 0 || !script_number(w[2], &a) ||
            (n == 4 && !script_number(w[3], &b)))
            return fail(s, "expected `until colours <n> [<timeout>]`", line);
        return start(s, m, SCRIPT_UNTIL, a, b);
    }
    if (std::strcmp(cmd, "key") == 0 && n == 2) {
        int code = script_key_code(w[1]);
        if (code < 0) return fail(s, "unknown key", line);
        return start(s, m, SCRIPT_KEY, code, 0);
    }
    if ((std::strcmp(cmd, "click") == 0 || std::strcmp(cmd, "rclick") == 0 || std::strcmp(cmd, "bclick") == 0) &&
        n == 1) {
        s->button = cmd[0] == 'c' ? 0 : cmd[0] == 'r' ? 1 : 2;
        // Set up by hand because start would zero the phase and so begin with homing.
        s->command = SCRIPT_CLICK;
        s->phase = 2; // no homing, no move
        s->count = 0;
        return advance(s, m) == STEP_FRAME ? SCRIPT_RUN_FRAME : NEXT_LINE;
    }
    if (std::strcmp(cmd, "click") == 0 && n == 3 && script_number(w[1], &a) && script_number(w[2], &b)) {
        // Further than a pointer can travel would be millions of frames of moves.
        if (a < -SCRIPT_CLICK_RANGE || a > SCRIPT_CLICK_RANGE || b < -SCRIPT_CLICK_RANGE || b > SCRIPT_CLICK_RANGE)
            return fail(s, "expected `click <x> <y>` with x and y from -4096 to 4096", line);
        s->button = 0;
        return start(s, m, SCRIPT_CLICK, a, b);
    }
    if (std::strcmp(cmd, "mouse") == 0 && n == 3 && script_number(w[1], &a) && script_number(w[2], &b))
        return start(s, m, SCRIPT_MOUSE, a, b);
    if (std::strcmp(cmd, "fire") == 0 && n == 1) return start(s, m, SCRIPT_FIRE, 0, 0);
    if (std::strcmp(cmd, "joy") == 0) {
        int bits = n == 2 ? script_joy_bits(w[1]) : -1;
        if (bits < 0) return fail(s, "expected `joy none|<input>[+<input>...]`", line);
        // Stays set for the rest of the script: `joy none` does not release the port but holds it
        // at zero on each tick.
        s->joy_held = 1;
        s->joy_bits = bits;
        amiga_joystick(m, 1, bits);
        return NEXT_LINE;
    }
    if (std::strcmp(cmd, "disk") == 0) {
        if (n != 3) return fail(s, "expected `disk df<n> <role>`", line);
        const char* d = w[1];
        if (std::strlen(d) != 3 || std::strncmp(d, "df", 2) != 0 || d[2] < '0' || d[2] > '3') {
            std::snprintf(s->message, sizeof s->message, "disk: unknown drive %s", d);
            return SCRIPT_ERROR;
        }
        int role = find_role(w[2]);
        if (role < 0) {
            std::snprintf(s->message, sizeof s->message, "disk: unknown role %s", w[2]);
            return SCRIPT_ERROR;
        }
        // A role without an image, or a drive the game lacks, is the
        // machine's fatal error: the next frame stops the run.
        amiga_insert(m, d[2] - '0', role);
        return NEXT_LINE;
    }
    if (std::strcmp(cmd, "sprites") == 0 && n == 2) {
        m->sprites_on = std::strcmp(w[1], "on") == 0;
        return NEXT_LINE;
    }
    if (std::strcmp(cmd, "hack") == 0) {
        if (n != 3) return fail(s, "expected `hack <hackid> on|off|<choice id>`", line);
        uint32_t value = 0;
        int index = script_hack_value(game_def.hack_table, game_def.hack_count, w[1], w[2], &value, s->message,
                                      sizeof s->message);
        // script_hack_value has already written the message.
        if (index < 0) return SCRIPT_ERROR;
        if (game_hack_set(m, index, value) < 0) {
            std::snprintf(s->message, sizeof s->message, "hack: cannot set %s", w[1]);
            return SCRIPT_ERROR;
        }
        return NEXT_LINE;
    }
    if (std::strcmp(cmd, "shot") == 0 && n == 2) {
        // The name becomes a file name inside the shot folder: nothing that
        // could lead out of it, and no silent cut that could make two shots
        // share a file.
        const char* name = w[1];
        if (std::strlen(name) >= sizeof s->shot_name || std::strpbrk(name, "/\\:"))
            return fail(s, "expected `shot <name>`, at most 63 characters and no / \\ or :", line);
        // The length test above leaves room for the terminator.
        std::strcpy(s->shot_name, name);
        return SCRIPT_SHOT;
    }
    if (std::strcmp(cmd, "state") == 0) {
        if (n == 2 && std::strcmp(w[1], "save") == 0) return SCRIPT_SAVE_STATE;
        if (n == 2 && std::strcmp(w[1], "load") == 0) return SCRIPT_LOAD_STATE;
        return fail(s, "expected `state save|load`", line);
    }
    if (std::strcmp(cmd, "rewind") == 0) {
        if (n != 2 || !script_number(w[1], &a) || a < 1) return fail(s, "expected `rewind <frames>`", line);
        // The host reads the number of frames from here.
        s->first = a;
        return SCRIPT_REWIND;
    }
    if (std::strcmp(cmd, "quit") == 0 && n == 1) return SCRIPT_ENDED;
    // Also reached by a known word with the wrong number of words or a bad number, such as `wait
    // x`.
    return fail(s, "unknown directive", line);
}

} // namespace

void script_init(ScriptState* s, const char* text, size_t length) {
    std::memset(s, 0, sizeof *s);
    // The text is not copied, so it must outlive the state. A null text acts as an empty script.
    s->text = text;
    if (text && length == size_t(-1)) length = std::strlen(text);
    s->length = uint32_t(length);
}

ScriptAnswer script_tick(ScriptState* s, Machine* m) {
    if (s->ended) return ScriptAnswer(s->ended);
    // A machine stopped by a fatal error runs nothing more of the script:
    // the frame it is handed ends the run with that error.
    if (m->fatal) return SCRIPT_RUN_FRAME;
    // Comes before advance because `fire` adds its bit to what the port holds.
    if (s->joy_held) amiga_joystick(m, 1, s->joy_bits);
    if (s->command) {
        Step step = advance(s, m);
        if (step == STEP_FRAME) return SCRIPT_RUN_FRAME;
        // A finished command falls through to the loop, so the next line runs in this same tick.
        s->command = SCRIPT_NONE;
        if (step == STEP_TIMEOUT) return ScriptAnswer(s->ended = SCRIPT_TIMEOUT);
    }
    for (;;) {
        if (!script_read_line(s)) {
            if (!s->bad_byte) return ScriptAnswer(s->ended = SCRIPT_ENDED);
            std::snprintf(s->message, sizeof s->message, "line %d: a NUL byte, which no script holds", s->line);
            return ScriptAnswer(s->ended = SCRIPT_ERROR);
        }
        int r = execute(s, m);
        // A line can stop the machine itself, as `disk` may; its own answer is then dropped.
        if (m->fatal) return SCRIPT_RUN_FRAME;
        if (r == NEXT_LINE) continue;
        // Relies on the order of ScriptAnswer: 4 to 6 end the script and are kept for later ticks,
        // while a rewind (7) lies outside and lets it go on.
        if (r >= SCRIPT_ENDED && r <= SCRIPT_ERROR) {
            s->command = SCRIPT_NONE;
            s->ended = r;
        }
        return ScriptAnswer(r);
    }
}

// A blank must follow the word, so neither a longer word nor the bare directive matches.
bool script_uses(const char* text, size_t length, const char* directive) {
    size_t n = std::strlen(directive);
    for (size_t at = 0; at < length;) {
        while (at < length && (text[at] == ' ' || text[at] == '\t')) at++;
        // The strict comparison keeps the byte after the word inside the text.
        if (length - at > n && std::memcmp(text + at, directive, n) == 0 &&
            (text[at + n] == ' ' || text[at + n] == '\t'))
            return true;
        while (at < length && text[at] != '\n') at++;
        at++;
    }
    return false;
}

int script_colours(Machine* m) {
    int count = 0;
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 320; x++) {
            // The top byte is dropped so that only the colour counts.
            uint32_t c = denise_capture(m, x, y) & 0xFFFFFF;
            // One byte serves eight neighbouring colours: 0x00000A is bit 2 of byte 1.
            uint8_t bit = uint8_t(1u << (c & 7));
            if (!(script_seen[c >> 3] & bit)) {
                script_seen[c >> 3] |= bit;
                count++;
            }
        }
    // Clears only the bytes this picture touched, far fewer than the 2 MB table. It needs the same
    // picture as the first pass; a bit left over would make the next count too low.
    for (int y = 0; y < 256; y++)
        for (int x = 0; x < 320; x++) script_seen[(denise_capture(m, x, y) & 0xFFFFFF) >> 3] = 0;
    return count;
}
