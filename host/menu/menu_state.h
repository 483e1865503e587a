// The menu's record: every value the pages show, the timers of the notes,
// banner and disk light, and the file browser. One instance, `menu`, lives
// between sdl_menu_init and sdl_menu_quit; the menu's units share it.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "host/menu/menu.h"

struct DriveChoice {
    std::string label;
    int role;
};

struct DiskRow {
    std::string label, state, source;
    bool writable;
    bool chosen;        // known by rows the user chose: it can be forgotten
};

// An image the catalogue does not know, kept aside while disks are
// missing, with the disks it may be used as.
struct StrangerRow {
    std::string name, crcs;
    int index;                        // in the disk set's kept images
    std::vector<DriveChoice> roles;   // "Use as <label>", one per missing disk
};

struct OptionRow {
    std::string id, label, hint, type; // type "bool" or "choice"
    int value;
    std::vector<std::string> choices;
    std::string status;                // hacks: "idle", "active", "mismatch"
};

struct DriveRow {
    std::string name, disk;
    int role;
};


struct NoteRow {
    std::string text;
    bool error;
    float opacity;
    uint32_t added; // SDL milliseconds
};

struct KeyChip {
    std::string name;
    int input;
};

struct CommandRow {
    std::string label;
    bool pad;
    std::vector<KeyChip> keys;
};

// One state file of the preference folder, for the list beside the state
// buttons.
struct StateFile {
    std::string path, name, date;
    uint32_t frame;  // 0 when the header cannot be read
    int64_t mtime;
    uint32_t texture;  // GL name of its picture, 0 when the file has none
};

// What the browser was opened for; it posts the matching action.
enum MenuBrowse { BROWSE_NONE, BROWSE_OPEN_DISKS, BROWSE_IMPORT_DISK, BROWSE_SAVE_STATE, BROWSE_LOAD_STATE };

struct BrowserEntry {
    std::string name;
    bool folder;
    bool selected;
};

struct MenuBrowser {
    MenuBrowse mode;
    int index;                 // the disk row for an import
    std::string folder;        // shown folder, absolute, ends without "/" (except "/")
    std::vector<BrowserEntry> entries;
    int cursor;                // keyboard row, -1 none
    char name[256];            // the name field
    bool focus_name;
    bool scroll_cursor;
    bool backspace_held;
    std::string replace;       // a state file that exists and was chosen once
};

// Where a pill was drawn in the last frame (pixels), by its id or label:
// tests click them as a user would.
struct MenuHit {
    std::string id;
    float x0, y0, x1, y1;
};

struct MenuState {
    SDL_Window* window;
    Machine* machine;
    bool imgui_ready;
    void* fonts[3];            // ImFont*: regular, bold, heading
    float dp;                  // pixels per dp of the last frame
    float font_dp;             // dp the fonts were built for
    uint32_t (*clock)();       // SDL_GetTicks; tests set their own

    std::string title, menu_key;
    bool state_keys;
    bool open, booted;
    std::string page;
    std::string about, welcome;  // the documents' texts
    std::vector<DiskRow> disks;
    std::vector<StrangerRow> strangers;
    std::vector<std::string> messages;
    std::string banner;
    bool banner_on;
    bool welcome_on, welcome_remember;
    uint32_t welcome_played;   // clock when play started under the box, 0 before
    std::vector<NoteRow> notes;
    std::vector<OptionRow> settings, hacks;
    std::vector<DriveRow> drives;
    std::vector<DriveChoice> drive_choices;
    bool desktop_offered, desktop_installed;
    std::string desktop_system;  // an installed copy's own launcher, or ""
    std::string desktop_note;
    bool controls, joystick, two_joysticks;
    std::vector<CommandRow> commands;
    int binding;
    bool disk_light;
    std::string speed;         // the fast-forward indicator's text ("rewind" while rewinding), empty when off
    float speed_at[2];         // its anchor: the picture's bottom-left corner, pixels

    uint32_t banner_time;
    uint32_t light_count, light_time;
    float welcome_rect[4];     // the welcome box of the last frame, pixels: x0 y0 x1 y1
    uint32_t last_frame;       // clock of the last drawn frame
    bool scroll_top;           // scroll the page area to the top next frame
    uint32_t panel_colour;     // ImGui ABGR of the panel's background
    std::vector<StateFile> states;
    MenuBrowser browser;
    std::vector<MenuHit> hits;
};

extern MenuState* menu;

// How long the welcome box stays once play has started, in milliseconds.
constexpr uint32_t MENU_WELCOME_LINGER = 5000;

// Lists (menu_refresh.cpp).
void menu_disks_refresh(MenuState* s);
void menu_options_refresh(MenuState* s);
void menu_controls_refresh(MenuState* s);
// The state files of the preference folder and its states folder, newest
// first, with their pictures (menu_states.cpp).
void menu_states_refresh(MenuState* s);
// The states folder of the preference folder, made when missing: where
// Save to… and Load from… open.
std::string menu_states_folder();
// Frees the pictures' textures (the GL context still current).
void menu_states_forget();
// The timers of the banner, notes and disk light at time now.
void menu_timers(MenuState* s, uint32_t now);

// What the pages' buttons do (menu_actions.cpp).
void menu_post(int action, const char* path, int index);
void menu_desktop(MenuState* s, bool add);
void menu_open_disk(MenuState* s);
void menu_import_disk(MenuState* s, int row);
void menu_state_save(MenuState* s);
void menu_state_load(MenuState* s);
void menu_state_save_as(MenuState* s);
void menu_state_load_from(MenuState* s);
void menu_reset(MenuState* s);
void menu_quit_program(MenuState* s);
void menu_show_page(MenuState* s, const char* name);
void menu_close(MenuState* s);
void menu_welcome_close(MenuState* s);
void menu_choose(MenuState* s, const char* kind, int row, int value);
void menu_insert(MenuState* s, int drive, int role);
void menu_use_disk(MenuState* s, int index, int role);
void menu_forget_disk(MenuState* s, int role);
void menu_bind_key(MenuState* s, int row);
void menu_unbind_key(MenuState* s, int input);
void menu_bind_defaults(MenuState* s);
