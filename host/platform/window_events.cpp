// The window loop's events: quit, dropped files, controllers, the menu's
// actions, the mouse, and the keys with the host's reserved ones (menu key,
// F12, F5/F9, Alt+Enter) and its bound toggles (fast-forward, mute) taken
// before the rest reach the Amiga.
#include <cstdint>
#include <cstdio>

#include "host/config/bindings.h"
#include "host/media/disks.h"
#include "host/media/vouch.h"
#include "host/menu/menu.h"
#include "host/platform/keymap.h"
#include "host/platform/pad.h"
#include "host/platform/video.h"
#include "host/platform/window.h"
#include "host/config/settings.h"
#include "runtime/amiga.h"
#include "runtime/boot.h"
#include "runtime/game.h"
#include "runtime/run.h"

// Turns one SDL event at a time into loop state, menu calls or Amiga input. window_event is the
// entry: quit, drops and keys leave it early, then come controllers and menu actions, and the
// mouse is tracked before an open menu gets what remains. The first taker ends an event's journey,
// so the order of the tests decides who sees it. Two tables indexed by scancode remember presses
// across events, so that a release goes where its press went even if the menu opened or closed in
// between.
static int hack_set(Machine* m, uint32_t index, uint32_t value) { return game_hack_set(m, int(index), value); }

// A note for the user: printed, and shown as a notification.
static void report_note(int level, const char* text) {
    if (level == 0)
        sdl_log(text);
    else
        std::fprintf(stderr, "%s\n", text);
    sdl_menu_notify(text, level != 0);
}

// Changes only the setting, through the same path for settings, then redraws the menu so its page
// agrees. A setting other than 1 counts as off and becomes 1.
static void toggle_fullscreen() {
    int on = sdl_setting(SETTING_FULLSCREEN) == 1;
    sdl_settings_choose(&machine, hack_set, 0, SETTING_FULLSCREEN, on ? 0 : 1);
    sdl_menu_refresh(sdl_booted);
}

static void state_save(const char* path, SdlReport report) {
    if (sdl_state_save(path, report) == 0) {
        sdl_menu_notify("State saved", 0);
        sdl_menu_refresh(sdl_booted);
    } else {
        sdl_menu_notify("State not saved", 1);
    }
}

static int state_load(const char* path, SdlReport report) {
    // A null answer means success; otherwise it is the reason. The prefix takes 18 characters, so
    // with at most 150 of the reason the text fits its 200 bytes.
    if (const char* error = sdl_state_load(path, report)) {
        char text[200];
        std::snprintf(text, sizeof text, "State not loaded: %.150s", error);
        sdl_menu_notify(text, 1);
        return -1;
    }
    sdl_menu_notify("State loaded", 0);
    return 0;
}

// Owns the path in data1: each case leaves by break, not return, so that the SDL_free at the end
// is reached. The path may be null. data2 is an integer carried in a pointer, whose meaning
// depends on the action.
static void menu_action(WindowLoop* w, const SDL_Event* e) {
    char* path = static_cast<char*>(e->user.data1);
    int index = int(intptr_t(e->user.data2));
    // Only saving and loading a state fall back on the configured path; the disk actions need one
    // of their own.
    const char* file = path ? path : w->options->state_path;
    switch (e->user.code) {
    case MENU_OPEN_DISKS:
        if (path) w->offered += sdl_disks_open(&machine, path, &w->replaced, sdl_report_given);
        // An image kept aside fills nothing, but the Disks page lists it.
        sdl_menu_refresh(sdl_booted);
        break;
    case MENU_IMPORT_DISK:
        // The range of index is tested before sdl_roles is read with it, and the drives are
        // touched only after an import that succeeded.
        if (path && sdl_disks_import(index, path, sdl_report_given) == 0 && index >= 0 && index < GAME_MAX_ROLES &&
            sdl_roles[index].attached) {
            // The game sees a disk change in every drive that holds it.
            for (int d = 0; d < 4; d++)
                if (machine.drive_role[d] == index) amiga_insert(&machine, d, index);
        }
        break;
    case MENU_SAVE_STATE: state_save(file, sdl_report_window); break;
    case MENU_LOAD_STATE:
        if (state_load(file, sdl_report_window) == 0) {
            // The state holds a running machine: it runs from here whether
            // or not the window had booted one.
            sdl_booted = 1;
            sdl_menu_show(0);
        }
        break;
    case MENU_RESET: sdl_user_reset(report_note); break;
    case MENU_USE_DISK:
        // The index packs two numbers as image * GAME_MAX_ROLES + role. If there were 4 roles, 9
        // would mean image 2, role 1. The sign is tested first because a small negative index
        // divides to 0 and would pass for image 0.
        if (index >= 0 && index / GAME_MAX_ROLES < sdl_vouch_count) {
            char name[256];
            // Copied before the call, so the name still holds afterwards whatever the call does to
            // the list.
            std::snprintf(name, sizeof name, "%s", sdl_vouch_images[index / GAME_MAX_ROLES].name);
            int filled = sdl_vouch_use(&machine, index / GAME_MAX_ROLES, index % GAME_MAX_ROLES, &w->replaced,
                                       sdl_report_given);
            // Its refusal is answered.
            if (filled) sdl_menu_clear_messages(name);
            w->offered += filled;
        }
        break;
    case MENU_FORGET_DISK:
        sdl_vouch_forget(index, sdl_report_given);
        sdl_menu_refresh(sdl_booted);
        break;
    default: break;
    }
    SDL_free(path);
}

