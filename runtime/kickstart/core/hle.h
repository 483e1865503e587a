// The Kickstart replacement's framework: trap addresses, the continuation
// stack that lets native code call 68000 code and resume, the per-library
// call counters, and the Amiga-memory and list helpers every library uses.
#pragma once
#include <cstddef>
#include <cstdint>

#include "runtime/kickstart/dos/dos.h"
#include "runtime/kickstart/os/fields.h"

struct Machine;

constexpr int HLE_LIBS = 8;
constexpr int HLE_SLOTS = 256;
constexpr int HLE_FRAMES = 8;
constexpr int HLE_SOFTS = 16;
constexpr int HLE_STUBS = 7;
constexpr int HLE_INPUT_SLOTS = 16;  // input.device's queued events

constexpr uint32_t HLE_TRAP_BASE = 0xF00000;
constexpr uint32_t HLE_TRAP_END = 0xF20000;
constexpr uint32_t HLE_INTERNAL = 0xF0F000;  // library 15's page: exception vectors, then the entries

// The internal entries: trap addresses that only the system built at boot
// jumps to or stores. One row each gives the constant HLE_<name> (at
// HLE_INTERNAL + offset), the handler hle_dispatch runs for it and the name
// hle_call_name reports. A handler answers 1 while it blocks (PC unchanged)
// and 0 once PC is set; a row without one is only a marker, never jumped to.
#define HLE_INTERNAL_ENTRIES(X)                                                                       \
    X(BOOT_RETURN, 0x400, entry_boot_return)      /* the boot block returns: the boot hook */       \
    X(SERVER_MARK, 0x404, nullptr)                /* iv_Code of a level served by a chain */        \
    X(WAITTOF, 0x408, entry_waittof)              /* WaitTOF blocks until the next frame */         \
    X(CONTINUE, 0x40C, entry_continue)            /* 68000 code called by native code returns */    \
    X(VBLANK_SERVER, 0x410, entry_vblank_server)  /* the system's vertical-blank server */          \
    X(CIAA_SERVER, 0x414, entry_ciaa_server)      /* CIA-A's server: the keyboard */                \
    X(CIAB_SERVER, 0x418, entry_ciab_server)      /* CIA-B's server */                              \
    X(DOS_INIT, 0x41C, entry_dos_init)            /* dos.library's resident init */                 \
    X(CLI_RETURN, 0x420, entry_cli_return)        /* a command run by the startup CLI returns */    \
    X(DELAY_WAIT, 0x424, hle_dos_delay_wait)      /* Delay blocks until its tick */                 \
    X(WAIT_LOOP, 0x428, hle_exec_wait_loop)       /* Wait blocks until a signal arrives */          \
    X(INT_HANDLER, 0x42C, entry_int_handler)      /* intuition's input handler */                   \
    X(AUDIO_INT, 0x430, entry_audio_int)          /* audio.device's channel interrupts */

#define HLE_ENTRY_CONSTANT(name, offset, run) constexpr uint32_t HLE_##name = HLE_INTERNAL + (offset);
HLE_INTERNAL_ENTRIES(HLE_ENTRY_CONSTANT)
#undef HLE_ENTRY_CONSTANT
constexpr uint32_t HLE_ENTRIES_START = 0x400;  // offsets below are exception vectors

// Library numbers: bits 12-16 of a trap address say whose vector it is.
// 8 to 14 are the stubs of libraries opened from disk; 15 holds the
// exception vectors and the internal entries; 16 and up are resources and
// the other devices.
enum HleLibrary : uint32_t {
    HLE_LIB_EXEC = 0, HLE_LIB_GFX = 1, HLE_LIB_TD = 2, HLE_LIB_INPUT = 3, HLE_LIB_INTUITION = 4,
    HLE_LIB_DOS = 5, HLE_LIB_LAYERS = 6, HLE_LIB_AUDIO = 7, HLE_LIB_EXPANSION = 8, HLE_LIB_STUB = 8,
    HLE_LIB_INTERNAL = 15, HLE_LIB_RESOURCE = 16,
};
// The full name of library number n ("exec.library"), or "" when none.
const char* hle_library_name(uint32_t number);
// The name of the call at offset in library number n ("OpenLibrary"), known
// or not implemented alike, or of an internal entry ("WAITTOF"), or null
// when the offset names none.
const char* hle_call_name(uint32_t number, uint32_t offset);

