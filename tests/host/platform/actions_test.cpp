// The window loop carrying out what the menu and the reserved keys ask for,
// with a game of its own that has a save disk in DF1: F12's shot, the
// menu's save, load, import and reset actions, the write-back of the save
// disk during and at the end of the run (and a write-back that fails), and
// the reboot after the disk in use was replaced.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

#include "host/app/host.h"
#include "host/media/catalogue.h"
#include "host/media/disks.h"
#include "host/menu/assets.h"
#include "host/menu/menu.h"
#include "host/menu/menu_state.h"
#include "runtime/amiga.h"
#include "runtime/game.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/kickstart/core/libs.h"
#include "tests/host/platform/harness.h"
#include "tests/support/files.h"
#include "tests/support/xvfb.h"

// A floppy that starts as a DOS disk is the game disk; anything else can
// be imported as the save disk.
static bool dos_disk(const uint8_t* bytes, size_t size) { return size == 901120 && !std::memcmp(bytes, "DOS", 3); }
static bool never(const uint8_t*, size_t) { return false; }
static const GameDisk disks[] = {{"disk1", "Disk 1", 0, dos_disk}, {"save", "Save disk", 1, never}};

const GameDef game_def = {
    .id = "actions",
    .title = "Actions",
    .disk_table = disks,
    .disk_count = 2,
    .drives = {0, 1, -1, -1},
    .drive_count = 2,
    .view = {129, 44, 320, 256},
    .joysticks = 1,
};
const SdlDump sdl_builtin_dumps[] = {{0, nullptr, nullptr, 0, nullptr}};
const int sdl_builtin_dump_count = 0;
const SdlTrackCrc sdl_builtin_tracks[] = {{nullptr, 0}};
const int sdl_builtin_track_count = 0;
const MenuAsset sdl_menu_game[] = {{nullptr, nullptr, 0}};

