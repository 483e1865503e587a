// Save states: the machine record's saved groups, each under its name and
// length, after a header naming the disk images they were taken with.
#pragma once
#include <cstddef>
#include <cstdint>

struct Machine;

// The most the host reads from a state file. A state of this build is
// always shorter, so a longer file shows up as oversized.
constexpr size_t STATE_BUFFER_SIZE = 2757429;
constexpr uint32_t STATE_VERSION = 3;
constexpr size_t STATE_HEADER_SIZE = 44;   // magic, version, eight role CRCs
constexpr size_t STATE_SECTION_HEADER = 16; // 12-byte name, u32 length

// One saved group: where it lies in the machine record and how long it is.
// Reset clears exactly these groups.
struct StateField {
    const char* name;
    const char* message;  // the refusal when the file's header differs
    size_t offset;
    size_t length;
};

extern const StateField state_fields[];
extern const int state_field_count;
// Bytes of a state of this build.
extern const size_t state_size;

// Writes the state into buffer (STATE_BUFFER_SIZE bytes) and returns its
// length; it cannot fail.
size_t state_save(Machine* m, uint8_t* buffer);
// The checks of a loaded state's contents, staged in x, against this
// machine's disks: nullptr when every value is in range, else the refusal
// naming the section that holds the first bad one.
const char* state_check(const Machine* m, const Machine& x);
// nullptr once the machine holds the state, else the error text and the
// machine is unchanged.
const char* state_load(Machine* m, const uint8_t* buffer, size_t length);
