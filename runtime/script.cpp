// The script runner is not built yet: a script is an error, not a no-op.
#include "runtime/script.h"

#include "runtime/amiga.h"

void script_init(ScriptState* s, const char* text) {
    s->text = text;
    s->message = "";
    s->shot_name[0] = 0;
}

int script_tick(ScriptState* s, Machine*) {
    s->message = "input scripts are not supported yet";
    return 6;
}

int script_colours(Machine*) { return 0; }
