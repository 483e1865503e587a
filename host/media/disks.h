// The disk set: fills the game's disk roles from image files, keeps the
// writable disks in the preference folder and hands images to the machine.
#pragma once
#include "host/app/host.h"
#include "host/media/image.h"
#include "runtime/game.h"

struct DiskRole {
    uint8_t* image;    // 901,120 bytes owned by the disk set, or nullptr
    int32_t status;    // DiskStatus
    char name[256];    // the dump's catalogue name, or the image's name
    const char* set;   // the dump's release set (catalogue text), or nullptr
    char path[1024];   // the file it came from; "<pref><stem>.adf" if writable
    int32_t attached;  // handed to the machine
};

extern DiskRole sdl_roles[GAME_MAX_ROLES];

int sdl_disks_init(const char* pref);
// The start-up checks of the definition's drive fields: 0, or -1 after
// printing the reason on standard error.
int disks_check_drives(const GameDef* def);
int sdl_disks_offer(const char* path, int remembered, SdlReport report);
// One image (taken over) from path, identified and filed as a file's
// images are; m as for sdl_disks_open, or nullptr before the boot. 1 when
// it filled its role.
int disks_file(const char* name, uint8_t* image, const char* path, Machine* m, int* replaced, SdlReport report);
// *replaced is set (never cleared) when an image the machine used was
// replaced or taken out, so one flag can gather several files.
int sdl_disks_open(Machine* m, const char* path, int* replaced, SdlReport report);
int sdl_disks_import(int role, const char* path, SdlReport report);
void sdl_disks_offer_remembered(SdlReport report);
void sdl_disks_remember();
int sdl_disks_ready();
// Four roles, -1 for an empty drive.
const int32_t* sdl_disks_boot_drives();
void sdl_disks_missing(char* buffer, int size);
void sdl_disks_attach(Machine* m, SdlNotice notice);
void sdl_disks_insert(Machine* m, int drive, int role, SdlNotice notice);
void disks_report_drive(Machine* m, int drive, SdlNotice notice);