// Fixed addresses of the system built at boot.
constexpr uint32_t HLE_EXEC_BASE = 0xC00276;
constexpr uint32_t HLE_GFX_BASE = 0xC0228E;
constexpr uint32_t HLE_TD_BASE = 0xC02A24;
constexpr uint32_t HLE_INPUT_BASE = 0xC02E24;
constexpr uint32_t HLE_INTUITION_BASE = 0xC032D4;
constexpr uint32_t HLE_EXPANSION_BASE = 0xC03496;
constexpr uint32_t HLE_DOS_BASE = 0xC0381E;
constexpr uint32_t HLE_AUDIO_BASE = 0xC03924;
constexpr uint32_t HLE_LAYERS_BASE = 0xC03A2E;
constexpr uint32_t HLE_TASK = 0xC01570;
constexpr uint32_t HLE_BOOT_IO = 0xC014E2;
constexpr uint32_t HLE_BOOT_PORT = 0xC02D00;
constexpr uint32_t HLE_DOS_ROMTAG = 0xC03700;
// ExecBase's lists.
constexpr uint32_t EXEC_LIBLIST = HLE_EXEC_BASE + EB_LIBLIST;
constexpr uint32_t EXEC_DEVLIST = HLE_EXEC_BASE + EB_DEVICELIST;
constexpr uint32_t EXEC_PORTLIST = HLE_EXEC_BASE + EB_PORTLIST;
constexpr uint32_t EXEC_SEMLIST = HLE_EXEC_BASE + EB_SEMAPHORELIST;
// ExecBase's ThisTask: the running task.
constexpr uint32_t EXEC_THISTASK = HLE_EXEC_BASE + EB_THISTASK;
// ExecBase's IntVects entry of INTREQ bit n.
constexpr uint32_t hle_int_vector(uint32_t bit) { return HLE_EXEC_BASE + EB_INTVECTS + IV_SIZE * bit; }

// Node types.
enum : uint8_t {
    NT_TASK = 1, NT_INTERRUPT = 2, NT_DEVICE = 3, NT_MSGPORT = 4, NT_MESSAGE = 5, NT_FREEMSG = 6,
    NT_REPLYMSG = 7, NT_RESOURCE = 8, NT_LIBRARY = 9, NT_MEMORY = 10, NT_SOFTINT = 11, NT_SIGNALSEM = 15,
};

// input.device's own state beside the event count: the device opens once,
// and the mouse is compared with what was last reported.
struct HleInput {
    uint8_t open;
    uint8_t last_x, last_y;         // mouse counters at the last report
    uint8_t last_left, last_right;  // button states at the last report
    uint16_t qualifier;             // shift, control, alt and command keys held
};

// audio.device: per channel its allocation and its queue of writes, the
// head playing; keys are handed out from one counter.
constexpr int HLE_AUDIO_QUEUE = 8;
struct HleAudioChannel {
    uint32_t queue[HLE_AUDIO_QUEUE];  // write requests in arrival order
    int32_t count;
    uint32_t started;      // cycles begun by the head request
    uint16_t key;
    uint8_t allocated;
    int8_t pri;            // the allocating request's ln_Pri, kept for stealing later
    uint8_t next_loaded;   // the second request's buffer is already in AUDxLC/AUDxLEN
    uint8_t finish;        // a synchronous ADCMD_FINISH waits for the cycle's end
};
struct HleAudio {
    HleAudioChannel ch[4];
    uint16_t next_key;
};

// What a continuation resumes when the 68000 code it called returns. Save
// states hold these numbers, so they stay as they are: 5 and 6 belonged to
// kinds since retired, and a state holding them is refused.
enum HleFrameKind : uint32_t {
    HLE_FRAME_INTERRUPT = 0,  // a handler returned: end the interrupt
    HLE_FRAME_SERVERS = 1,    // the next server of a chain
    HLE_FRAME_SOFT = 2,       // the next pending software interrupt
    HLE_FRAME_INPUT = 3,      // the next input handler
    HLE_FRAME_LIB_OPEN = 4,   // OpenLibrary's next phase
    HLE_FRAME_FMT = 7,        // RawDoFmt's PutChProc returned
};

// The records below are one continuation's words as save states hold them:
// each is nine longs, and a field keeps its place whatever the kind, so
// unused places stay where they are.

