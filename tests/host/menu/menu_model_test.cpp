// The menu's model without a window: notes, messages, banner and disk light
// against a clock of the test's own, the disk rows, the asset lookup, the
// dp ratio, the browser's filter and folders, and the desktop launcher.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "host/media/disks.h"
#include "host/menu/assets.h"
#include "host/menu/browser.h"
#include "host/menu/desktop.h"
#include "host/menu/menu_draw.h"
#include "host/config/settings.h"
#include "runtime/state.h"
#include "tests/support/run_program.h"

namespace fs = std::filesystem;

namespace {

// In milliseconds. It keeps its SetUp value for the whole of a test: later moments go to
// menu_timers as an argument, so the start time of a note or banner stays put.
uint32_t now;
uint32_t test_clock() { return now; }

// Puts a fresh MenuState in the global menu by hand instead of calling sdl_menu_init, so the menu
// functions run with no window. The machine is the shared global one, initialised again for each
// test.
class MenuModel : public ::testing::Test {
protected:
    void SetUp() override {
        menu = new MenuState{};
        menu->clock = test_clock;
        menu->machine = &machine;
        menu->binding = -1;
        amiga_init(&machine);
        now = 100000;
    }
    void TearDown() override {
        // The global is cleared as well as freed, so nothing between two tests can reach the
        // deleted state.
        delete menu;
        menu = nullptr;
    }
};

} // namespace

TEST_F(MenuModel, NotesFadeInStayAndFadeOut) {
    sdl_menu_notify("one", 0);
    // Opacity climbs over the first 150 ms, holds at 1 until 3000, then falls over 500 ms: at 75
    // it is 75/150 = 0.5, at 3250 it is 250/500 = 0.5, at 3499 it is 1/500 = 0.002.
    struct {
        uint32_t age;
        float opacity;
    } cases[] = {{0, 0}, {75, 0.5f}, {150, 1}, {3000, 1}, {3250, 0.5f}, {3499, 0.002f}};
    for (auto c : cases) {
        // The ages must rise from case to case, because a note that has run out is taken off the
        // list and an earlier time would not bring it back.
        menu_timers(menu, now + c.age);
        ASSERT_EQ(menu->notes.size(), 1u) << c.age;
        EXPECT_NEAR(menu->notes[0].opacity, c.opacity, 0.001) << c.age;
    }
    menu_timers(menu, now + 3500);
    EXPECT_TRUE(menu->notes.empty());
}

TEST_F(MenuModel, FifthNoteAndSeventhMessageDropTheOldest) {
    // The second argument marks just "5" as an error, which shows that the flag stays with its
    // note when "1" is dropped from the front.
    for (const char* t : {"1", "2", "3", "4", "5"}) sdl_menu_notify(t, t[0] == '5');
    ASSERT_EQ(menu->notes.size(), 4u);
    EXPECT_EQ(menu->notes.front().text, "2");
    EXPECT_TRUE(menu->notes.back().error);
    // Messages have a limit of their own, six against four for notes: the seventh pushes out "a".
    for (const char* t : {"a", "b", "c", "d", "e", "f", "g"}) sdl_menu_message(t);
    ASSERT_EQ(menu->messages.size(), 6u);
    EXPECT_EQ(menu->messages.front(), "b");
}

TEST_F(MenuModel, BannerGoesAfterTenSeconds) {
    sdl_menu_banner("DF0: Disk 1");
    // The limit is exclusive: at 9999 ms the banner is still up, at exactly 10000 it is gone.
    menu_timers(menu, now + 9999);
    EXPECT_TRUE(menu->banner_on);
    menu_timers(menu, now + 10000);
    EXPECT_FALSE(menu->banner_on);
}

// A read every frame keeps the light on; it goes off 500 ms after the last.
TEST_F(MenuModel, DiskLightFollowsReads) {
    // The frames are 20 ms apart and span 980 ms, so a light timed from the first read alone would
    // already go out at f = 25.
    for (int f = 0; f < 50; f++) {
        machine.access_count++;
        menu_timers(menu, now + uint32_t(f) * 20);
        ASSERT_TRUE(menu->disk_light);
    }
    // The last read was at now + 980. The calls below leave access_count alone, so they do not
    // renew the light, and it goes off at now + 1480.
    uint32_t last = now + 49 * 20;
    menu_timers(menu, last + 499);
    EXPECT_TRUE(menu->disk_light);
    menu_timers(menu, last + 500);
    EXPECT_FALSE(menu->disk_light);
}

