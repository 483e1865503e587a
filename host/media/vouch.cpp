// The user's own disks: images kept aside as "not in the catalogue", the
// rows that make one of them a disk of the game, and taking those rows out
// again.
#include "host/media/vouch.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "host/media/catalogue.h"
#include "host/media/disks.h"
#include "host/util/files.h"
#include "runtime/game.h"

// The first sdl_vouch_count slots are in use, oldest first, and each owns its malloc'd image;
// freed slots are reset to empty. sdl_vouch_keep adds at the end and drop closes gaps, so an index
// is good only until the next drop.
VouchImage sdl_vouch_images[SDL_VOUCH_MAX];
int sdl_vouch_count;
// Opens the text of each dump row written here, and is the prefix by which sdl_vouch_chosen and
// sdl_vouch_forget know such a row again. Changing it would leave rows already in a user's
// dumps.txt unrecognised.
const char SDL_VOUCH_MARK[] = "chosen by the user on ";

namespace {

// 28160 is 5 * 5632, so this is the sixth stretch of that size, ending at byte 33,792, well inside
// the 901,120-byte image.
constexpr uint32_t TRACK_AT = 28160, TRACK_SIZE = 5632;
// dumps.txt is a short text; the cap keeps a wrong file from eating memory.
constexpr size_t DUMPS_MAX = 16u << 20;

// Capped because sdl_roles has only GAME_MAX_ROLES entries, while the definition's disk_count
// could be larger.
int role_count() { return int(game_def.disk_count < GAME_MAX_ROLES ? game_def.disk_count : GAME_MAX_ROLES); }

std::string dumps_path() { return sdl_catalogue_path(); }

// Compares each byte with the first one, so a track filled with any single value counts as blank,
// not just zeros. Its CRC would be the same on unrelated disks, which is why sdl_vouch_rows then
// leaves out the track row.
bool blank_track(const uint8_t* image) {
    for (uint32_t i = 1; i < TRACK_SIZE; i++)
        if (image[TRACK_AT + i] != image[TRACK_AT]) return false;
    return true;
}

// Frees the image, so a caller that has passed it on must set the pointer to nullptr first. Later
// entries move down with their pointers, and clearing the last slot removes the duplicate pointer
// that the move leaves. index must be below sdl_vouch_count.
void drop(int index) {
    std::free(sdl_vouch_images[index].image);
    for (int i = index; i + 1 < sdl_vouch_count; i++) sdl_vouch_images[i] = sdl_vouch_images[i + 1];
    sdl_vouch_images[--sdl_vouch_count] = VouchImage{};
}

// dumps.txt split into its lines, each with its own line end; *error set
// (and false) when it cannot be read or a line would not load.
bool read_dumps(std::vector<std::string>* lines, std::string* error) {
    std::string path = dumps_path();
    const char* why = nullptr;
    size_t size = 0;
    // Cleared so that an ENOENT left by an earlier call is not taken for a missing dumps.txt
    // below.
    errno = 0;
    uint8_t* bytes = files_read(path.c_str(), DUMPS_MAX, &size, &why);
    if (!bytes) {
        if (errno == ENOENT && why != FILES_NOT_REGULAR) return true;  // none yet
        *error = why == FILES_NOT_REGULAR || why == FILES_TOO_LARGE ? path + ": " + why
                                                                     : "cannot read " + path + ": " + why;
        return false;
    }
    std::string text(reinterpret_cast<char*>(bytes), size);
    std::free(bytes);
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find('\n', at);
        // The newline stays with its line: "a\nb" gives "a\n" and "b". Joining the lines again
        // therefore restores the file byte for byte.
        end = end == std::string::npos ? text.size() : end + 1;
        lines->push_back(text.substr(at, end - at));
        at = end;
    }
    // The same checks as the start's reading, so that a file the start
    // would complain about is never written over.
    for (size_t i = 0; i < lines->size(); i++) {
        const std::string& l = (*lines)[i];
        char text_line[1200];
        // The limit excludes the line end: 1022 characters plus a newline pass, 1023 without one
        // fail.
        if (l.size() > 1022 && !(l.size() == 1023 && l.back() == '\n')) {
            std::snprintf(text_line, sizeof text_line, "%.1000s line %zu: longer than %d characters", path.c_str(),
                          i + 1, 1022);
            *error = text_line;
            return false;
        }
        CatalogueRow row;
        std::string why_line;
        if (catalogue_parse_line(l.c_str(), &row, &why_line) < 0) {
            std::snprintf(text_line, sizeof text_line, "%.1000s line %zu: %s", path.c_str(), i + 1, why_line.c_str());
            *error = text_line;
            return false;
        }
    }
    return true;
}