// The four interrupt kinds: one interrupt's life, from its handler or
// servers through software interrupts to the input handlers it may pass
// on to; the interrupted registers come back at its end.
struct HleIrqFrame {
    uint32_t level;  // the processor level entered, 1-6
    uint32_t bit;    // the INTREQ bit served
    uint32_t node;   // the Interrupt node running (servers, soft, input)
    uint32_t d0, d1, a0, a1, a5, a6;
};
// OpenLibrary: phase 0 resumes after the init routine, 1 after Open.
struct HleOpenFrame {
    uint32_t phase;
    uint32_t unused1;
    uint32_t base;
    uint32_t version;  // the version asked for
    uint32_t a6;       // the caller's, given back
    uint32_t unused2[4];
};
// RawDoFmt hands PutChProc the formatted text one character at a time.
struct HleFmtFrame {
    uint32_t unused1[2];
    uint32_t data;    // the caller's A3, given back
    uint32_t buffer;  // the formatted text, freed at the end
    uint32_t next;    // the next character's index
    uint32_t count;   // characters with the NUL
    uint32_t end;     // D0 to answer: past the last argument used
    uint32_t putch;   // PutChProc
    uint32_t unused2;
};

struct HleFrame {
    uint32_t kind;  // an HleFrameKind; it says which record holds
    union {
        HleIrqFrame irq;
        HleOpenFrame open;
        HleFmtFrame fmt;
    };
};
static_assert(sizeof(HleIrqFrame) == 36 && sizeof(HleOpenFrame) == 36 && sizeof(HleFmtFrame) == 36,
              "a continuation's words keep their places in save states");
static_assert(sizeof(HleFrame) == 40 && offsetof(HleFrame, irq.node) == 12 && offsetof(HleFrame, irq.a6) == 36 &&
                  offsetof(HleFrame, open.a6) == 20 && offsetof(HleFrame, fmt.data) == 12 &&
                  offsetof(HleFrame, fmt.putch) == 32,
              "a continuation's words keep their places in save states");

struct HleState {
    HleFrame frames[HLE_FRAMES];
    int32_t depth;
    uint32_t soft[HLE_SOFTS];  // pending software interrupts, oldest first
    int32_t soft_count;
    // Calls per library and vector slot (offset / 6); kept across resets.
    uint32_t calls[HLE_LIBS][HLE_SLOTS];
    uint32_t stubs[HLE_STUBS];
    int32_t stub_count;
    int32_t input_events;
    int32_t input_delivering;
    HleInput input;
    uint32_t waittof_frame;
    uint32_t wait_mask;
    uint32_t wait_port;
    uint32_t wait_io;
    uint8_t td_motor;  // one motor flag serves every drive
    DosState dos;
    HleAudio audio;
    uint32_t int_ticks;  // intuition's INTUITICKS message not yet replied, or 0
};

// Amiga memory through the memory map, big-endian.
uint32_t hle_r8(Machine* m, uint32_t a);
uint32_t hle_r16(Machine* m, uint32_t a);
uint32_t hle_r32(Machine* m, uint32_t a);
void hle_w8(Machine* m, uint32_t a, uint32_t v);
void hle_w16(Machine* m, uint32_t a, uint32_t v);
void hle_w32(Machine* m, uint32_t a, uint32_t v);
// 0 when the Amiga C string equals text, NUL included; 1 otherwise.
int hle_strcmp(Machine* m, uint32_t a, const char* text);
uint32_t hle_string(Machine* m, uint32_t a, const char* text);
// Copies at most 63 characters and a NUL into buffer[64].
void hle_name(Machine* m, uint32_t a, char* buffer);

// Counts one step of a walk along links in Amiga memory, which the game
// can corrupt into a loop: past more nodes than RAM can hold it stops the
// run ("the list at %06X does not end") and answers false.
bool hle_walk(Machine* m, uint32_t* steps, uint32_t list);

// Exec lists and messages in Amiga memory.
void hle_new_list(Machine* m, uint32_t list, uint8_t type);
void hle_add_head(Machine* m, uint32_t list, uint32_t node);
void hle_add_tail(Machine* m, uint32_t list, uint32_t node);
void hle_remove(Machine* m, uint32_t node);
uint32_t hle_rem_head(Machine* m, uint32_t list);
void hle_enqueue(Machine* m, uint32_t list, uint32_t node);
void hle_put_msg(Machine* m, uint32_t port, uint32_t message);

void hle_jump_table(Machine* m, uint32_t base, uint32_t neg_size, int number);
void hle_build(Machine* m);
// 1 when the trap is blocked (PC unchanged), 0 when PC has been set.
int hle_dispatch(Machine* m);
// What the boot block's return runs: boot registers it, so that this layer
// need not know the boot.
using HleBootHook = void (*)(Machine* m);
void hle_set_boot_hook(HleBootHook hook);
// One internal entry's row: its offset in HLE_INTERNAL's page, its name and
// its handler (nullptr for a marker).
struct HleEntry {
    uint32_t offset;
    const char* name;
    int (*run)(Machine* m);
};
// The row at offset, or nullptr; and the whole table.
const HleEntry* hle_internal_entry(uint32_t offset);
const HleEntry* hle_internal_entries(int* count);
void hle_call(Machine* m, const HleFrame* frame, uint32_t address);
void hle_end(Machine* m, HleFrame* frame);
void hle_next_soft(Machine* m, HleFrame* frame);
// Pops the return address from A7 into PC, as an RTS.
void hle_rts(Machine* m);
// Pushes a long on the active stack.
void hle_push32(Machine* m, uint32_t v);

