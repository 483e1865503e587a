// A person's own disks of a three-disk game that the catalogue does not
// know, in the real window with pushed clicks: the window opens on the
// Disks page with the problem, and a dropped image joins the list;
// choosing each image fills its disk and
// Disk 1 boots; the game asks for Disk 2 and Disk 3 by their volume names
// and reads them as they are put into DF1 on the Disks page; the next start
// recognises all three with no question, and Forget takes one back.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "host/app/host.h"
#include "host/media/catalogue.h"
#include "host/media/disks.h"
#include "host/media/vouch.h"
#include "host/menu/assets.h"
#include "host/menu/menu_state.h"
#include "tests/host/platform/harness.h"
#include "tests/support/xvfb.h"

namespace fs = std::filesystem;

static bool identify_1(const uint8_t* b, size_t n) { return sdl_catalogue_track_match("disk1", b, n); }
static bool identify_2(const uint8_t* b, size_t n) { return sdl_catalogue_track_match("disk2", b, n); }
static bool identify_3(const uint8_t* b, size_t n) { return sdl_catalogue_track_match("disk3", b, n); }
static const GameDisk disks[] = {
    {"disk1", "Disk 1", 0, identify_1},
    {"disk2", "Disk 2 (Marsh)", 0, identify_2},
    {"disk3", "Disk 3 (Spire)", 0, identify_3},
};
const GameDef game_def = {
    .id = "threedisks",
    .title = "Three disks",
    .disk_table = disks,
    .disk_count = 3,
    .drives = {0, -1, -1, -1},
    .drive_count = 2,
    .view = {129, 44, 320, 256},
};
const SdlDump sdl_builtin_dumps[] = {{0, nullptr, nullptr, 0, nullptr}};
const int sdl_builtin_dump_count = 0;
const SdlTrackCrc sdl_builtin_tracks[] = {{nullptr, 0}};
const int sdl_builtin_track_count = 0;
const MenuAsset sdl_menu_game[] = {{nullptr, nullptr, 0}};

namespace {

void push_click(const MenuHit* h) {
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEMOTION;
    e.motion.x = int((h->x0 + h->x1) / 2);
    e.motion.y = int((h->y0 + h->y1) / 2);
    SDL_PushEvent(&e);
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
        SDL_zero(e);
        e.type = type;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = int((h->x0 + h->x1) / 2);
        e.button.y = int((h->y0 + h->y1) / 2);
        SDL_PushEvent(&e);
    }
}

const MenuHit* hit(const std::string& id) {
    for (const MenuHit& h : menu->hits)
        if (h.id == id) return &h;
    return nullptr;
}

// Clicks a button as a person would: scrolling the page first while it
// lies below the panel's visible part. True once clicked.
bool click(WindowLoop* w, const std::string& id) {
    const MenuHit* h = hit(id);
    if (!h) return false;
    int width = 0, height = 0;
    SDL_GetWindowSize(w->window, &width, &height);
    if (h->y1 < height * 0.92f) {
        push_click(h);
        return true;
    }
    SDL_Event e;
    SDL_zero(e);
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = -3;
    SDL_PushEvent(&e);
    return false;
}

void tap(int scancode) {
    push_key(scancode, true);
    push_key(scancode, false);
}

// The asker's progress in chip RAM: 1 waits for Two, 2 for Three, 3 done.
uint32_t stage() {
    const uint8_t* p = machine.chip + 0x70000;
    if (std::memcmp(p, "ASKR", 4) != 0) return 0;
    return uint32_t(p[4]) << 24 | uint32_t(p[5]) << 16 | uint32_t(p[6]) << 8 | p[7];
}

// The "Use as" button of a kept image, found by its name.
std::string use_tag(const std::string& name, int role) {
    for (const StrangerRow& r : menu->strangers)
        if (r.name == name) return "use/" + std::to_string(r.index) + "/" + std::to_string(role);
    return "";
}

void picture(WindowLoop* w, const std::string& name) {
    int W, H;
    std::vector<uint32_t> px = read_window(w, &W, &H);
    write_png(std::string(PICTURE_DIR) + "/" + name, px, W, H);
}

std::string text_of(const std::string& path) { return slurp(path); }

}  // namespace

