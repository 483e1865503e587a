// Files for tests: whole files read back, and a scratch folder per process.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// The file's bytes; empty when it cannot be read.
std::string read_file(const std::string& path);
std::vector<uint8_t> read_bytes(const std::string& path);
// A folder of this test process's own under the system's temporary folder.
std::string scratch_dir(const std::string& name);