// What a library call did.
enum HleResult : int {
    HLE_NOT_IMPLEMENTED = -1,
    HLE_RETURNED = 0,  // done: the dispatcher returns to the caller as RTS does
    HLE_JUMPED = 1,    // PC is set: 68000 code runs next, or a wait entry blocks
};

// One library's calls, found by vector offset.
struct HleCall {
    uint32_t offset;
    const char* name;
    HleResult (*run)(Machine* m);
};
#define HLE_CALL(lib, name, run) {lib##_##name, #name, run}
// Runs the call at offset from a table; HLE_NOT_IMPLEMENTED when absent.
HleResult hle_run_call(Machine* m, const HleCall* table, int count, uint32_t offset);
template <int N>
HleResult hle_run_call(Machine* m, const HleCall (&table)[N], uint32_t offset) {
    return hle_run_call(m, table, N, offset);
}

// Library entries.
HleResult hle_exec_call(Machine* m, uint32_t offset);
HleResult hle_gfx_call(Machine* m, uint32_t offset);
HleResult hle_td_call(Machine* m, uint32_t offset);
HleResult hle_in_call(Machine* m, uint32_t offset);
HleResult hle_int_call(Machine* m, uint32_t offset);
HleResult hle_dos_call(Machine* m, uint32_t offset);
HleResult hle_layers_call(Machine* m, uint32_t offset);
HleResult hle_audio_call(Machine* m, uint32_t offset);
HleResult hle_res_call(Machine* m, uint32_t number, uint32_t offset);

// The devices exec serves: OpenDevice finds one by name, the I/O calls by
// io_Device. A new device adds its row to hle_devices (devices/device.cpp).
constexpr int32_t HLE_NO_UNIT = -1000;  // open: the device has no such unit
struct HleDevice {
    const char* name;
    uint32_t base;
    // Opens the unit into io: 0 or an io_Error, or HLE_NO_UNIT.
    int32_t (*open)(Machine* m, uint32_t io, uint32_t unit);
    // Carries the request out: true when it completed, false while it runs on.
    bool (*perform)(Machine* m, uint32_t io);
    void (*abort)(Machine* m, uint32_t io);  // or nullptr: requests complete at once
};
extern const HleDevice hle_devices[];
extern const int hle_device_count;
// The device whose base is at base, or nullptr.
const HleDevice* hle_device_at(uint32_t base);
// io_Device, io_Unit, io_Error and the open count of a device just opened.
void hle_device_opened(Machine* m, uint32_t io, uint32_t base, uint32_t unit);
// Every device's BeginIO and AbortIO, and exec's SendIO and DoIO: carries
// io out and replies to it once complete unless IOF_QUICK; answers whether
// it completed.
bool hle_device_begin_io(Machine* m, const HleDevice* device, uint32_t io);
HleResult hle_device_call(Machine* m, const HleDevice* device, uint32_t offset);

// exec's memory, signals and I/O (used by the other libraries too).
uint32_t hle_alloc(Machine* m, uint32_t size, uint32_t requirements, uint32_t location);
void hle_free(Machine* m, uint32_t address, uint32_t size);
void hle_mem_init(Machine* m);
HleResult hle_wait(Machine* m, uint32_t mask, uint32_t port, uint32_t io);
int hle_begin_io(Machine* m, uint32_t io);
void hle_wait_io(Machine* m, uint32_t io);
void hle_exec_io_done(Machine* m, uint32_t io);
void hle_reply_msg(Machine* m, uint32_t message);
int hle_exec_alloc_signal(Machine* m, int number);
void hle_exec_free_signal(Machine* m, int number);
void hle_exec_lib_continue(Machine* m, HleFrame* frame);
void hle_exec_fmt_continue(Machine* m, HleFrame* frame);

constexpr uint32_t MEMF_PUBLIC = 1;
constexpr uint32_t MEMF_CHIP = 2;
constexpr uint32_t MEMF_FAST = 4;
constexpr uint32_t MEMF_CLEAR = 0x10000;
constexpr uint32_t MEMF_LARGEST = 0x20000;