bool write_dumps(const std::vector<std::string>& lines, SdlReport report) {
    std::string text;
    for (const std::string& l : lines) text += l;
    std::string path = dumps_path();
    const char* why = "";
    if (files_write(path.c_str(), text.data(), text.size(), &why)) return true;
    char line[1200];
    std::snprintf(line, sizeof line, "cannot write %.1000s: %s", path.c_str(), why);
    report(1, line);
    return false;
}

void reload(SdlReport report) { sdl_catalogue_reload(report); }

}  // namespace

int sdl_vouch_role_open(int role) {
    // The range test comes first because role indexes both tables. A writable role is never open,
    // even with no image.
    return role >= 0 && role < role_count() && !game_def.disk_table[role].writable && !sdl_roles[role].image;
}

int sdl_vouch_any_open() {
    for (int r = 0; r < role_count(); r++)
        if (sdl_vouch_role_open(r)) return 1;
    return 0;
}

// Takes over image in every case: it is either stored or freed here, so the caller must not use it
// afterwards.
void sdl_vouch_keep(const char* name, const char* path, uint8_t* image) {
    uint32_t crc = amiga_crc32(image, AMIGA_DISK_SIZE);
    bool seen = false;
    for (int i = 0; i < sdl_vouch_count; i++) seen |= sdl_vouch_images[i].crc == crc;
    if (seen || !sdl_vouch_any_open()) {
        std::free(image);
        return;
    }
    // A full list gives up its oldest image, at slot 0, to make room.
    if (sdl_vouch_count == SDL_VOUCH_MAX) drop(0);
    VouchImage& v = sdl_vouch_images[sdl_vouch_count++];
    v = VouchImage{};
    std::snprintf(v.name, sizeof v.name, "%s", name);
    std::snprintf(v.path, sizeof v.path, "%s", path);
    v.image = image;
    v.crc = crc;
    v.track = amiga_crc32(image + TRACK_AT, TRACK_SIZE);
}