// Keys whose press the host took; their release is not the Amiga's either.
static uint8_t host_held[512];
// The Amiga key (plus one) each host key holds down, so that opening the
// menu can let go of them: a release the menu swallows would leave the
// game with a key stuck down.
static uint8_t amiga_down[512];

// Keys that key_event handles itself before it looks at the bindings; a binding on the menu key or
// F12 would never be reached. F5 and F9 are free to bind when the game uses the function keys.
static bool reserved_for_binding(int sc) {
    return sc == sdl_menu_key() || sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_F12 ||
           (!game_def.game_fkeys && (sc == SDL_SCANCODE_F5 || sc == SDL_SCANCODE_F9));
}

static void key_event(WindowLoop* w, const SDL_Event* e) {
    int sc = e->key.keysym.scancode;
    // Both key tables have 512 entries, and scancode 0 is SDL's unknown key.
    if (sc <= 0 || sc >= 512) return;
    bool down = e->type == SDL_KEYDOWN, repeat = e->key.repeat != 0;
    bool alt = (e->key.keysym.mod & KMOD_ALT) != 0;

    // Tested before the menu, so it works whether the menu is open or not. Repeats are swallowed
    // without toggling, or holding the keys would flip the mode again and again.
    if (down && alt && (sc == SDL_SCANCODE_RETURN || sc == SDL_SCANCODE_KP_ENTER)) {
        if (!repeat) toggle_fullscreen();
        host_held[sc] = 1;
        return;
    }
    // Matched by key and not by modifier, since Alt may be let go before Enter. It must precede
    // the menu test: the key that opened the menu is released while the menu is open.
    if (!down && host_held[sc]) {
        host_held[sc] = 0;
        return;
    }

    if (sdl_menu_is_open()) {
        if (sdl_menu_binding()) {
            if (down && !repeat) sdl_menu_bind(reserved_for_binding(sc) ? -1 : sc);
            // Marked even for a refused key, since the binding may be over when the release comes,
            // and that release belongs to nobody else.
            if (down) host_held[sc] = 1;
            return;
        }
        // Until a machine is booted there is nothing to return to, so these keys go to the menu as
        // ordinary input.
        if (sdl_booted && down && !repeat && (sc == sdl_menu_key() || sc == SDL_SCANCODE_ESCAPE)) {
            sdl_menu_show(0);
            host_held[sc] = 1;
            return;
        }
        sdl_menu_event(e);
        return;
    }

    // Placed after the menu branch, which does receive repeats; the Amiga gets one press and one
    // release.
    if (repeat) return;
    if (sc == sdl_menu_key()) {
        if (down) {
            sdl_menu_show(1);
            host_held[sc] = 1;
        }
        return;
    }
    if (sc == SDL_SCANCODE_ESCAPE && down && sdl_menu_welcome_escape()) {
        host_held[sc] = 1;  // it closed the welcome box; the game never sees it
        return;
    }
    if (sc == SDL_SCANCODE_F12) {
        if (down) {
            VideoView v;
            sdl_video_view(&v);
            char name[32], note[64];
            // Padded to six digits so that names sort by frame: frame 1234 gives frame-001234.
            std::snprintf(name, sizeof name, "frame-%06u", machine.frame_count);
            if (sdl_shot(w->options, name, SdlRect{v.x, v.y, v.w, v.h}) == 0) {
                std::snprintf(note, sizeof note, "Screenshot saved: %s.png", name);
                sdl_menu_notify(note, 0);
            } else {
                sdl_menu_notify("Screenshot not saved", 1);
            }
        }
        return;
    }
    if (!game_def.game_fkeys && (sc == SDL_SCANCODE_F5 || sc == SDL_SCANCODE_F9)) {
        if (down) {
            if (sc == SDL_SCANCODE_F5)
                state_save(w->options->state_path, sdl_report_headless);
            else
                state_load(w->options->state_path, sdl_report_headless);
        }
        return;
    }
    int command = sdl_bindings_command(sc);
    // A negative command is ruled out first, so an unbound key cannot match. The toggles act on
    // the press, and the release is swallowed too.
    if (command >= 0 && (command == sdl_command_fast_toggle() || command == sdl_command_mute())) {
        if (down && command == sdl_command_fast_toggle()) w->fast_toggled = !w->fast_toggled;
        if (down && command == sdl_command_mute()) {
            w->audio.muted = !w->audio.muted;
            sdl_menu_notify(w->audio.muted ? "Sound muted" : "Sound on", 0);
        }
        return;
    }
    // Bindings come before the keymap, so a bound key does not also type on the Amiga.
    if (sdl_bindings_key(sc, down)) {
        if (down && sdl_bindings_joystick()) sdl_menu_played();
        return;
    }
    int code = sdl_keymap_code(sc);
    if (code < 0) return;
    if (down) sdl_menu_played();
    amiga_key(&machine, code, down ? 0 : 1);
    // Stored plus one because 0 is a valid Amiga code, while 0 in the table means nothing is held.
    amiga_down[sc] = down ? uint8_t(code + 1) : 0;
}

