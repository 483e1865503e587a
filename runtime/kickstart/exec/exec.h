// exec.library's internal helpers shared by its source files.
#pragma once
#include <cstdint>
#include <string>

struct Machine;

constexpr uint32_t EXEC_LIBLIST = 0xC00276 + 378;
constexpr uint32_t EXEC_DEVLIST = 0xC00276 + 350;
constexpr uint32_t EXEC_PORTLIST = 0xC00276 + 392;
constexpr uint32_t EXEC_SEMLIST = 0xC00276 + 532;
// The running task is ExecBase's ThisTask: the boot's Task, then the
// Initial CLI's Process once dos has started.
uint32_t hle_this_task(Machine* m);
// Task fields: tc_SigAlloc 18, tc_SigWait 22, tc_SigRecvd 26.
inline uint32_t task_sigalloc(Machine* m) { return hle_this_task(m) + 18; }
inline uint32_t task_sigwait(Machine* m) { return hle_this_task(m) + 22; }
inline uint32_t task_sigrecvd(Machine* m) { return hle_this_task(m) + 26; }

uint32_t hle_exec_avail(Machine* m, uint32_t requirements);
// First node after start (a list header or a node) named name, or 0.
uint32_t hle_exec_find_name(Machine* m, uint32_t start, const char* name);
int hle_exec_open_library(Machine* m, uint32_t name, uint32_t version);
int hle_exec_open_device(Machine* m);
int hle_exec_set_function(Machine* m);
int hle_exec_raw_do_fmt(Machine* m);
// The I/O calls: DoIO, SendIO, CheckIO, WaitIO; 0 done, 1 parked.
int hle_exec_do_io(Machine* m, uint32_t io);
int hle_exec_wait_io(Machine* m, uint32_t io);
// RawDoFmt's formatting: the text (at most 1023 characters) and the data
// stream pointer after the last argument.
uint32_t hle_fmt(Machine* m, uint32_t format, uint32_t data, std::string* text);
inline int32_t hle_sext8(uint32_t v) { return int32_t(int8_t(v & 0xFF)); }
