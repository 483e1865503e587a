// Save states: a running sample game saved, run on, loaded and run again
// must retrace its steps exactly; damaged, foreign or mismatched files are
// refused with their texts and leave the machine as it was; reset clears
// exactly the saved groups; and the scripted program saves and loads.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "tests/runtime/state_fixture.h"
#include "tests/support/run_program.h"

namespace {

// Where the call counters lie in a state of this build: they count over
// the whole process, so two states of the same moment differ only there.
size_t calls_offset() {
    size_t at = STATE_HEADER_SIZE;
    for (int i = 0; i < state_field_count; i++) {
        at += STATE_SECTION_HEADER;
        if (std::strcmp(state_fields[i].name, "hle") == 0) return at + offsetof(HleState, calls);
        at += state_fields[i].length;
    }
    return 0;
}

std::vector<uint8_t> without_calls(std::vector<uint8_t> b) {
    std::memset(b.data() + calls_offset(), 0, sizeof(HleState::calls));
    return b;
}

uint64_t total_calls(const Machine* m) {
    uint64_t n = 0;
    for (const auto& lib : m->hle.calls)
        for (uint32_t c : lib) n += c;
    return n;
}

// The first section whose bytes differ, for a readable failure.
std::string first_difference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
    size_t at = STATE_HEADER_SIZE;
    for (int i = 0; i < state_field_count; i++) {
        at += STATE_SECTION_HEADER;
        const size_t n = state_fields[i].length;
        for (size_t j = 0; j < n; j++)
            if (a[at + j] != b[at + j]) return std::string(state_fields[i].name) + " at +" + std::to_string(j);
        at += n;
    }
    return "header";
}

void run(Machine* m, int frames) {
    for (int i = 0; i < frames && !m->fatal; i++) amiga_run_frame(m);
    ASSERT_EQ(m->fatal, 0) << m->fatal_msg;
}

TEST(StateFile, LayoutOfThisBuild) {
    ASSERT_NE(sample_image(), nullptr) << SAMPLE_DISK;
    Machine* m = booted(sample_image());
    run(m, 3);
    std::vector<uint8_t> s = buffer_of(m);
    ASSERT_EQ(s.size(), state_size);
    EXPECT_EQ(std::memcmp(s.data(), "NVSTATE\0\3\0\0\0", 12), 0);
    uint32_t crc = amiga_crc32(sample_image(), AMIGA_DISK_SIZE);
    EXPECT_EQ(std::memcmp(s.data() + 12, &crc, 4), 0);  // little-endian, as the host is
    for (int r = 1; r < AMIGA_ROLES; r++) EXPECT_EQ(s[12 + 4 * r], 0) << r;
    // The cpu section is the third, after chip and slow RAM, with PC at 76.
    const size_t cpu = STATE_HEADER_SIZE + 2 * (STATE_SECTION_HEADER + AMIGA_CHIP_SIZE);
    EXPECT_EQ(std::memcmp(s.data() + cpu, "cpu\0\0\0\0\0\0\0\0\0\x54\0\0\0", 16), 0);
    uint32_t pc;
    std::memcpy(&pc, s.data() + cpu + 16 + 76, 4);
    EXPECT_EQ(pc, m->cpu.pc);
    EXPECT_EQ(std::strcmp(state_fields[0].name, "chip"), 0);
    EXPECT_EQ(std::strcmp(state_fields[state_field_count - 1].name, "frame"), 0);
    EXPECT_EQ(std::strcmp(state_fields[14].message, "the hle section does not match this build"), 0);
}

