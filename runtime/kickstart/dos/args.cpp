// ReadArgs and FreeArgs. A template of items ("NAME=ALIAS/A/K/S/T/N/M/F,...")
// is matched against the argument line: keywords first, then positional
// values in template order. The values go into one block of Amiga memory
// (size long, the RDArgs when the caller gave none, then the data area) whose
// addresses land in the caller's array of longs.
#include "runtime/kickstart/dos/args.h"

#include <cstring>
#include <strings.h>

#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"

namespace {

constexpr int ARGS_ITEMS = 32, ARGS_TOKENS = 64, ARGS_NAME = 64, ARGS_LINE = 512, ARGS_TEMPLATE = 255;
constexpr int ARGS_LINE_MAX = 510;  // characters taken; one more is "line too long"
constexpr uint32_t CS_LENGTH = 4, CS_CURCHR = 8, RDA_DALIST = 12, RDARGS_SIZE = 32;
constexpr int32_t TOKEN_FREE = -1, TOKEN_KEYWORD = -2;
enum : int32_t { KIND_STRING = 0, KIND_SWITCH = 1, KIND_TOGGLE = 2, KIND_NUMBER = 3 };

struct ArgsItem {
    char name[ARGS_NAME];  // aliases separated by "="
    int32_t kind;
    uint8_t required, keyword, multiple, final;
    int32_t first;  // first token, -1 while it has none
};

struct ArgsToken {
    int32_t start;   // offset in the line (the opening quote of a quoted token)
    int32_t text;    // offset of its unquoted text in ArgsWork::text
    uint8_t quoted;
    int32_t assign;  // TOKEN_FREE, TOKEN_KEYWORD or the item that takes it
};

// Working storage of one call; nothing in it outlives the call.
struct ArgsWork {
    ArgsItem items[ARGS_ITEMS];
    int item_count;
    char line[ARGS_LINE];
    char text[ARGS_LINE];
    int text_used;
    ArgsToken tokens[ARGS_TOKENS];
    int token_count;
};
ArgsWork work;

const char* token_text(int t) { return work.text + work.tokens[t].text; }

uint32_t args_template(const char* t) {
    work.item_count = 0;
    size_t i = 0, n = std::strlen(t);
    while (i < n) {
        if (work.item_count == ARGS_ITEMS) return ERROR_BAD_TEMPLATE;
        ArgsItem& it = work.items[work.item_count++];
        it = ArgsItem{};
        it.first = -1;
        size_t len = 0;
        while (i < n && t[i] != '/' && t[i] != ',') {
            if (len == ARGS_NAME - 1) return ERROR_BAD_TEMPLATE;
            it.name[len++] = t[i++];
        }
        while (i < n && t[i] == '/') {
            switch (i + 1 < n ? t[i + 1] & ~0x20 : 0) {
                case 'A': it.required = 1; break;
                case 'K': it.keyword = 1; break;
                case 'S': it.kind = KIND_SWITCH; break;
                case 'T': it.kind = KIND_TOGGLE; break;
                case 'N': it.kind = KIND_NUMBER; break;
                case 'M': it.multiple = 1; break;
                case 'F': it.final = 1; break;
                default: return ERROR_BAD_TEMPLATE;
            }
            i += 2;
        }
        if (i < n && t[i++] != ',') return ERROR_BAD_TEMPLATE;
    }
    return 0;
}

// The caller's CSource when it has a buffer, else the command's argument block.
uint32_t args_source(Machine* m, uint32_t rdargs, uint32_t argblock) {
    uint32_t address = argblock, limit = argblock ? 0xFFFFFFFFu : 0;
    if (uint32_t buffer = rdargs ? hle_r32(m, rdargs) : 0) {
        int32_t length = int32_t(hle_r32(m, rdargs + CS_LENGTH));
        int32_t cur = int32_t(hle_r32(m, rdargs + CS_CURCHR));
        address = buffer + uint32_t(cur);
        // A cursor outside the buffer leaves nothing to read rather than
        // reading before it or past its end.
        limit = cur >= 0 && cur < length ? uint32_t(length - cur) : 0;
    }
    uint32_t n = 0;
    for (; n < limit; ++n) {
        char c = char(hle_r8(m, address + n));
        if (!c) break;
        if (n == ARGS_LINE_MAX) return ERROR_LINE_TOO_LONG;
        work.line[n] = c;
    }
    work.line[n] = 0;
    return 0;
}

bool args_put(char c) {
    if (work.text_used == ARGS_LINE) return false;
    work.text[work.text_used++] = c;
    return true;
}

uint32_t args_tokens() {
    const char* line = work.line;
    work.token_count = 0;
    work.text_used = 0;
    int i = 0;
    for (;;) {
        char c = line[i];
        if (c == 0 || c == '\n') return 0;
        if (c == ' ' || c == '\t') {
            ++i;
            continue;
        }
        if (work.token_count == ARGS_TOKENS) return ERROR_LINE_TOO_LONG;
        ArgsToken& t = work.tokens[work.token_count++];
        t = ArgsToken{i, work.text_used, c == '"', TOKEN_FREE};
        if (t.quoted) {
            for (++i;;) {
                c = line[i];
                if (c == 0 || c == '\n') return ERROR_UNMATCHED_QUOTES;
                ++i;
                if (c == '"') break;
                if (c == '*') {
                    char e = line[i];
                    if (e == 0 || e == '\n') return ERROR_UNMATCHED_QUOTES;
                    ++i;
                    c = (e & ~0x20) == 'N' ? '\n' : (e & ~0x20) == 'E' ? char(0x1B) : e;
                }
                if (!args_put(c)) return ERROR_LINE_TOO_LONG;
            }
        } else {
            while (c != 0 && c != ' ' && c != '\t' && c != '\n' && c != '=') {
                if (!args_put(c)) return ERROR_LINE_TOO_LONG;
                c = line[++i];
            }
            if (c == '=') {
                char next = line[++i];
                if (next == 0 || next == ' ' || next == '\t' || next == '\n') return ERROR_KEY_NEEDS_ARG;
            }
        }
        if (!args_put(0)) return ERROR_LINE_TOO_LONG;
    }
}

bool args_alias(const char* name, const char* text) {
    size_t length = std::strlen(text);
    for (const char* p = name;;) {
        const char* end = std::strchr(p, '=');
        size_t n = end ? size_t(end - p) : std::strlen(p);
        if (n == length && !strncasecmp(p, text, n)) return true;
        if (!end) return false;
        p = end + 1;
    }
}

bool positional(const ArgsItem& it) { return !it.keyword && it.kind != KIND_SWITCH; }

// Gives a token to an item; /F takes the rest of the line, /M further free
// tokens except those still needed by required positional items after it.
void args_take(int count, int item, int token) {
    ArgsItem& it = work.items[item];
    it.first = token;
    work.tokens[token].assign = item;
    if (it.final) {
        for (int t = token + 1; t < work.token_count; ++t) work.tokens[t].assign = item;
        return;
    }
    if (!it.multiple) return;
    int reserve = 0, free = 0;
    for (int j = item + 1; j < count; ++j) {
        const ArgsItem& later = work.items[j];
        reserve += later.required && positional(later) && later.first < 0;
    }
    for (int t = token + 1; t < work.token_count; ++t) free += work.tokens[t].assign == TOKEN_FREE;
    for (int t = token + 1, take = free - reserve; t < work.token_count && take > 0; ++t)
        if (work.tokens[t].assign == TOKEN_FREE) {
            work.tokens[t].assign = item;
            --take;
        }
}

uint32_t args_assign() {
    const int count = work.item_count;
    for (int t = 0; t < work.token_count; ++t) {
        ArgsToken& k = work.tokens[t];
        if (k.quoted || k.assign != TOKEN_FREE) continue;
        for (int i = 0; i < count; ++i) {
            ArgsItem& it = work.items[i];
            if (it.first >= 0 || !args_alias(it.name, token_text(t))) continue;
            k.assign = TOKEN_KEYWORD;
            if (it.kind == KIND_SWITCH) {
                it.first = t;
            } else {
                if (t + 1 >= work.token_count) return ERROR_KEY_NEEDS_ARG;
                args_take(count, i, t + 1);
            }
            break;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (work.items[i].first >= 0 || !positional(work.items[i])) continue;
        for (int t = 0; t < work.token_count; ++t)
            if (work.tokens[t].assign == TOKEN_FREE) {
                args_take(count, i, t);
                break;
            }
    }
    for (int t = 0; t < work.token_count; ++t)
        if (work.tokens[t].assign == TOKEN_FREE) return ERROR_TOO_MANY_ARGS;
    for (int i = 0; i < count; ++i)
        if (work.items[i].required && work.items[i].first < 0) return ERROR_REQUIRED_ARG_MISSING;
    return 0;
}

// The tokens that make an item's value: its first token, or for /M every
// token it holds, in line order.
int args_values(int item, int* out) {
    const ArgsItem& it = work.items[item];
    if (!it.multiple) {
        out[0] = it.first;
        return 1;
    }
    int n = 0;
    for (int t = 0; t < work.token_count; ++t)
        if (work.tokens[t].assign == item) out[n++] = t;
    return n;
}

// Optional sign and at least one digit; values outside 32 bits are refused
// rather than wrapped into a different number.
bool args_number(const char* s, int32_t* out) {
    bool negative = *s == '-';
    if (*s == '+' || *s == '-') ++s;
    if (!*s) return false;
    int64_t v = 0;
    for (; *s; ++s) {
        if (*s < '0' || *s > '9') return false;
        v = v * 10 + (*s - '0');
        if (v > 2147483648LL) return false;
    }
    if (!negative && v > 2147483647LL) return false;
    *out = int32_t(negative ? -v : v);
    return true;
}

bool args_final_value(const ArgsItem& it) { return it.final && it.kind != KIND_SWITCH && it.kind != KIND_TOGGLE; }

// Every /N value is checked before anything is allocated or written, so a
// bad number leaves the caller's array and memory as they were.
uint32_t args_check_numbers() {
    int values[ARGS_TOKENS];
    for (int i = 0; i < work.item_count; ++i) {
        const ArgsItem& it = work.items[i];
        if (it.first < 0 || it.kind != KIND_NUMBER || args_final_value(it)) continue;
        int32_t v;
        for (int k = 0, n = args_values(i, values); k < n; ++k)
            if (!args_number(token_text(values[k]), &v)) return ERROR_BAD_NUMBER;
    }
    return 0;
}

uint32_t round4(uint32_t n) { return (n + 3) & ~3u; }

uint32_t args_copy(Machine* m, uint32_t address, const char* text, size_t n) {
    for (size_t i = 0; i < n; ++i) hle_w8(m, address + uint32_t(i), uint8_t(text[i]));
    hle_w8(m, address + uint32_t(n), 0);
    return round4(uint32_t(n) + 1);
}

// Lays the values out from offset in template order and returns the end
// offset. With block 0 it only measures; otherwise it writes the values and
// the caller's array. Measuring and writing share this one path so the
// allocation always fits what is written.
uint32_t args_layout(Machine* m, uint32_t block, uint32_t offset, uint32_t array) {
    int values[ARGS_TOKENS];
    for (int i = 0; i < work.item_count; ++i) {
        const ArgsItem& it = work.items[i];
        if (it.first < 0) continue;
        uint32_t slot = array + 4 * uint32_t(i);
        if (it.kind == KIND_SWITCH || it.kind == KIND_TOGGLE) {
            if (!block) continue;
            const char* v = token_text(it.first);
            bool off = it.kind == KIND_TOGGLE && (!strcasecmp(v, "OFF") || !strcasecmp(v, "NO"));
            hle_w32(m, slot, off ? 0 : 0xFFFFFFFFu);
            continue;
        }
        if (it.final) {
            const char* from = work.line + work.tokens[it.first].start;
            size_t n = std::strcspn(from, "\n");
            if (block) {
                hle_w32(m, slot, block + offset);
                args_copy(m, block + offset, from, n);
            }
            offset += round4(uint32_t(n) + 1);
            continue;
        }
        int n = args_values(i, values);
        uint32_t list = offset;
        if (it.multiple) {
            offset += 4 * uint32_t(n + 1);
            if (block) {
                hle_w32(m, slot, block + list);
                hle_w32(m, block + list + 4 * uint32_t(n), 0);
            }
        }
        for (int k = 0; k < n; ++k) {
            const char* text = token_text(values[k]);
            uint32_t at = block + offset;
            if (block) {
                if (it.multiple) hle_w32(m, block + list + 4 * uint32_t(k), at);
                else hle_w32(m, slot, at);
            }
            if (it.kind == KIND_NUMBER) {
                int32_t v = 0;
                args_number(text, &v);
                if (block) hle_w32(m, at, uint32_t(v));
                offset += 4;
            } else {
                size_t length = std::strlen(text);
                offset += block ? args_copy(m, at, text, length) : round4(uint32_t(length) + 1);
            }
        }
    }
    return offset;
}

}  // namespace

void hle_dos_readargs(Machine* m, uint32_t argblock) {
    CpuState& c = m->cpu;
    uint32_t rdargs = c.d[3], array = c.d[2];
    c.d[0] = 0;
    char templ[ARGS_TEMPLATE + 1];
    uint32_t n = 0;
    for (; n < ARGS_TEMPLATE; ++n)
        if (!(templ[n] = char(hle_r8(m, c.d[1] + n)))) break;
    templ[n] = 0;
    uint32_t error = args_template(templ);
    if (!error) error = args_source(m, rdargs, argblock);
    if (!error) error = args_tokens();
    if (!error && work.token_count == 1 && !work.tokens[0].quoted && !std::strcmp(token_text(0), "?")) {
        amiga_fatal(m, "dos: ReadArgs(\"%s\") was asked for help (\"?\"), which prompts on the console", templ);
        return;
    }
    if (!error) error = args_assign();
    if (!error) error = args_check_numbers();
    if (error) {
        dos_set_ioerr(m, error);
        return;
    }
    uint32_t start = rdargs ? 4 : 4 + RDARGS_SIZE;
    uint32_t size = args_layout(m, 0, start, array);
    uint32_t block = hle_alloc(m, size, MEMF_PUBLIC | MEMF_CLEAR, 0);
    if (!block) {
        dos_set_ioerr(m, ERROR_NO_FREE_STORE);
        return;
    }
    hle_w32(m, block, size);
    uint32_t in_use = rdargs ? rdargs : block + 4;
    hle_w32(m, in_use + RDA_DALIST, block);
    args_layout(m, block, start, array);
    c.d[0] = in_use;
}

void hle_dos_freeargs(Machine* m) {
    uint32_t rdargs = m->cpu.d[1];
    uint32_t block = rdargs ? hle_r32(m, rdargs + RDA_DALIST) : 0;
    if (!block) return;
    // Cleared first: the RDArgs may live inside the block being freed.
    hle_w32(m, rdargs + RDA_DALIST, 0);
    hle_free(m, block, hle_r32(m, block));
}
