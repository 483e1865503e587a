// The settings held in memory. Reading and writing the settings file comes
// with the settings unit itself; until then the keys live for the process
// only, which is all a headless run needs (it never uses them).
#include "host/settings.h"

#include <map>
#include <string>

static std::map<std::string, std::string> settings_keys;

const char* sdl_settings_get(const char* key) {
    auto it = settings_keys.find(key);
    return it == settings_keys.end() ? "" : it->second.c_str();
}

void sdl_settings_set(const char* key, const char* value) { settings_keys[key] = value; }

// No file yet: nothing to write, nothing to report.
int sdl_settings_save() { return 0; }
