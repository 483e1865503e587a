// Damaged save states: every number a state carries into the machine is
// either refused by the loader, naming its section, or runs 100 frames
// without reaching outside the machine or hanging. Built into the sanitizer
// run of the suite, where a stray index aborts the test.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "tests/runtime/state_fixture.h"

namespace {

// What is being tried, for the watchdog's message when a load hangs.
char current[160];

void on_alarm(int) {
    const char text[] = "\nhung on ";
    [[maybe_unused]] ssize_t r = write(2, text, sizeof text - 1);
    r = write(2, current, std::strlen(current));
    _exit(3);
}

struct Span {
    size_t offset, length;
};

// Sections that are only data to the machine (memory, the picture, the
// load log) are left out, and so are the data arrays inside the others:
// any value there is one the game itself could have written.
struct Swept {
    const char* name;
    std::vector<Span> data;
};

const std::vector<Swept>& swept() {
    static const std::vector<Swept> list = {
        {"cpu", {}},
        {"cycles", {}},
        {"insns", {}},
        {"done", {}},
        {"frame_count", {}},
        {"copper", {}},
        {"denise",
         {{offsetof(DeniseState, colour), sizeof(DeniseState::colour)},
          {offsetof(DeniseState, planes), sizeof(DeniseState::planes)},
          {offsetof(DeniseState, linebuf), sizeof(DeniseState::linebuf)}}},
        {"blit", {}},
        {"paula", {{offsetof(PaulaState, samples), sizeof(PaulaState::samples)}}},
        {"cia_a", {}},
        {"cia_b", {}},
        {"floppy", {}},
        {"hle", {{offsetof(HleState, calls), sizeof(HleState::calls)}}},
        {"drive_role", {}},
        {"load_count", {}},
        {"load_reads", {}},
        {"keys", {}},
        {"key_head", {}},
        {"key_tail", {}},
    };
    return list;
}

size_t length_of(const char* name) {
    for (int i = 0; i < state_field_count; i++)
        if (std::strcmp(state_fields[i].name, name) == 0) return state_fields[i].length;
    return 0;
}

const char* message_of(const char* name) {
    for (int i = 0; i < state_field_count; i++)
        if (std::strcmp(state_fields[i].name, name) == 0) return state_fields[i].message;
    return "";
}

bool in_data(const Swept& s, size_t offset) {
    for (const Span& d : s.data)
        if (offset + 4 > d.offset && offset < d.offset + d.length) return true;
    return false;
}

// A state of the sample game in the middle of its start: the CLI loading
// from disk, sprites and the copper running.
const std::vector<uint8_t>& good_state() {
    static std::vector<uint8_t> good;
    if (good.empty()) {
        Machine* m = booted(sample_image());
        for (int i = 0; i < 60 && !m->fatal; i++) amiga_run_frame(m);
        good = buffer_of(m);
    }
    return good;
}

// Loads s; a load that is taken must run 100 frames, ending in a fatal
// error at worst. Answers the refusal, or nullptr when it ran.
const char* load_and_run(Machine* m, const std::vector<uint8_t>& s) {
    const char* e = state_load(m, s.data(), s.size());
    if (e) return e;
    std::signal(SIGALRM, on_alarm);
    alarm(60);
    for (int f = 0; f < 100 && !m->fatal; f++) amiga_run_frame(m);
    alarm(0);
    // A fatal error must not stick to the next case.
    m->fatal = 0;
    m->fatal_msg[0] = 0;
    return nullptr;
}

class StateSweep : public ::testing::TestWithParam<int> {};

// Each aligned word of the section set to each value in turn.
TEST_P(StateSweep, EveryWordIsRefusedOrRuns) {
    ASSERT_NE(sample_image(), nullptr) << SAMPLE_DISK;
    const Swept& sw = swept()[size_t(GetParam())];
    const std::vector<uint8_t>& good = good_state();
    Machine* m = booted(sample_image());
    const size_t base = section(sw.name) + STATE_SECTION_HEADER, length = length_of(sw.name);
    const char* const message = message_of(sw.name);
    int refused = 0, ran = 0;
    for (size_t offset = 0; offset + 4 <= length || (offset == 0 && length); offset += 4) {
        if (in_data(sw, offset)) continue;
        for (uint32_t value : {0xFFFFFFFFu, 0x7FFFFFFFu, 0x10000u}) {
            std::vector<uint8_t> s = good;
            std::memcpy(s.data() + base + offset, &value, length < 4 ? length : 4);
            std::snprintf(current, sizeof current, "%s +%zu = 0x%08X\n", sw.name, offset, value);
            const char* e = load_and_run(m, s);
            if (!e) {
                ran++;
                continue;
            }
            refused++;
            // The refusal names the section; a drive's role may also name an
            // image this machine lacks.
            if (std::strcmp(sw.name, "drive_role") == 0 &&
                std::strcmp(e, "state was saved with different disk images") == 0)
                continue;
            EXPECT_STREQ(e, message) << current;
        }
    }
    std::printf("%s: %d refused, %d ran 100 frames\n", sw.name, refused, ran);
}

INSTANTIATE_TEST_SUITE_P(Sections, StateSweep, ::testing::Range(0, int(swept().size())),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(swept()[size_t(i.param)].name); });

