// The sample game booted for save-state tests, and a state's sections by
// name: shared by the round-trip tests and the damaged-state sweeps.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

#include "runtime/amiga.h"
#include "runtime/boot.h"
#include "runtime/run.h"
#include "runtime/state.h"
#include "tests/support/files.h"

inline std::vector<uint8_t> buffer_of(const Machine* m) {
    std::vector<uint8_t> b(STATE_BUFFER_SIZE);
    b.resize(state_save(const_cast<Machine*>(m), b.data()));
    return b;
}

inline uint8_t* sample_image() {
    static std::vector<uint8_t> image;
    if (image.empty()) {
        image = read_bytes(SAMPLE_DISK);
    }
    return image.size() == AMIGA_DISK_SIZE ? image.data() : nullptr;
}

// The sample disk booted in DF0 as role 0, read-only unless asked, the
// other drives emptied as the host does.
inline Machine* booted(uint8_t* image, int writable = 0) {
    static Machine* m = new Machine;
    amiga_init(m);
    amiga_attach(m, 0, image, writable);
    for (int d = 0; d < 4; d++) amiga_insert(m, d, d == 0 ? 0 : -1);
    EXPECT_EQ(amiga_boot(m), 0) << m->fatal_msg;
    return m;
}

// The offset of a section's header in a state of this build.
inline size_t section(const char* name) {
    size_t at = STATE_HEADER_SIZE;
    for (int i = 0; i < state_field_count; i++) {
        if (std::strcmp(state_fields[i].name, name) == 0) return at;
        at += STATE_SECTION_HEADER + state_fields[i].length;
    }
    return 0;
}

template <class T>
void poke(std::vector<uint8_t>& s, const char* name, size_t offset, T value) {
    std::memcpy(s.data() + section(name) + STATE_SECTION_HEADER + offset, &value, sizeof value);
}
