// The binding table: which host key or gamepad button drives which command,
// its defaults, its text form in settings.ini ("bind": "82:joy_up 224:joy_fire",
// "bind_pad": "a:joy_fire"), and the held keys turned into port bits.
#include "host/config/bindings.h"

#include <cstdio>
#include <cstring>

#include "host/app/host.h"
#include "host/config/settings.h"
#include "runtime/game.h"

// Keeps one table of key-to-command pairs and turns key events and pad state into joystick bits,
// Amiga key codes and held host commands. Settings text or the defaults fill the table, and each
// change made through add, remove or reset is written back to the settings. Keyboard events set
// flags by scancode in bind_held and bind_tapped, which the joystick and hold queries then read
// through the table; pad buttons are asked of SDL directly. sdl_bindings_apply needs the settings
// loaded first, and sdl_bindings_frame_done belongs after the frame's joystick read, since it
// clears the taps.
uint8_t bind_held[512];
// Pressed since the last frame: a tap released before the frame still
// reaches the game for that frame (events are read once an iteration, and
// a skipped present puts frames back to back).
uint8_t bind_tapped[512];

// The first bind_count entries are in use. No key occurs twice and each pair has passed pair_ok,
// so a key has one command while a command may have several keys.
static BindPair bind_table[BIND_MAX];
// -1 means not filled yet, which ready() turns into the defaults; 0 is a valid table with nothing
// bound.
static int bind_count = -1;

static const char* const bind_ids[6] = {"joy_up", "joy_down", "joy_left", "joy_right", "joy_fire", "joy_fire2"};
static const char* const bind_labels[6] = {"Joystick up",   "Joystick down", "Joystick left",
                                           "Joystick right", "Joystick fire", "Joystick button 2"};
// Port bits indexed by command number, so the order must match the CMD_JOY_ values, as in the two
// arrays above.
static const uint8_t bind_joy[6] = {0x01, 0x02, 0x04, 0x08, 0x10, 0x20};

static const BindPair bind_defaults[] = {
    {SDL_SCANCODE_UP, CMD_JOY_UP},
    {SDL_SCANCODE_DOWN, CMD_JOY_DOWN},
    {SDL_SCANCODE_LEFT, CMD_JOY_LEFT},
    {SDL_SCANCODE_RIGHT, CMD_JOY_RIGHT},
    {SDL_SCANCODE_RCTRL, CMD_JOY_FIRE},
    {SDL_SCANCODE_LCTRL, CMD_JOY_FIRE},
    {SDL_SCANCODE_SPACE, CMD_JOY_FIRE2},
    {BIND_PAD + SDL_CONTROLLER_BUTTON_A, CMD_JOY_FIRE},
    {BIND_PAD + SDL_CONTROLLER_BUTTON_B, CMD_JOY_FIRE2},
    {BIND_PAD + SDL_CONTROLLER_BUTTON_X, CMD_JOY_FIRE},
    {BIND_PAD + SDL_CONTROLLER_BUTTON_Y, CMD_JOY_FIRE},
};

int sdl_commands_first() { return game_def.joysticks ? 0 : CMD_GAME; }
// The host commands sit right after the game's rows: with 4 game commands they are 10 to 13 and
// the end is 14. The numbers shift with the game, which is why the settings hold identifiers
// instead.
int sdl_command_fast() { return CMD_GAME + int(game_def.command_count); }
int sdl_command_fast_toggle() { return sdl_command_fast() + 1; }
int sdl_command_mute() { return sdl_command_fast() + 2; }
int sdl_command_rewind() { return sdl_command_fast() + 3; }
int sdl_commands_end() { return sdl_command_fast() + 4; }

const char* sdl_command_label(int c) {
    if (c >= 0 && c < CMD_GAME) return bind_labels[c];
    if (c == sdl_command_fast()) return "Fast forward (hold)";
    if (c == sdl_command_fast_toggle()) return "Fast forward (toggle)";
    if (c == sdl_command_mute()) return "Mute (toggle)";
    if (c == sdl_command_rewind()) return "Rewind (hold)";
    if (c >= CMD_GAME && c < sdl_command_fast()) return game_def.command_table[c - CMD_GAME].label;
    return "";
}

