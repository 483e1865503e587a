// The menu drawn in a real window under Xvfb: the panel's geometry from
// ImGui's own window rectangles and the picture read back, a picture of
// every page, and the actions and settings that clicks and typing produce.
#include <filesystem>
#include <fstream>

#include "host/media/disks.h"
#include "host/menu/browser.h"
#include "host/util/png.h"
#include "tests/host/menu/menu_fixture.h"

namespace fs = std::filesystem;

namespace {

bool near(uint32_t a, uint32_t b, int tolerance = 3) {
    for (int s = 0; s < 24; s += 8)
        if (std::abs(int(a >> s & 255) - int(b >> s & 255)) > tolerance) return false;
    return true;
}

// The panel colour #101c3cf0 over the black picture.
constexpr uint32_t PANEL_OVER_BLACK = 0x0f1a38;

struct Geometry {
    ImVec2 pos, size, page_pos, page_size;
};

Geometry geometry() {
    ImGuiWindow* panel = ImGui::FindWindowByName("panel");
    ImGuiWindow* page = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string(w->Name).rfind("panel/page", 0) == 0 && w->Active) page = w;
    EXPECT_TRUE(panel && page);
    if (!panel || !page) return {};
    return {panel->Pos, panel->Size, page->Pos, page->Size};
}

void write_picture(const std::string& name, const std::vector<uint8_t>& px, int w, int h) {
    fs::create_directories(PICTURE_DIR);
    std::string path = std::string(PICTURE_DIR) + "/" + name + ".png";
    EXPECT_EQ(sdl_png_write_pixels(path.c_str(), px.data(), w, h, 3), 0);
}

} // namespace