TEST(StateRoundTrip, ALoadedMachineRetracesItsSteps) {
    ASSERT_NE(sample_image(), nullptr) << SAMPLE_DISK;
    Machine* m = booted(sample_image());
    // Mid-boot: the CLI is still loading from disk when the state is taken.
    run(m, 40);
    amiga_key(m, 0x40, 0);
    const std::vector<uint8_t> saved = buffer_of(m);
    const uint64_t cycles = m->cycles;
    run(m, 60);
    const std::vector<uint8_t> later = buffer_of(m);
    const uint64_t calls_later = total_calls(m);
    ASSERT_GT(m->cycles, cycles);

    // Wander off: other input, more frames, host-side fields changed.
    amiga_key(m, 0x45, 0);
    amiga_mouse(m, 30, -20, 1, 0);
    run(m, 17);
    m->sprites_on = 0;
    m->access_count = 12345;
    m->hack_values[3] = 7;
    const uint64_t calls_before_load = total_calls(m);

    ASSERT_EQ(state_load(m, saved.data(), saved.size()), nullptr);
    EXPECT_EQ(m->cycles, cycles);
    EXPECT_TRUE(without_calls(buffer_of(m)) == without_calls(saved)) << first_difference(without_calls(buffer_of(m)), without_calls(saved));
    EXPECT_EQ(total_calls(m), calls_before_load);  // not taken back
    EXPECT_EQ(m->sprites_on, 0);
    EXPECT_EQ(m->access_count, 12345u);
    EXPECT_EQ(m->hack_values[3], 7u);
    EXPECT_EQ(m->roles[0].image, sample_image());
    m->sprites_on = 1;  // the game's ship is on screen: retrace with sprites drawn as before

    run(m, 60);
    const std::vector<uint8_t> again = buffer_of(m);
    EXPECT_TRUE(without_calls(again) == without_calls(later)) << first_difference(without_calls(again), without_calls(later));
    EXPECT_GT(total_calls(m), calls_later);
}

// Applies a change to a copy of a good state and expects the refusal.
struct Damage {
    const char* what;
    const char* error;
    void (*apply)(std::vector<uint8_t>& s);
};

