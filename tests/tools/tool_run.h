// Runs a build tool the way the build does, for tests of its command line:
// the exit status and what it printed on stderr.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct ToolResult {
    int status = -1;     // exit status, -1 when it did not exit normally
    std::string errors;  // stderr
};

ToolResult tool_run(const std::string& program, const std::vector<std::string>& args);

// A fresh empty folder for one test, removed by the next call with the same name.
std::string tool_scratch(const std::string& name);

std::vector<uint8_t> tool_read(const std::string& path);
void tool_write(const std::string& path, const std::vector<uint8_t>& bytes);
