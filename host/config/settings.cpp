// The settings file settings.ini: a flat list of key=value lines, parsed
// into a fixed table in file order; and the host's setting rows read from
// it. Several copies of a game may share the file, so a save merges:
// under a lock it reads the file as it is now and rewrites it with only
// this copy's changed keys put in, and a change is compared with the file's
// current value, not with what this copy read at start.
#include "host/config/settings.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

SettingsEntry settings_table[SETTINGS_MAX];
int settings_count;
char settings_path[1280];

static const char* const scale_choices[] = {"integer", "float", nullptr};
static const char* const stereo_choices[] = {"original", "modern", nullptr};
static const char* const skip_choices[] = {"off", "auto", nullptr};
static const char* const fast_choices[] = {"2x", "4x", "8x", "as fast as possible", nullptr};
const int sdl_fast_speeds[4] = {2, 4, 8, 0};
static const char* const rewind_choices[] = {"off", "30 s", "60 s", "120 s", nullptr};
const int sdl_rewind_seconds[4] = {0, 30, 60, 120};
static const char* const ahead_choices[] = {"off", "1 frame", "2 frames", nullptr};

const GameSetting sdl_settings[SETTING_COUNT] = {
    {"mouse_capture", "Capture the mouse",
     "Off: the system cursor moves the game's pointer and can leave the window.", 0, 0, nullptr},
    {"scale", "Scale",
     "integer: the largest whole multiple of the Amiga screen that fits the window. float: the screen fills "
     "the window as far as its shape allows.",
     1, 1, scale_choices},
    {"fullscreen", "Fullscreen",
     "On: the window fills its display, borderless, without changing the video mode. Alt+Enter switches it "
     "too.",
     0, 0, nullptr},
    {"crt", "CRT screen",
     "On: the picture looks as on a curved CRT monitor, with scanlines, a shadow mask and glow (the "
     "crt-lottes shader). Screenshots stay plain.",
     0, 0, nullptr},
    {"stereo", "Stereo",
     "original: channels 0 and 3 play only on the left, 1 and 2 only on the right, as on the Amiga. modern: "
     "each side also hears the other's sound, softer and a fraction of a millisecond later, as from two "
     "speakers.",
     1, 1, stereo_choices},
    {"frame_skip", "Frame skip",
     "auto: when drawing the picture takes longer than the computer has for it (the CRT look on a slow "
     "computer), only every 2nd, 3rd or 4th frame is shown; the game keeps its speed and its sound. off: every "
     "frame is shown, and the game slows down when the picture cannot keep up.",
     1, 1, skip_choices},
    {"fast_forward_speed", "Fast forward speed",
     "How fast the game runs while the fast-forward key is held or toggled. Sound plays at 2x, sped up; at "
     "higher speeds it is muted.",
     1, 1, fast_choices},
    {"volume", "Volume", "The game's sound, 0-100%.", 2, 100, nullptr},
    {"rewind", "Rewind",
     "How much of the recent past the rewind key (Backspace by default) can take back, running the game "
     "backwards while it is held. Kept in memory, at most 64 MB.",
     1, 2, rewind_choices},
    {"run_ahead", "Run-ahead",
     "Shows the game's answer to the controls 1 or 2 frames sooner than the original machine could, by running "
     "those frames ahead and taking them back. Costs that many more emulated frames a frame; the sound is "
     "unchanged.",
     1, 0, ahead_choices},
};

static int sdl_setting_values[SETTING_COUNT];
static bool sdl_setting_ready;
static int sdl_scale_n;

static const char* const bools[] = {"0", "1", nullptr};

static void settings_defaults() {
    if (sdl_setting_ready) return;
    for (int i = 0; i < SETTING_COUNT; i++) sdl_setting_values[i] = int(sdl_settings[i].default_index);
    sdl_setting_ready = true;
}

static SettingsEntry* settings_find(const char* key) {
    for (int i = 0; i < settings_count; i++)
        if (!std::strcmp(settings_table[i].key, key)) return &settings_table[i];
    return nullptr;
}