// Clears each entry as it sends the release, so a second call sends nothing.
void window_release_keys() {
    for (int sc = 0; sc < 512; sc++) {
        if (!amiga_down[sc]) continue;
        amiga_key(&machine, amiga_down[sc] - 1, 1);
        amiga_down[sc] = 0;
    }
}

static void mouse_motion(WindowLoop* w, const SDL_Event* e) {
    w->mouse_x = float(e->motion.x);
    w->mouse_y = float(e->motion.y);
    w->mouse_in_window = 1;
    int ww = 0, wh = 0;
    SDL_GetWindowSize(w->window, &ww, &wh);
    VideoRect r;
    // Without a usable size there is no scale: the position above is kept, but the motion is
    // dropped.
    if (ww <= 0 || wh <= 0 || sdl_video_rect(w->window, &r) < 0) return;
    // Two steps: window units to drawable pixels, then to Amiga pixels. With a window 960 wide,
    // 1920 drawable pixels and a 320-pixel view drawn 1280 wide, a move of 10 adds 10 * 2 * 0.25 =
    // 5. The sum is a float, so slow motion is not rounded away.
    w->acc_x += float(e->motion.xrel) * (float(r.window_w) / float(ww)) * (float(r.view.w) / float(r.w));
    w->acc_y += float(e->motion.yrel) * (float(r.window_h) / float(wh)) * (float(r.view.h) / float(r.h));
}

void window_event(WindowLoop* w, const SDL_Event* e) {
    switch (e->type) {
    case SDL_QUIT: w->quit = 1; return;
    case SDL_DROPFILE:
        // SDL hands over the dropped string, so it is freed here once the disks are opened.
        w->offered += sdl_disks_open(&machine, e->drop.file, &w->replaced, sdl_report_given);
        sdl_menu_refresh(sdl_booted);
        SDL_free(e->drop.file);
        return;
    case SDL_DROPTEXT: SDL_free(e->drop.file); return;
    case SDL_KEYDOWN:
    case SDL_KEYUP: key_event(w, e); return;
    default: break;
    }
    // Comes before sdl_pad_event, which may take the event and end the function.
    if ((e->type == SDL_CONTROLLERBUTTONDOWN || e->type == SDL_JOYBUTTONDOWN) && sdl_booted && !sdl_menu_is_open())
        sdl_menu_played();
    if (sdl_pad_event(e)) return;
    if (sdl_menu_action_event && e->type == sdl_menu_action_event) {
        menu_action(w, e);
        return;
    }
    if (e->type == SDL_WINDOWEVENT && e->window.event == SDL_WINDOWEVENT_LEAVE) w->mouse_in_window = 0;
    if (e->type == SDL_MOUSEMOTION) mouse_motion(w, e);

    if (sdl_menu_is_open()) {
        // While a binding is awaited the press is used up even if the button cannot be bound, so
        // it does not also steer the menu.
        if (e->type == SDL_CONTROLLERBUTTONDOWN && sdl_menu_binding()) {
            if (sdl_bindings_pad_button(e->cbutton.button)) sdl_menu_bind(BIND_PAD + e->cbutton.button);
            return;
        }
        sdl_menu_event(e);
        return;
    }
    bool relative = w->relative == 1;
    if (e->type == SDL_MOUSEBUTTONDOWN || e->type == SDL_MOUSEBUTTONUP) {
        bool down = e->type == SDL_MOUSEBUTTONDOWN;
        if (!relative) {
            // The welcome box over the running game takes its own clicks.
            if (down && sdl_menu_welcome_hover()) {
                sdl_menu_event(e);
                return;
            }
            // A release goes to the menu and also on to the game, so neither is left with a button
            // held.
            if (!down) sdl_menu_event(e);
        }
        if (down) sdl_menu_played();
        if (e->button.button == SDL_BUTTON_LEFT) w->left = down;
        if (e->button.button == SDL_BUTTON_RIGHT) w->right = down;
        return;
    }
    if (!relative && (e->type == SDL_MOUSEMOTION || e->type == SDL_WINDOWEVENT)) {
        if (e->type == SDL_MOUSEMOTION || e->window.event == SDL_WINDOWEVENT_LEAVE) sdl_menu_event(e);
    }
}
