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

// The temporary file of a write is path, this mark and six random letters
// or digits; only names of that shape are ever swept.
inline constexpr char FILES_TEMP_MARK[] = ".nuvaris-tmp-";
constexpr size_t FILES_TEMP_EXTRA = sizeof FILES_TEMP_MARK - 1 + 6;
// Removes the temporary files that writes killed half-way left in folder:
// this user's regular files of that shape, last changed at least min_age
// seconds ago (a younger one may be another copy's write in progress).
// Answers how many were removed.
int files_sweep_temporaries(const char* folder, long min_age);

// The longest path the program keeps (its buffers hold 1023 characters and
// a NUL; image paths have the same limit).
constexpr size_t FILES_PATH_MAX = 1022;
// Whether path followed by then fits in max characters (that limit unless
// said), and each of its names in the system's limit on one name (the last
// with room for a temporary name when the file will be written).
bool files_path_fits(const char* path, const char* then, bool written, size_t max = FILES_PATH_MAX);
