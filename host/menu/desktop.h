// Desktop integration: a launcher for this game in the user's applications
// menu, written as a freedesktop entry and icon under the user's data folder
// (XDG_DATA_HOME, else ~/.local/share). Nothing outside that folder is
// touched.
#pragma once
#include <SDL.h>

#include <string>

// 1 where the platform has such a menu.
int sdl_desktop_offered();
// 1 when our launcher file exists.
int sdl_desktop_installed();
// The launcher an installed copy brings (<prefix>/share/applications beside
// <prefix>/bin), or "" for a copy run from its build folder.
std::string sdl_desktop_system_entry();
// Writes the installed copy's launcher and icon, nuvaris-<id>.desktop and
// .png, into folder (at build time); 0 or -1.
int sdl_desktop_write_system(const char* folder);
// Both write what they did (or why not) into text; 0 or -1.
int sdl_desktop_install(char* text, int size);
int sdl_desktop_remove(char* text, int size);
// The game's icon on the window.
void sdl_desktop_window_icon(SDL_Window* window);