TEST(StateLoad, RefusalsLeaveTheMachineAsItWas) {
    ASSERT_NE(sample_image(), nullptr) << SAMPLE_DISK;
    Machine* m = booted(sample_image());
    run(m, 30);
    const std::vector<uint8_t> good = buffer_of(m);
    run(m, 5);
    const std::vector<uint8_t> now = buffer_of(m);
    ASSERT_NE(now, good);

    const char* const size_error = "truncated or oversized";
    const Damage cases[] = {
        {"empty", "not an Nuvaris state", [](auto& s) { s.clear(); }},
        {"43 bytes", "not an Nuvaris state", [](auto& s) { s.resize(43); }},
        {"magic", "not an Nuvaris state", [](auto& s) { s[0] = 'X'; }},
        {"magic without its NUL", "not an Nuvaris state", [](auto& s) { s[7] = ' '; }},
        {"version 2", "written in another state format", [](auto& s) { s[8] = 2; }},
        {"version 3 << 8", "written in another state format", [](auto& s) { s[8] = 0, s[9] = 3; }},
        {"disk CRC", "state was saved with different disk images", [](auto& s) { s[12] ^= 1; }},
        {"CRC of an empty role", "state was saved with different disk images", [](auto& s) { s[40] = 1; }},
        {"header alone", size_error, [](auto& s) { s.resize(STATE_HEADER_SIZE); }},
        {"cut in a section header", size_error, [](auto& s) { s.resize(STATE_HEADER_SIZE + 10); }},
        {"cut in chip RAM", size_error, [](auto& s) { s.resize(STATE_HEADER_SIZE + 16 + 1000); }},
        {"cut before the picture", size_error, [](auto& s) { s.resize(section("frame")); }},
        {"last byte missing", size_error, [](auto& s) { s.pop_back(); }},
        {"one byte extra", size_error, [](auto& s) { s.push_back(0); }},
        {"another section's worth extra", size_error, [](auto& s) { s.resize(s.size() + 16 + 4, 0); }},
        {"cpu renamed", "the cpu section does not match this build", [](auto& s) { s[section("cpu") + 2] = 'x'; }},
        {"cpu longer", "the cpu section does not match this build", [](auto& s) { s[section("cpu") + 12] += 4; }},
        {"sections swapped", "the cia_a section does not match this build",
         [](auto& s) { std::memcpy(s.data() + section("cia_a"), "cia_b", 5); }},
        {"picture shorter", "the frame section does not match this build",
         [](auto& s) { s[section("frame") + 12] -= 4, s.resize(s.size() - 4); }},
        // Numbers used as indices must not reach past their arrays.
        {"key_head", "the key_head section does not match this build",
         [](auto& s) { poke<int32_t>(s, "key_head", 0, 64); }},
        {"key_tail", "the key_tail section does not match this build",
         [](auto& s) { poke<int32_t>(s, "key_tail", 0, -1); }},
        {"load_count", "the load_count section does not match this build",
         [](auto& s) { poke<int32_t>(s, "load_count", 0, AMIGA_LOADS + 1); }},
        {"role beyond the game's disks", "the drive_role section does not match this build",
         [](auto& s) { poke<int8_t>(s, "drive_role", 1, 4); }},
        {"role below empty", "the drive_role section does not match this build",
         [](auto& s) { poke<int8_t>(s, "drive_role", 3, -2); }},
        {"role of a disk this machine lacks", "state was saved with different disk images",
         [](auto& s) { poke<int8_t>(s, "drive_role", 1, 1); }},
        {"continuation depth", "the hle section does not match this build",
         [](auto& s) { poke<int32_t>(s, "hle", offsetof(HleState, depth), HLE_FRAMES + 1); }},
        {"soft interrupts", "the hle section does not match this build",
         [](auto& s) { poke<int32_t>(s, "hle", offsetof(HleState, soft_count), -1); }},
        {"dos volumes", "the hle section does not match this build",
         [](auto& s) { poke<int32_t>(s, "hle", offsetof(HleState, dos) + offsetof(DosState, volume_count), 99); }},
        {"continuation depth below zero", "the hle section does not match this build",
         [](auto& s) { poke<int32_t>(s, "hle", offsetof(HleState, depth), -1); }},
        {"stubs below zero", "the hle section does not match this build",
         [](auto& s) { poke<int32_t>(s, "hle", offsetof(HleState, stub_count), -1); }},
        {"stubs one past", "the hle section does not match this build",
         [](auto& s) { poke<int32_t>(s, "hle", offsetof(HleState, stub_count), HLE_STUBS + 1); }},
        {"assigns below zero", "the hle section does not match this build",
         [](auto& s) { poke<int32_t>(s, "hle", offsetof(HleState, dos) + offsetof(DosState, assign_count), -1); }},
        {"assigns one past", "the hle section does not match this build",
         [](auto& s) {
             poke<int32_t>(s, "hle", offsetof(HleState, dos) + offsetof(DosState, assign_count), DOS_ASSIGNS + 1);
         }},
        {"load_count below zero", "the load_count section does not match this build",
         [](auto& s) { poke<int32_t>(s, "load_count", 0, -1); }},
        // The interlaced row parity picks a frame row: 0 or 1 only.
        {"long-frame toggle", "the denise section does not match this build",
         [](auto& s) { poke<uint8_t>(s, "denise", offsetof(DeniseState, lof_toggle), 255); }},
        {"beam line past the frame", "the paula section does not match this build",
         [](auto& s) { poke<uint32_t>(s, "paula", offsetof(PaulaState, line), 400); }},
        {"cycles far ahead", "the cycles section does not match this build",
         [](auto& s) { poke<uint64_t>(s, "cycles", 0, uint64_t(1) << 47); }},
        {"audio clock remainder", "the paula section does not match this build",
         [](auto& s) { poke<uint64_t>(s, "paula", offsetof(PaulaState, cck_rem), 0xFFFFFFFF); }},
    };
    for (const Damage& c : cases) {
        std::vector<uint8_t> s = good;
        c.apply(s);
        const char* e = state_load(m, s.data(), s.size());
        EXPECT_STREQ(e ? e : "(loaded)", c.error) << c.what;
        EXPECT_TRUE(buffer_of(m) == now) << c.what << ": " << first_difference(buffer_of(m), now);
    }
    // Limits that are still valid load: full queues, tables and stacks, and
    // DF1 holding the boot disk too.
    std::vector<uint8_t> s = good;
    poke<int32_t>(s, "key_head", 0, 63);
    poke<int32_t>(s, "key_tail", 0, 63);
    poke<int32_t>(s, "load_count", 0, AMIGA_LOADS);
    poke<int8_t>(s, "drive_role", 1, 0);
    poke<int32_t>(s, "hle", offsetof(HleState, depth), HLE_FRAMES);
    poke<int32_t>(s, "hle", offsetof(HleState, soft_count), HLE_SOFTS);
    poke<int32_t>(s, "hle", offsetof(HleState, stub_count), HLE_STUBS);
    poke<int32_t>(s, "hle", offsetof(HleState, dos) + offsetof(DosState, assign_count), DOS_ASSIGNS);
    poke<int32_t>(s, "hle", offsetof(HleState, dos) + offsetof(DosState, volume_count), DOS_VOLUMES);
    EXPECT_EQ(state_load(m, s.data(), s.size()), nullptr);
    EXPECT_EQ(m->key_head, 63);
    EXPECT_EQ(m->drive_role[1], 0);
    EXPECT_EQ(m->hle.depth, HLE_FRAMES);
    EXPECT_EQ(m->hle.stub_count, HLE_STUBS);
    EXPECT_EQ(m->hle.dos.assign_count, DOS_ASSIGNS);
}

