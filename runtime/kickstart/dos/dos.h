// dos.library: a read-only AmigaDOS over the disks in DF0-DF3. Its state
// lives in the machine record (HleState::dos) and holds only numbers, names
// and Amiga addresses; every Amiga structure stays in Amiga memory.
#pragma once
#include <cstdint>

#include "runtime/kickstart/os/errors.h"
#include "runtime/kickstart/os/fields.h"

struct Machine;
enum HleResult : int;

constexpr int DOS_SLOTS = 16;
constexpr int DOS_ASSIGNS = 8;
constexpr int DOS_VOLUMES = 8;
constexpr int DOS_OVERLAYS = 4;
constexpr uint8_t DOS_DRIVE_NIL = 254;
constexpr uint8_t DOS_DRIVE_CONSOLE = 255;

constexpr uint32_t DOS_ROOTNODE = 0xC03860;
constexpr uint32_t DOS_INFO = 0xC03880;
constexpr uint32_t DOS_DEVINFO = 0xC03884;

struct DosHandleSlot {
    uint8_t in_use;
    uint8_t drive;     // 0-3, DOS_DRIVE_NIL or DOS_DRIVE_CONSOLE
    uint32_t header;
    uint32_t size;
    uint32_t position;
    uint32_t handle;   // FileHandle BPTR
};

struct DosAssign {
    char name[8];
    uint8_t drive;
    uint32_t block;
};

struct DosVolume {
    char name[32];
    uint32_t node;
};

struct DosOverlaySlot {
    uint32_t seglist, overlay_table, overlay_size, hunk_table, hunk_size, handle;
};

struct DosCommand {
    uint32_t seglist, stack, stack_size, args, args_size, input, output;
};

struct DosState {
    uint8_t started;
    uint8_t cli_ended;
    uint8_t workbench;
    int8_t script_drive;
    uint32_t script_block;
    uint32_t script_position;
    DosHandleSlot slots[DOS_SLOTS];
    DosAssign assigns[DOS_ASSIGNS];
    int32_t assign_count;
    char drive_volume[4][32];
    DosVolume volumes[DOS_VOLUMES];
    int32_t volume_count;
    DosOverlaySlot overlays[DOS_OVERLAYS];
    uint32_t cli_process;
    uint32_t cli_struct;
    DosCommand command;
    uint32_t ports[4];
    uint32_t delay_wake;
    uint64_t clock_base;   // ticks of 1/50 s
    uint32_t clock_frame;
};

// Writes the library base, resident tag, RootNode and DosInfo (at build).
void hle_dos_build(Machine* m);
// Returned with D1 = D0; jumped for Delay, which waits.
HleResult hle_dos_call(Machine* m, uint32_t offset);
void hle_dos_mount(Machine* m);
int hle_dos_packet(Machine* m, uint32_t port, uint32_t message);
int hle_dos_delay_wait(Machine* m);
bool hle_dos_running(Machine* m);
uint32_t hle_dos_loadseg(Machine* m, const char* name);
void hle_dos_time(Machine* m, uint32_t* seconds, uint32_t* micros);

// Pieces of the dos start that the boot runs: the device nodes DF0-DF3 with
// their handler ports (0, or -1 after a fatal), the console's handle in
// slot 0 (its FileHandle BPTR, 0 when memory ran out), the clock base from
// DF0's volume date, and an assign with its node (0 or -1).
int hle_dos_make_drives(Machine* m);
uint32_t hle_dos_make_console(Machine* m);
void hle_dos_start_clock(Machine* m);
int hle_dos_add_assign(Machine* m, const char* name, int drive, uint32_t block);

// Internal operations shared by the dos units.
uint32_t dos_process(Machine* m);
void dos_set_ioerr(Machine* m, uint32_t code);
const uint8_t* dos_image(Machine* m, int drive);
// Copies a name from Amiga memory into out[256]; false after the fatal.
bool dos_copy_name(Machine* m, uint32_t address, char* out);
int dos_resolve(Machine* m, const char* path, int* drive, uint32_t* block);
uint32_t dos_open(Machine* m, const char* path, const char* caller);
uint32_t dos_handle(Machine* m, int drive, uint32_t header, uint32_t size);
// Slot of a valid handle, or -1 after the fatal.
int dos_slot(Machine* m, uint32_t handle);
void dos_close(Machine* m, uint32_t handle);
uint32_t dos_lock(Machine* m, int drive, uint32_t block, uint32_t access);
uint32_t dos_node(Machine* m, uint32_t type, const char* name, uint32_t lock);
int dos_lock_drive(Machine* m, uint32_t lock);
void dos_unloadseg(Machine* m, uint32_t seglist);
uint32_t dos_hunk_read(Machine* m, int slot, uint8_t* dest, uint32_t count);
// The calls, entered from the library's table.
HleResult dos_open_call(Machine* m);
HleResult dos_close_call(Machine* m);
HleResult dos_read(Machine* m);
HleResult dos_write(Machine* m);
HleResult dos_seek(Machine* m);
HleResult dos_loadseg_call(Machine* m);
HleResult dos_unloadseg_call(Machine* m);
HleResult dos_is_interactive(Machine* m);
HleResult dos_lock_call(Machine* m);
HleResult dos_unlock_call(Machine* m);
HleResult dos_duplock_call(Machine* m);
HleResult dos_examine(Machine* m);
HleResult dos_current_dir(Machine* m);
