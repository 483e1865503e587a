// Controllers: opened as gamepads when SDL knows their layout, else as
// plain joysticks; each is given a port when it arrives. A controller's
// bits are read from its current state every frame, so one that is
// unplugged leaves nothing held behind.
#include "host/platform/pad.h"

#include <cstdio>
#include <cstdlib>

#include "host/config/bindings.h"
#include "runtime/game.h"

// Holds the open controllers in one growable array and turns their live state into joystick port
// bits. sdl_pad_event adds and removes entries as SDL reports devices; sdl_pad_joystick polls the
// entries of one slot and ORs their bits, where 0x01 is up, 0x02 down, 0x04 left, 0x08 right and
// 0x10 a plain joystick's button. Entries stay packed at the front but can change places, so an
// index or pointer from sdl_pad_get holds only until the next add, removal or quit.
static Pad* pads;
static int pad_count, pad_room;

void sdl_pad_init() {
    if (!game_def.joysticks) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) < 0)
        std::fprintf(stderr, "SDL_InitSubSystem(gamepad): %s\n", SDL_GetError());
}

static void pad_added(int device) {
    SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device);
    // A controller already in the array is not opened a second time. The instance id identifies it
    // for as long as it stays connected, whereas device indexes can shift.
    for (int i = 0; i < pad_count; i++)
        if (pads[i].id == id) return;
    bool port2_taken = false, port1_taken = false;
    for (int i = 0; i < pad_count; i++) {
        if (pads[i].slot == 1) port2_taken = true;
        if (pads[i].slot == 0) port1_taken = true;
    }
    // With two ports the first controller gets slot 1, the second slot 0, and a third shares slot
    // 1. If the only pad in slot 1 leaves, the next arrival takes that slot again. With a single
    // port everyone goes to slot 1.
    int slot = (!port2_taken || game_def.joysticks <= 1 || (port1_taken && port2_taken)) ? 1 : 0;
    Pad p = {id, nullptr, nullptr, slot};
    if (SDL_IsGameController(device))
        p.gamepad = SDL_GameControllerOpen(device);
    else
        p.joystick = SDL_JoystickOpen(device);
    if (!p.gamepad && !p.joystick) {
        std::fprintf(stderr, "controller %u: %s\n", unsigned(id), SDL_GetError());
        return;
    }
    if (pad_count == pad_room) {
        int room = pad_room ? pad_room * 2 : 4;
        // realloc leaves the old array intact when it fails, so only the new controller is closed
        // and given up.
        Pad* grown = static_cast<Pad*>(std::realloc(pads, sizeof(Pad) * size_t(room)));
        if (!grown) {
            if (p.gamepad) SDL_GameControllerClose(p.gamepad);
            if (p.joystick) SDL_JoystickClose(p.joystick);
            return;
        }
        pads = grown;
        pad_room = room;
    }
    pads[pad_count++] = p;
    const char* name = p.gamepad ? SDL_GameControllerName(p.gamepad) : SDL_JoystickName(p.joystick);
    std::printf("controller: %s (%s), player %d in port %d\n", name ? name : "unnamed",
                p.gamepad ? "gamepad" : "joystick", 2 - slot, slot + 1);
    std::fflush(stdout);
}

static void pad_close(Pad& p) {
    if (p.gamepad) SDL_GameControllerClose(p.gamepad);
    if (p.joystick) SDL_JoystickClose(p.joystick);
}

static void pad_removed(SDL_JoystickID id) {
    for (int i = 0; i < pad_count; i++) {
        if (pads[i].id != id) continue;
        pad_close(pads[i]);
        // The last entry fills the gap, which keeps the array packed without shifting the rest.
        pads[i] = pads[--pad_count];
        return;
    }
}

int sdl_pad_event(const SDL_Event* e) {
    if (e->type == SDL_JOYDEVICEADDED) {
        if (game_def.joysticks) pad_added(e->jdevice.which);
        return 1;
    }
    if (e->type == SDL_JOYDEVICEREMOVED) {
        // The field which is an instance id here, but a device index in the added event.
        pad_removed(e->jdevice.which);
        return 1;
    }
    return 0;
}

static int stick_bits(int x, int y) {
    int bits = 0;
    // About half deflection counts: -16384 sets left and 16383 sets right, while -16383 and 16382
    // still read as centred.
    if (x < -16383) bits |= 0x04;
    if (x > 16382) bits |= 0x08;
    if (y < -16383) bits |= 0x01;
    if (y > 16382) bits |= 0x02;
    return bits;
}

static int pad_bits(const Pad& p) {
    if (p.gamepad) {
        SDL_GameController* g = p.gamepad;
        int bits = stick_bits(SDL_GameControllerGetAxis(g, SDL_CONTROLLER_AXIS_LEFTX),
                              SDL_GameControllerGetAxis(g, SDL_CONTROLLER_AXIS_LEFTY));
        if (SDL_GameControllerGetButton(g, SDL_CONTROLLER_BUTTON_DPAD_UP)) bits |= 0x01;
        if (SDL_GameControllerGetButton(g, SDL_CONTROLLER_BUTTON_DPAD_DOWN)) bits |= 0x02;
        if (SDL_GameControllerGetButton(g, SDL_CONTROLLER_BUTTON_DPAD_LEFT)) bits |= 0x04;
        if (SDL_GameControllerGetButton(g, SDL_CONTROLLER_BUTTON_DPAD_RIGHT)) bits |= 0x08;
        return bits | sdl_bindings_gamepad(g);
    }
    SDL_Joystick* j = p.joystick;
    int bits = 0;
    if (SDL_JoystickNumAxes(j) >= 2) bits = stick_bits(SDL_JoystickGetAxis(j, 0), SDL_JoystickGetAxis(j, 1));
    if (SDL_JoystickNumHats(j) > 0) {
        Uint8 hat = SDL_JoystickGetHat(j, 0);
        if (hat & SDL_HAT_UP) bits |= 0x01;
        if (hat & SDL_HAT_DOWN) bits |= 0x02;
        if (hat & SDL_HAT_LEFT) bits |= 0x04;
        if (hat & SDL_HAT_RIGHT) bits |= 0x08;
    }
    // Every button sets the same bit, since a plain joystick comes with no known layout.
    for (int b = 0; b < SDL_JoystickNumButtons(j); b++)
        if (SDL_JoystickGetButton(j, b)) bits |= 0x10;
    return bits;
}

int sdl_pad_joystick(int slot) {
    int bits = 0;
    for (int i = 0; i < pad_count; i++)
        if (pads[i].slot == slot) bits |= pad_bits(pads[i]);
    return bits;
}

int sdl_pad_count() { return pad_count; }
const Pad* sdl_pad_get(int i) { return i >= 0 && i < pad_count ? &pads[i] : nullptr; }

void sdl_pad_quit() {
    for (int i = 0; i < pad_count; i++) pad_close(pads[i]);
    std::free(pads);
    pads = nullptr;
    pad_count = pad_room = 0;
}