TEST_F(MenuModel, DiskRowsBeforeBoot) {
    menu_disks_refresh(menu);
    ASSERT_EQ(menu->disks.size(), 3u);
    EXPECT_EQ(menu->disks[0].state, "missing, needed to start");
    EXPECT_EQ(menu->disks[1].state, "missing, needed later");
    // Static, because machine.roles[1] is pointed at it below and still holds that pointer when
    // the test body ends.
    static uint8_t disk[AMIGA_DISK_SIZE];
    // The role is filled in by hand, so /d/two.adf need not exist; status 1 is what the row words
    // as "unknown dump".
    sdl_roles[1].image = disk;
    sdl_roles[1].status = 1;
    std::snprintf(sdl_roles[1].path, sizeof sdl_roles[1].path, "/d/two.adf");
    menu_disks_refresh(menu);
    EXPECT_EQ(menu->disks[1].state, "unknown dump");
    EXPECT_EQ(menu->disks[1].source, "/d/two.adf");
    // Before boot the drives show the boot disks; choices list only what
    // the machine holds, and Empty last.
    ASSERT_EQ(menu->drives.size(), 2u);
    EXPECT_EQ(menu->drives[0].disk, "Disk 1");
    EXPECT_EQ(menu->drives[1].disk, "empty");
    // Up to here the image was set just in sdl_roles, which feeds the disk rows. The drive choices
    // look at the machine's own roles, so disk 2 is offered once it is set here too.
    machine.roles[1].image = disk;
    menu_disks_refresh(menu);
    ASSERT_EQ(menu->drive_choices.size(), 2u);
    EXPECT_EQ(menu->drive_choices[0].role, 1);
    EXPECT_EQ(menu->drive_choices[1].label, "Empty");
    // The fixture does not reset sdl_roles; left filled, this disk would show up in later tests.
    sdl_roles[1] = DiskRole{};
}

TEST_F(MenuModel, ForcedScaleHighlightsNoChoice) {
    // The value is an index into choices, so -1 matches none of them. Forcing 0 lifts the override
    // and the stored setting shows again; the override is global and has to be lifted before the
    // test ends.
    sdl_scale_force(2);
    menu_options_refresh(menu);
    EXPECT_EQ(menu->settings[SETTING_SCALE].value, -1);
    sdl_scale_force(0);
    menu_options_refresh(menu);
    EXPECT_EQ(menu->settings[SETTING_SCALE].value, sdl_setting(SETTING_SCALE));
    EXPECT_EQ(menu->settings[SETTING_SCALE].choices, (std::vector<std::string>{"integer", "float"}));
}

TEST(MenuAssets, FoundByLastComponentGameFirst) {
    const MenuAsset* about = menu_asset("about.txt");
    ASSERT_TRUE(about);
    // The game's own about replaces the shared one.
    EXPECT_NE(std::string(reinterpret_cast<const char*>(about->data), about->size).find("three disks"), std::string::npos);
    // Pointer equality: the folders in front are ignored and the very same entry comes back. Both
    // kinds of slash separate components.
    EXPECT_EQ(menu_asset("docs/sub/about.txt"), about);
    EXPECT_EQ(menu_asset("C:\\menu\\about.txt"), about);
    EXPECT_TRUE(menu_asset("x/Lato-Bold.ttf"));
    // Names compare with their case, and a trailing slash leaves an empty last component, which
    // matches nothing.
    EXPECT_FALSE(menu_asset("About.txt"));
    EXPECT_FALSE(menu_asset("about.txt/"));
}

