// Key and controller bindings: host keys and gamepad buttons bound to
// commands (the six joystick commands of port 2, the game's own commands,
// each pressing one Amiga key, and the host's fast-forward and mute), kept in
// settings.ini under "bind" and "bind_pad".
#pragma once
#include <SDL.h>

#include <cstdint>

// Key codes: an SDL scancode (1-511) for a keyboard key, BIND_PAD + an SDL
// game controller button for a gamepad button.
constexpr int BIND_PAD = 512;
constexpr int BIND_MAX = 32;

// Commands 0-5 are the joystick of port 2; 6 + i is row i of the game's
// command table; the last bindable ones are the host's: fast-forward held,
// fast-forward toggled, mute, and rewind held.
enum {
    CMD_JOY_UP,
    CMD_JOY_DOWN,
    CMD_JOY_LEFT,
    CMD_JOY_RIGHT,
    CMD_JOY_FIRE,
    CMD_JOY_FIRE2,
    CMD_GAME,
};

// The fast-forward key: not an Amiga key in the built-in map, so binding it
// by default takes nothing from a game.
constexpr int BIND_FAST_DEFAULT = SDL_SCANCODE_GRAVE;

struct BindPair {
    uint16_t key;     // key code
    uint16_t command;
};

// Set while a bound keyboard key of a joystick command (or fast-forward)
// is held, by scancode.
extern uint8_t bind_held[512];

// The bindable commands run from first to end (exclusive): the joystick
// commands only when the game uses a joystick, then the game's commands,
// then the host's.
int sdl_commands_first();
int sdl_commands_end();
// The fast-forward command (always bindable, keyboard only).
int sdl_command_fast();
// The host's toggles: fast-forward on or off, the sound muted or not
// (keyboard only, no key by default).
int sdl_command_fast_toggle();
int sdl_command_mute();
// Rewind, held (keyboard only; Backspace by default).
int sdl_command_rewind();
const char* sdl_command_label(int command);
// The identifier stored in settings.ini ("joy_up", a game command's name,
// "fast_forward", "fast_forward_toggle", "mute", "rewind"), or nullptr outside the
// commands.
const char* sdl_command_id(int command);
// True when the command takes gamepad buttons (the joystick commands).
bool sdl_command_pad(int command);

// The table, in order.
int sdl_bindings_count();
// The pair at index i, or nullptr.
const BindPair* sdl_bindings_get(int i);
// Binds key to command (replacing the key's old command); stores the table.
// -1 and no change for a refused pair or a full table.
int sdl_bindings_add(int key, int command);
// Unbinds key (no change when it is not bound); stores the table.
void sdl_bindings_remove(int key);
// Back to the defaults; stores the table.
void sdl_bindings_reset();
// The display name of a key code: SDL's scancode name ("Key %d" when it has
// none) or "Pad A", "Pad back" ...
void sdl_bindings_name(int key, char* buffer, int size);
// 1 when a gamepad button may be bound (not the guide button, not the D-pad).
int sdl_bindings_pad_button(int button);

// Loads the table from "bind" and "bind_pad" once settings.ini is loaded;
// a bad value is reported and its rest replaced by that kind's defaults.
void sdl_bindings_apply();

// The command bound to a keyboard scancode, or -1.
int sdl_bindings_command(int scancode);
// A key event that reaches the machine: 1 when it belongs to a joystick
// command or a host command (consumed), else 0.
int sdl_bindings_key(int scancode, int down);
// The Amiga key of the game command bound to scancode, or -1.
int sdl_bindings_amiga_key(int scancode);
// Drops every held key (the menu opened).
void sdl_bindings_release();
// The port-2 bits of the keys held, or pressed since the last frame.
int sdl_bindings_joystick();
// A frame has read the joystick: keys pressed and already released count no
// more.
void sdl_bindings_frame_done();
// 1 while a fast-forward key is held.
int sdl_bindings_fast();
// 1 while a rewind key is held.
int sdl_bindings_rewind();
// The bits of the pad buttons bound on this gamepad that are pressed.
int sdl_bindings_gamepad(SDL_GameController* pad);