const char* sdl_command_id(int c) {
    if (c >= 0 && c < CMD_GAME) return bind_ids[c];
    if (c == sdl_command_fast()) return "fast_forward";
    if (c == sdl_command_fast_toggle()) return "fast_forward_toggle";
    if (c == sdl_command_mute()) return "mute";
    if (c == sdl_command_rewind()) return "rewind";
    if (c >= CMD_GAME && c < sdl_command_fast()) return game_def.command_table[c - CMD_GAME].name;
    return nullptr;
}

bool sdl_command_pad(int c) { return c >= 0 && c < CMD_GAME; }

// SDL numbers the four D-pad directions consecutively, so one range test leaves them all out.
int sdl_bindings_pad_button(int b) {
    // SDL2 names buttons only up to its own count; an unnamed button could
    // not be written to "bind_pad".
    return b >= 0 && b < SDL_CONTROLLER_BUTTON_MAX && b != SDL_CONTROLLER_BUTTON_GUIDE &&
           (b < SDL_CONTROLLER_BUTTON_DPAD_UP || b > SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
}

// The rules every pair must pass, whatever its source.
static bool pair_ok(int key, int command) {
    // In a game without joysticks the range starts at CMD_GAME, so joystick commands are refused,
    // and with them every pad button.
    if (command < sdl_commands_first() || command >= sdl_commands_end()) return false;
    // Scancode 0 is SDL's unknown key and cannot be bound.
    if (key < BIND_PAD) return key >= 1;
    return sdl_command_pad(command) && sdl_bindings_pad_button(key - BIND_PAD);
}

static int find(const BindPair* table, int count, int key) {
    for (int i = 0; i < count; i++)
        if (table[i].key == key) return i;
    return -1;
}

// Appends the defaults of one kind (keyboard or pad) to a list, skipping
// keys already in it.
static void add_defaults(BindPair* table, int* count, bool pad) {
    // A default gives way without a report when the table is full, its key is taken or the pair is
    // not allowed. The order of the pushes therefore sets the priority: joystick keys, then the
    // game's, then the host's.
    auto push = [&](int key, int command) {
        if (*count < BIND_MAX && find(table, *count, key) < 0 && pair_ok(key, command))
            table[(*count)++] = {uint16_t(key), uint16_t(command)};
    };
    for (const BindPair& d : bind_defaults)
        if (game_def.joysticks && (d.key >= BIND_PAD) == pad) push(d.key, d.command);
    // Game and host commands take keyboard keys only, so the pad's share ends here.
    if (pad) return;
    for (uint32_t i = 0; i < game_def.command_count; i++)
        for (uint16_t key : game_def.command_table[i].default_keys)
            if (key) push(key, CMD_GAME + int(i));
    push(BIND_FAST_DEFAULT, sdl_command_fast());
    push(SDL_SCANCODE_BACKSPACE, sdl_command_rewind());
}

static void defaults_all() {
    bind_count = 0;
    add_defaults(bind_table, &bind_count, false);
    add_defaults(bind_table, &bind_count, true);
}

// Lets the table be used before sdl_bindings_apply has run. Once bind_count is 0 or more this does
// nothing, so loaded bindings are not overwritten.
static void ready() {
    if (bind_count < 0) defaults_all();
}

static const char* pad_string(int button) {
    return SDL_GameControllerGetStringForButton(SDL_GameControllerButton(button));
}

// Writes both kinds in table order, giving for instance "82:joy_up 81:joy_down", and saves the
// file only when one of the two values changed.
static void bind_store() {
    char keys[1024] = "", pads[1024] = "";
    size_t kl = 0, pl = 0;
    for (int i = 0; i < bind_count; i++) {
        const BindPair& b = bind_table[i];
        const char* id = sdl_command_id(b.command);
        if (b.key < BIND_PAD) {
            int n = std::snprintf(keys + kl, sizeof keys - kl, "%s%d:%s", kl ? " " : "", b.key, id);
            // snprintf returns the length it wanted, not what fitted. Holding kl at the last byte
            // keeps the remaining size at 1 instead of letting the subtraction wrap round.
            if (n > 0) kl = kl + size_t(n) < sizeof keys ? kl + size_t(n) : sizeof keys - 1;
        } else {
            const char* name = pad_string(b.key - BIND_PAD);
            int n = std::snprintf(pads + pl, sizeof pads - pl, "%s%s:%s", pl ? " " : "", name ? name : "?", id);
            if (n > 0) pl = pl + size_t(n) < sizeof pads ? pl + size_t(n) : sizeof pads - 1;
        }
    }
    int changed = sdl_settings_set("bind", keys);
    // The bitwise form runs the second set even when the first one reported a change, so both
    // values go out in one save.
    changed |= sdl_settings_set("bind_pad", pads);
    if (changed) sdl_settings_save();
}

int sdl_bindings_count() {
    ready();
    return bind_count;
}

// The pointer leads into the live table; a later remove or reset can put another pair in that
// place.
const BindPair* sdl_bindings_get(int i) {
    ready();
    return i >= 0 && i < bind_count ? &bind_table[i] : nullptr;
}

int sdl_bindings_add(int key, int command) {
    ready();
    if (!pair_ok(key, command)) return -1;
    int at = find(bind_table, bind_count, key);
    // A key already bound keeps its position and only changes command, so rebinding still works
    // when the table is full.
    if (at < 0) {
        if (bind_count == BIND_MAX) return -1;
        at = bind_count++;
    }
    bind_table[at] = {uint16_t(key), uint16_t(command)};
    bind_store();
    return 0;
}

void sdl_bindings_remove(int key) {
    ready();
    int at = find(bind_table, bind_count, key);
    if (at < 0) return;
    // Closes the gap and keeps the order: removing index 1 of 5 moves 3 pairs down.
    std::memmove(&bind_table[at], &bind_table[at + 1], sizeof(BindPair) * size_t(bind_count - at - 1));
    bind_count--;
    // Once unbound, the key's release is no longer recorded by sdl_bindings_key, so a flag left
    // set here would stay set and count again if the key were bound later.
    if (key < BIND_PAD && key >= 0) bind_held[key] = 0;
    bind_store();
}

void sdl_bindings_reset() {
    defaults_all();
    sdl_bindings_release();
    bind_store();
}

void sdl_bindings_name(int key, char* buffer, int size) {
    if (size <= 0) return;
    if (key < BIND_PAD) {
        const char* name = SDL_GetScancodeName(SDL_Scancode(key));
        if (name && *name)
            std::snprintf(buffer, size_t(size), "%s", name);
        else
            std::snprintf(buffer, size_t(size), "Key %d", key);
        return;
    }
    const char* name = pad_string(key - BIND_PAD);
    if (!name) name = "?";
    std::snprintf(buffer, size_t(size), "Pad %s", name);
    // "Pad " fills indexes 0 to 3, so index 4 is the button's letter: "Pad a" becomes "Pad A",
    // while longer names such as "back" stay as they are. A size above 5 guarantees that the
    // letter was written.
    if (std::strlen(name) == 1 && size > 5 && buffer[4] >= 'a' && buffer[4] <= 'z') buffer[4] = char(buffer[4] - 32);
}

// The command whose identifier is id, among the bindable ones, or -1.
static int command_of(const char* id) {
    for (int c = sdl_commands_first(); c < sdl_commands_end(); c++)
        if (!std::strcmp(sdl_command_id(c), id)) return c;
    return -1;
}

// Reads one setting into the list; a bad token ends the reading with a
// report and that kind's defaults.
static void load_kind(BindPair* table, int* count, const char* key, bool pad) {
    const char* value = sdl_settings_get(key);
    // A missing setting brings the defaults, but a setting present without tokens leaves this kind
    // unbound.
    if (!value) {
        add_defaults(table, count, pad);
        return;
    }
    const char* p = value;
    for (;;) {
        while (*p == ' ') p++;
        if (!*p) return;
        const char* end = p;
        while (*end && *end != ' ') end++;
        // The search stops at the token's end, so a colon in the next token is not taken for this
        // one's.
        const char* colon = static_cast<const char*>(std::memchr(p, ':', size_t(end - p)));
        // The limits leave room for the closing zero in name[32] and id[64] below.
        bool ok = colon && colon > p && colon - p <= 31 && end - colon - 1 < 64;
        int code = -1, command = -1;
        if (ok) {
            char name[32], id[64];
            std::memcpy(name, p, size_t(colon - p));
            name[colon - p] = 0;
            std::memcpy(id, colon + 1, size_t(end - colon - 1));
            id[end - colon - 1] = 0;
            command = command_of(id);
            if (!pad) {
                ok = name[0] >= '0' && name[0] <= '9';
                long n = 0;
                for (const char* c = name; ok && *c; c++) {
                    ok = *c >= '0' && *c <= '9';
                    n = n * 10 + (*c - '0');
                    // Stops a long run of digits before n can overflow.
                    if (n > 100000) ok = false;
                }
                code = ok ? int(n) : -1;
                if (code >= BIND_PAD) ok = false;
            } else {
                SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(name);
                ok = b != SDL_CONTROLLER_BUTTON_INVALID;
                code = BIND_PAD + int(b);
            }
            // The earlier ok must stay in this test: an invalid pad button is -1, which makes code
            // 511, a valid keyboard code. A key listed twice counts as a bad token, and the
            // BIND_MAX limit is shared by both kinds.
            ok = ok && command >= 0 && pair_ok(code, command) && find(table, *count, code) < 0 && *count < BIND_MAX;
        }
        if (!ok) {
            std::fprintf(stderr, "settings.ini: ignoring %s=%s\n", key, value);
            // Pairs read before the bad token stay and win over the defaults: "82:joy_down x"
            // keeps 82 on joy_down and adds the other default keys around it.
            add_defaults(table, count, pad);
            return;
        }
        table[(*count)++] = {uint16_t(code), uint16_t(command)};
        p = end;
    }
}

void sdl_bindings_apply() {
    BindPair list[BIND_MAX];
    int count = 0;
    load_kind(list, &count, "bind", false);
    load_kind(list, &count, "bind_pad", true);
    std::memcpy(bind_table, list, sizeof(BindPair) * size_t(count));
    bind_count = count;
    // The flags were set under the old table, and a key still down could otherwise act for its new
    // command.
    sdl_bindings_release();
}

static int command_of_key(int key) {
    ready();
    int at = find(bind_table, bind_count, key);
    return at < 0 ? -1 : bind_table[at].command;
}

int sdl_bindings_command(int scancode) { return scancode >= 1 && scancode < BIND_PAD ? command_of_key(scancode) : -1; }

int sdl_bindings_key(int scancode, int down) {
    if (scancode < 1 || scancode >= BIND_PAD) return 0;
    int c = command_of_key(scancode);
    // Unbound keys and game commands are left to the caller, which can ask sdl_bindings_amiga_key
    // for the latter.
    if (c < 0 || (c >= CMD_GAME && c < sdl_command_fast())) return 0;
    bind_held[scancode] = down ? 1 : 0;
    // The release does not clear this flag; only sdl_bindings_frame_done or sdl_bindings_release
    // does.
    if (down) bind_tapped[scancode] = 1;
    return 1;
}

int sdl_bindings_amiga_key(int scancode) {
    int c = command_of_key(scancode);
    if (c < CMD_GAME || c >= sdl_command_fast()) return -1;
    return game_def.command_table[c - CMD_GAME].amiga_code;
}

void sdl_bindings_release() {
    std::memset(bind_held, 0, sizeof bind_held);
    std::memset(bind_tapped, 0, sizeof bind_tapped);
}

// Keys still down keep counting through bind_held.
void sdl_bindings_frame_done() { std::memset(bind_tapped, 0, sizeof bind_tapped); }

int sdl_bindings_joystick() {
    ready();
    int bits = 0;
    for (int i = 0; i < bind_count; i++) {
        const BindPair& b = bind_table[i];
        if (b.key < BIND_PAD && b.command < CMD_GAME && (bind_held[b.key] | bind_tapped[b.key]))
            bits |= bind_joy[b.command];
    }
    return bits;
}

// Looks at bind_held alone, so a tap released before the query does not count, unlike for the
// joystick.
static int held(int command) {
    ready();
    for (int i = 0; i < bind_count; i++)
        if (bind_table[i].key < BIND_PAD && bind_table[i].command == command && bind_held[bind_table[i].key]) return 1;
    return 0;
}

int sdl_bindings_fast() { return held(sdl_command_fast()); }

int sdl_bindings_rewind() { return held(sdl_command_rewind()); }

// Reads the buttons' current state at the call, with no tap memory as the keyboard has.
int sdl_bindings_gamepad(SDL_GameController* pad) {
    ready();
    int bits = 0;
    for (int i = 0; i < bind_count; i++) {
        const BindPair& b = bind_table[i];
        if (b.key >= BIND_PAD && b.command < CMD_GAME &&
            SDL_GameControllerGetButton(pad, SDL_GameControllerButton(b.key - BIND_PAD)))
            bits |= bind_joy[b.command];
    }
    return bits;
}
