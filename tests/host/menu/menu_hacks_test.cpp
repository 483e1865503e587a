// The pages that depend on the game: a definition of the test's own with
// two hacks, a game command, two joysticks, an optional boot disk and a
// writable save disk, none of which the real games have all at once.
#include <filesystem>
#include <fstream>

#include "host/media/catalogue.h"
#include "host/media/disks.h"
#include "host/menu/assets.h"
#include "host/util/png.h"
#include "runtime/game.h"
#include "tests/host/menu/menu_fixture.h"

namespace fs = std::filesystem;

static const char* const speeds[] = {"slow", "normal", "fast", nullptr};
static const GameHack test_hacks[] = {
    {{"fix", "Fix the flicker", "Draws the status bar once a frame.", 0, 0, nullptr}, nullptr, 0, nullptr},
    {{"speed", "Scroll speed", "How fast the map scrolls.", 1, 1, speeds}, nullptr, 0, nullptr},
};
static const GameDisk test_disks[] = {
    {"disk1", "Disk 1", 0, nullptr},
    {"intro", "Intro disk", 0, nullptr},
    {"save", "Save disk", 1, nullptr},
};
static const int32_t optional_drives[4] = {0, 1, -1, -1};
static const GameCommand test_commands[] = {{"map", "Show the map", 0x37, {16, 0}}};

const GameDef game_def = {
    "menutest", "Menu test", test_disks, 3, {0, -1, -1, -1}, optional_drives, 2, 0, {0, 0, 320, 256}, 2,
    test_hacks, 2, nullptr, 0, 0, nullptr, 0, test_commands, 1, 0,
};
extern const MenuAsset sdl_menu_game[] = {{nullptr, nullptr, 0}};
// No known dumps.
const SdlDump sdl_builtin_dumps[] = {{0, nullptr, nullptr, 0, nullptr}};
const int sdl_builtin_dump_count = 0;
const SdlTrackCrc sdl_builtin_tracks[] = {{nullptr, 0}};
const int sdl_builtin_track_count = 0;

namespace {

class MenuGame : public MenuWindow {};

} // namespace

// The Hacks button shows; a hack's choice is set on the machine and stored;
// a hack whose hooks did not match says so.
TEST_F(MenuGame, HacksPage) {
    machine.hack_status[1] = 2;
    sdl_menu_show(1);
    frame();
    ASSERT_TRUE(hit("hacks"));
    click("hacks");
    ASSERT_EQ(menu->hacks.size(), 2u);
    EXPECT_EQ(menu->hacks[1].status, "mismatch");
    click("fix/1");
    EXPECT_EQ(machine.hack_values[0], 1u);
    click("speed/2");
    EXPECT_EQ(machine.hack_values[1], 2u);
    std::string ini = read_file(dir + "/settings.ini");
    EXPECT_NE(ini.find("hack.fix=1\n"), std::string::npos);
    EXPECT_NE(ini.find("hack.speed=fast\n"), std::string::npos);
    std::vector<uint8_t> px;
    int w, h;
    frame(&px, &w, &h);
    ImGuiWindow* panel = ImGui::FindWindowByName("panel");
    ASSERT_TRUE(panel);
    // The shared panel colour #202020f0 over black.
    uint32_t c = screen_pixel(px, w, int(panel->Pos.x + panel->Size.x / 2), int(panel->Pos.y + panel->Size.y - 10));
    EXPECT_EQ(c, 0x1e1e1eu);
    fs::create_directories(PICTURE_DIR);
    EXPECT_EQ(sdl_png_write_pixels((std::string(PICTURE_DIR) + "/menu-hacks.png").c_str(), px.data(), w, h, 3), 0);
}

// A disk only in the optional boot set is "missing, optional"; the
// writable disk's Load save disk… chooses an ADF and posts the import with
// its row.
TEST_F(MenuGame, OptionalAndSaveDisks) {
    std::string saves = dir + "/saves";
    fs::create_directories(saves);
    std::ofstream(saves + "/mine.adf") << "x";
    std::ofstream(saves + "/mine.zip") << "x";
    sdl_settings_set("menu_folder", saves.c_str());
    sdl_menu_show(1);
    frame();
    click("disks");
    ASSERT_EQ(menu->disks.size(), 3u);
    EXPECT_EQ(menu->disks[0].state, "missing, needed to start");
    EXPECT_EQ(menu->disks[1].state, "missing, optional");
    EXPECT_EQ(menu->disks[2].state, "writable");
    click("Load save disk…");
    frame();
    ASSERT_EQ(menu->browser.mode, BROWSE_IMPORT_DISK);
    ASSERT_EQ(menu->browser.entries.size(), 1u); // only the ADF
    screen_text("mine.adf");
    frame();
    screen_key(SDL_SCANCODE_RETURN);
    frame();
    frame();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].code, MENU_IMPORT_DISK);
    EXPECT_EQ(actions[0].path, saves + "/mine.adf");
    EXPECT_EQ(actions[0].index, 2);
}

// With joysticks the Controls page offers the joystick commands, which
// take controller buttons, before the game's own.
TEST_F(MenuGame, ControlsWithJoysticks) {
    sdl_menu_show(1);
    frame();
    click("controls");
    ASSERT_GE(menu->commands.size(), 7u);
    EXPECT_EQ(menu->commands[0].label, "Joystick up");
    EXPECT_TRUE(menu->commands[0].pad);
    EXPECT_EQ(menu->commands[6].label, "Show the map");
    EXPECT_FALSE(menu->commands[6].pad);
    click("add6");
    EXPECT_EQ(sdl_menu_binding(), 1);
    sdl_menu_show(0);
    EXPECT_EQ(sdl_menu_binding(), 0);
}
