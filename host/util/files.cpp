// Whole-file reads that cannot block and atomic whole-file writes.
#include "host/util/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// Opens path for reading without waiting for a writer (a FIFO) or a
// device, and keeps it only when it is a regular file.
int open_regular(const char* path, const char** error) {
    int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        *error = std::strerror(errno);
        return -1;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        *error = FILES_NOT_REGULAR;
        return -1;
    }
    return fd;
}

// Reads until cap bytes or the end; -1 on a read error.
long read_all(int fd, uint8_t* out, size_t cap) {
    size_t got = 0;
    while (got < cap) {
        ssize_t n = ::read(fd, out + got, cap - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        got += size_t(n);
    }
    return long(got);
}

bool write_all(int fd, const uint8_t* bytes, size_t size) {
    while (size) {
        ssize_t n = ::write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

long files_read_into(const char* path, void* buffer, size_t cap, const char** error) {
    int fd = open_regular(path, error);
    if (fd < 0) return -1;
    long n = read_all(fd, static_cast<uint8_t*>(buffer), cap);
    if (n < 0) *error = std::strerror(errno);
    ::close(fd);
    return n;
}

std::FILE* files_open(const char* path, const char** error) {
    int fd = open_regular(path, error);
    if (fd < 0) return nullptr;
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        *error = std::strerror(errno);
        ::close(fd);
    }
    return f;
}

uint8_t* files_read(const char* path, size_t max, size_t* size, const char** error) {
    int fd = open_regular(path, error);
    if (fd < 0) return nullptr;
    // The size is only a first guess: the file may change while it is read.
    struct stat st;
    size_t cap = ::fstat(fd, &st) == 0 && st.st_size > 0 ? size_t(st.st_size) + 1 : 4096;
    if (cap > max + 1) cap = max + 1;
    uint8_t* buf = static_cast<uint8_t*>(std::malloc(cap));
    size_t used = 0;
    while (buf) {
        long n = read_all(fd, buf + used, cap - used);
        if (n < 0) {
            *error = std::strerror(errno);
            std::free(buf);
            buf = nullptr;
            break;
        }
        used += size_t(n);
        if (used < cap) break;
        if (used > max) {
            *error = FILES_TOO_LARGE;
            std::free(buf);
            buf = nullptr;
            break;
        }
        size_t bigger = cap * 2 > max + 1 ? max + 1 : cap * 2;
        uint8_t* grown = static_cast<uint8_t*>(std::realloc(buf, bigger));
        if (!grown) {
            *error = std::strerror(ENOMEM);
            std::free(buf);
        }
        buf = grown;
        cap = bigger;
    }
    ::close(fd);
    if (buf) *size = used;
    return buf;
}

bool files_write(const char* path, const void* bytes, size_t size, const char** error) {
    const char* ignored;
    if (!error) error = &ignored;
    // A link is written through to the file it names, as a plain write
    // would; anything but a regular file is left alone (renaming over a
    // device or a folder would replace it).
    std::string target = path;
    struct stat st;
    if (::lstat(path, &st) == 0 && S_ISLNK(st.st_mode)) {
        char* real = ::realpath(path, nullptr);
        if (real) {
            target = real;
            std::free(real);
        }
    }
    if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        *error = FILES_NOT_REGULAR;
        return false;
    }
    std::string temp = target + FILES_TEMP_MARK + "XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        *error = std::strerror(errno);
        return false;
    }
    // mkstemp makes the file private; give it what a plain create would.
    mode_t mask = ::umask(0);
    ::umask(mask);
    bool ok = ::fchmod(fd, 0666 & ~mask) == 0;
    ok = ok && write_all(fd, static_cast<const uint8_t*>(bytes), size);
    // The rename must not land before the data does (a full disk may only
    // show itself here).
    ok = ok && ::fsync(fd) == 0;
    if (!ok) *error = std::strerror(errno);
    if (::close(fd) != 0 && ok) {
        *error = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temp.c_str(), target.c_str()) != 0) {
        *error = std::strerror(errno);
        ok = false;
    }
    if (!ok) ::unlink(temp.c_str());
    return ok;
}

namespace {

// name is <something><mark><six letters or digits>, as mkstemp fills it.
bool is_temporary(const char* name) {
    size_t n = std::strlen(name), mark = sizeof FILES_TEMP_MARK - 1;
    if (n <= mark + 6 || std::strncmp(name + n - 6 - mark, FILES_TEMP_MARK, mark) != 0) return false;
    for (size_t i = n - 6; i < n; i++)
        if (!std::isalnum(uint8_t(name[i]))) return false;
    return true;
}

}  // namespace

int files_sweep_temporaries(const char* folder, long min_age) {
    DIR* dir = ::opendir(folder);
    if (!dir) return 0;
    const time_t now = std::time(nullptr);
    int removed = 0;
    while (const dirent* e = ::readdir(dir)) {
        if (!is_temporary(e->d_name)) continue;
        std::string path = std::string(folder) + "/" + e->d_name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) continue;
        if (now - st.st_mtime < min_age) continue;
        if (::unlink(path.c_str()) == 0) removed++;
    }
    ::closedir(dir);
    return removed;
}

bool files_path_fits(const char* path, const char* then, bool written, size_t max) {
    const std::string full = std::string(path) + then;
    if (full.size() > max) return false;
    size_t start = 0;
    for (;;) {
        size_t end = full.find('/', start);
        size_t length = (end == std::string::npos ? full.size() : end) - start;
        if (end == std::string::npos) return length + (written ? FILES_TEMP_EXTRA : 0) <= NAME_MAX;
        if (length > NAME_MAX) return false;
        start = end + 1;
    }
}
