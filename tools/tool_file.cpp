// File helpers shared by the build tools.
#include "tools/tool_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

// Reads and writes whole files in binary mode, reporting failure by a false result and a message
// instead of an exception. Writing goes through a ".part" file that takes the final name only once
// it is complete.
bool tool_file_read(const std::string& path, std::vector<uint8_t>* out, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    out->clear();
    uint8_t buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) out->insert(out->end(), buffer, buffer + n);
    // fread returns 0 both at the end and on an error, so ferror has to decide, before the file is
    // closed.
    bool ok = !std::ferror(f);
    std::fclose(f);
    if (!ok) *error = "cannot read " + path;
    return ok;
}

bool tool_file_write(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error) {
    std::string temp = path + ".part";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f) {
        *error = "cannot create " + temp + ": " + std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing flushes buffered bytes and can fail too; it comes first so that it runs even after a
    // short write.
    ok = (std::fclose(f) == 0) && ok;
    if (ok) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) {
        *error = "cannot write " + path + ": " + std::strerror(errno);
        std::remove(temp.c_str());
    }
    return ok;
}

void tool_file_discard(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}