// Stores a pair already cut to size: first position, last value.
static int settings_put(const char* key, const char* value) {
    SettingsEntry* e = settings_find(key);
    if (e) {
        if (!std::strcmp(e->value, value)) return 0;
    } else {
        if (settings_count == SETTINGS_MAX) {
            std::fprintf(stderr, "settings.ini: more than %d keys\n", SETTINGS_MAX);
            return 0;
        }
        e = &settings_table[settings_count++];
        std::snprintf(e->key, sizeof e->key, "%s", key);
    }
    std::snprintf(e->value, sizeof e->value, "%s", value);
    return 1;
}

// Keys changed by this copy and not yet written, by table index.
static bool settings_dirty[SETTINGS_MAX];

// The file as last read or written here; another copy's write changes it.
struct SettingsStamp {
    long long ino, size, sec, nsec;
    bool operator==(const SettingsStamp& o) const {
        return ino == o.ino && size == o.size && sec == o.sec && nsec == o.nsec;
    }
};
static SettingsStamp settings_seen;

static SettingsStamp settings_stamp() {
    SettingsStamp t{-1, -1, -1, -1};
#ifndef _WIN32
    struct stat st;
    if (settings_path[0] && stat(settings_path, &st) == 0)
        t = {(long long)st.st_ino, (long long)st.st_size, (long long)st.st_mtim.tv_sec, (long long)st.st_mtim.tv_nsec};
#endif
    return t;
}

// Locks the folder of the settings file (shared to read, exclusive to
// write) against the other copies; -1 when it cannot, and then the copy
// goes on unlocked. The folder, not the file: a save replaces the file.
static int settings_lock(bool exclusive) {
#ifndef _WIN32
    std::string folder = settings_path;
    size_t slash = folder.rfind('/');
    folder = slash == std::string::npos ? "." : slash == 0 ? "/" : folder.substr(0, slash);
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return -1;
    while (flock(fd, exclusive ? LOCK_EX : LOCK_SH) < 0) {
        if (errno == EINTR) continue;
        close(fd);
        return -1;
    }
    return fd;
#else
    (void)exclusive;
    return -1;
#endif
}

static void settings_unlock(int fd) {
#ifndef _WIN32
    if (fd >= 0) close(fd);  // closing drops the lock
#else
    (void)fd;
#endif
}

// One line without its end: ignored unless it holds a key and an "=".
static void settings_line(const char* line, size_t len) {
    if (len == 0 || line[0] == '#') return;
    const char* eq = static_cast<const char*>(std::memchr(line, '=', len));
    if (!eq || eq == line) return;
    size_t klen = size_t(eq - line), vlen = len - klen - 1;
    char key[SETTINGS_KEY], value[SETTINGS_VALUE];
    if (klen > SETTINGS_KEY - 1) klen = SETTINGS_KEY - 1;
    if (vlen > SETTINGS_VALUE - 1) vlen = SETTINGS_VALUE - 1;
    std::memcpy(key, line, klen);
    key[klen] = 0;
    std::memcpy(value, eq + 1, vlen);
    value[vlen] = 0;
    settings_put(key, value);
}

// The file's text: 1 read, 0 missing, -1 with *error set.
static int settings_read(const char* path, std::string* text, int* error) {
    std::FILE* f = std::fopen(path, "rb");
    if (!f) {
        *error = errno;
        return errno == ENOENT ? 0 : -1;
    }
    char chunk[4096];
    size_t n;
    while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) text->append(chunk, n);
    *error = std::ferror(f) ? (errno ? errno : EIO) : 0;
    std::fclose(f);
    return *error ? -1 : 1;
}

