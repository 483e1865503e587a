// The user's settings as keys and texts: host settings, hack values,
// bindings and remembered disk paths.
#pragma once

// The value of key, or "" when it has none.
const char* sdl_settings_get(const char* key);
void sdl_settings_set(const char* key, const char* value);
// Writes the settings file; 0 on success.
int sdl_settings_save();
