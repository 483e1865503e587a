// A menu in a real window: frames drawn as the window loop draws them, SDL
// events pumped into the menu, the actions it posts collected.
#pragma once
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <string>
#include <vector>

#include "host/app/host.h"
#include "host/menu/menu_state.h"
#include "host/config/settings.h"
#include "tests/host/menu/screen.h"
#include "tests/support/run_program.h"

struct Action {
    int code;
    std::string path;  // empty for none
    bool has_path;
    int index;
};

class MenuWindow : public ::testing::Test {
protected:
    TestScreen* scr = nullptr;
    std::string dir;
    std::vector<Action> actions;
    bool quit = false;

    void open_window(int w, int h) {
        scr = screen_open(w, h);
        if (!scr->skip.empty()) GTEST_SKIP() << scr->skip;
        dir = scratch_dir("menu");
        std::snprintf(sdl_pref, sizeof sdl_pref, "%s/", dir.c_str());
        ASSERT_EQ(sdl_settings_load((dir + "/settings.ini").c_str()), 0);
        amiga_init(&machine);
        ASSERT_EQ(sdl_menu_init(scr->window, &machine), 0);
    }
    void SetUp() override { open_window(960, 786); }
    void TearDown() override {
        sdl_menu_quit();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }

    // One host frame: events to the menu, then the picture and the menu.
    void frame(std::vector<uint8_t>* picture = nullptr, int* w = nullptr, int* h = nullptr) {
        SDL_Event e;
        SDL_PumpEvents();
        while (SDL_PollEvent(&e)) {
            if (e.type == sdl_menu_action_event) {
                const char* p = static_cast<const char*>(e.user.data1);
                actions.push_back({e.user.code, p ? p : "", p != nullptr, int(intptr_t(e.user.data2))});
                SDL_free(e.user.data1);
            } else if (e.type == SDL_QUIT) {
                quit = true;
            } else {
                sdl_menu_event(&e);
            }
        }
        screen_clear(0x000000);
        sdl_menu_render(scr->window);
        if (picture) *picture = screen_read(w, h);
        screen_swap();
    }
    const MenuHit* hit(const std::string& id) {
        for (const MenuHit& h : menu->hits)
            if (h.id == id) return &h;
        return nullptr;
    }
    // Clicks a pill where the last frame drew it; the press and the release
    // reach the menu in two frames, as they would from a person, and a
    // third frame shows what the click changed.
    void click(const std::string& id) {
        const MenuHit* h = hit(id);
        ASSERT_TRUE(h) << "no button " << id;
        screen_click((h->x0 + h->x1) / 2, (h->y0 + h->y1) / 2);
        frame();
        frame();
        frame();
    }
    static ImGuiWindow* window_named(const char* prefix) {
        for (ImGuiWindow* w : ImGui::GetCurrentContext()->Windows)
            if (std::string(w->Name).rfind(prefix, 0) == 0 && w->Active) return w;
        return nullptr;
    }
};
