// The menu's frame: ImGui set up over the window's GL context, SDL events
// turned into ImGui input, and each frame the banner, welcome box, panel,
// notes and disk light drawn over the game picture.
#include <backends/imgui_impl_opengl3.h>

#include <cmath>
#include <cstdio>

#include "host/menu/assets.h"
#include "host/menu/floppy.h"
#include "host/menu/menu_draw.h"

namespace {

// Each pointer belongs to ImGui's font atlas and is replaced whenever build_fonts runs, so take
// fonts through menu_font while drawing and do not keep them from frame to frame.
ImFont* fonts[3];
// Pixels per dp. It is 1 until the first sdl_menu_render, which sets it before anything is drawn.
float frame_dp = 1;
// Buttons and keys pressed and released between two frames still count as
// pressed for one frame.
bool mouse_down[3], mouse_latch[3];
// Indexed by SDL scancode, like io.KeysDown.
bool key_latch[512];

// Pairs of first and last code points, ended by 0. The table has static lifetime because ImGui
// keeps the pointer and reads it later, when the atlas is rasterised. Text using characters
// outside these ranges shows the fallback glyph.
const ImWchar glyphs[] = {0x0020, 0x00FF, 0x2010, 0x2027, 0x2190, 0x2193, 0};

// Refills the atlas on the CPU side only; a caller that already has a font texture must recreate
// it afterwards. Glyphs are rasterised at their final pixel size to stay sharp: at ratio 1.5 the
// 16 dp text becomes 24 pixels and the 24 dp heading 36.
void build_fonts(MenuState* s, float ratio) {
    ImGuiIO& io = ImGui::GetIO();
    io.Fonts->Clear();
    const char* files[3] = {"Lato-Regular.ttf", "Lato-Bold.ttf", "Lato-Bold.ttf"};
    const float sizes[3] = {MENU_FONT, MENU_FONT, 24};
    for (int i = 0; i < 3; i++) {
        const MenuAsset* a = menu_asset(files[i]);
        ImFontConfig c;
        // With ownership left on, the atlas would try to free the asset's bytes at the next Clear
        // or at shutdown.
        c.FontDataOwnedByAtlas = false; // the bytes live in the program image
        fonts[i] = a ? io.Fonts->AddFontFromMemoryTTF(const_cast<unsigned char*>(a->data), int(a->size),
                                                       std::round(sizes[i] * ratio), &c, glyphs)
                     : io.Fonts->AddFontDefault();
    }
    // Remembers which ratio the atlas was built for; sdl_menu_render compares against it to decide
    // on a rebuild.
    s->font_dp = ratio;
}

// Starts from a fresh ImGuiStyle every frame, so the lengths follow the current dp ratio and
// scaling never adds up over frames. It has to run after frame_dp is set and before
// ImGui::NewFrame.
void style(MenuState* s) {
    ImGuiStyle st;
    st.WindowPadding = ImVec2(dp(MENU_PADDING), dp(MENU_PADDING));
    st.WindowRounding = dp(8);
    st.WindowBorderSize = 0;
    st.ChildRounding = 0;
    st.ChildBorderSize = 0;
    st.FramePadding = ImVec2(dp(12), dp(4));
    st.FrameRounding = dp(6);
    st.ItemSpacing = ImVec2(dp(8), dp(8));
    st.ItemInnerSpacing = ImVec2(dp(6), dp(4));
    st.ScrollbarSize = dp(8);
    st.ScrollbarRounding = dp(4);
    st.GrabRounding = dp(4);
    st.PopupRounding = dp(6);
    ImVec4* c = st.Colors;
    c[ImGuiCol_Text] = ImGui::ColorConvertU32ToFloat4(MENU_TEXT);
    c[ImGuiCol_TextDisabled] = ImGui::ColorConvertU32ToFloat4(MENU_DIM);
    c[ImGuiCol_WindowBg] = ImGui::ColorConvertU32ToFloat4(MENU_BOX);
    c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_PopupBg] = ImGui::ColorConvertU32ToFloat4(MENU_BOX);
    c[ImGuiCol_Border] = ImVec4(1, 1, 1, 0.15f);
    c[ImGuiCol_FrameBg] = ImVec4(1, 1, 1, 0.08f);
    c[ImGuiCol_FrameBgHovered] = ImVec4(1, 1, 1, 0.14f);
    c[ImGuiCol_FrameBgActive] = ImVec4(1, 1, 1, 0.20f);
    c[ImGuiCol_CheckMark] = ImGui::ColorConvertU32ToFloat4(MENU_TEXT);
    c[ImGuiCol_Button] = ImVec4(1, 1, 1, 0.10f);
    c[ImGuiCol_ButtonHovered] = ImVec4(1, 1, 1, 0.18f);
    c[ImGuiCol_ButtonActive] = ImVec4(1, 1, 1, 0.26f);
    c[ImGuiCol_Header] = ImVec4(1, 1, 1, 0.14f);
    c[ImGuiCol_HeaderHovered] = ImVec4(1, 1, 1, 0.10f);
    c[ImGuiCol_HeaderActive] = ImVec4(1, 1, 1, 0.20f);
    c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
    c[ImGuiCol_ScrollbarGrab] = ImVec4(1, 1, 1, 0.25f);
    c[ImGuiCol_ScrollbarGrabHovered] = ImVec4(1, 1, 1, 0.35f);
    c[ImGuiCol_ScrollbarGrabActive] = ImVec4(1, 1, 1, 0.45f);
    c[ImGuiCol_NavHighlight] = ImVec4(1, 1, 1, 0.6f);
    c[ImGuiCol_TextSelectedBg] = ImVec4(1, 1, 1, 0.25f);
    ImGui::GetStyle() = st;
    (void)s;
}