namespace {

constexpr size_t DISK = 901120;

std::string bytes_of(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

// trackdisk's count of disk changes in a drive (TDU_COUNTER of its unit).
uint32_t disk_changes(int drive) { return hle_r32(&machine, hle_td_units[drive] + 60); }

// Every note the menu showed during the run.
std::set<std::string> notes_seen;
void collect_notes(WindowLoop*, int) {
    if (menu)
        for (const NoteRow& n : menu->notes) notes_seen.insert(n.text);
}

// Steps from the moment the joyprobe runs; a step returns false to quit.
void after_boot(Harness& h, std::function<bool(int)> step) {
    auto started = std::make_shared<int>(-1);
    h.args.insert(h.args.begin(), JOYPROBE);
    h.before_events = [started, step](WindowLoop*, int n) {
        if (*started < 0 && probe_count() > 2) *started = n;
        if (*started < 0) {
            if (n > 400) push_quit();
            return;
        }
        if (!step(n - *started)) push_quit();
    };
    h.after_draw = collect_notes;
}

TEST(WindowActions, KeysAndMenuActionsAreCarriedOutBetweenFrames) {
    NEED_DISPLAY();
    Harness h("actions");
    notes_seen.clear();
    const std::string import = h.pref + "import.adf", save = h.pref + "save.adf";
    std::ofstream(import, std::ios::binary) << std::string(DISK, '\x5A');
    uint32_t changes = 0, shot_frame = 0, saved_frame = 0, loaded_frame = 0, before_reset = 0, after_reset = 0;
    bool changed = false, load_closed = false, booted_after_load = false;
    int last = -1;
    after_boot(h, [&](int k) {
        last = k;
        switch (k) {
        case 0:
            shot_frame = machine.frame_count;
            push_key(SDL_SCANCODE_F12, true);
            break;
        case 1:
            push_key(SDL_SCANCODE_F12, false);
            saved_frame = machine.frame_count;
            menu_post(MENU_SAVE_STATE, nullptr, -1);
            break;
        case 4:
            sdl_menu_show(1);  // the menu is open when its Load is clicked
            menu_post(MENU_LOAD_STATE, nullptr, -1);
            break;
        case 5:
            loaded_frame = machine.frame_count;
            load_closed = !sdl_menu_is_open();
            booted_after_load = sdl_booted;
            changes = disk_changes(1);
            menu_post(MENU_IMPORT_DISK, import.c_str(), 1);
            break;
        case 6:
            changed = disk_changes(1) == changes + 1;
            before_reset = machine.frame_count;
            menu_post(MENU_RESET, nullptr, -1);
            break;
        case 7: after_reset = machine.frame_count; break;
        case 10: return false;
        }
        return true;
    });
    // The game writes its save disk: once in a frame that goes on, once in
    // the last frame, which only the end of the run writes back.
    h.before_frame = [&](WindowLoop*, int) {
        if (last == 8) {
            machine.roles[1].writable[100] = 0x77;
            machine.roles[1].dirty = 1;
        }
    };
    std::string after_one_frame;
    h.after_frame = [&](WindowLoop*, int) {
        if (last == 8) after_one_frame = bytes_of(save);
        if (last == 10) {
            machine.roles[1].writable[200] = 0x66;
            machine.roles[1].dirty = 1;
        }
    };
    testing::internal::CaptureStdout();
    int status = h.run();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);
    ASSERT_EQ(last, 10) << "the joyprobe never ran\n" << out;

    char name[64];
    std::snprintf(name, sizeof name, "frame-%06u.png", shot_frame);
    std::string png = bytes_of(h.pref + "shots/" + name);
    ASSERT_GT(png.size(), 24u) << "F12 wrote no " << name;
    EXPECT_EQ(png.substr(12, 12), std::string("IHDR\0\0\x01\x40\0\0\x01\x00", 12)) << "the view, 320 x 256";
    EXPECT_NE(out.find("shot " + h.pref + "shots/" + name + " (frame " + std::to_string(shot_frame)),
              std::string::npos) << out;

    EXPECT_NE(out.find("state saved to " + h.pref + "state.sav (frame " + std::to_string(saved_frame) + ")"),
              std::string::npos) << out;
    EXPECT_TRUE(notes_seen.count("State saved"));
    EXPECT_NE(out.find("state loaded from " + h.pref + "state.sav (frame " + std::to_string(saved_frame) + ")"),
              std::string::npos) << out;
    EXPECT_EQ(loaded_frame, saved_frame + 1) << "the loaded state ran one frame";
    EXPECT_TRUE(load_closed) << "loading closes the menu";
    EXPECT_TRUE(booted_after_load);
    EXPECT_TRUE(notes_seen.count("State loaded"));

    EXPECT_TRUE(notes_seen.count("import.adf: copied into Save disk (" + save + ")"));
    EXPECT_TRUE(changed) << "DF1 saw the new save disk go in, once";

    EXPECT_NE(out.find("reset at frame " + std::to_string(before_reset)), std::string::npos) << out;
    EXPECT_TRUE(notes_seen.count("Machine reset"));
    EXPECT_LT(after_reset, before_reset) << "the machine started again";

    ASSERT_EQ(after_one_frame.size(), DISK);
    EXPECT_EQ(after_one_frame[100], '\x77') << "written back after the frame";
    EXPECT_EQ(after_one_frame[0], '\x5A') << "over the imported disk";
    std::string final_disk = bytes_of(save);
    ASSERT_EQ(final_disk.size(), DISK);
    EXPECT_EQ(final_disk[200], '\x66') << "written back at the end of the run";
    EXPECT_EQ(final_disk[100], '\x77');
}

TEST(WindowActions, ReplacingTheDiskInUseRebootsWithTheNewOne) {
    NEED_DISPLAY();
    Harness h("replaced");
    notes_seen.clear();
    std::string disk = bytes_of(JOYPROBE);
    ASSERT_EQ(disk.size(), DISK);
    disk[DISK - 1] ^= 0x55;  // the last block is free: the same program, another dump
    const std::string other = h.pref + "other.adf";
    std::ofstream(other, std::ios::binary) << disk;
    uint32_t dropped_at = 0, after = 0;
    bool new_image = false, closed = false;
    after_boot(h, [&](int k) {
        if (k == 0) {
            dropped_at = machine.frame_count;
            SDL_Event e = {};
            e.type = SDL_DROPFILE;
            e.drop.file = SDL_strdup(other.c_str());
            SDL_PushEvent(&e);
        }
        if (k == 1) {
            after = machine.frame_count;
            new_image = machine.roles[0].image && machine.roles[0].image[DISK - 1] == uint8_t(disk[DISK - 1]);
            closed = !sdl_menu_is_open() && sdl_booted;
        }
        return k < 2;
    });
    testing::internal::CaptureStdout();
    int status = h.run();
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(status, 0);
    EXPECT_NE(out.find("disks replaced at frame " + std::to_string(dropped_at) + "\n"), std::string::npos) << out;
    EXPECT_LT(after, dropped_at) << "booted again";
    EXPECT_TRUE(new_image);
    EXPECT_TRUE(closed);
    EXPECT_TRUE(notes_seen.count("Machine reset with the new disks"));
    EXPECT_TRUE(notes_seen.count("Press F1 for the menu"));
}

// A write-back that fails (here the file size limit, as a full disk would)
// says so and leaves the file as it was; a disk the game has not written
// since is not written again.
TEST(WriteBack, AFailedWriteKeepsTheOldFile) {
    std::string pref = scratch_dir("writeback") + "/";
    std::filesystem::remove_all(pref);
    std::filesystem::create_directories(pref);
    std::snprintf(sdl_pref, sizeof sdl_pref, "%s", pref.c_str());
    const std::string save = pref + "save.adf";
    ASSERT_EQ(sdl_disks_init(sdl_pref), 0);
    amiga_init(&machine);
    sdl_disks_attach(&machine, nullptr);
    uint8_t* disk = machine.roles[1].writable;
    ASSERT_NE(disk, nullptr);

    disk[0] = 1;
    machine.roles[1].dirty = 1;
    sdl_flush_disks();
    EXPECT_EQ(machine.roles[1].dirty, 0);
    std::string written = bytes_of(save);
    ASSERT_EQ(written.size(), DISK);
    EXPECT_EQ(written[0], 1);
    disk[0] = 2;  // not marked dirty: nothing to write
    sdl_flush_disks();
    EXPECT_EQ(bytes_of(save), written);

    disk[0] = 3;
    machine.roles[1].dirty = 1;
    rlimit old;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 65536;
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    testing::internal::CaptureStderr();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    sdl_flush_disks();
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "cannot write " + save + "\n");
    EXPECT_EQ(bytes_of(save), written) << "the old file survives";
    EXPECT_EQ(machine.roles[1].dirty, 0) << "tried again only after the game writes again";
    int files = 0;
    for (const auto& e : std::filesystem::directory_iterator(pref)) files += e.is_regular_file();
    EXPECT_EQ(files, 1) << "no half-written file is left beside it";
}

}  // namespace
