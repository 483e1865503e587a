// Rewind ring: see rewind.h. A state is compared with the one before it in
// blocks; only the blocks that changed are kept, as the XOR of the two, and
// compressed with LZ4, which packs the mostly-zero XOR quickly enough to
// run after every frame.
#include "runtime/rewind.h"

#include <lz4.h>

#include <cstring>

#include "runtime/amiga.h"
#include "runtime/state.h"

namespace {

constexpr size_t BLOCK = 4096;

uint32_t disk_writes(const Machine* m) {
    uint32_t n = 0;
    for (const MachineRole& role : m->roles) n += role.writes;
    return n;
}

// Where the call counters lie in a state: a rewind takes them back too, so
// a replay from there counts each call once.
size_t calls_offset() {
    size_t at = STATE_HEADER_SIZE;
    for (int i = 0; i < state_field_count; i++) {
        at += STATE_SECTION_HEADER;
        if (std::strcmp(state_fields[i].name, "hle") == 0) return at + offsetof(HleState, calls);
        at += state_fields[i].length;
    }
    return 0;
}

std::vector<uint8_t> delta;  // the changed blocks of one capture or step, unpacked

// Acceleration 4: as small as 1 on these differences, and faster on a
// picture that changes whole (a colour flipped every frame).
void pack(const uint8_t* src, size_t n, std::vector<uint8_t>& out) {
    out.resize(size_t(LZ4_compressBound(int(n))));
    int k = LZ4_compress_fast(reinterpret_cast<const char*>(src), reinterpret_cast<char*>(out.data()), int(n),
                              int(out.size()), 4);
    out.resize(size_t(k));
    out.shrink_to_fit();
}

bool unpack(const std::vector<uint8_t>& in, uint8_t* dst, size_t n) {
    return LZ4_decompress_safe(reinterpret_cast<const char*>(in.data()), reinterpret_cast<char*>(dst), int(in.size()),
                               int(n)) == int(n);
}

void drop_oldest(RewindRing* r) {
    r->bytes -= r->entries.front().packed.size() + r->entries.front().blocks.size();
    r->entries.pop_front();
}

} // namespace

static_assert(AMIGA_ROLES == sizeof RewindRing::images / sizeof RewindRing::images[0]);

void rewind_configure(RewindRing* r, uint32_t frames, size_t byte_limit) {
    r->limit = frames;
    r->block_count = 0;
    for (int i = 0; i < state_field_count; i++) r->block_count += (state_fields[i].length + BLOCK - 1) / BLOCK;
    r->byte_limit = byte_limit;
    rewind_clear(r);
    if (frames == 0) {
        r->newest = {};
        delta = {};
        return;
    }
    // The buffers are made (and their pages touched) here, so the first
    // captures after a frame cost no more than the later ones.
    r->newest.resize(STATE_BUFFER_SIZE);
    delta.resize(STATE_BUFFER_SIZE);
}

void rewind_clear(RewindRing* r) {
    r->entries.clear();
    r->bytes = 0;
    r->newest_len = 0;
}

namespace {

// Calls f(record, state, n) for each block of the saved sections, in order:
// record is the machine's bytes, state the same bytes in a state buffer.
template <class F> void each_block(Machine* m, uint8_t* state, F f) {
    uint8_t* record = reinterpret_cast<uint8_t*>(m);
    size_t at = STATE_HEADER_SIZE;
    for (int i = 0; i < state_field_count; i++) {
        const StateField& field = state_fields[i];
        at += STATE_SECTION_HEADER;
        for (size_t k = 0; k < field.length; k += BLOCK)
            f(record + field.offset + k, state + at + k, field.length - k < BLOCK ? field.length - k : BLOCK);
        at += field.length;
    }
}

bool same_disks(const RewindRing* r, const Machine* m) {
    for (int i = 0; i < AMIGA_ROLES; i++)
        if (r->images[i] != m->roles[i].image || r->writable[i] != m->roles[i].writable) return false;
    return true;
}

} // namespace

void rewind_capture(RewindRing* r, Machine* m) {
    if (r->limit == 0) return;
    uint32_t writes = disk_writes(m);
    // The state's header names the disks by CRC; it is made once, by a whole
    // save, and stays right while the same images are in.
    if (r->newest_len == 0 || writes != r->writes || !same_disks(r, m)) {
        rewind_clear(r);
        r->newest.resize(STATE_BUFFER_SIZE);
        r->newest_len = state_save(m, r->newest.data());
        r->writes = writes;
        for (int i = 0; i < AMIGA_ROLES; i++) r->images[i] = m->roles[i].image, r->writable[i] = m->roles[i].writable;
        return;
    }
    RewindEntry e;
    e.blocks.assign((r->block_count + 7) / 8, 0);
    delta.resize(r->newest_len);
    size_t raw = 0, b = 0;
    each_block(m, r->newest.data(), [&](const uint8_t* now, uint8_t* kept, size_t n) {
        if (std::memcmp(now, kept, n) != 0) {
            e.blocks[b / 8] |= uint8_t(1 << (b % 8));
            uint8_t* d = delta.data() + raw;
            for (size_t i = 0; i < n; i++) {
                d[i] = now[i] ^ kept[i];
                kept[i] = now[i];
            }
            raw += n;
        }
        b++;
    });
    e.raw = uint32_t(raw);
    pack(delta.data(), raw, e.packed);
    r->bytes += e.packed.size() + e.blocks.size();
    r->entries.push_back(std::move(e));
    while (!r->entries.empty() && (r->entries.size() > r->limit || r->bytes > r->byte_limit)) drop_oldest(r);
}

const char* rewind_step(RewindRing* r, Machine* m) {
    if (r->entries.empty()) return "nothing to rewind";
    const RewindEntry& e = r->entries.back();
    delta.resize(e.raw);
    if (!unpack(e.packed, delta.data(), e.raw)) {
        rewind_clear(r);
        return "the rewind memory is damaged";
    }
    size_t raw = 0, b = 0;
    each_block(m, r->newest.data(), [&](const uint8_t*, uint8_t* kept, size_t n) {
        if (e.blocks[b / 8] >> (b % 8) & 1) {
            for (size_t i = 0; i < n; i++) kept[i] ^= delta[raw + i];
            raw += n;
        }
        b++;
    });
    size_t len = r->newest_len;
    uint8_t* state = r->newest.data();
    r->bytes -= e.packed.size() + e.blocks.size();
    r->entries.pop_back();
    if (const char* error = state_load(m, state, len)) {
        rewind_clear(r);
        return error;
    }
    static const size_t calls = calls_offset();
    std::memcpy(m->hle.calls, state + calls, sizeof m->hle.calls);
    return nullptr;
}
