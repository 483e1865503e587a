// The sample game in the real window under Xvfb: driven by the same script
// as its headless tests (the shots the window run takes must be the
// headless shots byte for byte, and the sound it queued must be audible),
// and met as a new player meets it, with a fresh preference folder and the
// default bindings: keys pushed as SDL events, the picture read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/menu/menu_draw.h"
#include "host/menu/menu_state.h"
#include "tests/host/platform/harness.h"
#include "tests/support/run_program.h"
#include "tests/support/xvfb.h"

namespace {

const char* const shot_names[] = {"title", "start", "aimed", "spark", "scored", "lost", "back"};

TEST(SampleWindow, TheScriptGivesTheHeadlessShotsAndPlaysSound) {
    NEED_DISPLAY();
    std::string dir = scratch_dir("sample_window");
    std::filesystem::remove_all(dir + "/headless");
    std::filesystem::remove_all(dir + "/window");
    ProgramResult headless = run_program(SAMPLE_BIN, {"--headless", "--pref", dir + "/pref", "--shot-dir",
                                                      dir + "/headless", "--state", dir + "/h.sav", "--script",
                                                      SAMPLE_SCRIPT, SAMPLE_DISK});
    ASSERT_EQ(headless.status, 0) << headless.err;

    const std::string sound = dir + "/sound.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", sound.c_str(), 1);
    Harness h("sample_window_pref");
    h.args = {"--script", SAMPLE_SCRIPT, "--shot-dir", dir + "/window", "--state", dir + "/w.sav", SAMPLE_DISK};
    bool pictured = false;
    h.after_draw = [&](WindowLoop* w, int n) {
        if (n != 170 || pictured) return;  // the play, an orb falling and the ship aimed
        int W, H;
        std::vector<uint32_t> px = read_window(w, &W, &H);
        std::filesystem::create_directories(PICTURES);
        write_png(std::string(PICTURES) + "/sample-window.png", px, W, H);
        pictured = true;
    };
    EXPECT_EQ(h.run(), 0);
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("SDL_DISKAUDIOFILE");
    EXPECT_TRUE(pictured);

    for (const char* name : shot_names) {
        std::string a = slurp(dir + "/headless/" + name + ".png"), b = slurp(dir + "/window/" + name + ".png");
        ASSERT_GT(a.size(), 1000u) << name;
        EXPECT_TRUE(a == b) << name << ".png differs between the window and the headless run";
    }
    // The disk driver wrote what the window queued: 16-bit stereo frames.
    std::string pcm = slurp(sound);
    int peak = 0;
    for (size_t i = 0; i + 1 < pcm.size(); i += 2) {
        int v = int16_t(uint8_t(pcm[i]) | uint8_t(pcm[i + 1]) << 8);
        peak = std::max(peak, v < 0 ? -v : v);
    }
    EXPECT_GT(pcm.size(), 48000u * 4) << "at least a second of sound";
    EXPECT_GT(peak, 2000) << "the tune and the effects are heard";
}

// The game's tagged state ("LUMENDRF": score, frames, lives, level, mode).
struct Lumen {
    uint32_t score;
    int mode;  // 0 title, 1 play, 2 life lost, 3 game over
};
bool lumen(Lumen* g) {
    for (uint32_t a = 0; a + 22 <= AMIGA_CHIP_SIZE + AMIGA_SLOW_SIZE; a += 2) {
        const uint8_t* p = a < AMIGA_CHIP_SIZE ? machine.chip + a : machine.slow + (a - AMIGA_CHIP_SIZE);
        if (a < AMIGA_CHIP_SIZE && a + 22 > AMIGA_CHIP_SIZE) continue;
        if (std::memcmp(p, "LUMENDRF", 8) != 0) continue;
        p += 8;
        g->score = uint32_t(p[0] << 24 | p[1] << 16 | p[2] << 8 | p[3]);
        g->mode = p[12] << 8 | p[13];
        return true;
    }
    return false;
}

void push_mouse(float x, float y, bool down) {
    SDL_Event e = {};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.x = int(x);
    e.button.y = int(y);
    SDL_PushEvent(&e);
}

