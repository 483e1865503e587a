// Runs a built program as a user would, without a shell, and captures its
// exit status and both output streams.
#pragma once
#include <string>
#include <vector>

struct ProgramResult {
    int status;  // -1 when it did not exit normally
    std::string out, err;
};

// env, when given, is the whole environment of the program.
ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>* env = nullptr);
std::string read_file(const std::string& path);
// A folder of this test process's own under the system's temporary folder.
std::string scratch_dir(const std::string& name);
