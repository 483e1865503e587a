// trackdisk.device requests, disk insertion and reset on a booted machine.
#include <gtest/gtest.h>

#include "runtime/boot.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"
#include "tests/support/machine.h"

namespace {

// Drives the trackdisk.device handler directly with requests built by hand in Amiga memory, then
// checks the error, the actual value and the machine's own bookkeeping. Each request passes
// through one fixed I/O block and, where the helper builds it, one fixed data buffer, so a result
// must be read before the next request overwrites it. Disk changes are made from the host side
// between requests, and the device must see them through per-unit change counts.
constexpr uint32_t IO = 0x4000;

struct Request {
    uint16_t command;
    uint32_t offset, length;
    uint32_t count;  // iotd_Count, for the extended commands
};

// Runs one request on drive 0 and returns (io_Error, io_Actual).
std::pair<uint32_t, uint32_t> run(Machine* m, const Request& r, int drive = 0) {
    hle_w32(m, IO + 20, HLE_TD_BASE);
    hle_w32(m, IO + 24, hle_td_units[drive]);
    hle_w16(m, IO + 28, r.command);
    hle_w32(m, IO + 36, r.length);
    hle_w32(m, IO + 40, 0x20000);
    hle_w32(m, IO + 44, r.offset);
    hle_w32(m, IO + 48, r.count);
    hle_td_io(m, IO);
    return {hle_r8(m, IO + 31), hle_r32(m, IO + 32)};
}

TEST(Trackdisk, Commands) {
    struct Case {
        Request request;
        uint32_t error, actual;
    };
    // The disk ends at 0xDC000: 0xDBE00 + 0x200 just fits, while + 0x400 would reach 0xDC200. An
    // offset past the end fails even with length 0.
    const Case cases[] = {
        {{2, 0xDBE00, 0x200, 0}, 0, 0x200},   // the last block
        {{2, 0xDBE00, 0x400, 0}, 20, 0},      // past the end
        {{2, 0xDC001, 0, 0}, 20, 0},
        {{3, 0, 512, 0}, 28, 0},              // not a writable disk
        {{11, 0, 512, 0}, 28, 0},
        {{14, 0, 0, 0}, 0, 0},                // TD_CHANGESTATE: a disk is in
        {{13, 0, 0, 0}, 0, 0},                // no change yet
        {{15, 0, 0, 0}, 0, 1},                // write-protected
        {{18, 0, 0, 0}, 0, 1},
        {{19, 0, 0, 0}, 0, 160},
        {{0x8002, 0, 512, 0}, 0, 512},        // ETD_READ with the current count
    };
    Machine* m = idle_machine();
    for (const Case& c : cases) {
        auto [error, actual] = run(m, c.request);
        EXPECT_EQ(error, c.error) << c.request.command << " @" << c.request.offset;
        EXPECT_EQ(actual, c.actual) << c.request.command << " @" << c.request.offset;
    }
    EXPECT_EQ(m->fatal, 0);
    // Kept out of the table because an unknown command sets the machine's fatal state, which the
    // line above requires to be clear.
    run(m, {1, 0, 0, 0});
    EXPECT_STREQ(m->fatal_msg, "trackdisk command 1 (0x0001) is not implemented");
}

TEST(Trackdisk, AWriteReachesTheWritableImageAndIsCounted) {
    Machine* m = idle_machine();
    static uint8_t save[AMIGA_DISK_SIZE];
    amiga_attach(m, 1, save, 1);
    amiga_insert(m, 1, 1);
    for (uint32_t i = 0; i < 512; i++) hle_w8(m, 0x20000 + i, uint8_t(i * 7));
    auto [error, actual] = run(m, {3, 1024, 512, 0}, 1);
    EXPECT_EQ(error, 0u);
    EXPECT_EQ(actual, 512u);
    // Byte 3 of the pattern is 3 * 7 = 21, found at the request's disk offset of 1024.
    EXPECT_EQ(save[1024 + 3], 21);
    EXPECT_EQ(m->roles[1].dirty, 1);
    EXPECT_EQ(m->roles[1].writes, 1u) << "rewind counts on this to keep the disk and memory in step";
}

TEST(Trackdisk, ReadsAreLoggedOnce) {
    Machine* m = idle_machine();
    // Filled in by hand to repeat the boot block's read exactly, destination 0x1558 included; a
    // repeat raises the read count but adds no new load.
    hle_w32(m, IO + 40, 0x1558);
    hle_w32(m, IO + 20, HLE_TD_BASE);
    hle_w32(m, IO + 24, hle_td_units[0]);
    hle_w16(m, IO + 28, 2);
    hle_w32(m, IO + 36, 1024);
    hle_w32(m, IO + 44, 0);
    hle_td_io(m, IO);
    EXPECT_EQ(m->load_count, 1);  // the boot block's load, already recorded
    EXPECT_EQ(m->load_reads, 2);
    auto r = run(m, {2, 512, 512, 0});
    EXPECT_EQ(r.second, 512u);
    EXPECT_EQ(m->load_count, 2);
    EXPECT_EQ(m->loads[1].offset, 512u);
    EXPECT_EQ(m->loads[1].dest, 0x20000u);
    EXPECT_EQ(m->access_count, 3u);
    // The log numbers accesses, not distinct loads: boot, repeat and this read make 3, though only
    // two loads are recorded.
    EXPECT_EQ(take_log().back(), "load 3: DF0=disk1 ADF 0x000200 +0x00200 -> RAM 0x020000");
}

TEST(Trackdisk, MotorIsSharedAndEmptyDrivesAnswerChanges) {
    Machine* m = idle_machine();
    // Puts the motor in a known state first, since each motor command answers with the state
    // before it.
    run(m, {9, 0, 0, 0});
    EXPECT_EQ(run(m, {9, 0, 1, 0}).second, 0u);
    EXPECT_EQ(run(m, {9, 0, 0, 0}).second, 1u);
    EXPECT_EQ(run(m, {14, 0, 0, 0}, 1).second, 1u);     // DF1 is empty
    EXPECT_EQ(run(m, {2, 0, 512, 0}, 1).first, 29u);
    EXPECT_EQ(run(m, {9, 0, 1, 0}, 1).first, 29u);
}

TEST(Trackdisk, InsertionsCountChangesAfterBootOnly) {
    Machine* m = idle_machine();
    EXPECT_EQ(hle_r32(m, hle_td_units[1] + 60), 0u);
    amiga_insert(m, 1, 0);
    amiga_insert(m, 1, -1);
    EXPECT_EQ(hle_r32(m, hle_td_units[1] + 60), 2u);
    // A count of 1 is ahead of DF0's 0 and is accepted; only a count below the unit's own is
    // stale.
    EXPECT_EQ(run(m, {0x8002, 0, 512, 1}).first, 0u);   // DF0's own count is still 0
    amiga_insert(m, 0, 0);
    EXPECT_EQ(run(m, {0x8002, 0, 512, 0}).first, 29u);  // a stale count
    amiga_insert(m, 3, -1);                              // emptying DF3 is fine
    EXPECT_EQ(m->fatal, 0);
    amiga_insert(m, 4, 0);
    EXPECT_STREQ(m->fatal_msg, "DF4: the machine has 4 drives");
    m = idle_machine();
    amiga_insert(m, 1, 3);
    EXPECT_STREQ(m->fatal_msg, "DF1: role 3 has no image");
}

TEST(Trackdisk, ResetKeepsDrivesAndCallCounts) {
    Machine* m = idle_machine();
    amiga_insert(m, 1, 0);
    call_vector(m, 0, 132);
    run_frames(m, 1);
    ASSERT_EQ(amiga_reset(m), 0) << m->fatal_msg;
    EXPECT_EQ(m->drive_role[0], 0);
    EXPECT_EQ(m->drive_role[1], 0);
    // Calls are indexed by vector number: offset 132 / 6 = 22.
    EXPECT_EQ(m->hle.calls[0][22], 1u);
    EXPECT_EQ(m->frame_count, idle_machine()->frame_count);  // time starts again
    // Boot code starts after the boot block's 12-byte header: 0x1558 + 12 = 0x1564.
    EXPECT_EQ(m->cpu.pc, 0x1564u);
    EXPECT_EQ(hle_r32(m, hle_td_units[1] + 60), 0u);  // re-inserted before the boot: no change
}

}  // namespace
