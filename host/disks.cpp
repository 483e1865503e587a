// The disk set. Image files cannot be read yet: every offer is refused with
// a clear report, and no role ever fills.
#include "host/disks.h"

#include <cstdio>
#include <cstring>

#include "runtime/game.h"

// Answers every disk call without keeping any state: the boot drives are all empty, an import
// gives -1, and attaching, inserting and remembering do nothing. Readiness and the missing list
// come from the game's own drive table, so a game that names a disk in a drive is not ready.
static int32_t no_drives[4] = {-1, -1, -1, -1};

int sdl_disks_init(const char*) { return 0; }

int sdl_disks_offer(const char* path, int, SdlReport report) {
    char text[1100];
    std::snprintf(text, sizeof text, "%.1000s: disk images cannot be read yet", path);
    report(1, text);
    return 0;
}

int sdl_disks_open(Machine*, const char* path, int* replaced, SdlReport report) {
    *replaced = 0;
    return sdl_disks_offer(path, 0, report);
}

int sdl_disks_import(int, const char*, SdlReport) { return -1; }
void sdl_disks_offer_remembered(SdlReport) {}
void sdl_disks_remember() {}

int sdl_disks_ready() {
    for (int d : game_def.drives)
        if (d >= 0) return 0;
    return 1;
}

const int32_t* sdl_disks_boot_drives() { return no_drives; }

void sdl_disks_missing(char* buffer, int size) {
    buffer[0] = 0;
    for (int d : game_def.drives) {
        if (d < 0) continue;
        size_t used = std::strlen(buffer);
        // The size left shrinks as labels are appended. Once the buffer is full, used is size - 1
        // and the call writes just the terminator.
        std::snprintf(buffer + used, size - used, "%s%s", used ? ", " : "", game_def.disk_table[d].label);
    }
}

void sdl_disks_attach(Machine*, SdlNotice) {}
void sdl_disks_insert(Machine*, int, int, SdlNotice) {}
void disks_report_drive(Machine*, int, SdlNotice) {}
