// Runs a built program as a user would, without a shell, and captures its
// exit status and both output streams.
#pragma once
#include <string>
#include <vector>

#include "tests/support/files.h"

struct ProgramResult {
    int status;  // -1 when it did not exit normally
    std::string out, err;
};

// env, when given, is the whole environment of the program.
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>* env = nullptr);
