// The menu inside the real window loop (the sample game, F1 for the menu):
// started without disks it opens on what is missing; a ZIP chosen through
// the file browser with pushed clicks and typing boots the game, which
// then notifies how to open the menu.
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>

#include "host/app/host.h"
#include "host/menu/menu_state.h"
#include "tests/host/platform/harness.h"
#include "tests/support/xvfb.h"

namespace fs = std::filesystem;

namespace {

// Typing comes as text events of at most 31 bytes each.
void push_text(const std::string& text) {
    for (size_t at = 0; at < text.size(); at += 31) {
        SDL_Event e;
        SDL_zero(e);
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "%s", text.substr(at, 31).c_str());
        SDL_PushEvent(&e);
    }
}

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

const MenuHit* hit(const char* id) {
    for (const MenuHit& h : menu->hits)
        if (h.id == id) return &h;
    return nullptr;
}

} // namespace

TEST(MenuLoop, StartWithoutDisksThenOpenAZipThroughTheBrowser) {
    NEED_DISPLAY();
    Harness h("menuloop");
    std::string games = h.pref + "games";
    fs::create_directories(games);
    int error = 0;
    zip_t* z = zip_open((games + "/sample.zip").c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_TRUE(z);
    zip_source_t* src = zip_source_file(z, SAMPLE_DISK, 0, -1);
    ASSERT_TRUE(src);
    ASSERT_GE(zip_file_add(z, "Sample/disk1.adf", src, 0), 0);
    ASSERT_EQ(zip_close(z), 0);

    bool opened_on_missing = false, browsing = false, booted_note = false, closed = false;
    int step = 0, at = 0;
    h.before_events = [&](WindowLoop*, int n) {
        if (n > 600) push_quit();
        if (n < at) return;
        switch (step) {
        case 0: // the loop opened the menu on the missing disk
            opened_on_missing = sdl_menu_is_open() && !sdl_booted && menu->disks.size() == 1 &&
                                menu->disks[0].state == "missing, needed to start";
            if (const MenuHit* o = hit("open")) {
                push_click(o);
                step = 1, at = n + 4;
            }
            break;
        case 1: // the browser is open: type the folder, then the file
            browsing = menu->browser.mode == BROWSE_OPEN_DISKS;
            push_text(games);
            push_key(SDL_SCANCODE_RETURN, true);
            push_key(SDL_SCANCODE_RETURN, false);
            step = 2, at = n + 3;
            break;
        case 2:
            EXPECT_EQ(menu->browser.folder, games);
            push_text("sample.zip");
            push_key(SDL_SCANCODE_RETURN, true);
            push_key(SDL_SCANCODE_RETURN, false);
            step = 3, at = n + 2;
            break;
        case 3: // the action reaches the loop, which boots
            if (!sdl_booted) break;
            for (const NoteRow& note : menu->notes) booted_note |= note.text == "Press F1 for the menu";
            closed = !sdl_menu_is_open();
            push_quit();
            step = 4;
            break;
        }
    };
    // A picture of the menu the loop opened before boot.
    bool shot = false;
    h.after_draw = [&](WindowLoop* w, int) {
        if (step != 1 || shot) return;
        shot = true;
        int W, H;
        std::vector<uint32_t> px = read_window(w, &W, &H);
        size_t lit = 0;
        for (uint32_t p : px) lit += p != px[0];
        EXPECT_GT(lit, px.size() / 4) << "the panel is missing";
        fs::create_directories(PICTURE_DIR);
        write_png(std::string(PICTURE_DIR) + "/menu-start.png", px, W, H);
    };
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(shot);
    EXPECT_TRUE(opened_on_missing);
    EXPECT_TRUE(browsing);
    EXPECT_TRUE(booted_note);
    EXPECT_TRUE(closed);
}