// Random damage: a few words of the swept sections each set to a random
// value, a random bit flipped or a small number written; loads that are
// refused name one of the damaged sections.
TEST(StateFuzz, ThousandMutantsAreRefusedOrRun) {
    ASSERT_NE(sample_image(), nullptr) << SAMPLE_DISK;
    const std::vector<uint8_t>& good = good_state();
    Machine* m = booted(sample_image());
    std::mt19937 rng(20261213);
    int refused = 0, ran = 0;
    for (int n = 0; n < 1000; n++) {
        std::vector<uint8_t> s = good;
        std::vector<std::string> hit;
        const int edits = 1 + int(rng() % 4);
        std::string what;
        for (int k = 0; k < edits; k++) {
            const Swept& sw = swept()[rng() % swept().size()];
            const size_t length = length_of(sw.name);
            size_t offset = length < 4 ? 0 : rng() % (length - 3);
            if (in_data(sw, offset)) offset = 0;
            uint8_t* p = s.data() + section(sw.name) + STATE_SECTION_HEADER + offset;
            const size_t width = length < 4 ? length : 4;
            uint32_t v;
            std::memcpy(&v, p, width);
            switch (rng() % 3) {
            case 0: v = uint32_t(rng()); break;
            case 1: v ^= 1u << (rng() % 32); break;
            default: v = uint32_t(int32_t(rng() % 1024) - 512); break;
            }
            std::memcpy(p, &v, width);
            hit.push_back(sw.name);
            what += std::string(sw.name) + " +" + std::to_string(offset) + " ";
        }
        std::snprintf(current, sizeof current, "mutant %d: %s\n", n, what.c_str());
        const char* e = load_and_run(m, s);
        if (!e) {
            ran++;
            continue;
        }
        refused++;
        // Times are checked against each other: when two of them disagree
        // the refusal may name either, or the beam line kept with Paula.
        const std::vector<std::string> times = {"cycles", "done", "frame_count", "paula"};
        bool named = false;
        for (const std::string& h : hit) {
            named = named || std::strcmp(e, message_of(h.c_str())) == 0 ||
                    (h == "drive_role" && std::strcmp(e, "state was saved with different disk images") == 0);
            if (h == "cycles" || h == "done" || h == "frame_count")
                for (const std::string& t : times) named = named || std::strcmp(e, message_of(t.c_str())) == 0;
        }
        EXPECT_TRUE(named) << current << e;
    }
    std::printf("%d refused, %d ran 100 frames\n", refused, ran);
}

}  // namespace