std::string sdl_vouch_rows(const VouchImage& v, int role) {
    const GameDisk& d = game_def.disk_table[role];
    char when[32] = "";
    std::time_t now = std::time(nullptr);
    if (std::tm* tm = std::localtime(&now)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", tm);
    // The name goes on one line of the file: no control characters.
    std::string name = v.name;
    // A newline in an archive member's name would otherwise end the row early and start another
    // line in dumps.txt.
    for (char& c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    char row[600];
    std::snprintf(row, sizeof row, "dump %08x %s - known %s%s from %.200s\n", v.crc, d.stem, SDL_VOUCH_MARK, when,
                  name.c_str());
    std::string rows = row;
    if (!blank_track(v.image)) {
        std::snprintf(row, sizeof row, "track %s %08x\n", d.stem, v.track);
        rows += row;
    }
    return rows;
}

// The row has to be on disk and reloaded before disks_file runs, since identification looks the
// image's CRC up in the loaded catalogue. A failure to read or write dumps.txt returns 0 with the
// image still kept.
int sdl_vouch_use(Machine* m, int index, int role, int* replaced, SdlReport report) {
    if (index < 0 || index >= sdl_vouch_count || !sdl_vouch_role_open(role)) return 0;
    std::vector<std::string> lines;
    std::string error;
    if (!read_dumps(&lines, &error)) {
        report(1, error.c_str());
        return 0;
    }
    // Without this, the new row would be glued to an unterminated last line.
    if (!lines.empty() && lines.back().back() != '\n') lines.back() += '\n';
    // A copy, because drop shifts the array and would put another image at index.
    VouchImage v = sdl_vouch_images[index];
    lines.push_back(sdl_vouch_rows(v, role));
    if (!write_dumps(lines, report)) return 0;
    reload(report);
    sdl_vouch_images[index].image = nullptr;  // handed on below
    drop(index);
    return disks_file(v.name, v.image, v.path, m, replaced, report);
}

int sdl_vouch_chosen(int role) {
    if (role < 0 || role >= role_count() || !sdl_roles[role].image || sdl_roles[role].status != DISK_KNOWN) return 0;
    return std::strncmp(sdl_roles[role].name, SDL_VOUCH_MARK, sizeof SDL_VOUCH_MARK - 1) == 0;
}

int sdl_vouch_forget(int role, SdlReport report) {
    if (!sdl_vouch_chosen(role)) return -1;
    DiskRole& r = sdl_roles[role];
    const char* stem = game_def.disk_table[role].stem;
    uint32_t crc = amiga_crc32(r.image, AMIGA_DISK_SIZE);
    uint32_t track = amiga_crc32(r.image + TRACK_AT, TRACK_SIZE);
    std::vector<std::string> lines, kept;
    std::string error;
    if (!read_dumps(&lines, &error)) {
        report(1, error.c_str());
        return -1;
    }
    for (const std::string& l : lines) {
        CatalogueRow row;
        std::string ignored;
        // A track row carries no mark, so CRC and stem alone select it; a dump row must also begin
        // with the mark. Lines that do not parse as a row, such as comments, are kept.
        bool mine = catalogue_parse_line(l.c_str(), &row, &ignored) == 1 && row.crc == (row.is_track ? track : crc) &&
                    row.stem == stem && (row.is_track || row.text.rfind(SDL_VOUCH_MARK, 0) == 0);
        if (!mine) kept.push_back(l);
    }
    // When no line matched, the file is left untouched.
    if (kept.size() != lines.size() && !write_dumps(kept, report)) return -1;
    reload(report);
    // Still in use for this run, no longer a chosen dump.
    r.status = DISK_UNKNOWN;
    // The old name began with the mark, so the file's own name replaces it: "a/b/c.adf" gives
    // "c.adf", with either kind of slash.
    const char* file = r.path;
    for (const char* p = r.path; *p; p++)
        if (*p == '/' || *p == '\\') file = p + 1;
    std::snprintf(r.name, sizeof r.name, "%s", file);
    char text[400];
    std::snprintf(text, sizeof text, "%s: forgotten; it will be asked for again at the next start",
                  game_def.disk_table[role].label);
    report(0, text);
    return 0;
}

void sdl_vouch_print(std::FILE* out) {
    std::error_code ec;
    std::string path = std::filesystem::absolute(dumps_path(), ec).string();
    if (ec) path = dumps_path();
    for (int i = 0; i < sdl_vouch_count; i++) {
        const VouchImage& v = sdl_vouch_images[i];
        // Filled roles are listed too: two kept images and three read-only roles print six
        // suggestions.
        for (int r = 0; r < role_count(); r++) {
            if (game_def.disk_table[r].writable) continue;
            std::fprintf(out, "To use %s as %s, append these lines to %s:\n%s", v.name, game_def.disk_table[r].label, path.c_str(),
                         sdl_vouch_rows(v, r).c_str());
        }
    }
    std::fflush(out);
}

void sdl_vouch_clear() {
    while (sdl_vouch_count) drop(sdl_vouch_count - 1);
}
