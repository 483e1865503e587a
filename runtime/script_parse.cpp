// Input scripts, the reading side: lines, words, numbers and the names a
// script may use for keys, joystick inputs and hacks.
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/game.h"
#include "runtime/script.h"

namespace {

// A name and its code, for both tables below.
struct ScriptName {
    const char* name;
    int value;
};

// Raw key codes follow the key's place on the keyboard, not ASCII. Names are lower case and
// compared exactly, so `key Q` is unknown.
const ScriptName script_keys[] = {
    {"1", 0x01},     {"2", 0x02},     {"3", 0x03},    {"4", 0x04},    {"5", 0x05},    {"6", 0x06},
    {"7", 0x07},     {"8", 0x08},     {"9", 0x09},    {"0", 0x0A},    {"q", 0x10},    {"w", 0x11},
    {"e", 0x12},     {"r", 0x13},     {"t", 0x14},    {"y", 0x15},    {"u", 0x16},    {"i", 0x17},
    {"o", 0x18},     {"p", 0x19},     {"a", 0x20},    {"s", 0x21},    {"d", 0x22},    {"f", 0x23},
    {"g", 0x24},     {"h", 0x25},     {"j", 0x26},    {"k", 0x27},    {"l", 0x28},    {"z", 0x31},
    {"x", 0x32},     {"c", 0x33},     {"v", 0x34},    {"b", 0x35},    {"n", 0x36},    {"m", 0x37},
    {"space", 0x40}, {"return", 0x44}, {"esc", 0x45}, {"del", 0x46},  {"help", 0x5F}, {"up", 0x4C},
    {"down", 0x4D},  {"right", 0x4E}, {"left", 0x4F}, {"f1", 0x50},   {"f2", 0x51},   {"f3", 0x52},
    {"f4", 0x53},    {"f5", 0x54},    {"f6", 0x55},   {"f7", 0x56},   {"f8", 0x57},   {"f9", 0x58},
    {"f10", 0x59},   {"shift", 0x60},
};

// One bit for each input, in amiga_joystick's layout, so that they can be combined with OR.
const ScriptName script_joy[] = {
    {"up", 0x01}, {"down", 0x02}, {"left", 0x04}, {"right", 0x08}, {"fire", 0x10}, {"fire2", 0x20},
};

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

} // namespace

// Blank and comment-only lines are skipped but still counted, so the line numbers in messages
// match the file.
bool script_read_line(ScriptState* s) {
    if (!s->text) return false;
    for (;;) {
        const char* t = s->text + s->position;
        if (!*t) {
            // A NUL before the stated length is part of the file, not its end. The line is counted
            // so that the message names the right one.
            if (s->position < s->length) s->bad_byte = 1, s->line++;
            return false;
        }
        size_t n = 0;
        while (t[n] && t[n] != '\n') n++;
        // The line stopped at a NUL with bytes of the file still to come. A last line without a
        // newline ends exactly at the length and passes.
        if (!t[n] && s->position + n < s->length) {
            s->line++;
            s->bad_byte = 1;
            return false;
        }
        // Only the first 127 characters are kept, but position moves past the whole line, so the
        // rest is not read as another one.
        size_t keep = n < sizeof s->line_buf - 1 ? n : sizeof s->line_buf - 1;
        std::memcpy(s->line_buf, t, keep);
        s->line_buf[keep] = 0;
        // Without a final newline this stops on the terminator, where the next call finds the end.
        s->position += uint32_t(n + (t[n] == '\n'));
        s->line++;
        // A `#` starts a comment even inside a word, so no argument can hold one.
        if (char* hash = std::strchr(s->line_buf, '#')) *hash = 0;
        // Trailing blanks (a CRLF file's CR among them) only clutter messages.
        size_t end = std::strlen(s->line_buf);
        while (end && is_blank(s->line_buf[end - 1])) s->line_buf[--end] = 0;
        const char* p = s->line_buf;
        while (*p == ' ' || *p == '\t') p++;
        if (*p && *p != '\r') return true;
    }
}

// The words point into the line, which must live as long as they are used.
int script_split(char* line, char** words, int max) {
    int count = 0;
    char* p = line;
    for (;;) {
        while (is_blank(*p)) p++;
        if (!*p) return count;
        // Tested only once another word is found, so exactly max words are still accepted.
        if (count == max) return max + 1;
        words[count++] = p;
        while (*p && !is_blank(*p)) p++;
        // The last word already ends at the terminator, which must not be stepped over.
        if (*p) *p++ = 0;
    }
}

bool script_number(const char* word, int* out) {
    // strtol sets errno on overflow but does not clear it on success.
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(word, &end, 10);
    // Refuses a word without digits, one with a tail such as `12x`, and a value too large for an
    // int where long is wider. The output is left alone on failure.
    if (end == word || *end || errno == ERANGE || v < INT_MIN || v > INT_MAX) return false;
    *out = int(v);
    return true;
}

int script_key_code(const char* name) {
    for (const ScriptName& k : script_keys)
        if (std::strcmp(k.name, name) == 0) return k.value;
    return -1;
}

int script_joy_bits(const char* inputs) {
    // Valid only alone: `none+up` fails because the table has no such name.
    if (std::strcmp(inputs, "none") == 0) return 0;
    int bits = 0;
    const char* p = inputs;
    for (;;) {
        // Each part is compared by length too, so `fire` and `fire2` stay apart. An empty part, as
        // in `up+`, matches nothing and fails.
        size_t n = std::strcspn(p, "+");
        int found = -1;
        for (const ScriptName& j : script_joy)
            if (std::strlen(j.name) == n && std::strncmp(j.name, p, n) == 0) found = j.value;
        if (found < 0) return -1;
        // `up+fire` gives 0x01 | 0x10 = 0x11; a repeated input changes nothing.
        bits |= found;
        if (!p[n]) return bits;
        p += n + 1;
    }
}

int script_hack_value(const GameHack* table, uint32_t count, const char* id, const char* value, uint32_t* out,
                      char* message, size_t size) {
    for (uint32_t i = 0; i < count; i++) {
        const GameSetting& h = table[i].setting;
        if (std::strcmp(h.name, id) != 0) continue;
        // Kind 0 is a switch with the value 1 or 0; for the other kinds the value is the choice's
        // index.
        if (h.kind == 0) {
            // Once the word is known to be one of the two, its second letter tells them apart.
            if (std::strcmp(value, "on") == 0 || std::strcmp(value, "off") == 0) {
                *out = value[1] == 'n';
                return int(i);
            }
            std::snprintf(message, size, "hack: %s takes on or off", id);
            return -1;
        }
        // The list ends at a null entry; a hack without a list refuses every value.
        for (uint32_t c = 0; h.choices && h.choices[c]; c++)
            if (std::strcmp(h.choices[c], value) == 0) {
                *out = c;
                return int(i);
            }
        std::snprintf(message, size, "hack: %s has no choice %s", id, value);
        return -1;
    }
    std::snprintf(message, size, "hack: unknown hack %s", id);
    return -1;
}
