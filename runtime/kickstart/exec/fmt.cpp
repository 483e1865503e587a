// RawDoFmt: the whole text is formatted natively, then handed to the game's
// putChProc one character at a time, ending with the NUL.
#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/amiga.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/exec/exec.h"

namespace {

// Builds the text from a format string and a packed argument stream in Amiga memory, then delivers
// it through repeated calls into emulated code. hle_fmt parses the format and appends through
// pad_out and put, which hold the length limit. hle_exec_raw_do_fmt copies the result to an Amiga
// buffer and makes the first putChProc call; hle_exec_fmt_continue makes each later one, then
// frees the buffer and returns to the original caller. The HleFrame carries the state between
// those calls.
constexpr size_t FMT_MAX = 1023;

// Text beyond FMT_MAX is dropped without an error. Parsing goes on regardless, so the returned
// data pointer still accounts for the later arguments.
void put(std::string& out, const std::string& s) {
    for (char ch : s)
        if (out.size() < FMT_MAX) out += ch;
}

// The width is a minimum and never shortens the text. Left alignment overrides zero fill, and
// zeros go behind a minus sign: "-42" in width 6 becomes "-00042".
void pad_out(std::string& out, std::string text, size_t width, bool left, bool zeros) {
    if (text.size() >= width) {
        put(out, text);
        return;
    }
    size_t fill = width - text.size();
    if (left) {
        put(out, text + std::string(fill, ' '));
    } else if (zeros) {
        size_t sign = (!text.empty() && text[0] == '-') ? 1 : 0;
        put(out, text.substr(0, sign) + std::string(fill, '0') + text.substr(sign));
    } else {
        put(out, std::string(fill, ' ') + text);
    }
}

// Reads a string from Amiga memory, at most limit characters, ending at a NUL.
std::string amiga_text(Machine* m, uint32_t a, size_t limit) {
    std::string s;
    // FMT_MAX also bounds a string with no NUL when no precision was given.
    for (size_t i = 0; i < limit && s.size() < FMT_MAX; i++) {
        char c = char(hle_r8(m, a + uint32_t(i)));
        if (!c) break;
        s += c;
    }
    return s;
}

}  // namespace

