// Game controllers: gamepads and plain joysticks as SDL reports them,
// assigned to the Amiga's joystick ports as they arrive, and read into port
// bytes each frame.
#pragma once
#include <SDL.h>

#include <cstdint>

struct Pad {
    SDL_JoystickID id;
    SDL_GameController* gamepad; // or nullptr for a plain joystick
    SDL_Joystick* joystick;      // the plain joystick, or nullptr
    int slot;                    // port index: 1 the Amiga's port 2, 0 its port 1
};

// Opens SDL's controller subsystem when the game uses joysticks.
void sdl_pad_init();
// Joystick device added or removed: 1 when the event was one of those.
int sdl_pad_event(const SDL_Event* event);
// The port byte of every controller in the slot, ORed.
int sdl_pad_joystick(int slot);
int sdl_pad_count();
const Pad* sdl_pad_get(int i);
// Closes every controller (the end of the window mode).
void sdl_pad_quit();
