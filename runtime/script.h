// Input scripts: the line-oriented language that drives a run.
#pragma once
#include <cstdint>

struct Machine;

struct ScriptState {
    const char* text;
    const char* message; // the text of an error or timeout answer
    char shot_name[256];
};

void script_init(ScriptState* s, const char* text);
// 0 run the frame, 1 shot, 2 save state, 3 load state, 4 ended, 5 timeout, 6 error.
int script_tick(ScriptState* s, Machine* m);
// Distinct colours in the fixed capture area of the picture.
int script_colours(Machine* m);