// Formats into text; returns the data stream pointer after the last argument,
// or leaves a fatal error for an unknown conversion.
uint32_t hle_fmt(Machine* m, uint32_t format, uint32_t data, std::string* text) {
    std::string& out = *text;
    for (uint32_t p = format;; ) {
        char c = char(hle_r8(m, p++));
        if (!c) break;
        if (c != '%') {
            put(out, std::string(1, c));
            continue;
        }
        bool left = false, zeros = false, is_long = false;
        // SIZE_MAX means no precision; only the string conversions 's' and 'b' use it.
        size_t width = 0, precision = SIZE_MAX;
        c = char(hle_r8(m, p++));
        if (c == '-') { left = true; c = char(hle_r8(m, p++)); }
        // Only a zero directly ahead of the width is a flag: "%05d" is zero-filled to 5, while
        // "%50d" has width 50.
        if (c == '0') { zeros = true; c = char(hle_r8(m, p++)); }
        while (c >= '0' && c <= '9') { width = width * 10 + size_t(c - '0'); c = char(hle_r8(m, p++)); }
        // A larger width could not show in the output, and the clamp keeps pad_out from building a
        // huge fill string.
        if (width > FMT_MAX) width = FMT_MAX;
        if (c == '.') {
            precision = 0;
            c = char(hle_r8(m, p++));
            while (c >= '0' && c <= '9') { precision = precision * 10 + size_t(c - '0'); c = char(hle_r8(m, p++)); }
        }
        if (c == 'l') { is_long = true; c = char(hle_r8(m, p++)); }
        char buf[32];
        // An argument is a word unless 'l' was given, so the stream advances by 2 or 4 bytes. The
        // wrong size would misplace all arguments after it.
        auto number = [&]() {
            uint32_t v = is_long ? hle_r32(m, data) : hle_r16(m, data);
            data += is_long ? 4 : 2;
            return v;
        };
        switch (c) {
        case 'd': {
            uint32_t v = number();
            // The sign comes from the argument's own size: the word 0xFFFE prints as -2, the long
            // 0x0000FFFE as 65534.
            long long s = is_long ? (long long)int32_t(v) : (long long)int16_t(v);
            std::snprintf(buf, sizeof buf, "%lld", s);
            pad_out(out, buf, width, left, zeros);
            break;
        }
        case 'u': std::snprintf(buf, sizeof buf, "%u", number()); pad_out(out, buf, width, left, zeros); break;
        case 'x': std::snprintf(buf, sizeof buf, "%x", number()); pad_out(out, buf, width, left, zeros); break;
        case 'X': std::snprintf(buf, sizeof buf, "%X", number()); pad_out(out, buf, width, left, zeros); break;
        case 'c': {
            char ch = char(number() & 0xFF);
            // A NUL character would end the text early for its reader, so it yields only the
            // padding.
            pad_out(out, ch ? std::string(1, ch) : std::string(), width, left, zeros);
            break;
        }
        case 's': {
            uint32_t a = hle_r32(m, data);
            data += 4;
            pad_out(out, amiga_text(m, a, precision), width, left, zeros);
            break;
        }
        case 'b': {
            // A BPTR counts longwords, hence the factor of 4. It leads to a length byte with the
            // characters behind it; a smaller precision shortens the text.
            uint32_t a = hle_r32(m, data) * 4;
            data += 4;
            size_t len = hle_r8(m, a);
            pad_out(out, amiga_text(m, a + 1, len < precision ? len : precision), width, left, zeros);
            break;
        }
        case '%': put(out, "%"); break;
        // The format ended inside a conversion. The NUL has been consumed, so carrying on would
        // read past the string.
        case 0: return data;
        default:
            amiga_fatal(m, "exec RawDoFmt: format type '%c' is not implemented", c);
            return data;
        }
    }
    return data;
}

HleResult hle_exec_raw_do_fmt(Machine* m) {
    CpuState& c = m->cpu;
    if (!c.a[2]) {
        amiga_fatal(m, "exec RawDoFmt with no putChProc is not implemented");
        return HLE_RETURNED;
    }
    std::string text;
    uint32_t end = hle_fmt(m, c.a[0], c.a[1], &text);
    if (m->fatal) return HLE_RETURNED;
    // The closing NUL is counted, so even an empty text causes one putChProc call.
    uint32_t count = uint32_t(text.size()) + 1;
    uint32_t buffer = hle_alloc(m, count, MEMF_PUBLIC, 0);
    if (!buffer) {
        amiga_fatal(m, "exec RawDoFmt: no memory for %u characters", count);
        return HLE_RETURNED;
    }
    for (uint32_t i = 0; i < count; i++) hle_w8(m, buffer + i, i < text.size() ? uint8_t(text[i]) : 0);
    HleFrame f{};
    f.kind = HLE_FRAME_FMT;
    f.fmt.data = c.a[3];
    f.fmt.buffer = buffer;
    // Character 0 is sent by this function, so the continuation starts at 1.
    f.fmt.next = 1;
    f.fmt.count = count;
    f.fmt.end = end;
    f.fmt.putch = c.a[2];
    c.d[0] = hle_r8(m, buffer);
    hle_call(m, &f, c.a[2]);
    return HLE_JUMPED;
}

// A3 is not reloaded between characters, so a putChProc that advances it as an output pointer
// keeps its place. After the last character the caller's A3 is put back and D0 gets the data
// pointer that hle_fmt returned.
void hle_exec_fmt_continue(Machine* m, HleFrame* f) {
    HleFmtFrame& r = f->fmt;
    if (r.next >= r.count) {
        hle_free(m, r.buffer, r.count);
        m->cpu.d[0] = r.end;
        m->cpu.a[3] = r.data;
        hle_rts(m);
        return;
    }
    m->cpu.d[0] = hle_r8(m, r.buffer + r.next);
    r.next++;
    hle_call(m, f, r.putch);
}