constexpr ImGuiWindowFlags FIXED = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize |
                                   ImGuiWindowFlags_NoMove | ImGuiWindowFlags_NoCollapse |
                                   ImGuiWindowFlags_NoSavedSettings;

// The pivot of 0.5 centres the banner on the window's middle, whatever width its text gives it,
// and the constraint leaves 12 dp free on both sides. NoInputs lets clicks pass through to what
// lies below.
void draw_banner(MenuState* s, ImVec2 size) {
    if (!s->banner_on) return;
    ImGui::SetNextWindowPos(ImVec2(size.x / 2, dp(12)), ImGuiCond_Always, ImVec2(0.5f, 0));
    ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(size.x - dp(24), size.y));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(dp(14), dp(8)));
    ImGui::Begin("banner", nullptr, FIXED | ImGuiWindowFlags_AlwaysAutoResize | ImGuiWindowFlags_NoInputs);
    ImGui::TextUnformatted(s->banner.c_str());
    ImGui::End();
    ImGui::PopStyleVar();
}

void draw_welcome(MenuState* s) {
    // Cleared before the early return, so a hidden box leaves no area behind for
    // menu_welcome_under_mouse to hit.
    s->welcome_rect[0] = s->welcome_rect[1] = s->welcome_rect[2] = s->welcome_rect[3] = 0;
    if (!s->welcome_on || s->open) return;
    // The top edge is at 24 dp, or at 64 dp while the banner is shown, so that the two do not
    // overlap.
    ImGui::SetNextWindowPos(ImVec2(dp(MENU_MARGIN), dp(MENU_MARGIN) + (s->banner_on ? dp(40) : 0)));
    ImGui::SetNextWindowSize(ImVec2(dp(MENU_WELCOME_WIDTH), 0));
    ImGui::Begin("welcome", nullptr, FIXED);
    menu_doc_draw(s, s->welcome, dp(96));
    ImGui::Spacing();
    ImGui::Checkbox("Remember", &s->welcome_remember);
    // Right-aligns the button: its width is the text plus the 12 dp frame padding on each side,
    // hence 24.
    ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - ImGui::CalcTextSize("Close").x - dp(24));
    // Closing only clears the flag. The box is still finished in this frame, which keeps Begin and
    // End paired, and is gone from the next one.
    if (menu_pill("Close", true)) menu_welcome_close(s);
    ImVec2 p = ImGui::GetWindowPos(), z = ImGui::GetWindowSize();
    s->welcome_rect[0] = p.x;
    s->welcome_rect[1] = p.y;
    s->welcome_rect[2] = p.x + z.x;
    s->welcome_rect[3] = p.y + z.y;
    ImGui::End();
}

