// Whole files in and out. Reading opens without blocking and takes only
// regular files, so a FIFO or a device named by mistake is refused at once
// instead of hanging the program; writing goes through a temporary file in
// the same folder, so a failed write never replaces a good file with a cut
// one.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

// The texts a read fails with besides the system's own.
inline constexpr char FILES_NOT_REGULAR[] = "not a regular file";
inline constexpr char FILES_TOO_LARGE[] = "larger than this program reads";

// Reads at most cap bytes of the regular file at path into buffer. Returns
// the bytes read, or -1 with *error set (FILES_NOT_REGULAR or the system's
// text). A longer file gives cap bytes: callers that must notice pass a cap
// above anything valid.
long files_read_into(const char* path, void* buffer, size_t cap, const char** error);
// The whole regular file in a malloc'd buffer, or nullptr with *error set;
// a file of more than max bytes gives FILES_TOO_LARGE.
uint8_t* files_read(const char* path, size_t max, size_t* size, const char** error);
// The regular file at path opened for reading as a stream, or nullptr with
// *error set.
std::FILE* files_open(const char* path, const char** error);
// Writes bytes to path through a temporary file in the same folder, renamed
// over path once every byte is on disk. On failure path is as it was, the
// temporary file is gone and *error (when given) names why.
bool files_write(const char* path, const void* bytes, size_t size, const char** error = nullptr);
