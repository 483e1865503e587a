// exec.library's internal helpers shared by its source files.
#pragma once
#include <cstdint>
#include <string>

#include "runtime/kickstart/core/hle.h"

struct Machine;

// The running task is ExecBase's ThisTask: the boot's Task, then the
// Initial CLI's Process once dos has started.
uint32_t hle_this_task(Machine* m);
inline uint32_t task_sigalloc(Machine* m) { return hle_this_task(m) + TC_SIGALLOC; }
inline uint32_t task_sigwait(Machine* m) { return hle_this_task(m) + TC_SIGWAIT; }
inline uint32_t task_sigrecvd(Machine* m) { return hle_this_task(m) + TC_SIGRECVD; }

// What dos offers exec once it runs: OpenLibrary answers "dos.library" and
// loads disk libraries through LoadSeg, and PutMsg hands a packet to a
// drive's handler. exec sits below dos and names none of its code; dos
// defines this table (dos/dos.cpp).
struct HleExecDos {
    bool (*running)(Machine* m);
    // 1 when the message went to one of dos's handler ports and was served.
    int (*packet)(Machine* m, uint32_t port, uint32_t message);
    // LoadSeg by name: segment list BPTR, or 0.
    uint32_t (*loadseg)(Machine* m, const char* name);
};
extern const HleExecDos hle_exec_dos;

// exec's Wait loop, internal entry 0x428: 1 while still blocked.
int hle_exec_wait_loop(Machine* m);

uint32_t hle_exec_avail(Machine* m, uint32_t requirements);
// First node after start (a list header or a node) named name, or 0.
uint32_t hle_exec_find_name(Machine* m, uint32_t start, const char* name);
HleResult hle_exec_open_library(Machine* m, uint32_t name, uint32_t version);
HleResult hle_exec_open_device(Machine* m);
HleResult hle_exec_set_function(Machine* m);
HleResult hle_exec_raw_do_fmt(Machine* m);
// The I/O calls DoIO and WaitIO.
HleResult hle_exec_do_io(Machine* m, uint32_t io);
HleResult hle_exec_wait_io(Machine* m, uint32_t io);
// RawDoFmt's formatting: the text (at most 1023 characters) and the data
// stream pointer after the last argument.
uint32_t hle_fmt(Machine* m, uint32_t format, uint32_t data, std::string* text);
inline int32_t hle_sext8(uint32_t v) { return int32_t(int8_t(v & 0xFF)); }