// Centred across the window and as tall as it allows, less 24 dp at the top and bottom. In a
// window of 1000 by 800 pixels at ratio 1 the panel starts at x 200 and is 600 by 752. The
// position is floored to land on whole pixels.
void draw_panel(MenuState* s, ImVec2 size) {
    if (!s->open) return;
    float w = dp(MENU_WIDTH), top = dp(MENU_MARGIN);
    ImVec2 pos(std::floor((size.x - w) / 2), top), panel(w, size.y - 2 * top);
    ImGui::SetNextWindowPos(pos);
    ImGui::SetNextWindowSize(panel);
    ImGui::PushStyleColor(ImGuiCol_WindowBg, s->panel_colour);
    // The panel itself does not scroll; the "page" child inside it does, which keeps the title and
    // the page buttons in place. NoBringToFrontOnFocus stops a click on the panel from raising it
    // over the other windows.
    ImGui::Begin("panel", nullptr, FIXED | ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse |
                                       ImGuiWindowFlags_NoBringToFrontOnFocus);
    ImGui::PopStyleColor();
    ImGui::PushFont(menu_font(2));
    ImGui::TextUnformatted(s->title.c_str());
    ImGui::PopFont();
    // Without a booted game there is nothing to return to, so no Resume button is offered. Its
    // width is worked out beforehand, with the frame padding on both sides, to place it against
    // the right edge.
    if (s->booted) {
        std::string resume = s->menu_key + "   Resume";
        float rw = ImGui::CalcTextSize(resume.c_str()).x + 2 * dp(12);
        ImGui::SameLine(ImGui::GetWindowContentRegionMax().x - rw);
        if (menu_pill(resume.c_str(), true, "resume")) menu_close(s);
    }
    ImGui::Spacing();
    // name is the value kept in s->page and passed to menu_show_page, label is what the user
    // reads. Hacks is left out when the list is empty, and Controls when s->controls is false.
    struct Page {
        const char* name;
        const char* label;
        bool shown;
    } pages[] = {{"about", "About", true},
                 {"disks", "Disks", true},
                 {"hacks", "Hacks", !s->hacks.empty()},
                 {"controls", "Controls", s->controls},
                 {"settings", "Settings", true}};
    bool first = true;
    for (const Page& p : pages) {
        if (!p.shown) continue;
        if (!first) ImGui::SameLine();
        first = false;
        // A click changes s->page at once and also closes the browser, so the area below already
        // draws the new page in this frame.
        if (menu_pill(p.label, s->page == p.name, p.name)) menu_show_page(s, p.name);
    }
    // A fixed start, whatever the height of the header above. For the 600 by 752 panel the area is
    // 560 wide and 752 - 104 - 20 = 628 high.
    ImGui::SetCursorPos(ImVec2(dp(MENU_PADDING), dp(MENU_PAGE_TOP)));
    ImVec2 area(panel.x - 2 * dp(MENU_PADDING), panel.y - dp(MENU_PAGE_TOP) - dp(MENU_PADDING));
    // An active browser takes the place of the page, in the same area.
    if (s->browser.mode != BROWSE_NONE) {
        menu_browser_draw(s, ImGui::GetCursorScreenPos(), area);
    } else {
        ImGui::BeginChild("page", area, false, ImGuiWindowFlags_NoSavedSettings);
        // Set by menu_show_page. SetScrollY acts on the current window, so this must stay inside
        // the child, and the flag is cleared at once or the user could not scroll away from the
        // top.
        if (s->scroll_top) {
            ImGui::SetScrollY(0);
            s->scroll_top = false;
        }
        // 0 wraps text at the right edge of the child's content.
        ImGui::PushTextWrapPos(0);
        // A name that matches none of these shows the About page.
        if (s->page == "disks") menu_page_disks(s);
        else if (s->page == "hacks") menu_page_hacks(s);
        else if (s->page == "controls") menu_page_controls(s);
        else if (s->page == "settings") menu_page_settings(s);
        else menu_page_about(s);
        ImGui::PopTextWrapPos();
        ImGui::EndChild();
    }
    ImGui::End();
}

