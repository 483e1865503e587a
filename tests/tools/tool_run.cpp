// Test helper: runs a tool through the shell with every argument quoted.
#include "tests/tools/tool_run.h"
#include "tests/support/files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Builds one shell command from a program and its arguments, runs it, and returns the exit status
// with the text captured from stderr. Scratch folders share a parent named after the process id,
// so test processes running at once stay apart.
std::string tool_quote(const std::string& s) {
    std::string q = "'";
    for (char c : s) {
        // Nothing can be escaped inside single quotes, so the string is closed, an escaped quote
        // added and the string reopened: a'b becomes 'a'\''b'.
        if (c == '\'') q.append("'\\''");
        else q.push_back(c);
    }
    q.push_back('\'');
    return q;
}

}  // namespace

ToolResult tool_run(const std::string& program, const std::vector<std::string>& args) {
    // Each run empties the folder named "stderr", so a test that keeps its own files under that
    // name loses them here.
    std::string err = tool_scratch("stderr") + "/stderr.txt";
    std::string command = tool_quote(program);
    for (const std::string& a : args) command.append(" ").append(tool_quote(a));
    command.append(" 2>").append(tool_quote(err));
    int raw = std::system(command.c_str());
    ToolResult r;
    // The exit code is meaningful only after a normal exit; a failed launch or a shell killed by a
    // signal gives -1.
    r.status = (raw != -1 && WIFEXITED(raw)) ? WEXITSTATUS(raw) : -1;
    std::vector<uint8_t> bytes = tool_read(err);
    r.errors.assign(bytes.begin(), bytes.end());
    return r;
}

std::string tool_scratch(const std::string& name) {
    fs::path dir = fs::temp_directory_path() / ("nuvaris_tools_" + std::to_string(getpid())) / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir.string();
}

std::vector<uint8_t> tool_read(const std::string& path) { return read_bytes(path); }

void tool_write(const std::string& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

namespace {

// Removes this process's scratch folders when the tests end.
struct ToolScratchCleanup {
    ~ToolScratchCleanup() {
        std::error_code ignored;
        fs::remove_all(fs::temp_directory_path() / ("nuvaris_tools_" + std::to_string(getpid())), ignored);
    }
} tool_scratch_cleanup;

}  // namespace
