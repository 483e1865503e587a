// The catalogue in use: the game's built-in rows followed by the rows of
// the user's "<pref>dumps.txt".
#include <cstdio>
#include <cstring>
#include <deque>
#include <vector>

#include "host/media/catalogue.h"
#include "host/util/files.h"
#include "runtime/amiga.h"

// Builds one table of known dumps and one of track checksums, each starting with the built-in rows
// and growing by what the user's file adds. A load refills both vectors, parses the file line by
// line, copies the strings of accepted rows into a lasting store, and then points sdl_dumps and
// sdl_dump_count at the result. Until the first load those two show the built-in rows directly.
// The track check reads its vector itself and fills it on demand.
const SdlDump* sdl_dumps = sdl_builtin_dumps;
int sdl_dump_count = sdl_builtin_dump_count;

namespace {

// A deque, since push_back leaves earlier elements where they are. The c_str() pointers handed out
// by keep() would break if the strings moved.
std::deque<std::string> user_texts;  // keeps the user rows' strings alive
std::vector<SdlDump> all_dumps;
std::vector<SdlTrackCrc> all_tracks;
bool tracks_merged;
std::string loaded_pref;

const char* keep(const std::string& s) {
    user_texts.push_back(s);
    return user_texts.back().c_str();
}

void merge_builtin_tracks() {
    // Lets a track check work before any load. A load sets the flag as well, so the built-in rows
    // are not assigned again over the user's.
    if (tracks_merged) return;
    tracks_merged = true;
    all_tracks.assign(sdl_builtin_tracks, sdl_builtin_tracks + sdl_builtin_track_count);
}

}  // namespace

int sdl_catalogue_load(const char* pref, void (*report)(int level, const char* text)) {
    // Loaded again after the user's rows change: start from the built-in
    // rows each time.
    tracks_merged = true;
    all_tracks.assign(sdl_builtin_tracks, sdl_builtin_tracks + sdl_builtin_track_count);
    all_dumps.assign(sdl_builtin_dumps, sdl_builtin_dumps + sdl_builtin_dump_count);
    loaded_pref = pref;
    std::string path = std::string(pref) + "dumps.txt";
    const char* why = nullptr;
    FILE* f = files_open(path.c_str(), &why);
    if (!f && why == FILES_NOT_REGULAR) {
        std::string text = path + ": " + why;
        report(1, text.c_str());
        return -1;
    }
    int taken = 0;
    if (f) {
        char line[1024];
        int number = 0;
        char text[1200];
        while (std::fgets(line, sizeof line, f)) {
            number++;
            size_t n = std::strlen(line);
            // A full buffer without a line break means the line goes on. The rest is drained, or
            // its tail would be parsed as a row of its own.
            if (n == sizeof line - 1 && line[n - 1] != '\n') {
                std::snprintf(text, sizeof text, "%s line %d: longer than %d characters", path.c_str(), number,
                              int(sizeof line) - 2);
                report(1, text);
                int c;
                while ((c = std::fgetc(f)) != EOF && c != '\n') {}
                continue;
            }
            CatalogueRow row;
            std::string error;
            int r = catalogue_parse_line(line, &row, &error);
            if (r < 0) {
                std::snprintf(text, sizeof text, "%.1000s line %d: %s", path.c_str(), number, error.c_str());
                report(1, text);
                continue;
            }
            if (r == 0) continue;
            taken++;
            if (row.is_track)
                all_tracks.push_back({keep(row.stem), row.crc});
            else
                all_dumps.push_back({row.crc, keep(row.stem), row.set.empty() ? nullptr : keep(row.set), row.kind,
                                     keep(row.text)});
        }
        // Rows read before the failure stay in the tables and in the count.
        if (std::ferror(f)) {
            std::snprintf(text, sizeof text, "cannot read %.1000s", path.c_str());
            report(1, text);
        }
        std::fclose(f);
    }
    // Set after the last push_back, which may move the vector's storage.
    sdl_dumps = all_dumps.data();
    sdl_dump_count = int(all_dumps.size());
    return taken;
}

std::string sdl_catalogue_path() { return loaded_pref + "dumps.txt"; }

int sdl_catalogue_reload(void (*report)(int level, const char* text)) {
    // A copy, because the load assigns to loaded_pref and still reads pref afterwards.
    std::string pref = loaded_pref;
    return sdl_catalogue_load(pref.c_str(), report);
}

bool sdl_catalogue_track_match(const char* stem, const uint8_t* bytes, size_t size) {
    if (size != AMIGA_DISK_SIZE) return false;
    merge_builtin_tracks();
    // Blocks of 512 bytes: 55 * 512 = 28160 and 11 * 512 = 5632. The size test above keeps this
    // range inside the image.
    uint32_t crc = amiga_crc32(bytes + 28160, 5632);
    for (const SdlTrackCrc& t : all_tracks)
        if (t.crc == crc && !std::strcmp(t.stem, stem)) return true;
    return false;
}