// The window is invisible and ignores input; each note paints its own box into the draw list,
// which lets every note fade with its own opacity.
void draw_notes(MenuState* s, ImVec2 size) {
    if (s->notes.empty()) return;
    ImGui::SetNextWindowPos(ImVec2(size.x - dp(MENU_NOTES_WIDTH) - dp(12), dp(12)));
    ImGui::SetNextWindowSize(ImVec2(dp(MENU_NOTES_WIDTH), 0));
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
    ImGui::PushStyleColor(ImGuiCol_WindowBg, ImVec4(0, 0, 0, 0));
    ImGui::Begin("notes", nullptr, FIXED | ImGuiWindowFlags_NoInputs |
                                       ImGuiWindowFlags_NoBackground);
    ImDrawList* d = ImGui::GetWindowDrawList();
    float wrap = dp(MENU_NOTES_WIDTH) - 2 * dp(12);
    for (const NoteRow& n : s->notes) {
        // The wrap width here must match the one given to AddText below, or the text would not fit
        // its box.
        ImVec2 t = ImGui::CalcTextSize(n.text.c_str(), nullptr, false, wrap);
        ImVec2 box(t.x + 2 * dp(12), t.y + 2 * dp(8));
        ImVec2 at = ImGui::GetCursorScreenPos();
        at.x += dp(MENU_NOTES_WIDTH) - box.x; // right-aligned column
        // The alpha is the top byte of a packed colour, so it is masked out and replaced by a
        // scaled one: opacity 0.5 turns 0xf0 into 0x78. Opacity has to stay within 0 to 1 for the
        // result to fit in the byte.
        ImU32 bg = (MENU_BOX & 0x00ffffff) | ImU32(0xf0 * n.opacity) << 24;
        d->AddRectFilled(at, ImVec2(at.x + box.x, at.y + box.y), bg, dp(6));
        if (n.error)
            d->AddRect(at, ImVec2(at.x + box.x, at.y + box.y), (MENU_ERROR & 0x00ffffff) | ImU32(255 * n.opacity) << 24,
                       dp(6), 0, dp(2));
        ImU32 fg = (MENU_TEXT & 0x00ffffff) | ImU32(255 * n.opacity) << 24;
        d->AddText(nullptr, 0, ImVec2(at.x + dp(12), at.y + dp(8)), fg, n.text.c_str(), nullptr, wrap);
        // Draw list calls do not move the cursor, so this reserves the space just painted. With
        // the 8 dp item spacing applied twice and the 6 dp spacer, the next box starts 22 dp
        // lower.
        ImGui::Dummy(ImVec2(dp(MENU_NOTES_WIDTH), box.y));
        ImGui::Dummy(ImVec2(1, dp(6)));
    }
    ImGui::End();
    ImGui::PopStyleColor();
    ImGui::PopStyleVar();
}

