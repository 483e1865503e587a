/*
 * Builds machines for tests and drives them by whole frames or single library calls. Booted
 * machines log into one list shared by the process: each boot empties it, so take_log must come
 * before the next boot.
 */
#include "tests/support/machine.h"

#include "runtime/boot.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/run.h"

namespace {
std::vector<std::string> lines;
void capture(const char* text) { lines.push_back(text); }
}  // namespace

Machine* boot_machine(const std::vector<uint8_t>& boot) {
    static std::vector<uint8_t*> images;  // live as long as the process, like the disk set's
    auto* image = new uint8_t[AMIGA_DISK_SIZE]();
    std::copy(boot.begin(), boot.end(), image);
    images.push_back(image);
    Machine* m = amiga_init(new Machine);
    m->log = capture;
    lines.clear();
    amiga_attach(m, 0, image, 0);
    amiga_insert(m, 0, 0);
    amiga_boot(m);
    return m;
}

Machine* idle_machine() {
    // The branch follows the 12 header bytes; its displacement 0xFE is -2, counted from two bytes
    // past the opcode, so it lands on itself.
    static const std::vector<uint8_t> idle_boot = {'D', 'O', 'S', 0, 0, 0, 0, 0, 0, 0, 3, 0x70, 0x60, 0xFE};
    return boot_machine(idle_boot);
}

void run_frames(Machine* m, int n) {
    for (int i = 0; i < n && !m->fatal; i++) amiga_run_frame(m);
}

void call_vector(Machine* m, uint32_t number, uint32_t offset, uint32_t return_to) {
    hle_push32(m, return_to);
    // Each library has 0x1000 bytes of trap addresses: number 2, offset 216 gives HLE_TRAP_BASE +
    // 0x20D8.
    m->cpu.pc = HLE_TRAP_BASE + (number << 12) + offset;
    hle_dispatch(m);
}

std::vector<std::string> take_log() {
    std::vector<std::string> out;
    out.swap(lines);
    return out;
}

Machine* test_machine() {
    Machine* m = amiga_init(new Machine);
    hle_build(m);
    return m;
}

uint32_t test_free_bytes(Machine* m) {
    // mh_Free of the chip and slow RAM headers.
    return hle_r32(m, 0x400 + 28) + hle_r32(m, 0xC004C2 + 28);
}
