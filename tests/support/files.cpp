/*
 * Reads whole files in binary mode, so no bytes are translated, and makes scratch folders whose
 * process id keeps parallel test processes apart; asking for the same name again returns the
 * existing folder with its contents.
 */
#include "tests/support/files.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fs = std::filesystem;

std::string read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

std::vector<uint8_t> read_bytes(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

std::string scratch_dir(const std::string& name) {
    fs::path d = fs::temp_directory_path() / ("nuvaris_" + name + "_" + std::to_string(getpid()));
    fs::create_directories(d);
    return d.string();
}
