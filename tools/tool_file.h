// Whole-file reads and all-or-nothing writes for the build tools: a tool
// that fails must leave no output behind, or the build would go on with a
// stale or half-written file.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Reads path into *out. False with a message in *error on failure.
bool tool_file_read(const std::string& path, std::vector<uint8_t>* out, std::string* error);

// Writes bytes to a temporary file beside path and renames it over path.
bool tool_file_write(const std::string& path, const std::vector<uint8_t>& bytes, std::string* error);

// Removes path if present, so that a failed step leaves no old output.
void tool_file_discard(const std::string& path);
