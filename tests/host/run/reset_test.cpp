// The reset a user asks for: refused unless DF0 holds a disk the game boots
// from, and then done with the drives kept.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/app/host.h"
#include "runtime/boot.h"

namespace {

// Boots a machine with two attached disks, asks for a reset three times while DF0's disk changes,
// and compares the collected notes in order at the end.
std::vector<std::pair<int, std::string>> notes;
void note(int level, const char* text) { notes.emplace_back(level, text); }

TEST(UserReset, OnlyFromABootDisk) {
    static uint8_t disk1[AMIGA_DISK_SIZE], disk2[AMIGA_DISK_SIZE];
    // The code at offset 12, 0x60 0xFE, is a 68000 branch to itself, so a booted disk just idles.
    const uint8_t idle[] = {'D', 'O', 'S', 0, 0, 0, 0, 0, 0, 0, 3, 0x70, 0x60, 0xFE};
    std::copy(idle, idle + sizeof idle, disk1);
    std::copy(idle, idle + sizeof idle, disk2);
    amiga_init(&machine);
    amiga_attach(&machine, 0, disk1, 0);
    amiga_attach(&machine, 1, disk2, 0);

    EXPECT_EQ(sdl_user_reset(note), -1);
    amiga_insert(&machine, 0, 0);
    amiga_insert(&machine, 1, 1);
    ASSERT_EQ(amiga_boot(&machine), 0) << machine.fatal_msg;
    amiga_insert(&machine, 0, 1);
    EXPECT_EQ(sdl_user_reset(note), -1);
    amiga_insert(&machine, 0, 0);
    EXPECT_EQ(sdl_user_reset(note), 0) << machine.fatal_msg;
    // Disk index 1 went into DF1 before the boot, and a reset that emptied or reordered the drives
    // would lose it.
    EXPECT_EQ(machine.drive_role[1], 1);
    const std::vector<std::pair<int, std::string>> expect = {
        {1, "Not reset: DF0 is empty"},
        {1, "Not reset: the game does not boot from Disk 2 (Saltmarsh, Lantern Reach) in DF0"},
        {0, "Machine reset"},
    };
    EXPECT_EQ(notes, expect);
}

}  // namespace
