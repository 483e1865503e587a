// The one machine record: RAM, 68000 registers, time, chipset, Kickstart
// replacement, disk roles, keyboard queue, picture and error state. A save
// state copies its sections and a reset clears them, so it stays plain data.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/chipset/blitter.h"
#include "runtime/chipset/cia.h"
#include "runtime/chipset/copper.h"
#include "runtime/chipset/denise.h"
#include "runtime/chipset/disk.h"
#include "runtime/chipset/paula.h"
#include "runtime/kickstart/core/hle.h"
#include "runtime/m68k/m68k_regs.h"

#if defined(__GNUC__)
#define AMIGA_PRINTF(f, a) __attribute__((format(printf, f, a)))
#else
#define AMIGA_PRINTF(f, a)
#endif

constexpr uint32_t AMIGA_CHIP_SIZE = 0x80000;
constexpr uint32_t AMIGA_SLOW_BASE = 0xC00000;
constexpr uint32_t AMIGA_SLOW_SIZE = 0x80000;
constexpr uint32_t AMIGA_DISK_SIZE = 901120;
constexpr int AMIGA_ROLES = 8;
constexpr int AMIGA_FRAME_W = 670;
constexpr int AMIGA_FRAME_H = 576;
constexpr int AMIGA_LOADS = 4096;
constexpr int AMIGA_LOG_KEYS = 128;

struct MachineRole {
    uint8_t* image;     // the disk set's 901,120 bytes, or nullptr
    uint8_t* writable;  // the same pointer when the game may write it
    uint8_t dirty;      // written since the last write-back
    uint32_t writes;    // writes since start: rewind goes no further back than the last
};

struct MachineLoad {
    uint8_t unit;
    uint32_t offset;
    uint32_t length;
    uint32_t dest;
};

// Sets a load record field by field, so its padding keeps the zeros of the
// cleared record and save states stay byte for byte the same.
inline void amiga_set_load(MachineLoad* l, int unit, uint32_t offset, uint32_t length, uint32_t dest) {
    l->unit = uint8_t(unit);
    l->offset = offset;
    l->length = length;
    l->dest = dest;
}

using AmigaLogFn = void (*)(const char* text);

struct Machine {
    uint8_t chip[AMIGA_CHIP_SIZE];
    uint8_t slow[AMIGA_SLOW_SIZE];
    CpuState cpu;           // the 68000 core works on it directly
    uint64_t cycles;        // 68000 clocks since boot
    uint64_t insns;
    uint64_t done;          // the chipset has been brought up to here
    uint64_t next_event;    // the CPU need not bring it further before this (not saved)
    uint32_t frame_count;
    uint32_t in_step;       // the core is inside an instruction
    uint8_t started;

    CopperState copper;
    DeniseState denise;
    BlitState blit;
    PaulaState paula;
    CiaState cia_a;
    CiaState cia_b;
    FloppyState floppy;

    HleState hle;

    MachineRole roles[AMIGA_ROLES];
    int8_t drive_role[4];
    MachineLoad loads[AMIGA_LOADS];
    int32_t load_count;
    int32_t load_reads;
    uint32_t access_count;

    uint8_t keys[64];
    int32_t key_head;
    int32_t key_tail;

    int32_t sprites_on;
    int32_t hide_pointer;
    int32_t host_cursor;
    int32_t pointer_valid;
    int32_t pointer_x, pointer_y, pointer_dx, pointer_dy;

    uint32_t hack_values[16];
    uint8_t hack_status[16];
    uint32_t hook_count;
    uint8_t hook_map[65536]; // one bit per even address of chip and slow RAM

    uint32_t frame[AMIGA_FRAME_H][AMIGA_FRAME_W]; // 0x00RRGGBB
    DeniseLine denise_line;  // the display's current line (not saved)

    int32_t fatal;
    char fatal_msg[512];
    const char* fatal_file;  // where the first fatal error was raised, from the source root
    int32_t fatal_line;
    uint32_t log_keys[AMIGA_LOG_KEYS];
    int32_t log_key_count;
    uint32_t log_suppressed;  // messages counted, not printed, once the table was full
    AmigaLogFn log;
};

// Clears the record (it is large: callers pass static storage).
Machine* amiga_init(Machine* buffer);
// Stores the first fatal message and the source file and line that raised
// it; later ones are dropped. Returns -1. Call it as amiga_fatal(m, format, ...).
int amiga_fatal_at(Machine* m, const char* file, int line, const char* format, ...) AMIGA_PRINTF(4, 5);
#define amiga_fatal(m, ...) amiga_fatal_at((m), __FILE__, __LINE__, __VA_ARGS__)
void amiga_logf(Machine* m, const char* format, ...) AMIGA_PRINTF(2, 3);
void amiga_log_once(Machine* m, uint32_t key, const char* format, ...) AMIGA_PRINTF(3, 4);
uint32_t amiga_crc32(const uint8_t* data, size_t length);
void amiga_attach(Machine* m, int role, uint8_t* image, int writable);