const MenuHit* hit(const std::string& id) {
    for (const MenuHit& h : menu->hits)
        if (h.id == id) return &h;
    return nullptr;
}

// A fresh preference folder and the default bindings, where Space is the
// joystick's second button: Space at the title starts a game, and Space
// held fires spark after spark until orbs burst. The window is titled with
// the game's name.
TEST(SampleWindow, SpaceStartsAndFiresWithTheDefaultBindings) {
    NEED_DISPLAY();
    Harness h("sample_space");
    h.args = {SAMPLE_DISK};
    Lumen title{}, started{}, fired{};
    std::string window_title;
    h.before_events = [&](WindowLoop*, int) {
        switch (machine.frame_count) {
        case 50: push_key(SDL_SCANCODE_SPACE, true); break;
        case 53: push_key(SDL_SCANCODE_SPACE, false); break;
        case 124: push_key(SDL_SCANCODE_RIGHT, true); break;  // under the first orb, as the script aims
        case 150:
            push_key(SDL_SCANCODE_RIGHT, false);
            push_key(SDL_SCANCODE_SPACE, true);
            break;
        case 260: push_key(SDL_SCANCODE_SPACE, false); break;
        default: break;
        }
    };
    h.after_frame = [&](WindowLoop* w, int) {
        if (machine.frame_count == 49) {
            EXPECT_TRUE(lumen(&title));
            window_title = SDL_GetWindowTitle(w->window);
        }
        if (machine.frame_count == 124) { EXPECT_TRUE(lumen(&started)); }
        if (machine.frame_count == 262) { EXPECT_TRUE(lumen(&fired)); }
    };
    h.quit_after = 275;
    EXPECT_EQ(h.run(), 0);
    EXPECT_EQ(window_title, "Lumen Drift");
    EXPECT_EQ(title.mode, 0);
    EXPECT_EQ(started.mode, 1) << "Space at the title starts a game";
    EXPECT_EQ(started.score, 0u);
    EXPECT_EQ(fired.mode, 1);
    EXPECT_GT(fired.score, 0u) << "Space held fires until an orb bursts";
}


// The welcome box leaves by itself once play has started: it stays for the
// first seconds after the first key that reaches the game, then goes,
// without Remember being written. A picture of it is kept.
TEST(SampleWindow, TheWelcomeBoxLeavesAfterPlayStarts) {
    NEED_DISPLAY();
    Harness h("sample_welcome_auto");
    h.args = {SAMPLE_DISK};
    bool shown_at_start = false, seen_on_after_key = false, seen_off = false, early_off = false;
    uint32_t pressed_at = 0;
    h.before_events = [&](WindowLoop*, int) {
        if (machine.frame_count == 60) push_key(SDL_SCANCODE_LEFT, true);
        if (machine.frame_count == 62) push_key(SDL_SCANCODE_LEFT, false);
    };
    h.after_draw = [&](WindowLoop* w, int n) {
        if (n == 40) {
            shown_at_start = menu->welcome_on && menu->welcome_played == 0;
            int W, H;
            std::vector<uint32_t> px = read_window(w, &W, &H);
            write_png(std::string(PICTURES) + "/sample-welcome.png", px, W, H);
        }
        if (machine.frame_count >= 61 && !pressed_at) pressed_at = SDL_GetTicks();
        if (!pressed_at) return;
        uint32_t age = SDL_GetTicks() - pressed_at;
        if (age < 4500 && !menu->welcome_on) early_off = true;
        if (age < 4500 && menu->welcome_on) seen_on_after_key = true;
        if (age > 5600 && !menu->welcome_on) seen_off = true;
        if (seen_off) push_quit();
    };
    h.quit_after = 2000;
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(shown_at_start);
    EXPECT_TRUE(seen_on_after_key) << "it stays a few seconds";
    EXPECT_FALSE(early_off);
    EXPECT_TRUE(seen_off) << "then leaves by itself";
    EXPECT_EQ(slurp(h.pref + "settings.ini").find("welcome="), std::string::npos);
}

