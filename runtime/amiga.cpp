// The machine record's life cycle, its error state and its log.
#include "runtime/amiga.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <zlib.h>

Machine* amiga_init(Machine* buffer) {
    std::memset(static_cast<void*>(buffer), 0, sizeof(Machine));
    buffer->sprites_on = 1;
    for (auto& r : buffer->drive_role) r = -1;
    return buffer;
}

// __FILE__ holds the path the compiler was given; the part this file's own
// path shares with it is the source root, which the report leaves out.
static const char* source_relative(const char* file) {
    static const char self[] = __FILE__;
    static const size_t root = sizeof self - 1 - std::strlen("runtime/amiga.cpp");
    return std::strncmp(file, self, root) == 0 ? file + root : file;
}

int amiga_fatal_at(Machine* m, const char* file, int line, const char* format, ...) {
    if (m->fatal) return -1;
    m->fatal_file = source_relative(file);
    m->fatal_line = line;
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(m->fatal_msg, sizeof m->fatal_msg, format, ap);
    va_end(ap);
    m->fatal = 1;
    return -1;
}

static void log_v(Machine* m, const char* format, va_list ap) {
    if (!m->log) return;
    char line[512];
    std::vsnprintf(line, sizeof line, format, ap);
    m->log(line);
}

void amiga_logf(Machine* m, const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    log_v(m, format, ap);
    va_end(ap);
}

void amiga_log_once(Machine* m, uint32_t key, const char* format, ...) {
    for (int i = 0; i < m->log_key_count; i++)
        if (m->log_keys[i] == key) return;
    // Once the table is full, further messages are only counted: a game
    // that touches new addresses without end must not flood the log.
    if (m->log_key_count >= AMIGA_LOG_KEYS) {
        m->log_suppressed++;
        return;
    }
    m->log_keys[m->log_key_count++] = key;
    va_list ap;
    va_start(ap, format);
    log_v(m, format, ap);
    va_end(ap);
}

uint32_t amiga_crc32(const uint8_t* data, size_t length) {
    if (length == 0) return 0;
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most 4 GiB a call; disk images are far below that.
    return uint32_t(crc32(crc, data, uInt(length)));
}

void amiga_attach(Machine* m, int role, uint8_t* image, int writable) {
    if (role < 0 || role >= AMIGA_ROLES) {
        amiga_fatal(m, "role %d: the runtime holds %d roles", role, AMIGA_ROLES);
        return;
    }
    m->roles[role].image = image;
    m->roles[role].writable = writable ? image : nullptr;
    m->roles[role].dirty = 0;
}