// Replaces the table with the text's pairs, then puts back this copy's
// changes that are not written yet.
static void settings_parse(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> mine;
    for (int i = 0; i < settings_count; i++)
        if (settings_dirty[i]) mine.emplace_back(settings_table[i].key, settings_table[i].value);
    settings_count = 0;
    std::memset(settings_dirty, 0, sizeof settings_dirty);
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        size_t len = end - pos;
        if (len && text[pos + len - 1] == '\r') len--;
        settings_line(text.data() + pos, len);
        pos = end + 1;
    }
    for (const auto& [key, value] : mine) {
        settings_put(key.c_str(), value.c_str());
        if (SettingsEntry* e = settings_find(key.c_str())) settings_dirty[e - settings_table] = true;
    }
}

// Takes in what another copy wrote since this one last read or wrote the
// file. A file that cannot be read now leaves the table as it is.
static void settings_refresh() {
    if (!settings_path[0] || settings_stamp() == settings_seen) return;
    int lock = settings_lock(false);
    std::string text;
    int error = 0;
    if (settings_read(settings_path, &text, &error) >= 0) {
        settings_parse(text);
        settings_seen = settings_stamp();
    }
    settings_unlock(lock);
}

int sdl_settings_load(const char* path) {
    settings_count = 0;
    std::memset(settings_dirty, 0, sizeof settings_dirty);
    if (std::strlen(path) >= sizeof settings_path) {
        settings_path[0] = 0;
        std::fprintf(stderr, "cannot read %s: %s\n", path, std::strerror(ENAMETOOLONG));
        return -1;
    }
    std::snprintf(settings_path, sizeof settings_path, "%s", path);
    int lock = settings_lock(false);
    std::string text;
    int error = 0;
    int got = settings_read(path, &text, &error);
    settings_seen = settings_stamp();
    settings_unlock(lock);
    if (got < 0) {
        std::fprintf(stderr, "cannot read %s: %s\n", path, std::strerror(error));
        return -1;
    }
    settings_parse(text);
    return 0;
}

const char* sdl_settings_get(const char* key) {
    SettingsEntry* e = settings_find(key);
    return e ? e->value : nullptr;
}

int sdl_settings_set(const char* key, const char* value) {
    // Whatever the file could not give back as the same pair is refused:
    // a line break would split the entry and plant a second key.
    bool bad = !*key || key[0] == '#' || std::strpbrk(key, "=\r\n") || std::strpbrk(value, "\r\n") ||
               std::strlen(key) >= SETTINGS_KEY || std::strlen(value) >= SETTINGS_VALUE;
    if (bad) {
        std::fprintf(stderr, "settings.ini: cannot store %.63s\n", key);
        return 0;
    }
    // Compared with the file as it is now: another copy may have changed it.
    settings_refresh();
    if (!settings_put(key, value)) return 0;
    if (SettingsEntry* e = settings_find(key)) settings_dirty[e - settings_table] = true;
    return 1;
}

int sdl_settings_save() {
    if (!settings_path[0]) return -1;
    int lock = settings_lock(true);
    // The other copies' keys as they are now; only ours are put in.
    std::string text;
    int error = 0;
    if (settings_read(settings_path, &text, &error) < 0) {
        settings_unlock(lock);
        std::fprintf(stderr, "cannot read %s: %s\n", settings_path, std::strerror(error));
        return -1;
    }
    settings_parse(text);
    char temp[sizeof settings_path + 8];
    std::snprintf(temp, sizeof temp, "%s.tmp", settings_path);
    std::FILE* f = std::fopen(temp, "wb");
    bool ok = f != nullptr;
    for (int i = 0; ok && i < settings_count; i++)
        ok = std::fprintf(f, "%s=%s\n", settings_table[i].key, settings_table[i].value) >= 0;
    if (f) {
        ok = std::fflush(f) == 0 && ok;
#ifndef _WIN32
        // The rename must not land before the data does.
        ok = ok && fsync(fileno(f)) == 0;
#endif
        ok = std::fclose(f) == 0 && ok;
    }
    ok = ok && std::rename(temp, settings_path) == 0;
    if (ok) {
        std::memset(settings_dirty, 0, sizeof settings_dirty);
        settings_seen = settings_stamp();
    }
    settings_unlock(lock);
    if (!ok) {
        if (f) std::remove(temp);
        std::fprintf(stderr, "cannot write %s\n", settings_path);
        return -1;
    }
    return 0;
}