TEST(MenuLayout, DpRatioShrinksOnNarrowWindows) {
    // The result is the smaller of the display's scale and width / 600, 600 dp being the panel's
    // width. For scale 2, a width of 2400 would allow 4 and stays at 2, while 1000 gives about
    // 1.67.
    EXPECT_FLOAT_EQ(menu_dp_ratio(1, 1920), 1);
    EXPECT_FLOAT_EQ(menu_dp_ratio(2, 2400), 2);
    EXPECT_FLOAT_EQ(menu_dp_ratio(2, 1000), 1000.0f / 600);
    EXPECT_FLOAT_EQ(menu_dp_ratio(1, 320), 320.0f / 600);
}

TEST(MenuBrowser, FilterByWhatIsChosen) {
    // The ending is compared without regard to case and must be whole: "adf" has no dot and
    // ".savx" is not ".sav". A ZIP can be opened as disks but not imported as a save disk.
    struct {
        MenuBrowse mode;
        const char* name;
        bool match;
    } cases[] = {{BROWSE_OPEN_DISKS, "a.adf", true},  {BROWSE_OPEN_DISKS, "A.ADZ", true},
                 {BROWSE_OPEN_DISKS, "x.tar.gz", true}, {BROWSE_OPEN_DISKS, "set.Zip", true},
                 {BROWSE_OPEN_DISKS, "adf", false},   {BROWSE_OPEN_DISKS, "a.sav", false},
                 {BROWSE_IMPORT_DISK, "s.adf", true}, {BROWSE_IMPORT_DISK, "s.zip", false},
                 {BROWSE_LOAD_STATE, "q.sav", true},  {BROWSE_SAVE_STATE, "q.savx", false}};
    for (auto c : cases) EXPECT_EQ(menu_browser_match(c.mode, c.name), c.match) << c.name;
}

// A folder that cannot be read leaves the browser where it was, with a note.
TEST_F(MenuModel, UnreadableFolderIsANote) {
    std::string dir = scratch_dir("browser");
    fs::create_directories(dir + "/in");
    std::ofstream(dir + "/file.adf") << "x";
    menu->browser.mode = BROWSE_OPEN_DISKS;
    ASSERT_TRUE(menu_browser_list(menu, dir));
    // The folder "in" and file.adf; the list holds no entry for the parent.
    EXPECT_EQ(menu->browser.entries.size(), 2u);
    // A plain file and a missing path fail alike: false is returned, folder is kept and an error
    // note is added, hence two notes below.
    EXPECT_FALSE(menu_browser_list(menu, dir + "/file.adf"));
    EXPECT_FALSE(menu_browser_list(menu, dir + "/gone"));
    EXPECT_EQ(menu->browser.folder, dir);
    ASSERT_EQ(menu->notes.size(), 2u);
    EXPECT_TRUE(menu->notes[0].error);
    EXPECT_NE(menu->notes[1].text.find(dir + "/gone"), std::string::npos);
    menu_browser_up(menu);
    EXPECT_EQ(menu->browser.folder, fs::path(dir).parent_path().string());
}

