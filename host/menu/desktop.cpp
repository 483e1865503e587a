// Desktop integration on Linux: a freedesktop launcher (.desktop file) and
// a 128-pixel icon under the user's data folder, and the same icon on the
// window. Install and remove touch only those two files. The same entry and
// icon are made at build time for an installed copy (desktop_gen.cpp).
#include "host/menu/desktop.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "host/menu/floppy.h"
#include "host/util/png.h"
#include "runtime/game.h"

namespace fs = std::filesystem;

namespace {

constexpr int ICON = 128;

// XDG_DATA_HOME when it is an absolute path (a relative one is to be
// ignored, as the XDG base directory rules say), else ~/.local/share;
// empty without a home.
std::string data_home() {
    const char* x = std::getenv("XDG_DATA_HOME");
    if (x && x[0] == '/') return x;
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return std::string(home) + "/.local/share";
    return "";
}

std::string stem() { return std::string("nuvaris-") + game_def.id; }
std::string entry_path(const std::string& data) { return data + "/applications/" + stem() + ".desktop"; }
std::string icon_path(const std::string& data) { return data + "/icons/hicolor/128x128/apps/" + stem() + ".png"; }

// The icon in RGBA: the floppy picture, its body's corners cut round.
std::vector<uint8_t> icon_pixels(int size) {
    std::vector<uint8_t> px(size_t(size) * size_t(size) * 4, 0);
    float u = float(size) / 16;
    for (const FloppyRect& r : menu_floppy)
        for (int y = int(r.y0 * u); y < int(r.y1 * u) && y < size; y++)
            for (int x = int(r.x0 * u); x < int(r.x1 * u) && x < size; x++) {
                uint8_t* p = &px[(size_t(y) * size_t(size) + size_t(x)) * 4];
                p[0] = r.r, p[1] = r.g, p[2] = r.b, p[3] = 255;
            }
    int cut = size / 16;
    for (int y = 0; y < cut; y++)
        for (int x = 0; x < cut - y; x++)
            for (int c = 0; c < 4; c++) {
                int xs[2] = {x, size - 1 - x}, ys[2] = {y, size - 1 - y};
                for (int a : xs)
                    for (int b : ys) px[(size_t(b) * size_t(size) + size_t(a)) * 4 + 3] = 0;
            }
    return px;
}

// A desktop entry's Exec argument: quoted, with the characters the format
// reserves escaped, and "%" doubled so it is never a field code.
std::string exec_quote(const std::string& path) {
    std::string q = "\"";
    for (char c : path) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') q += "\\\\";
        if (c == '%') q += '%';
        q += c;
    }
    return q + "\"";
}

// A value of the entry: one line, the format's escapes for what it reserves.
std::string entry_value(const std::string& v) {
    std::string out;
    for (char c : v) {
        if (c == '\n') out += "\\n";
        else if (c == '\r') out += "\\r";
        else if (c == '\\') out += "\\\\";
        else out += c;
    }
    return out;
}

std::string self_path() {
    std::error_code e;
    fs::path p = fs::read_symlink("/proc/self/exe", e);
    return e ? std::string() : p.string();
}

std::string entry_text(const std::string& exec, const std::string& icon) {
    return "[Desktop Entry]\nType=Application\nVersion=1.0\nName=" + entry_value(game_def.title) +
           "\nComment=" + entry_value(std::string(game_def.title) + ", played natively by Nuvaris") +
           "\nExec=" + exec + " %F\nIcon=" + entry_value(icon) +
           "\nTerminal=false\nCategories=Game;\nMimeType=application/zip;application/gzip;\n";
}

bool write_text(const std::string& path, const std::string& text) {
    std::string tmp = path + ".tmp";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    if (std::fclose(f) != 0) ok = false;
    std::error_code e;
    if (ok) fs::rename(tmp, path, e);
    if (!ok || e) fs::remove(tmp, e);
    return ok && !e;
}

} // namespace

int sdl_desktop_offered() { return 1; }

int sdl_desktop_installed() {
    std::string data = data_home();
    std::error_code e;
    return !data.empty() && fs::is_regular_file(entry_path(data), e) ? 1 : 0;
}

std::string sdl_desktop_system_entry() {
    std::string exe = self_path();
    if (exe.empty()) return "";
    fs::path entry = fs::path(exe).parent_path().parent_path() / "share/applications" / (stem() + ".desktop");
    std::error_code e;
    return fs::is_regular_file(entry, e) ? entry.string() : std::string();
}

int sdl_desktop_write_system(const char* folder) {
    std::string dir = folder;
    std::vector<uint8_t> px = icon_pixels(ICON);
    if (sdl_png_write_pixels((dir + "/" + stem() + ".png").c_str(), px.data(), ICON, ICON, 4) != 0) return -1;
    // The installed program is on PATH and its icon in the theme, so both go
    // by name: the package may be unpacked under any prefix.
    return write_text(dir + "/" + stem() + ".desktop", entry_text(game_def.id, stem())) ? 0 : -1;
}

int sdl_desktop_install(char* text, int size) {
    std::string data = data_home(), exe = self_path();
    if (data.empty()) {
        std::snprintf(text, size_t(size), "Not added: there is no home folder to add it to.");
        return -1;
    }
    if (exe.empty()) {
        std::snprintf(text, size_t(size), "Not added: the program's own path is unknown.");
        return -1;
    }
    std::string entry = entry_path(data), icon = icon_path(data);
    std::error_code e;
    fs::create_directories(fs::path(entry).parent_path(), e);
    fs::create_directories(fs::path(icon).parent_path(), e);
    std::vector<uint8_t> px = icon_pixels(ICON);
    if (sdl_png_write_pixels(icon.c_str(), px.data(), ICON, ICON, 4) != 0) {
        std::snprintf(text, size_t(size), "Not added: cannot write %s", icon.c_str());
        return -1;
    }
    if (!write_text(entry, entry_text(exec_quote(exe), icon))) {
        fs::remove(icon, e);
        std::snprintf(text, size_t(size), "Not added: cannot write %s", entry.c_str());
        return -1;
    }
    std::snprintf(text, size_t(size), "Added to the applications menu: %s", entry.c_str());
    return 0;
}

int sdl_desktop_remove(char* text, int size) {
    std::string data = data_home();
    if (data.empty()) {
        std::snprintf(text, size_t(size), "Nothing to remove: there is no home folder.");
        return -1;
    }
    std::error_code e1, e2;
    bool entry = fs::remove(entry_path(data), e1);
    fs::remove(icon_path(data), e2);
    if (e1) {
        std::snprintf(text, size_t(size), "Not removed: %s: %s", entry_path(data).c_str(), e1.message().c_str());
        return -1;
    }
    std::snprintf(text, size_t(size), entry ? "Removed from the applications menu." : "It was not in the applications menu.");
    return 0;
}

void sdl_desktop_window_icon(SDL_Window* window) {
    std::vector<uint8_t> px = icon_pixels(64);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 64, 64, 32, 64 * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;
    SDL_SetWindowIcon(window, icon);
    SDL_FreeSurface(icon);
}
