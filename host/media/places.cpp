// Where a game finds its disks when the command line and the remembered
// paths leave one missing: the "disks" folder of the preference folder,
// then a disk the build ships with the program, beside the program and in
// the installed data folder.
#include "host/media/places.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "host/media/disks.h"
#include "host/media/vouch.h"
#include "runtime/game.h"

namespace fs = std::filesystem;

namespace {

bool image_name(const std::string& name) {
    std::string lower = name;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const char* ext : {".adf", ".adz", ".gz", ".zip"}) {
        size_t n = std::strlen(ext);
        if (lower.size() > n && lower.compare(lower.size() - n, n, ext) == 0) return true;
    }
    return false;
}

}  // namespace

std::string sdl_places_folder() { return std::string(sdl_pref) + "disks/"; }

void sdl_places_offer(SdlReport report) {
    if (!sdl_vouch_any_open()) return;
    // Every image in the folder, in name order, as if given on the command
    // line; other files (notes, pictures) are passed over.
    std::vector<std::string> names;
    std::error_code ec;
    fs::directory_iterator it(sdl_places_folder(), ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (image_name(name)) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) sdl_disks_offer((sdl_places_folder() + name).c_str(), 0, report);

    if (!game_def.shipped_disk) return;
    char* base = SDL_GetBasePath();
    if (!base) return;
    std::string here = base;
    SDL_free(base);
    for (std::string folder : {here, here + "../share/nuvaris/"}) {
        if (!sdl_vouch_any_open()) return;
        fs::path file = fs::path(folder + game_def.shipped_disk).lexically_normal();
        if (fs::exists(file, ec)) sdl_disks_offer(file.string().c_str(), 1, report);
    }
}