// The floppy picture at 3/4 opacity, its body slightly rounded.
void draw_light(MenuState* s, ImVec2 size) {
    if (!s->disk_light) return;
    // The picture is laid out on a grid of 16 units, so at 24 dp one unit is 1.5 dp.
    float z = dp(MENU_LIGHT), u = z / 16;
    ImVec2 o(size.x - z - dp(12), size.y - z - dp(12));
    // The foreground list is drawn above all ordinary windows, so the open panel does not cover
    // the light.
    ImDrawList* d = ImGui::GetForegroundDrawList();
    // The order of menu_floppy matters: its first rectangle gets the rounded corners, and later
    // ones are painted over earlier ones.
    bool first = true;
    for (const FloppyRect& r : menu_floppy) {
        d->AddRectFilled(ImVec2(o.x + r.x0 * u, o.y + r.y0 * u), ImVec2(o.x + r.x1 * u, o.y + r.y1 * u),
                         IM_COL32(r.r, r.g, r.b, 0xc0), first ? 1.5f * u : 0);
        first = false;
    }
}

// Two arrow heads and the speed, on a dark box in the picture's corner;
// the heads point back while rewinding.
void draw_speed(MenuState* s) {
    if (s->speed.empty()) return;
    ImDrawList* d = ImGui::GetForegroundDrawList();
    ImFont* font = menu_font(1);
    // u is the width of one arrow head, half the font size. At ratio 1 the size is 16, so the box
    // is 6 + 16 + 4 + 6 = 32 pixels wider than the text and 28 high.
    float size = font->FontSize, pad = dp(6), u = size * 0.5f;
    ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0, s->speed.c_str());
    float w = pad + 2 * u + dp(4) + text.x + pad, h = size + 2 * pad;
    // speed_at is the picture's bottom-left corner, so the box grows upwards from it, 8 dp in from
    // both edges.
    ImVec2 a(s->speed_at[0] + dp(8), s->speed_at[1] - dp(8) - h);
    d->AddRectFilled(a, ImVec2(a.x + w, a.y + h), MENU_BOX, dp(4));
    float top = a.y + pad + size * 0.2f, bottom = a.y + pad + size * 0.8f, mid = (top + bottom) / 2;
    // The direction is taken from the text itself; any other wording draws the heads forwards.
    bool back = s->speed == "rewind";
    for (int i = 0; i < 2; i++) {
        // Both heads keep their place and only swap tip and base. At ratio 1 they cover 6 to 14
        // and 14 to 22 pixels from the box's left edge.
        float x = a.x + pad + float(i) * u, tip = back ? x : x + u, base = back ? x + u : x;
        d->AddTriangleFilled(ImVec2(base, top), ImVec2(tip, mid), ImVec2(base, bottom), MENU_TEXT);
    }
    d->AddText(font, size, ImVec2(a.x + pad + 2 * u + dp(4), a.y + pad), MENU_TEXT, s->speed.c_str());
}

} // namespace

float dp(float v) { return v * frame_dp; }
// which must be 0 to 2; it is not checked.
ImFont* menu_font(int which) { return fonts[which]; }

// Takes the display density, but no more than lets the 600 dp panel fit across the window. At
// density 2 a window 1000 pixels wide gives 1.67 instead of 2, while at density 1 it stays 1. The
// height plays no part.
float menu_dp_ratio(float density, int pixel_width) {
    float fit = float(pixel_width) / MENU_WIDTH;
    return density < fit ? density : fit;
}