TEST(OwnDisks, ChosenInTheWindowTheyBootAndAreRecognisedNextTime) {
    NEED_DISPLAY();
    Harness h("owndisks");
    const std::string set = std::string(OWNSET) + "/own-disk";
    h.args = {set + "1.adf", set + "2.adf"};
    // A dumps.txt of the user's own, which every choice must keep.
    const std::string mine = "# my notes\ntrack disk9 12345678\n";
    {
        std::FILE* f = std::fopen((h.pref + "dumps.txt").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs(mine.c_str(), f);
        std::fclose(f);
    }

    bool opened_on_disks = false, note = false, three_kept = false, filled_23 = false, booted_asking = false;
    bool read_both = false;
    std::vector<std::string> messages;
    std::string part2, part3;
    int step = 0, at = 0;
    std::string before_shot, after_shot;
    h.before_events = [&](WindowLoop* w, int n) {
        if (n > 3000) push_quit();
        if (n < at) return;
        switch (step) {
        case 0: {  // the problem, where the user looks; the third disk is dropped on the window
            opened_on_disks = sdl_menu_is_open() && menu->page == "disks" && !sdl_booted;
            for (const NoteRow& r : menu->notes) note |= r.error && r.text.find("Disks page") != std::string::npos;
            SDL_Event e = {};
            e.type = SDL_DROPFILE;
            e.drop.file = SDL_strdup((set + "3.adf").c_str());
            SDL_PushEvent(&e);
            step = 100, at = n + 2;
            break;
        }
        case 100:
            three_kept = menu->strangers.size() == 3;
            for (const StrangerRow& r : menu->strangers) three_kept &= r.roles.size() == 3;
            before_shot = "own-disks-before.png";
            step = 1, at = n + 2;
            break;
        case 1:
            if (click(w, use_tag("own-disk2.adf", 1))) step = 2;
            at = n + 3;
            break;
        case 2:
            if (click(w, use_tag("own-disk3.adf", 2))) step = 3;
            at = n + 3;
            break;
        case 3:
            filled_23 = !sdl_booted && menu->disks[1].chosen && menu->disks[2].chosen && menu->strangers.size() == 1 &&
                        menu->strangers[0].roles.size() == 1 && menu->strangers[0].roles[0].label == "Disk 1";
            // The refusals of the two chosen images are answered; Disk 1's stays.
            messages = menu->messages;
            after_shot = "own-disks-after.png";
            step = 4, at = n + 2;
            break;
        case 4:
            if (click(w, use_tag("own-disk1.adf", 0))) step = 5;
            at = n + 3;
            break;
        case 5:  // booted; the game asks for its second disk
            if (!sdl_booted || stage() != 1 || machine.chip[0x7000B] < 2) break;
            booted_asking = !sdl_menu_is_open();
            tap(SDL_SCANCODE_F1);
            step = 6, at = n + 3;
            break;
        case 6:
            if (const MenuHit* b = hit("DF1/1")) push_click(b);
            step = 7, at = n + 3;
            break;
        case 7:
            tap(SDL_SCANCODE_ESCAPE);
            step = 8;
            break;
        case 8:
            if (stage() != 2) break;
            tap(SDL_SCANCODE_F1);
            step = 9, at = n + 3;
            break;
        case 9:
            if (const MenuHit* b = hit("DF1/2")) push_click(b);
            step = 10, at = n + 3;
            break;
        case 10:
            tap(SDL_SCANCODE_ESCAPE);
            step = 11;
            break;
        case 11:
            if (stage() != 3) break;
            read_both = true;
            part2.assign(reinterpret_cast<const char*>(machine.chip + 0x70010), 16);
            part3.assign(reinterpret_cast<const char*>(machine.chip + 0x70020), 16);
            push_quit();
            step = 12;
            break;
        }
    };
    h.after_draw = [&](WindowLoop* w, int) {
        if (!before_shot.empty()) picture(w, before_shot), before_shot.clear();
        if (!after_shot.empty()) picture(w, after_shot), after_shot.clear();
    };
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(opened_on_disks);
    EXPECT_TRUE(note);
    EXPECT_TRUE(three_kept);
    EXPECT_TRUE(filled_23);
    EXPECT_EQ(messages, std::vector<std::string>{"own-disk1.adf: not a disk of Three disks"});
    EXPECT_TRUE(booted_asking) << "step " << step;
    EXPECT_TRUE(read_both) << "step " << step;
    EXPECT_EQ(part2, "part two is here");
    EXPECT_EQ(part3, "part three, too.");
    const std::string dumps = text_of(h.pref + "dumps.txt");
    EXPECT_EQ(dumps.rfind(mine, 0), 0u) << dumps;
    for (const char* row : {"\ntrack disk1 ", "\ntrack disk2 ", "\ntrack disk3 ", " disk1 - known chosen by the user on ",
                            " disk2 - known chosen by the user on ", " disk3 - known chosen by the user on "})
        EXPECT_NE(dumps.find(row), std::string::npos) << row << " in\n" << dumps;

    // The next start, with no image given: the remembered paths, and the
    // rows recognise each image without a question.
    for (DiskRole& r : sdl_roles) {
        std::free(r.image);
        r = DiskRole{};
    }
    sdl_vouch_clear();
    sdl_report_errors = 0;
    h.args.clear();
    bool recognised = false, forgot = false;
    step = 0, at = 0;
    h.before_events = [&](WindowLoop*, int n) {
        if (n > 600) push_quit();
        if (n < at) return;
        switch (step) {
        case 0:
            recognised = sdl_booted && !sdl_menu_is_open() && sdl_vouch_count == 0 && sdl_report_errors == 0 &&
                         sdl_vouch_chosen(0) && sdl_vouch_chosen(1) && sdl_vouch_chosen(2);
            tap(SDL_SCANCODE_F1);
            step = 1, at = n + 3;
            break;
        case 1:
            if (menu->page != "disks") {
                if (const MenuHit* b = hit("disks")) push_click(b);
                at = n + 3;
                break;
            }
            if (const MenuHit* b = hit("forget/1")) push_click(b);
            step = 2, at = n + 3;
            break;
        case 2:
            forgot = !sdl_vouch_chosen(1) && sdl_vouch_chosen(2) && !menu->disks[1].chosen;
            push_quit();
            step = 3;
            break;
        }
    };
    h.after_draw = nullptr;
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(recognised);
    EXPECT_TRUE(forgot) << "step " << step;
    const std::string left = text_of(h.pref + "dumps.txt");
    EXPECT_EQ(left.rfind(mine, 0), 0u) << left;
    EXPECT_EQ(left.find(" disk2 "), std::string::npos) << left;
    EXPECT_NE(left.find(" disk3 "), std::string::npos) << left;
}
