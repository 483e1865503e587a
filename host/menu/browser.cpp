// The file browser: listing and filtering folders, choosing files and
// posting the actions; drawn inside the panel's page area.
#include "host/menu/browser.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "host/menu/menu_draw.h"
#include "host/config/settings.h"

namespace fs = std::filesystem;

namespace {

// Lists one folder at a time, filtered by the current mode, and turns the user's choice into
// posted menu actions. menu_browse sets the mode and finds a first folder; menu_browser_draw then
// gathers clicks and keys while drawing and acts on one outcome at the end. Both ways of choosing,
// a row or the main button, end in finish, which posts the paths and sets the mode to BROWSE_NONE,
// the closed state. Everything is kept in MenuState's browser, and a successful listing replaces
// its entries, so no index or reference into them may be kept across one.
const char* const REMEMBER = "menu_folder";

std::string lower(std::string s) {
    // The cast matters: tolower is undefined for the negative values that bytes above 127 have
    // where char is signed.
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// An absolute name ignores folder, and "~/x" with HOME=/home/u gives "/home/u/x"; "~x", or "~"
// without a HOME, is an ordinary name. The root is a special case so that "a.adf" there gives
// "/a.adf" and not "//a.adf". Rows and typed names both pass through here, so the same file gives
// the same string, which the comparisons with b.replace need.
std::string join(const std::string& folder, const std::string& name) {
    if (!name.empty() && name[0] == '/') return name;
    if (name == "~" || name.rfind("~/", 0) == 0) {
        const char* home = std::getenv("HOME");
        if (home && *home) return std::string(home) + name.substr(1);
    }
    return folder == "/" ? "/" + name : folder + "/" + name;
}

const char* title(MenuBrowse m) {
    switch (m) {
    case BROWSE_OPEN_DISKS: return "Open Disk";
    case BROWSE_IMPORT_DISK: return "Load save disk";
    case BROWSE_SAVE_STATE: return "Save state to";
    default: return "Load state from";
    }
}

// With the error_code overload a path that cannot be examined counts as no folder, where the plain
// one would throw.
bool is_dir(const std::string& p) {
    std::error_code e;
    return fs::is_directory(p, e);
}

bool is_file(const std::string& p) {
    std::error_code e;
    return fs::is_regular_file(p, e);
}

void remember(MenuState* s) {
    if (sdl_settings_set(REMEMBER, s->browser.folder.c_str())) sdl_settings_save();
}

int action(MenuBrowse m) {
    switch (m) {
    case BROWSE_OPEN_DISKS: return MENU_OPEN_DISKS;
    case BROWSE_IMPORT_DISK: return MENU_IMPORT_DISK;
    case BROWSE_SAVE_STATE: return MENU_SAVE_STATE;
    default: return MENU_LOAD_STATE;
    }
}

bool for_states(MenuBrowse m) { return m == BROWSE_SAVE_STATE || m == BROWSE_LOAD_STATE; }

// Posts one action per path, in order. The mode is read for the action, the index and the
// remembered folder, so it may be reset only after those steps.
void finish(MenuState* s, const std::vector<std::string>& paths) {
    MenuBrowser& b = s->browser;
    for (const std::string& p : paths) menu_post(action(b.mode), p.c_str(), b.mode == BROWSE_IMPORT_DISK ? b.index : -1);
    // States have their own folder; the remembered one is where disks are.
    if (!for_states(b.mode)) remember(s);
    b.mode = BROWSE_NONE;
    b.replace.clear();
}

} // namespace

bool menu_browser_match(MenuBrowse mode, const std::string& name) {
    std::string n = lower(name);
    // Only the part after the last dot counts: "Game.ADF" gives "adf", "a.adf.gz" gives "gz", and
    // a name without a dot never matches.
    size_t dot = n.rfind('.');
    if (dot == std::string::npos) return false;
    std::string ext = n.substr(dot + 1);
    switch (mode) {
    case BROWSE_OPEN_DISKS: return ext == "adf" || ext == "adz" || ext == "gz" || ext == "zip";
    case BROWSE_IMPORT_DISK: return ext == "adf";
    case BROWSE_SAVE_STATE:
    case BROWSE_LOAD_STATE: return ext == "sav";
    default: return false;
    }
}

bool menu_browser_list(MenuState* s, const std::string& folder) {
    MenuBrowser& b = s->browser;
    std::error_code e;
    fs::directory_iterator it(folder, e), end;
    std::vector<BrowserEntry> entries;
    // An error from opening the folder or from a later step ends the loop with e set. The entries
    // gathered so far are then dropped and the browser's state is left alone.
    for (; !e && it != end; it.increment(e)) {
        std::string name = it->path().filename().string();
        if (name.empty() || name[0] == '.') continue; // hidden files, as file dialogs do
        // A separate error code, so that one entry whose type cannot be read is treated as a file
        // and does not fail the whole listing.
        std::error_code t;
        bool folder_entry = it->is_directory(t);
        if (!folder_entry && !menu_browser_match(b.mode, name)) continue;
        entries.push_back({name, folder_entry, false});
    }
    if (e) {
        std::string text = "Cannot open the folder " + folder + ": " + e.message();
        sdl_menu_notify(text.c_str(), 1);
        return false;
    }
    // Folders come first, then names regardless of case; names that differ only in case fall back
    // to the exact comparison, so the order is the same each time.
    std::sort(entries.begin(), entries.end(), [](const BrowserEntry& x, const BrowserEntry& y) {
        if (x.folder != y.folder) return x.folder;
        std::string a = lower(x.name), c = lower(y.name);
        return a != c ? a < c : x.name < y.name;
    });
    // Normalising "/home/u/.." leaves "/home/", whose parent path is "/home": without the trim, Up
    // would seem to stay in place. The root keeps its only slash.
    std::string f = folder;
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    b.folder = f;
    b.entries = std::move(entries);
    b.cursor = b.entries.empty() ? -1 : 0;
    b.scroll_cursor = true;
    b.replace.clear();
    b.focus_name = true; // typing goes on in the new folder
    return true;
}

void menu_browse(MenuState* s, MenuBrowse mode, int index) {
    MenuBrowser& b = s->browser;
    // The mode must be set before the first listing, which filters by it.
    b.mode = mode;
    b.index = index;
    b.name[0] = 0;
    b.focus_name = true;
    b.replace.clear();
    const char* last = for_states(mode) ? nullptr : sdl_settings_get(REMEMBER);
    const char* home = std::getenv("HOME");
    std::error_code e;
    std::string here = fs::current_path(e).string();
    std::string states = for_states(mode) ? menu_states_folder() : "";
    // Tried in this order until one can be listed; empty strings stand for places that are not
    // known. A folder that exists but cannot be read posts its note and the next one is tried. If
    // all fail, the browser closes again.
    const std::string tries[] = {states, last ? last : "", home ? home : "", here, "/"};
    for (const std::string& t : tries)
        if (!t.empty() && is_dir(t) && menu_browser_list(s, fs::absolute(t, e).lexically_normal().string())) return;
    b.mode = BROWSE_NONE;
}

void menu_browser_up(MenuState* s) {
    fs::path p(s->browser.folder);
    // The root is its own parent, so going up stops there.
    if (p.has_parent_path() && p.parent_path() != p) menu_browser_list(s, p.parent_path().string());
}

void menu_browser_activate(MenuState* s, int i) {
    MenuBrowser& b = s->browser;
    if (i < 0 || i >= int(b.entries.size())) return;
    // Built before any listing, since opening a folder replaces the entries that i refers to.
    std::string path = join(b.folder, b.entries[size_t(i)].name);
    if (b.entries[size_t(i)].folder) {
        menu_browser_list(s, path);
        return;
    }
    // The first activation also puts the name in the field, so either activating the row again or
    // pressing Save gives the same path and goes through.
    if (b.mode == BROWSE_SAVE_STATE && b.replace != path) {
        b.replace = path; // an existing state is replaced only when asked twice
        std::snprintf(b.name, sizeof b.name, "%s", b.entries[size_t(i)].name.c_str());
        return;
    }
    std::vector<std::string> paths;
    // The other selected files go first and the activated one last, once only, even if the first
    // click of a double-click has just selected it. With 1 and 3 selected, activating 2 posts 1,
    // 3, 2.
    if (b.mode == BROWSE_OPEN_DISKS)
        for (const BrowserEntry& x : b.entries)
            if (x.selected && x.name != b.entries[size_t(i)].name) paths.push_back(join(b.folder, x.name));
    paths.push_back(path);
    finish(s, paths);
}

void menu_browser_confirm(MenuState* s) {
    MenuBrowser& b = s->browser;
    if (b.name[0]) {
        std::string path = join(b.folder, b.name);
        if (is_dir(path)) {
            // The typed text is cleared only when the folder opened, so a failed entry stays there
            // to be corrected.
            if (menu_browser_list(s, fs::path(path).lexically_normal().string())) b.name[0] = 0;
            return;
        }
        if (b.mode == BROWSE_SAVE_STATE) {
            std::string leaf = fs::path(path).filename().string();
            // "slot" becomes "slot.sav"; a name that already has a dot is kept as typed.
            if (leaf.find('.') == std::string::npos) path += ".sav";
            if (!is_dir(fs::path(path).parent_path().string())) {
                sdl_menu_notify(("No folder " + fs::path(path).parent_path().string()).c_str(), 1);
                return;
            }
            // The question holds for this exact path: typing another existing name in between asks
            // again.
            if (fs::exists(path) && b.replace != path) {
                b.replace = path;
                return;
            }
        } else if (!is_file(path)) {
            sdl_menu_notify(("No file " + path).c_str(), 1);
            return;
        }
        // The typed path may lie elsewhere, so folder follows it before finish remembers where
        // disks are: "/mnt/a.adf" remembers "/mnt".
        b.folder = fs::path(path).parent_path().string();
        finish(s, {path});
        return;
    }
    std::vector<std::string> paths;
    for (const BrowserEntry& x : b.entries)
        if (x.selected && !x.folder) paths.push_back(join(b.folder, x.name));
    if (!paths.empty()) {
        finish(s, paths);
        return;
    }
    if (b.cursor >= 0 && b.cursor < int(b.entries.size())) menu_browser_activate(s, b.cursor);
}

void menu_browser_draw(MenuState* s, ImVec2 pos, ImVec2 size) {
    MenuBrowser& b = s->browser;
    ImGui::SetCursorScreenPos(pos);
    ImGui::BeginChild("browser", size, false, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoSavedSettings);
    menu_heading(title(b.mode));
    if (menu_pill("Up", false, "up")) menu_browser_up(s);
    ImGui::SameLine();
    ImGui::AlignTextToFramePadding();
    ImGui::TextDisabled("%s", b.folder.c_str());

    // Room kept below the list for the name field, the hint line and the buttons.
    float foot = ImGui::GetFrameHeightWithSpacing() * 2 + ImGui::GetTextLineHeightWithSpacing() * 2;
    ImGui::BeginChild("files", ImVec2(0, ImGui::GetContentRegionAvail().y - foot), true);
    // Activation waits until drawing is done: opening a folder replaces b.entries while the loop
    // still holds a reference into it.
    int activate = -1;
    for (int i = 0; i < int(b.entries.size()); i++) {
        BrowserEntry& x = b.entries[size_t(i)];
        std::string label = x.folder ? x.name + "/" : x.name;
        bool marked = x.selected || i == b.cursor;
        ImGui::PushID(i);
        if (x.folder) ImGui::PushFont(menu_font(1));
        if (ImGui::Selectable(label.c_str(), marked, ImGuiSelectableFlags_AllowDoubleClick)) {
            b.cursor = i;
            if (ImGui::IsMouseDoubleClicked(0)) {
                activate = i;
            } else if (x.folder) {
                activate = i;
            } else if (b.mode == BROWSE_OPEN_DISKS) {
                x.selected = !x.selected;
            } else {
                // Where one file is chosen, a click only fills the name field; the main button or
                // Enter then takes it from there.
                std::snprintf(b.name, sizeof b.name, "%s", x.name.c_str());
            }
        }
        if (x.folder) ImGui::PopFont();
        // Scrolls once for each request, so the list can be scrolled away from the cursor
        // afterwards.
        if (i == b.cursor && b.scroll_cursor) {
            ImGui::SetScrollHereY();
            b.scroll_cursor = false;
        }
        ImGui::PopID();
    }
    if (b.entries.empty()) ImGui::TextDisabled("No folders or matching files here.");
    ImGui::EndChild();

    // Keys work while the name field has focus too: arrows move, Enter
    // takes the row when nothing is typed, Backspace on an empty name goes up.
    ImGuiIO& io = ImGui::GetIO();
    int n = int(b.entries.size());
    if (ImGui::IsKeyPressed(SDL_SCANCODE_DOWN) && n) b.cursor = std::min(n - 1, b.cursor + 1), b.scroll_cursor = true;
    if (ImGui::IsKeyPressed(SDL_SCANCODE_UP) && n) b.cursor = std::max(0, b.cursor - 1), b.scroll_cursor = true;
    if (ImGui::IsKeyPressed(SDL_SCANCODE_BACKSPACE) && !b.name[0] && !b.backspace_held) menu_browser_up(s);
    // Stays set while Backspace is held on an empty name. Key repeats after deleting the last
    // letter therefore do not leave the folder, and going up takes a new press each time.
    b.backspace_held = io.KeysDown[SDL_SCANCODE_BACKSPACE] && !b.name[0];
    // While the name field takes text, a space belongs to the name.
    if (ImGui::IsKeyPressed(SDL_SCANCODE_SPACE) && !io.WantTextInput && b.mode == BROWSE_OPEN_DISKS && b.cursor >= 0 &&
        b.cursor < n && !b.entries[size_t(b.cursor)].folder)
        b.entries[size_t(b.cursor)].selected = !b.entries[size_t(b.cursor)].selected;

    ImGui::SetNextItemWidth(-1);
    // The focus request applies to the next widget, so it must stay directly before the name
    // field.
    if (b.focus_name) {
        ImGui::SetKeyboardFocusHere();
        b.focus_name = false;
    }
    bool enter = ImGui::InputTextWithHint("##name", b.mode == BROWSE_SAVE_STATE ? "Name of the state file" : "File name or folder",
                                          b.name, sizeof b.name, ImGuiInputTextFlags_EnterReturnsTrue);
    if (!b.replace.empty()) {
        ImGui::PushStyleColor(ImGuiCol_Text, MENU_ERROR);
        ImGui::TextUnformatted((fs::path(b.replace).filename().string() + " exists: choose it again to replace it.").c_str());
        ImGui::PopStyleColor();
    } else {
        ImGui::TextDisabled("%s", b.mode == BROWSE_OPEN_DISKS ? "Click files to choose several; double-click opens one."
                                                              : "Double-click a file, or type its name.");
    }
    const char* go = b.mode == BROWSE_SAVE_STATE ? "Save" : b.mode == BROWSE_LOAD_STATE ? "Load" : "Open";
    // The button is on the left of the || so that it is still drawn in the frame where Enter was
    // pressed.
    bool confirm = menu_pill(go, true, "go") || enter;
    ImGui::SameLine();
    bool cancel = menu_pill("Cancel", false, "cancel");
    ImGui::EndChild();
    // Esc reaches the menu only before boot; afterwards it closes the menu.
    if (ImGui::IsKeyPressed(SDL_SCANCODE_ESCAPE, false)) cancel = true;
    // One outcome per frame: cancelling wins and posts nothing, and a double-clicked row goes
    // before the main button.
    if (cancel) b.mode = BROWSE_NONE;
    else if (activate >= 0) menu_browser_activate(s, activate);
    else if (confirm) {
        if (b.name[0] || b.mode != BROWSE_SAVE_STATE || b.cursor >= 0) menu_browser_confirm(s);
    }
}