// imgui_ready is set only after every step has worked, and the other entry points do nothing
// without it. Each failure path undoes what was set up before it, the renderer ahead of the
// context it lives in.
int menu_draw_init(MenuState* s) {
    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    // Null names keep ImGui from writing its settings and log files.
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    // The window loop owns the cursor and decides which events reach us.
    io.ConfigFlags |= ImGuiConfigFlags_NoMouseCursorChange | ImGuiConfigFlags_NavEnableKeyboard;
    io.BackendPlatformName = "nuvaris";
    const int map[][2] = {{ImGuiKey_Tab, SDL_SCANCODE_TAB},         {ImGuiKey_LeftArrow, SDL_SCANCODE_LEFT},
                          {ImGuiKey_RightArrow, SDL_SCANCODE_RIGHT}, {ImGuiKey_UpArrow, SDL_SCANCODE_UP},
                          {ImGuiKey_DownArrow, SDL_SCANCODE_DOWN},   {ImGuiKey_PageUp, SDL_SCANCODE_PAGEUP},
                          {ImGuiKey_PageDown, SDL_SCANCODE_PAGEDOWN}, {ImGuiKey_Home, SDL_SCANCODE_HOME},
                          {ImGuiKey_End, SDL_SCANCODE_END},         {ImGuiKey_Insert, SDL_SCANCODE_INSERT},
                          {ImGuiKey_Delete, SDL_SCANCODE_DELETE},   {ImGuiKey_Backspace, SDL_SCANCODE_BACKSPACE},
                          {ImGuiKey_Space, SDL_SCANCODE_SPACE},     {ImGuiKey_Enter, SDL_SCANCODE_RETURN},
                          {ImGuiKey_Escape, SDL_SCANCODE_ESCAPE},   {ImGuiKey_KeyPadEnter, SDL_SCANCODE_KP_ENTER},
                          {ImGuiKey_A, SDL_SCANCODE_A},             {ImGuiKey_C, SDL_SCANCODE_C},
                          {ImGuiKey_V, SDL_SCANCODE_V},             {ImGuiKey_X, SDL_SCANCODE_X},
                          {ImGuiKey_Y, SDL_SCANCODE_Y},             {ImGuiKey_Z, SDL_SCANCODE_Z}};
    // ImGui finds its navigation and editing keys through KeyMap, which is what allows io.KeysDown
    // to be indexed by SDL scancode.
    for (auto& k : map) io.KeyMap[k[0]] = k[1];
    if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
        std::fprintf(stderr, "menu: cannot load %s\n", "the renderer");
        ImGui::DestroyContext();
        return -1;
    }
    // Built for ratio 1 for now; the first frame rebuilds the fonts if the window needs another
    // ratio.
    build_fonts(s, 1);
    for (int i = 0; i < 3; i++) {
        const char* files[3] = {"Lato-Regular.ttf", "Lato-Bold.ttf", "Lato-Bold.ttf"};
        // build_fonts quietly puts the default font in place of a missing asset, so the absence
        // has to be looked for separately here.
        if (!menu_asset(files[i])) {
            std::fprintf(stderr, "menu: cannot load %s\n", files[i]);
            ImGui_ImplOpenGL3_Shutdown();
            ImGui::DestroyContext();
            return -1;
        }
    }
    s->imgui_ready = true;
    return 0;
}

void menu_draw_quit(MenuState* s) {
    if (!s->imgui_ready) return;
    ImGui_ImplOpenGL3_Shutdown();
    ImGui::DestroyContext();
    s->imgui_ready = false;
}

// Both the rectangle and MousePos are in drawable pixels. The right and bottom edges are excluded,
// so an all-zero rectangle contains no point.
int menu_welcome_under_mouse(MenuState* s) {
    if (!s->imgui_ready) return 0;
    ImVec2 m = ImGui::GetIO().MousePos;
    const float* r = s->welcome_rect;
    return m.x >= r[0] && m.x < r[2] && m.y >= r[1] && m.y < r[3];
}

