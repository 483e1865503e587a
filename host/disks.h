// The disk set: fills the game's disk roles from image files, keeps the
// writable disks in the preference folder and hands images to the machine.
#pragma once
#include "host/host.h"

int sdl_disks_init(const char* pref);
int sdl_disks_offer(const char* path, int remembered, SdlReport report);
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
