// Save states: a snapshot of the machine record's saved groups as raw bytes,
// each under a header with its name and length, so that a file from another
// build is refused by name or size instead of being misread. The disks are
// not saved; the file names the read-only images by CRC and refuses to load
// over others.
#include "runtime/state.h"

#include <cstring>
#include <string_view>
#include <type_traits>

#include "runtime/amiga.h"
#include "runtime/game.h"

#define STATE_FIELD(f) \
    {#f, "the " #f " section does not match this build", offsetof(Machine, f), sizeof(Machine::f)}

// Host pointers (the role slots, the log callback) lie outside these groups,
// so no address of this process ever reaches a file or comes back from one.
constexpr StateField state_fields[] = {
    STATE_FIELD(chip),       STATE_FIELD(slow),       STATE_FIELD(cpu),        STATE_FIELD(cycles),
    STATE_FIELD(insns),      STATE_FIELD(done),       STATE_FIELD(frame_count), STATE_FIELD(copper),
    STATE_FIELD(denise),     STATE_FIELD(blit),       STATE_FIELD(paula),      STATE_FIELD(cia_a),
    STATE_FIELD(cia_b),      STATE_FIELD(floppy),     STATE_FIELD(hle),        STATE_FIELD(drive_role),
    STATE_FIELD(loads),      STATE_FIELD(load_count), STATE_FIELD(load_reads), STATE_FIELD(keys),
    STATE_FIELD(key_head),   STATE_FIELD(key_tail),   STATE_FIELD(frame),
};
#undef STATE_FIELD

constexpr int state_field_count = int(sizeof state_fields / sizeof state_fields[0]);

namespace {

constexpr size_t total_size() {
    size_t n = STATE_HEADER_SIZE;
    for (const StateField& f : state_fields) n += STATE_SECTION_HEADER + f.length;
    return n;
}

// Names must fit their 12-byte field, and every group must be plain bytes
// that mean the same thing when copied back.
constexpr bool names_fit() {
    for (const StateField& f : state_fields)
        if (std::string_view(f.name).size() > 12) return false;
    return true;
}
static_assert(names_fit());
static_assert(std::is_trivially_copyable_v<Machine>);
static_assert(sizeof(CpuState) == 84 && offsetof(CpuState, pc) == 76 && offsetof(CpuState, stopped) == 80);
// Strictly below the host's buffer: a file of the buffer's size or more is
// then always reported as oversized rather than cut to fit.
static_assert(total_size() < STATE_BUFFER_SIZE);

constexpr char MAGIC[8] = {'N', 'V', 'S', 'T', 'A', 'T', 'E', 0};

void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

uint32_t get32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }

// A writable disk changes as the game plays, so only read-only images are
// named; an empty role and a writable one both give 0.
void role_crcs(const Machine* m, uint32_t crc[AMIGA_ROLES]) {
    for (int r = 0; r < AMIGA_ROLES; r++) {
        const MachineRole& s = m->roles[r];
        crc[r] = s.image && !s.writable ? amiga_crc32(s.image, AMIGA_DISK_SIZE) : 0;
    }
}

}  // namespace

constexpr size_t state_size = total_size();

size_t state_save(Machine* m, uint8_t* buffer) {
    std::memcpy(buffer, MAGIC, sizeof MAGIC);
    put32(buffer + 8, STATE_VERSION);
    uint32_t crc[AMIGA_ROLES];
    role_crcs(m, crc);
    for (int r = 0; r < AMIGA_ROLES; r++) put32(buffer + 12 + 4 * r, crc[r]);
    size_t at = STATE_HEADER_SIZE;
    const uint8_t* record = reinterpret_cast<const uint8_t*>(m);
    for (const StateField& f : state_fields) {
        std::memset(buffer + at, 0, 12);
        std::memcpy(buffer + at, f.name, std::strlen(f.name));
        put32(buffer + at + 12, uint32_t(f.length));
        at += STATE_SECTION_HEADER;
        std::memcpy(buffer + at, record + f.offset, f.length);
        at += f.length;
    }
    return at;
}

const char* state_load(Machine* m, const uint8_t* buffer, size_t length) {
    if (length < STATE_HEADER_SIZE || std::memcmp(buffer, MAGIC, sizeof MAGIC) != 0) return "not an Nuvaris state";
    if (get32(buffer + 8) != STATE_VERSION) return "written in another state format";
    uint32_t crc[AMIGA_ROLES];
    role_crcs(m, crc);
    for (int r = 0; r < AMIGA_ROLES; r++)
        if (get32(buffer + 12 + 4 * r) != crc[r]) return "state was saved with different disk images";

    // Every header is checked against this build before any byte is used.
    const uint8_t* data[state_field_count];
    size_t at = STATE_HEADER_SIZE;
    for (int i = 0; i < state_field_count; i++) {
        const StateField& f = state_fields[i];
        if (length - at < STATE_SECTION_HEADER) return "truncated or oversized";
        const char* name = reinterpret_cast<const char*>(buffer + at);
        if (std::strncmp(name, f.name, 12) != 0 || get32(buffer + at + 12) != f.length) return f.message;
        at += STATE_SECTION_HEADER;
        if (length - at < f.length) return "truncated or oversized";
        data[i] = buffer + at;
        at += f.length;
    }
    if (at != length) return "truncated or oversized";

    // The sections are checked where they will lie, in a scratch record,
    // so the checks read fields by name; the machine is only touched once
    // they all pass.
    static Machine scratch;
    uint8_t* staged = reinterpret_cast<uint8_t*>(&scratch);
    for (int i = 0; i < state_field_count; i++)
        std::memcpy(staged + state_fields[i].offset, data[i], state_fields[i].length);
    if (const char* e = state_check(m, scratch)) return e;

    // The call counters count over the whole process, as across a reset.
    std::memcpy(scratch.hle.calls, m->hle.calls, sizeof scratch.hle.calls);
    uint8_t* record = reinterpret_cast<uint8_t*>(m);
    for (int i = 0; i < state_field_count; i++)
        std::memcpy(record + state_fields[i].offset, staged + state_fields[i].offset, state_fields[i].length);
    denise_forget_lines(m);  // the frame buffer holds other rows now
    return nullptr;
}
