// Input scripts: the line-oriented language that drives a run, stepped by
// the host once before every frame.
#pragma once
#include <cstddef>
#include <cstdint>

struct Machine;
struct GameHack;

// The command in progress between ticks.
enum ScriptCommand {
    SCRIPT_NONE = 0,
    SCRIPT_WAIT = 1,
    SCRIPT_UNTIL = 2,
    SCRIPT_KEY = 3,
    SCRIPT_CLICK = 4,
    SCRIPT_MOUSE = 5,
    SCRIPT_FIRE = 6,
};

// What script_tick asks of its host before the frame. The last three end
// the script and are answered again on every later tick.
enum ScriptAnswer {
    SCRIPT_RUN_FRAME = 0,
    SCRIPT_SHOT = 1,        // write the screenshot shot_name
    SCRIPT_SAVE_STATE = 2,
    SCRIPT_LOAD_STATE = 3,
    SCRIPT_ENDED = 4,
    SCRIPT_TIMEOUT = 5,     // message says which wait gave up
    SCRIPT_ERROR = 6,       // message says what was wrong
    SCRIPT_REWIND = 7,      // take back `first` frames
};

struct ScriptState {
    const char* text;     // NUL-terminated
    uint32_t length;      // bytes of the file: a NUL before here is an error
    int bad_byte;         // the line being read holds a NUL byte
    uint32_t position;    // offset of the next unread byte
    int line;             // lines read so far: the current line's number
    char line_buf[128];   // the current line, cut at its comment
    int command;          // ScriptCommand
    int phase, count;     // progress of the command in progress
    int first, second;    // the command's numbers
    int button;           // click: 0 left, 1 right, 2 both
    int joy_held;         // "joy" imposes joy_bits on port 1 every tick
    int joy_bits;
    int ended;            // the final ScriptAnswer once given, else 0
    char shot_name[64];
    char message[256];    // the last error or timeout
};

// length: the file's bytes, when the text may hold a NUL of its own;
// without it the text ends at its first NUL.
void script_init(ScriptState* s, const char* text, size_t length = size_t(-1));
ScriptAnswer script_tick(ScriptState* s, Machine* m);
// Whether the text holds a line that starts with the directive, for the
// host to keep what it needs (rewind's past) only for scripts that use it.
bool script_uses(const char* text, size_t length, const char* directive);
// Distinct colours in the fixed 320 x 256 capture area of the picture.
int script_colours(Machine* m);
// The parser's pieces, shared by the runner and its tests.

// Reads the next line that is not blank into line_buf; false at the end,
// or at a line that holds a NUL byte (bad_byte set).
bool script_read_line(ScriptState* s);
// Splits line (in place) at spaces, tabs and carriage returns; answers the
// number of words, max + 1 when there are more than max.
int script_split(char* line, char** words, int max);
// A whole word as a decimal int.
bool script_number(const char* word, int* out);
// The Amiga key code of a key name, or -1.
int script_key_code(const char* name);
// The joystick bits of "none" or inputs joined by "+", or -1.
int script_joy_bits(const char* inputs);
// Looks a hack up and reads its value: the hack's index, or -1 with the
// message written.
int script_hack_value(const GameHack* table, uint32_t count, const char* id, const char* value, uint32_t* out,
                      char* message, size_t size);
