// The hooks that the framework calls in the libraries and devices: builders run at boot, per-frame work, device I/O entries and the
// internal entries of the trap region.
#pragma once
#include <cstdint>

struct Machine;

// Builders, in the order the boot runs them.
void hle_gfx_build(Machine* m);
void hle_layers_build(Machine* m);
void hle_audio_build(Machine* m);
void hle_int_build(Machine* m);
void hle_res_build(Machine* m);
void hle_dos_build(Machine* m);

// The vertical-blank server's work, in this order.
void hle_gfx_vblank(Machine* m);
void hle_input_vblank(Machine* m);
void hle_int_vblank(Machine* m);
void hle_timer_vblank(Machine* m);

// input.device.
void hle_input_open(Machine* m);
void hle_input_io(Machine* m, uint32_t io);
// Queues one InputEvent (dropped when 16 wait or the device is not open).
void hle_input_event(Machine* m, uint32_t cls, uint32_t code, int x, int y);
void hle_input_key(Machine* m, uint32_t serial);
bool hle_input_pending(Machine* m);
void hle_input_take(Machine* m);

// intuition's input handler.
void hle_int_input(Machine* m);

// audio.device.
int32_t hle_audio_open(Machine* m, uint32_t io);
int hle_audio_io(Machine* m, uint32_t io);
void hle_audio_abort(Machine* m, uint32_t io);
void hle_audio_interrupt(Machine* m, uint32_t channel);

// trackdisk.device.
extern const uint32_t hle_td_units[4];
void hle_td_io(Machine* m, uint32_t io);
// A disk went in or out of a drive after boot: count the change.
void hle_td_disk_changed(Machine* m, int drive);

// dos.library.
void hle_dos_boot(Machine* m);
void hle_dos_cli_return(Machine* m);
void hle_dos_mount(Machine* m);
// Internal entry 0x424: 1 while Delay still waits.
int hle_dos_delay_wait(Machine* m);
// Whether dos has started (OpenLibrary answers "dos.library" from then on).
bool hle_dos_running(Machine* m);