static const char* const* row_values(const GameSetting* row) { return row->kind == 0 ? bools : row->choices; }

// A level's text: 1 to 3 digits, 0-100; -1 for anything else.
static int level_of(const char* v) {
    int n = 0, digits = 0;
    for (; *v >= '0' && *v <= '9' && digits < 4; v++, digits++) n = n * 10 + (*v - '0');
    return *v || digits == 0 || digits > 3 || n > 100 ? -1 : n;
}

uint32_t sdl_settings_read(const GameSetting* row, const char* key) {
    const char* value = sdl_settings_get(key);
    if (!value) return row->default_index;
    if (row->kind == 2) {
        int n = level_of(value);
        if (n >= 0) return uint32_t(n);
        std::fprintf(stderr, "settings.ini: ignoring %s=%s\n", key, value);
        return row->default_index;
    }
    const char* const* values = row_values(row);
    for (uint32_t i = 0; values && values[i]; i++)
        if (!std::strcmp(values[i], value)) return i;
    std::fprintf(stderr, "settings.ini: ignoring %s=%s\n", key, value);
    return row->default_index;
}

static uint32_t hack_count() {
    return game_def.hack_count < uint32_t(GAME_MAX_HACKS) ? game_def.hack_count : uint32_t(GAME_MAX_HACKS);
}

static void hack_key(char* key, size_t size, const GameHack& hack) {
    std::snprintf(key, size, "hack.%s", hack.setting.name);
}

void sdl_settings_apply(Machine* m, SdlHackSet set_hack) {
    settings_defaults();
    for (int i = 0; i < SETTING_COUNT; i++)
        sdl_setting_values[i] = int(sdl_settings_read(&sdl_settings[i], sdl_settings[i].name));
    if (!set_hack) return;
    for (uint32_t i = 0; i < hack_count(); i++) {
        const GameHack& hack = game_def.hack_table[i];
        char key[SETTINGS_KEY + 16];
        hack_key(key, sizeof key, hack);
        set_hack(m, i, sdl_settings_read(&hack.setting, key));
    }
}

int sdl_setting(int index) {
    settings_defaults();
    return index >= 0 && index < SETTING_COUNT ? sdl_setting_values[index] : -1;
}

void sdl_setting_override(int index, int value) {
    settings_defaults();
    if (index >= 0 && index < SETTING_COUNT) sdl_setting_values[index] = value;
}

void sdl_settings_choose(Machine* m, SdlHackSet set_hack, int is_hack, int row, int choice) {
    settings_defaults();
    const GameSetting* setting;
    char key[SETTINGS_KEY + 16];
    if (is_hack) {
        if (row < 0 || uint32_t(row) >= hack_count()) return;
        setting = &game_def.hack_table[row].setting;
        hack_key(key, sizeof key, game_def.hack_table[row]);
    } else {
        if (row < 0 || row >= SETTING_COUNT) return;
        setting = &sdl_settings[row];
        std::snprintf(key, sizeof key, "%s", setting->name);
    }
    const char* const* values = row_values(setting);
    int count = 0;
    while (values && values[count]) count++;
    char level[8];
    if (setting->kind == 2) {
        if (choice < 0 || choice > 100) return;
        std::snprintf(level, sizeof level, "%d", choice);
    } else if (choice < 0 || choice >= count) {
        return;
    }
    if (is_hack) {
        if (!set_hack || set_hack(m, uint32_t(row), uint32_t(choice)) != 0) return;
    } else {
        sdl_setting_values[row] = choice;
        if (row == SETTING_SCALE) sdl_scale_n = 0;
    }
    if (sdl_settings_set(key, setting->kind == 2 ? level : values[choice])) sdl_settings_save();
}

void sdl_scale_force(int n) { sdl_scale_n = n; }
int sdl_scale_forced() { return sdl_scale_n; }
