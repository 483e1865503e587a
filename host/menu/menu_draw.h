// Drawing the menu with Dear ImGui: sizes in dp (density-independent
// pixels, scaled to the window), the shared colours and the widgets the
// pages are made of.
#pragma once
#include <imgui.h>

#include "host/menu/menu_state.h"

// The panel's geometry, in dp.
constexpr float MENU_MARGIN = 24;       // from the top and bottom edges
constexpr float MENU_WIDTH = 600;
constexpr float MENU_PADDING = 20;
constexpr float MENU_PAGE_TOP = 104;    // the page area, below the panel's top
constexpr float MENU_FONT = 16;
constexpr float MENU_WELCOME_WIDTH = 320;
constexpr float MENU_NOTES_WIDTH = 360;
constexpr float MENU_LIGHT = 24;
// A saved state's picture: a quarter of the view, also its size in dp.
constexpr int MENU_THUMB_W = 80;
constexpr int MENU_THUMB_H = 64;

// Colours as ImGui packs them (0xAABBGGRR).
constexpr ImU32 MENU_TEXT = IM_COL32(0xe0, 0xe0, 0xe0, 0xff);
constexpr ImU32 MENU_BOX = IM_COL32(0x20, 0x20, 0x20, 0xf0);
constexpr ImU32 MENU_DARK = IM_COL32(0x20, 0x20, 0x20, 0xff);
constexpr ImU32 MENU_DIM = IM_COL32(0xa8, 0xa8, 0xa8, 0xff);
constexpr ImU32 MENU_ERROR = IM_COL32(0xc0, 0x60, 0x50, 0xff);

int menu_draw_init(MenuState* s);
void menu_draw_quit(MenuState* s);
int menu_welcome_under_mouse(MenuState* s);
// The pixels per dp for a window of pixel width w at a display density.
float menu_dp_ratio(float density, int pixel_width);

// A length in dp, in pixels of the current frame.
float dp(float v);
ImFont* menu_font(int which); // 0 regular, 1 bold, 2 heading

// Widgets. A pill is a rounded button; filled ones (the current page, the
// chosen value, the main action) are light with dark text. id_tag keeps ids
// apart where the same text appears twice.
bool menu_pill(const char* text, bool filled, const char* id_tag = nullptr);
void menu_heading(const char* text);
void menu_text(const char* text, ImU32 colour = MENU_TEXT);
void menu_hint(const char* text);
// Choice buttons of one option row: sets *chosen and returns true on a click.
bool menu_choices(const std::vector<std::string>& labels, int value, const char* id, int* chosen);

// The pages and the browser (menu_pages.cpp, browser.cpp).
void menu_page_about(MenuState* s);
void menu_page_disks(MenuState* s);
void menu_page_hacks(MenuState* s);
void menu_page_controls(MenuState* s);
void menu_page_settings(MenuState* s);
void menu_browser_draw(MenuState* s, ImVec2 pos, ImVec2 size);
// The saved states list with its pictures (menu_states.cpp).
void menu_states_draw(MenuState* s);

// A game document: "# heading" lines, "key | text" rows, one wrapped
// paragraph per other line; {{title}} and {{menu_key}} are filled in, and
// {{keys:id,...}} with the keys bound now (a line whose keys are all
// unbound is left out).
void menu_doc_draw(MenuState* s, const std::string& text, float key_width);
// The keyboard keys bound now to the listed command ids, as the documents
// show them ("Ctrl, Space"); empty when none is bound.
std::string menu_doc_keys(const std::string& ids);