// The capture flags read here were worked out by the last ImGui::NewFrame, so the answer reflects
// the layout of the previous frame. ImGui gets the input even when the event also goes on to the
// game.
int sdl_menu_event(const SDL_Event* e) {
    if (!menu || !menu->imgui_ready) return 1;
    ImGuiIO& io = ImGui::GetIO();
    // Mouse positions come in window units; the menu draws in pixels.
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(menu->window, &ww, &wh);
    SDL_GL_GetDrawableSize(menu->window, &pw, &ph);
    // A window 800 units wide with 1600 drawable pixels gives a factor of 2, so a motion to x 100
    // becomes 200. A window size of 0 falls back to 1 rather than dividing by it.
    float sx = ww > 0 ? float(pw) / float(ww) : 1, sy = wh > 0 ? float(ph) / float(wh) : 1;
    switch (e->type) {
    case SDL_MOUSEMOTION:
        io.MousePos = ImVec2(float(e->motion.x) * sx, float(e->motion.y) * sy);
        return !io.WantCaptureMouse;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        // ImGui numbers the buttons left, right, middle. Other buttons get -1 and only update the
        // position.
        int b = e->button.button == SDL_BUTTON_LEFT ? 0 : e->button.button == SDL_BUTTON_RIGHT ? 1
              : e->button.button == SDL_BUTTON_MIDDLE ? 2 : -1;
        io.MousePos = ImVec2(float(e->button.x) * sx, float(e->button.y) * sy);
        if (b >= 0) {
            mouse_down[b] = e->type == SDL_MOUSEBUTTONDOWN;
            if (mouse_down[b]) mouse_latch[b] = true;
        }
        return !io.WantCaptureMouse;
    }
    case SDL_MOUSEWHEEL:
        // Added up, because several wheel events can arrive between two frames; ImGui zeroes the
        // sum at the end of its frame.
        io.MouseWheel += float(e->wheel.y);
        io.MouseWheelH += float(e->wheel.x);
        return !io.WantCaptureMouse;
    case SDL_WINDOWEVENT:
        // ImGui's value for no mouse, which ends any hover once the pointer has left the window.
        if (e->window.event == SDL_WINDOWEVENT_LEAVE) io.MousePos = ImVec2(-FLT_MAX, -FLT_MAX);
        return 1;
    case SDL_TEXTINPUT:
        io.AddInputCharactersUTF8(e->text.text);
        return !io.WantCaptureKeyboard;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        int k = e->key.keysym.scancode;
        bool down = e->type == SDL_KEYDOWN;
        // key_latch has 512 entries, so a scancode outside it is not recorded.
        if (k >= 0 && k < 512) {
            io.KeysDown[k] = down;
            if (down) key_latch[k] = true;
        }
        SDL_Keymod mod = SDL_Keymod(e->key.keysym.mod);
        // Modifiers come from the state carried by the event, so the left and right keys both
        // count.
        io.KeyShift = mod & KMOD_SHIFT;
        io.KeyCtrl = mod & KMOD_CTRL;
        io.KeyAlt = mod & KMOD_ALT;
        io.KeySuper = mod & KMOD_GUI;
        return !io.WantCaptureKeyboard;
    }
    default:
        return 1;
    }
}

void sdl_menu_render(SDL_Window* window) {
    MenuState* s = menu;
    if (!s || !s->imgui_ready) return;
    uint32_t now = s->clock();
    menu_timers(s, now);
    int ww = 1, wh = 1, pw = 1, ph = 1;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &pw, &ph);
    float density = ww > 0 ? float(pw) / float(ww) : 1;
    float ratio = menu_dp_ratio(density, pw);
    // Compared with the ratio of the last build, not of the last frame, so small changes are
    // ignored one by one but still lead to a rebuild once they add up to more than 0.01.
    if (std::fabs(ratio - s->font_dp) > 0.01f) {
        build_fonts(s, ratio);
        // The texture still holds the old glyphs, so it is replaced before the new frame starts to
        // use the new glyph positions.
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
    }
    // style and all the drawing below measure through dp, so this must come before them.
    frame_dp = s->dp = ratio;
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = ImVec2(float(pw), float(ph));
    // DisplaySize is already in pixels, so no further scaling is wanted.
    io.DisplayFramebufferScale = ImVec2(1, 1);
    // Milliseconds to seconds: 20 ms become 0.02. ImGui needs a step above zero, so the first
    // frame, an unchanged clock and one that has wrapped round all count as 1/50 s.
    io.DeltaTime = s->last_frame && now > s->last_frame ? float(now - s->last_frame) / 1000.0f : 1.0f / 50;
    s->last_frame = now;
    for (int b = 0; b < 3; b++) {
        // A click that began and ended since the last frame has mouse_down false but the latch
        // true: it counts as pressed now and as released in the next frame.
        io.MouseDown[b] = mouse_down[b] || mouse_latch[b];
        mouse_latch[b] = false;
    }
    // io.KeysDown also stores the real key state written by sdl_menu_event, so that state is saved
    // here before the latches are mixed in and put back once NewFrame has read it.
    bool held[512];
    for (int k = 0; k < 512; k++) {
        held[k] = io.KeysDown[k];
        io.KeysDown[k] = held[k] || key_latch[k];
    }
    style(s);
    ImGui_ImplOpenGL3_NewFrame();
    ImGui::NewFrame();
    for (int k = 0; k < 512; k++) {
        io.KeysDown[k] = held[k]; // the next frame sees the release
        key_latch[k] = false;
    }
    ImVec2 size{float(pw), float(ph)};
    // menu_pill refills this list while drawing, so it holds the buttons of the current frame
    // only.
    s->hits.clear();
    draw_banner(s, size);
    draw_welcome(s);
    draw_panel(s, size);
    draw_notes(s, size);
    draw_light(s, size);
    draw_speed(s);
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