// The launcher goes into XDG_DATA_HOME (ignored when relative) and only
// there; remove takes both files away again.
TEST(MenuDesktop, InstallAndRemove) {
    std::string dir = scratch_dir("desktop");
    std::string home = dir + "/home", data = dir + "/data";
    fs::create_directories(home);
    setenv("HOME", home.c_str(), 1);
    // A relative value counts as unset, so the launcher lands under HOME/.local/share and no
    // "relative" folder appears in the working directory.
    setenv("XDG_DATA_HOME", "relative/data", 1);
    char text[1200];
    EXPECT_EQ(sdl_desktop_offered(), 1);
    EXPECT_EQ(sdl_desktop_install(text, sizeof text), 0) << text;
    std::string entry = home + "/.local/share/applications/nuvaris-quillmere.desktop";
    EXPECT_TRUE(fs::is_regular_file(entry));
    EXPECT_FALSE(fs::exists("relative"));
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    // Only the data folder now in force is looked at, so the launcher installed under HOME a
    // moment ago does not count.
    EXPECT_EQ(sdl_desktop_installed(), 0);
    ASSERT_EQ(sdl_desktop_install(text, sizeof text), 0) << text;
    EXPECT_EQ(sdl_desktop_installed(), 1);
    std::ifstream f(data + "/applications/nuvaris-quillmere.desktop");
    std::string body((std::istreambuf_iterator<char>(f)), {});
    EXPECT_NE(body.find("Name=Quillmere\n"), std::string::npos);
    // Exec names the running program, here the test itself, quoted so that a path with spaces
    // stays one argument; %F stands for the files the desktop passes.
    EXPECT_NE(body.find("Exec=\"" + fs::read_symlink("/proc/self/exe").string() + "\" %F\n"), std::string::npos);
    std::string icon = data + "/icons/hicolor/128x128/apps/nuvaris-quillmere.png";
    EXPECT_NE(body.find("Icon=" + icon + "\n"), std::string::npos);
    std::ifstream png(icon, std::ios::binary);
    char sig[4] = {};
    png.read(sig, 4);
    // A PNG file starts with the byte 0x89, and the letters follow it.
    EXPECT_EQ(std::string(sig + 1, 3), "PNG");
    EXPECT_EQ(sdl_desktop_remove(text, sizeof text), 0);
    EXPECT_STREQ(text, "Removed from the applications menu.");
    EXPECT_FALSE(fs::exists(icon));
    EXPECT_EQ(sdl_desktop_installed(), 0);
    // Removing what is not there still succeeds; just the text differs.
    EXPECT_EQ(sdl_desktop_remove(text, sizeof text), 0);
    EXPECT_STREQ(text, "It was not in the applications menu.");
    unsetenv("XDG_DATA_HOME");
}

// The state files of the preference folder (the quick save) and of its
// states folder (Save to…), newest first, each with the frame it was taken
// at; other files are left out.
TEST_F(MenuModel, StateFilesNewestFirst) {
    std::string dir = scratch_dir("states");
    // Files left from an earlier run would upset the count of four.
    fs::remove_all(dir);
    fs::create_directories(dir + "/states");
    // The trailing slash matters: file names are appended to sdl_pref directly.
    std::snprintf(sdl_pref, sizeof sdl_pref, "%s/", dir.c_str());
    static uint8_t buffer[STATE_BUFFER_SIZE];
    auto save = [&](const std::string& name, uint32_t frame, int age) {
        machine.frame_count = frame;
        size_t n = state_save(&machine, buffer);
        // The temporary stream closes at the end of this statement, before the time is set; a
        // later flush would stamp the file with the present time again.
        std::ofstream(dir + "/" + name, std::ios::binary).write(reinterpret_cast<char*>(buffer), std::streamsize(n));
        fs::last_write_time(dir + "/" + name, fs::file_time_type::clock::now() - std::chrono::hours(age));
    };
    save("states/old.sav", 120, 48);
    save("state.sav", 4321, 1);
    save("states/boss.sav", 777, 5);
    // Written last and not backdated, so it sorts first. A .sav that cannot be parsed is still
    // listed, with frame 0.
    std::ofstream(dir + "/broken.sav") << "not a state";
    std::ofstream(dir + "/notes.txt") << "x";
    std::ofstream(dir + "/states/notes.txt") << "x";
    menu_states_refresh(menu);
    // Both folders are merged into one order by file time: now, 1, 5 and 48 hours ago, whatever
    // order they were saved in.
    ASSERT_EQ(menu->states.size(), 4u);
    EXPECT_EQ(menu->states[0].name, "broken.sav");
    EXPECT_EQ(menu->states[0].frame, 0u);
    EXPECT_EQ(menu->states[1].name, "state.sav");
    EXPECT_EQ(menu->states[1].frame, 4321u);
    EXPECT_EQ(menu->states[2].name, "boss.sav");
    EXPECT_EQ(menu->states[2].frame, 777u);
    EXPECT_EQ(menu->states[3].name, "old.sav");
    EXPECT_EQ(menu->states[3].frame, 120u);
    EXPECT_EQ(menu->states[3].path, dir + "/states/old.sav");
    EXPECT_EQ(menu->states[3].date.size(), 16u); // YYYY-MM-DD HH:MM
    // sdl_pref is global, so it is emptied to keep later tests out of this folder.
    sdl_pref[0] = 0;
}