// At a roomy size the panel is 600 dp wide and centred, 24 dp from the top
// and bottom, its page area 104 dp below its top and 20 dp above its
// bottom; in a window narrower than 600 dp the dp shrink so it still fits.
TEST_F(MenuWindow, PanelGeometryAtTwoSizes) {
    struct Case {
        int w, h;
        float dp;
    } cases[] = {{960, 786, 1.0f}, {480, 600, 0.8f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        screen_resize(c.w, c.h);
        sdl_menu_show(1);
        frame();
        std::vector<uint8_t> px;
        int w, h;
        frame(&px, &w, &h);
        ASSERT_EQ(w, c.w);
        Geometry g = geometry();
        float dp = c.dp;
        EXPECT_NEAR(menu->dp, dp, 0.001);
        EXPECT_NEAR(g.size.x, 600 * dp, 0.5);
        EXPECT_NEAR(g.pos.x, (c.w - 600 * dp) / 2, 1);
        EXPECT_NEAR(g.pos.y, 24 * dp, 0.5);
        EXPECT_NEAR(g.size.y, c.h - 48 * dp, 1);
        EXPECT_NEAR(g.page_pos.y - g.pos.y, 104 * dp, 0.5);
        EXPECT_NEAR(g.page_pos.x - g.pos.x, 20 * dp, 0.5);
        EXPECT_NEAR(g.page_pos.y + g.page_size.y, g.pos.y + g.size.y - 20 * dp, 0.5);
        EXPECT_NEAR(g.page_size.x, g.size.x - 40 * dp, 0.5);
        // The panel's colour in its bottom padding, the picture beside it.
        int bottom = int(g.pos.y + g.size.y - 10 * dp);
        EXPECT_TRUE(near(screen_pixel(px, w, int(g.pos.x + g.size.x / 2), bottom), PANEL_OVER_BLACK));
        EXPECT_TRUE(near(screen_pixel(px, w, int(g.pos.x + 12 * dp), int(g.pos.y + g.size.y / 2)), PANEL_OVER_BLACK));
        EXPECT_EQ(screen_pixel(px, w, w / 2, int(g.pos.y / 2)), 0u);
        if (g.pos.x >= 4) {
            EXPECT_EQ(screen_pixel(px, w, int(g.pos.x) - 3, h / 2), 0u);
        }
    }
}

// One picture per page, each clicked open with its button. Each must show
// something, with the panel's colour where the geometry puts the panel.
TEST_F(MenuWindow, PicturesOfEveryPage) {
    static uint8_t disk[AMIGA_DISK_SIZE];
    machine.roles[0].image = disk;
    machine.roles[1].image = disk;
    machine.drive_role[0] = 0;
    machine.drive_role[1] = -1;
    sdl_roles[0].image = disk;
    sdl_roles[0].status = 3;
    std::snprintf(sdl_roles[0].path, sizeof sdl_roles[0].path, "/home/player/Amiga/Quillmere/disk1.adf");
    sdl_roles[1].image = disk;
    sdl_roles[1].status = 2;
    std::snprintf(sdl_roles[1].path, sizeof sdl_roles[1].path, "/home/player/Amiga/Quillmere/disk2.adz");
    sdl_menu_refresh(1);
    sdl_menu_message("cannot read /home/player/Amiga/old/disk3.adf");
    sdl_menu_show(1);
    frame();
    for (const char* page : {"about", "disks", "controls", "settings"}) {
        SCOPED_TRACE(page);
        click(page);
        EXPECT_EQ(menu->page, page);
        std::vector<uint8_t> px;
        int w, h;
        frame(&px, &w, &h);
        Geometry g = geometry();
        std::vector<uint32_t> seen;
        for (int y = 0; y < h; y += 3)
            for (int x = 0; x < w; x += 3) {
                uint32_t c = screen_pixel(px, w, x, y);
                if (seen.size() < 64 && std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
            }
        EXPECT_GE(seen.size(), 16u) << "a blank picture";
        EXPECT_TRUE(near(screen_pixel(px, w, int(g.pos.x + g.size.x / 2), int(g.pos.y + g.size.y - 10)),
                         PANEL_OVER_BLACK));
        write_picture(std::string("menu-") + page, px, w, h);
    }
    // The game has no hacks: no Hacks button.
    EXPECT_FALSE(hit("hacks"));
    sdl_roles[0] = sdl_roles[1] = DiskRole{};
}

// Over the running game: banner, welcome box, notes (one an error) and the
// disk light.
TEST_F(MenuWindow, PictureOfTheOverlays) {
    static uint32_t now = 5000;
    menu->clock = [] { return now; };
    sdl_menu_banner("DF0: Disk 1");
    sdl_menu_notify("Press F11 for the menu", 0);
    sdl_menu_notify("disk9.adf: not an Amiga disk image", 1);
    machine.access_count++;
    frame();
    now += 200; // the notes have faded in; the light stays on for 500 ms
    std::vector<uint8_t> px;
    int w, h;
    frame(&px, &w, &h);
    EXPECT_TRUE(menu->disk_light);
    ImGuiWindow* welcome = ImGui::FindWindowByName("welcome");
    ASSERT_TRUE(welcome && welcome->Active);
    EXPECT_NEAR(welcome->Size.x, 320, 0.5);
    // The welcome box's own dark grey, inside its padding.
    EXPECT_TRUE(near(screen_pixel(px, w, int(welcome->Pos.x + 8), int(welcome->Pos.y + welcome->Size.y / 2)), 0x1e1e1e));
    ImGuiWindow* notes = ImGui::FindWindowByName("notes");
    ASSERT_TRUE(notes && notes->Active);
    EXPECT_NEAR(notes->Pos.x + notes->Size.x, w - 12, 1);
    // The light: the floppy's label near the bottom right corner.
    EXPECT_NE(screen_pixel(px, w, w - 12 - 12, h - 12 - 3), 0u);
    write_picture("menu-overlays", px, w, h);
}

// The welcome box's Close with Remember writes welcome=0 into settings.ini;
// over the box the mouse belongs to the menu.
TEST_F(MenuWindow, WelcomeRememberedWhenClosed) {
    frame();
    ImGuiWindow* welcome = ImGui::FindWindowByName("welcome");
    ASSERT_TRUE(welcome);
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = int(welcome->Pos.x + 20);
    e.motion.y = int(welcome->Pos.y + 20);
    SDL_PushEvent(&e);
    frame();
    EXPECT_EQ(sdl_menu_welcome_hover(), 1);
    menu->welcome_remember = true;
    click("Close");
    EXPECT_FALSE(menu->welcome_on);
    EXPECT_EQ(sdl_menu_welcome_hover(), 0);
    EXPECT_NE(read_file(dir + "/settings.ini").find("welcome=0\n"), std::string::npos);
}

// Quick save and quick load post their actions with no path; Reset posts
// its own; Quit posts SDL's quit event.
TEST_F(MenuWindow, StateButtonsPostActions) {
    sdl_menu_refresh(1);
    sdl_menu_show(1);
    frame();
    click("disks");
    click("Quick save");
    click("Quick load");
    click("about");
    click("Reset");
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions[0].code, MENU_SAVE_STATE);
    EXPECT_FALSE(actions[0].has_path);
    EXPECT_EQ(actions[0].index, -1);
    EXPECT_EQ(actions[1].code, MENU_LOAD_STATE);
    EXPECT_FALSE(actions[1].has_path);
    EXPECT_EQ(actions[2].code, MENU_RESET);
    click("Quit");
    EXPECT_TRUE(quit);
}

// Save to…: the browser opens in the preference folder's states folder
// whatever folder disks were last opened from (and leaves that one
// remembered); a name typed, Enter, and the state is posted under that name
// with ".sav" added. Choosing an existing state asks again before replacing
// it. Load from… opens there too.
TEST_F(MenuWindow, SaveToTypedName) {
    std::string states = dir + "/states";
    fs::create_directories(states);
    std::ofstream(states + "/old.sav") << "x";
    ASSERT_EQ(sdl_settings_set("menu_folder", dir.c_str()), 1);
    ASSERT_EQ(sdl_settings_save(), 0);
    sdl_menu_refresh(1);
    sdl_menu_show(1);
    frame();
    click("disks");
    click("Save to…");
    ASSERT_EQ(menu->browser.mode, BROWSE_SAVE_STATE);
    EXPECT_EQ(menu->browser.folder, states);
    frame();
    screen_text("before boss");
    frame();
    screen_key(SDL_SCANCODE_RETURN);
    frame();
    frame();
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].code, MENU_SAVE_STATE);
    EXPECT_EQ(actions[0].path, states + "/before boss.sav");
    EXPECT_EQ(menu->browser.mode, BROWSE_NONE);
    EXPECT_NE(read_file(dir + "/settings.ini").find("menu_folder=" + dir + "\n"), std::string::npos);

    click("Save to…");
    frame();
    screen_text("old");
    frame();
    screen_key(SDL_SCANCODE_RETURN);
    frame();
    frame();
    EXPECT_EQ(actions.size(), 1u) << "replaced without asking";
    EXPECT_EQ(menu->browser.replace, states + "/old.sav");
    click("go");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].path, states + "/old.sav");

    click("Load from…");
    ASSERT_EQ(menu->browser.mode, BROWSE_LOAD_STATE);
    EXPECT_EQ(menu->browser.folder, states);
}