// Esc closes the welcome box and goes no further; once closed, it stays
// closed when the disk is opened again and the menu closes over the game.
TEST(SampleWindow, EscClosesTheWelcomeBoxForTheRun) {
    NEED_DISPLAY();
    Harness h("sample_welcome_esc");
    h.args = {SAMPLE_DISK};
    bool before = false, after_esc = false, after_open = true, menu_was_open = false;
    uint32_t keys_before = 0, keys_after = 0;
    h.before_events = [&](WindowLoop*, int n) {
        if (n == 30) {
            keys_before = machine.key_tail;
            push_key(SDL_SCANCODE_ESCAPE, true);
        }
        if (n == 31) push_key(SDL_SCANCODE_ESCAPE, false);
        if (n == 40) push_key(SDL_SCANCODE_F1, true);
        if (n == 41) push_key(SDL_SCANCODE_F1, false);
        if (n == 45) {
            SDL_Event e = {};
            e.type = sdl_menu_action_event;
            e.user.code = MENU_OPEN_DISKS;
            e.user.data1 = SDL_strdup(SAMPLE_DISK);
            e.user.data2 = reinterpret_cast<void*>(intptr_t(-1));
            SDL_PushEvent(&e);
        }
    };
    uint32_t frame_before_open = 0, frame_after_open = 0;
    h.after_draw = [&](WindowLoop*, int n) {
        if (n == 29) before = menu->welcome_on;
        if (n == 32) {
            after_esc = !menu->welcome_on;
            keys_after = machine.key_tail;
        }
        if (n == 44) {
            menu_was_open = sdl_menu_is_open();
            frame_before_open = machine.frame_count;
        }
        if (n == 70) {
            after_open = menu->welcome_on || sdl_menu_is_open();
            frame_after_open = machine.frame_count;
        }
    };
    h.quit_after = 72;
    EXPECT_EQ(h.run(), 0);
    EXPECT_TRUE(before);
    EXPECT_TRUE(after_esc);
    EXPECT_EQ(keys_after, keys_before) << "the Esc that closed the box reached the game";
    EXPECT_TRUE(menu_was_open);
    EXPECT_LT(frame_after_open, frame_before_open) << "the disk opened again rebooted the game";
    EXPECT_FALSE(after_open) << "the welcome box came back";
}

// F12 writes the shot and says so with a note naming its file; the note
// is in the picture of the window, kept to look at.
TEST(SampleWindow, F12ShowsANoteWithTheShotsName) {
    NEED_DISPLAY();
    Harness h("sample_f12");
    h.args = {SAMPLE_DISK};
    std::string note;
    uint32_t frame = 0;
    h.before_events = [&](WindowLoop*, int n) {
        if (n == 60) {
            frame = machine.frame_count;
            push_key(SDL_SCANCODE_F12, true);
        }
        if (n == 61) push_key(SDL_SCANCODE_F12, false);
    };
    h.after_draw = [&](WindowLoop* w, int n) {
        if (n != 70) return;
        for (const NoteRow& r : menu->notes)
            if (r.text.rfind("Screenshot", 0) == 0) note = r.text;
        int W, H;
        std::vector<uint32_t> px = read_window(w, &W, &H);
        write_png(std::string(PICTURES) + "/sample-f12-note.png", px, W, H);
    };
    h.quit_after = 72;
    EXPECT_EQ(h.run(), 0);
    char name[64];
    std::snprintf(name, sizeof name, "frame-%06u.png", frame);
    EXPECT_EQ(note, std::string("Screenshot saved: ") + name);
    EXPECT_GT(slurp(h.pref + "shots/" + name).size(), 1000u);
}