// The beam fields kept with Paula and the frame count, changed one at a
// time: each change is refused, or the machine runs on with it and a state
// it saves itself loads again. Paula's line_begun going from 1 to 0 once
// loaded and later made the machine refuse its own save.
TEST(StateLoad, TheBeamAndTheFrameCountMustAgree) {
    ASSERT_NE(sample_image(), nullptr) << SAMPLE_DISK;
    Machine* m = booted(sample_image());
    run(m, 30);
    const std::vector<uint8_t> good = buffer_of(m);
    ASSERT_EQ(m->paula.line_begun, 1);  // between frames: line 0 begun, at its first cycle
    const PaulaState p = m->paula;
    const uint32_t frames = m->frame_count;
    struct Change {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> apply;
    };
    const Change changes[] = {
        {"line_begun 0", [](auto& s) { poke<uint8_t>(s, "paula", offsetof(PaulaState, line_begun), 0); }},
        {"frame_count - 1", [&](auto& s) { poke<uint32_t>(s, "frame_count", 0, frames - 1); }},
        {"frame_count + 1", [&](auto& s) { poke<uint32_t>(s, "frame_count", 0, frames + 1); }},
        {"line 1", [](auto& s) { poke<uint32_t>(s, "paula", offsetof(PaulaState, line), 1); }},
        {"line start a line back",
         [&](auto& s) { poke<uint64_t>(s, "paula", offsetof(PaulaState, line_start), p.line_start - 454); }},
        {"line start a line back, line 312", [&](auto& s) {
             poke<uint64_t>(s, "paula", offsetof(PaulaState, line_start), p.line_start - 454);
             poke<uint32_t>(s, "paula", offsetof(PaulaState, line), 312);
         }},
    };
    for (const Change& c : changes) {
        std::vector<uint8_t> s = good;
        c.apply(s);
        if (const char* e = state_load(m, s.data(), s.size())) {
            EXPECT_TRUE(!std::strcmp(e, "the paula section does not match this build") ||
                        !std::strcmp(e, "the frame_count section does not match this build"))
                << c.what << ": " << e;
            continue;
        }
        run(m, 30);
        const std::vector<uint8_t> own = buffer_of(m);
        const char* e = state_load(m, own.data(), own.size());
        EXPECT_EQ(e, nullptr) << c.what << ": the machine's own save refused: " << e;
    }
    // The case itself is refused outright.
    std::vector<uint8_t> s = good;
    changes[0].apply(s);
    EXPECT_STREQ(state_load(m, s.data(), s.size()), "the paula section does not match this build");
}

TEST(StateLoad, DisksAreMatchedByContentsOfReadOnlyImages) {
    ASSERT_NE(sample_image(), nullptr) << SAMPLE_DISK;
    static std::vector<uint8_t> copy, other;
    copy.assign(sample_image(), sample_image() + AMIGA_DISK_SIZE);
    other = copy;
    other[500000] ^= 0x55;
    const char* const different = "state was saved with different disk images";

    // Read-only: another dump of the disk is refused, an equal copy elsewhere
    // in host memory is accepted and stays the machine's own.
    Machine* m = booted(sample_image());
    run(m, 10);
    std::vector<uint8_t> s = buffer_of(m);
    amiga_attach(m, 0, other.data(), 0);
    EXPECT_STREQ(state_load(m, s.data(), s.size()), different);
    amiga_attach(m, 0, copy.data(), 0);
    EXPECT_EQ(state_load(m, s.data(), s.size()), nullptr);
    EXPECT_EQ(m->roles[0].image, copy.data());
    EXPECT_EQ(m->roles[0].writable, nullptr);

    // Writable: named by 0, so its changing contents never block a load.
    m = booted(copy.data(), 1);
    run(m, 10);
    s = buffer_of(m);
    for (int i = 12; i < 44; i++) EXPECT_EQ(s[i], 0) << i;
    copy[600000] ^= 0xFF;
    EXPECT_EQ(state_load(m, s.data(), s.size()), nullptr);
    // ...but a drive of the state must find a disk in its role.
    amiga_attach(m, 0, nullptr, 0);
    EXPECT_STREQ(state_load(m, s.data(), s.size()), different);
    EXPECT_EQ(m->roles[0].image, nullptr);
}