// Open Disk…: folders first, then only disk images; clicking two files and
// Open posts one MENU_OPEN_DISKS per file in list order. Cancel posts nothing.
TEST_F(MenuWindow, OpenSeveralDisks) {
    std::string games = dir + "/games";
    fs::create_directories(games + "/more");
    for (const char* f : {"b.ZIP", "a.adf", "notes.txt", "c.adz", ".hidden.adf"}) std::ofstream(games + "/" + f) << "x";
    sdl_settings_set("menu_folder", games.c_str());
    sdl_menu_show(1);
    frame();
    click("open");
    frame(); // the name field takes the keyboard focus
    const MenuBrowser& b = menu->browser;
    ASSERT_EQ(b.mode, BROWSE_OPEN_DISKS);
    std::vector<std::string> names;
    for (const BrowserEntry& x : b.entries) names.push_back(x.name);
    EXPECT_EQ(names, (std::vector<std::string>{"more", "a.adf", "b.ZIP", "c.adz"}));
    click("cancel");
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(b.mode, BROWSE_NONE);

    click("open");
    frame();
    // Files are rows of the list: click them where ImGui laid them out.
    ImGuiWindow* list = window_named("panel/browser");
    ASSERT_TRUE(list);
    ImGuiWindow* files = nullptr;
    for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
        if (std::string(w->Name).find("/files") != std::string::npos && w->Active) files = w;
    ASSERT_TRUE(files);
    float row = ImGui::GetTextLineHeightWithSpacing();
    float x = files->Pos.x + 40, y0 = files->Pos.y + files->WindowPadding.y + row / 2;
    for (int i : {3, 1}) { // c.adz, then a.adf
        screen_click(x, y0 + row * float(i));
        frame();
        frame();
    }
    EXPECT_TRUE(b.entries[1].selected && b.entries[3].selected && !b.entries[2].selected);
    std::vector<uint8_t> px;
    int w, h;
    frame(&px, &w, &h);
    write_picture("menu-browser", px, w, h);
    click("go");
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[0].code, MENU_OPEN_DISKS);
    EXPECT_EQ(actions[0].path, games + "/a.adf");
    EXPECT_EQ(actions[1].path, games + "/c.adz");
    EXPECT_EQ(actions[1].index, -1);
    // Esc leaves the browser without choosing.
    click("open");
    frame();
    screen_key(SDL_SCANCODE_ESCAPE);
    frame();
    frame();
    EXPECT_EQ(b.mode, BROWSE_NONE);
    EXPECT_EQ(actions.size(), 2u);
}