// The saved states on the Disks page: the quick save in the preference
// folder and a state saved into its states folder, newest first, each with
// its frame and a picture of the game at that moment; clicking the older
// one loads it (the title again). A picture of the list is kept.
TEST(SampleWindow, SavedStatesListWithPicturesLoadsOnAClick) {
    NEED_DISPLAY();
    Harness h("sample_states");
    h.args = {SAMPLE_DISK};
    std::filesystem::create_directories(h.pref + "states");  // as Save to… leaves it
    std::vector<StateFile> listed;
    std::vector<uint32_t> px;
    int W = 0, H = 0;
    bool posted = false;
    Lumen before_load{}, after_load{};
    uint32_t frame_after = 0;
    const MenuHit* row = nullptr;
    std::vector<MenuHit> rows;
    float cx = 0, cy = 0;
    h.before_events = [&](WindowLoop*, int n) {
        if (n == 60) push_key(SDL_SCANCODE_F5, true);  // quick save at the title
        if (n == 61) {
            push_key(SDL_SCANCODE_F5, false);
            push_key(SDL_SCANCODE_SPACE, true);
        }
        if (n == 64) push_key(SDL_SCANCODE_SPACE, false);
        if (n == 140 && !posted) {  // later, in play: a state saved into the states folder
            SDL_Event e = {};
            e.type = sdl_menu_action_event;
            e.user.code = MENU_SAVE_STATE;
            e.user.data1 = SDL_strdup((h.pref + "states/in play.sav").c_str());
            e.user.data2 = reinterpret_cast<void*>(intptr_t(-1));
            SDL_PushEvent(&e);
            posted = true;
        }
        if (n == 150) push_key(SDL_SCANCODE_F1, true);
        if (n == 151) push_key(SDL_SCANCODE_F1, false);
        if (n == 155) {
            const MenuHit* d = hit("disks");
            if (!d) return;
            push_mouse((d->x0 + d->x1) / 2, (d->y0 + d->y1) / 2, true);
        }
        if (n == 156) {
            const MenuHit* d = hit("disks");
            if (d) push_mouse((d->x0 + d->x1) / 2, (d->y0 + d->y1) / 2, false);
        }
        if (n == 170) {
            EXPECT_TRUE(lumen(&before_load));
            row = hit("state/state.sav");
            if (!row) return;
            cx = (row->x0 + row->x1) / 2;
            cy = (row->y0 + row->y1) / 2;
            push_mouse(cx, cy, true);
        }
        if (n == 171) push_mouse(cx, cy, false);
    };
    h.after_draw = [&](WindowLoop* w, int n) {
        if (n == 165) {
            listed = menu->states;
            for (const char* id : {"state/in play.sav", "state/state.sav"})
                if (const MenuHit* r = hit(id)) rows.push_back(*r);
            px = read_window(w, &W, &H);
            write_png(std::string(PICTURES) + "/sample-states.png", px, W, H);
        }
        if (n == 180) {
            EXPECT_TRUE(lumen(&after_load));
            frame_after = machine.frame_count;
            EXPECT_FALSE(sdl_menu_is_open()) << "a loaded state runs at once";
        }
    };
    h.quit_after = 182;
    EXPECT_EQ(h.run(), 0);
    ASSERT_TRUE(row) << "no row for state.sav";
    ASSERT_EQ(listed.size(), 2u);
    EXPECT_EQ(listed[0].name, "in play.sav");
    EXPECT_EQ(listed[1].name, "state.sav");
    EXPECT_EQ(listed[1].path, h.pref + "state.sav");
    EXPECT_GT(listed[0].frame, listed[1].frame);
    EXPECT_EQ(listed[0].date.size(), 16u);
    // Each row shows its picture at its left: many colours, and the two
    // moments (title, play) look different.
    ASSERT_EQ(rows.size(), 2u);
    std::vector<std::vector<uint32_t>> thumbs;
    for (const MenuHit& r : rows) {
        std::vector<uint32_t> t, colours;
        for (int y = int(r.y0) + 2; y < int(r.y0) + MENU_THUMB_H - 2; y++)
            for (int x = int(r.x0) + 2; x < int(r.x0) + MENU_THUMB_W - 2; x++) {
                uint32_t c = px[size_t(y) * size_t(W) + size_t(x)];
                t.push_back(c);
                if (colours.size() < 16 && std::find(colours.begin(), colours.end(), c) == colours.end())
                    colours.push_back(c);
            }
        EXPECT_GE(colours.size(), 8u) << r.id << " shows no picture";
        thumbs.push_back(t);
    }
    EXPECT_NE(thumbs[0], thumbs[1]);
    EXPECT_EQ(before_load.mode, 1);
    EXPECT_EQ(after_load.mode, 0) << "the quick save at the title was loaded";
    EXPECT_LT(frame_after, 100u);
}


}  // namespace
