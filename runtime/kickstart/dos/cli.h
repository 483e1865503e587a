// The Initial CLI's steps, shared with the tests.
#pragma once
#include <cstddef>
#include <string>

struct Machine;

// Reads the next line of S:Startup-Sequence into buffer[256]: 1 with a
// line, 0 at the end of the script (or after a fatal error).
int dos_script_line(Machine* m, char* buffer);
// The line without its comment and surrounding blanks.
std::string dos_cli_trim(const std::string& line);
// The word at *cursor: 0, or -1 after an unmatched quote (fatal).
int dos_cli_word(Machine* m, const std::string& line, size_t* cursor, std::string* word);
// Runs the next non-empty line; 0 at the end of the script.
int dos_cli_next(Machine* m);
void dos_cli_command(Machine* m, const std::string& line, bool in_nil, bool out_nil);