// Reset clears exactly the saved groups: a machine reset after running is
// the machine of a fresh boot, and what lies outside them survives.
TEST(StateReset, ResetMatchesAFreshBoot) {
    ASSERT_NE(sample_image(), nullptr) << SAMPLE_DISK;
    Machine* m = booted(sample_image());
    const std::vector<uint8_t> fresh = buffer_of(m);
    run(m, 80);
    amiga_key(m, 0x40, 0);
    m->hack_values[0] = 9;
    const uint32_t access = m->access_count;
    const uint64_t calls = total_calls(m);
    ASSERT_GT(calls, 0u);
    ASSERT_EQ(amiga_reset(m), 0) << m->fatal_msg;
    EXPECT_TRUE(without_calls(buffer_of(m)) == without_calls(fresh)) << first_difference(without_calls(buffer_of(m)), without_calls(fresh));
    EXPECT_EQ(total_calls(m), calls);
    EXPECT_EQ(m->hack_values[0], 9u);
    EXPECT_EQ(m->access_count, access + 1);  // the boot block's read
    EXPECT_EQ(m->started, 1);
}

// The built program: a script that saves, runs on and loads ends in the
// very machine of a run that only saved.
struct Scripted {
    ProgramResult result;
    std::string dir;
};

Scripted run_sample(const std::string& name, const std::string& script) {
    std::string dir = scratch_dir("state_" + name);
    std::ofstream(dir + "/script.txt", std::ios::binary) << script;
    return {run_program(SAMPLE_BIN, {"--headless", "--pref", dir + "/pref", "--state", dir + "/state.sav", "--script",
                                     dir + "/script.txt", "--dump", dir + "/chip.bin", SAMPLE_DISK}),
            dir};
}

std::string end_line(const std::string& out) {
    std::smatch m;
    return std::regex_search(out, m, std::regex("\nframes [^\n]*\n")) ? m[0].str() : "";
}

std::string saved_frame(const Scripted& r) {
    std::smatch m;
    std::regex line("state saved to " + r.dir + "/state\\.sav \\(frame (\\d+)\\)\n");
    return std::regex_search(r.result.out, m, line) ? m[1].str() : "";
}

TEST(StateScript, SaveRunOnAndLoadEndsWhereTheSaveRunEnds) {
    Scripted plain = run_sample("plain", "wait 70\nstate save\nwait 50\n");
    Scripted back = run_sample("back", "wait 70\nstate save\nwait 50\nkey space\nwait 30\nstate load\nwait 50\n");
    ASSERT_EQ(plain.result.status, 0) << plain.result.err;
    ASSERT_EQ(back.result.status, 0) << back.result.err;
    // The load lands on the frame the save was taken at.
    const std::string saved_at = saved_frame(back), loaded = "state loaded from " + back.dir + "/state.sav (frame ";
    ASSERT_NE(saved_at, "") << back.result.out;
    EXPECT_EQ(saved_frame(plain), saved_at);
    EXPECT_NE(back.result.out.find(loaded + saved_at + ")\n"), std::string::npos) << back.result.out;
    EXPECT_NE(end_line(plain.result.out), "");
    EXPECT_EQ(end_line(back.result.out), end_line(plain.result.out));
    std::string chip = read_file(plain.dir + "/chip.bin");
    EXPECT_EQ(chip.size(), AMIGA_CHIP_SIZE);
    EXPECT_TRUE(read_file(back.dir + "/chip.bin") == chip);
    EXPECT_EQ(read_file(back.dir + "/state.sav").size(), state_size);
}

TEST(StateScript, ARefusedLoadEndsTheRunWithItsText) {
    std::string dir = scratch_dir("state_refused");
    std::ofstream(dir + "/state.sav", std::ios::binary) << std::string(state_size + 1, 'x');
    std::ofstream(dir + "/script.txt", std::ios::binary) << "wait 3\nstate load\nwait 10\n";
    ProgramResult r = run_program(SAMPLE_BIN, {"--headless", "--pref", dir + "/pref", "--state", dir + "/state.sav",
                                               "--script", dir + "/script.txt", SAMPLE_DISK});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(dir + "/state.sav: not an Nuvaris state\n"), std::string::npos) << r.err;

    // A FIFO in its place is refused at once, not waited on.
    std::filesystem::remove(dir + "/state.sav");
    ASSERT_EQ(mkfifo((dir + "/state.sav").c_str(), 0600), 0);
    r = run_program(SAMPLE_BIN, {"--headless", "--pref", dir + "/pref", "--state", dir + "/state.sav", "--script",
                                 dir + "/script.txt", SAMPLE_DISK});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(dir + "/state.sav: not a regular file\n"), std::string::npos) << r.err;
}

}  // namespace
