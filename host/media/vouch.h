// The user's own disks that the catalogue does not know: an image that
// matches no catalogue row and no identify function is kept aside while a
// game disk is missing, so that the user can say which disk it is. Saying
// so appends a "dump" row and a "track" row to "<pref>dumps.txt"; the image
// then fills that disk at once and is recognised at every later start.
#pragma once
#include <cstdio>
#include <string>

#include "host/app/host.h"

constexpr int SDL_VOUCH_MAX = 16;

struct VouchImage {
    char name[256];   // the file name, or "<archive>:<member>"
    char path[1024];  // the file it came from
    uint8_t* image;   // 901,120 bytes (malloc), owned here
    uint32_t crc;     // of the whole image
    uint32_t track;   // of the 5,632 bytes at offset 28,160
};

extern VouchImage sdl_vouch_images[SDL_VOUCH_MAX];
extern int sdl_vouch_count;

// The text of a chosen dump's row begins with this.
extern const char SDL_VOUCH_MARK[];

// 1 when role is read-only and has no image: a disk the user may give.
int sdl_vouch_role_open(int role);
// 1 when some read-only role has no image.
int sdl_vouch_any_open();
// Keeps image (taking it over) while some disk is missing, else frees it.
// The same image twice is kept once; beyond SDL_VOUCH_MAX the oldest goes.
void sdl_vouch_keep(const char* name, const char* path, uint8_t* image);
// The rows that make the image role's dump, each ending in a newline: the
// dump row, then the track row unless that track is blank (a blank track
// would make every blank-tracked image this disk).
std::string sdl_vouch_rows(const VouchImage& v, int role);
// Appends the rows for kept image index as role to "<pref>dumps.txt"
// (atomically, keeping every line), loads the catalogue again and files
// the image. 1 when the role was filled; 0 with the reason reported, and
// dumps.txt as it was.
int sdl_vouch_use(Machine* m, int index, int role, int* replaced, SdlReport report);
// 1 when the role's image is known by a row the user chose.
int sdl_vouch_chosen(int role);
// Removes the role's chosen rows from dumps.txt; the image stays in use
// for this run. 0, or -1 with the reason reported.
int sdl_vouch_forget(int role, SdlReport report);
// Headless: for every kept image and every read-only role, the lines to
// append to dumps.txt (with its full path).
void sdl_vouch_print(std::FILE* out);
void sdl_vouch_clear();