// The rounding is half the button's height, which makes the ends semicircles: 16 pixels of text
// plus twice 4 of padding is 24 high, so the radius is 12.
bool menu_pill(const char* text, bool filled, const char* id_tag) {
    ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, ImGui::GetFrameHeight() / 2);
    if (filled) {
        ImGui::PushStyleColor(ImGuiCol_Button, MENU_TEXT);
        ImGui::PushStyleColor(ImGuiCol_ButtonHovered, IM_COL32(0xf4, 0xf4, 0xf4, 0xff));
        ImGui::PushStyleColor(ImGuiCol_ButtonActive, IM_COL32(0xff, 0xff, 0xff, 0xff));
        ImGui::PushStyleColor(ImGuiCol_Text, MENU_DARK);
    }
    if (id_tag) ImGui::PushID(id_tag);
    bool clicked = ImGui::Button(text);
    if (id_tag) ImGui::PopID();
    // Records the button under its tag, or its text when it has none. The rectangle is that of the
    // last item, so no other item may be drawn between the button and this point.
    if (menu) {
        ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
        menu->hits.push_back({id_tag ? id_tag : text, a.x, a.y, b.x, b.y});
    }
    // Must match the four colours pushed above for a filled pill.
    if (filled) ImGui::PopStyleColor(4);
    ImGui::PopStyleVar();
    return clicked;
}

void menu_heading(const char* text) {
    ImGui::Dummy(ImVec2(1, dp(6)));
    ImGui::PushFont(menu_font(1));
    ImGui::TextUnformatted(text);
    ImGui::PopFont();
}

// The text goes through "%s", so a percent sign in it is shown as it is and not read as a format.
void menu_text(const char* text, ImU32 colour) {
    ImGui::PushStyleColor(ImGuiCol_Text, colour);
    ImGui::TextWrapped("%s", text);
    ImGui::PopStyleColor();
}

void menu_hint(const char* text) { menu_text(text, MENU_DIM); }

// *chosen is written only on a click, so callers should look at the result first. A value outside
// the list leaves every button unfilled, and an empty list draws nothing and returns false.
bool menu_choices(const std::vector<std::string>& labels, int value, const char* id, int* chosen) {
    bool clicked = false;
    ImGui::PushID(id);
    for (size_t i = 0; i < labels.size(); i++) {
        if (i) ImGui::SameLine();
        // With id "x" the second button is tagged "x/1", which keeps equal labels in different
        // rows apart in the recorded hits too.
        std::string tag = std::string(id) + "/" + std::to_string(i);
        if (menu_pill(labels[i].c_str(), int(i) == value, tag.c_str())) {
            *chosen = int(i);
            clicked = true;
        }
    }
    ImGui::PopID();
    return clicked;
}