// Settings chosen on the Settings page are written at once; choosing the
// value already there writes nothing.
TEST_F(MenuWindow, SettingsWrittenWhenChosen) {
    sdl_menu_show(1);
    frame();
    click("settings");
    click("fullscreen/1");
    EXPECT_EQ(sdl_setting(SETTING_FULLSCREEN), 1);
    EXPECT_NE(read_file(dir + "/settings.ini").find("fullscreen=1\n"), std::string::npos);
    const fs::file_time_type written = fs::last_write_time(dir + "/settings.ini");
    click("fullscreen/1");
    EXPECT_EQ(fs::last_write_time(dir + "/settings.ini"), written);
    click("stereo/0");
    EXPECT_NE(read_file(dir + "/settings.ini").find("stereo=original\n"), std::string::npos);
    click("stereo/1");
}

// Add key… waits for a key; a page change cancels it; the key the loop
// passes is bound and stored.
TEST_F(MenuWindow, ControlsBindAKey) {
    sdl_menu_show(1);
    frame();
    click("controls");
    ASSERT_FALSE(menu->commands.empty());
    int last = int(menu->commands.size()) - 1;
    click("add" + std::to_string(last));
    EXPECT_EQ(sdl_menu_binding(), 1);
    click("about");
    EXPECT_EQ(sdl_menu_binding(), 0);
    click("controls");
    click("add" + std::to_string(last));
    sdl_menu_bind(SDL_SCANCODE_G);
    EXPECT_EQ(sdl_menu_binding(), 0);
    ASSERT_FALSE(menu->commands[size_t(last)].keys.empty());
    EXPECT_EQ(menu->commands[size_t(last)].keys.back().name, "G");
    EXPECT_NE(read_file(dir + "/settings.ini").find("bind="), std::string::npos);
    frame();
    click("unbind/" + std::to_string(SDL_SCANCODE_G));
    for (const KeyChip& k : menu->commands[size_t(last)].keys) EXPECT_NE(k.input, SDL_SCANCODE_G);
}
