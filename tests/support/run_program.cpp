/*
 * Runs a program as a child process and returns its exit status with all it wrote. Output goes to
 * files rather than pipes, so the parent can wait first and read afterwards without a full pipe
 * stalling the child. Calls in one process reuse the same two files, each overwriting the last.
 */
#include "tests/support/run_program.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

ProgramResult run_program(const std::string& program, const std::vector<std::string>& args,
                          const std::vector<std::string>* env) {
    fs::path dir = scratch_dir("run");
    fs::path out = dir / "out", err = dir / "err";
    pid_t pid = fork();
    if (pid == 0) {
        FILE* o = freopen(out.c_str(), "wb", stdout);
        FILE* e = freopen(err.c_str(), "wb", stderr);
        if (!o || !e) _exit(127);
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (env) {
            std::vector<char*> envp;
            for (const auto& e : *env) envp.push_back(const_cast<char*>(e.c_str()));
            envp.push_back(nullptr);
            execve(program.c_str(), argv.data(), envp.data());
        } else {
            execv(program.c_str(), argv.data());
        }
        // Reached only when exec fails; _exit skips the exit handlers and stdio buffers inherited
        // from the test process.
        _exit(127);
    }
    int st = 0;
    waitpid(pid, &st, 0);
    return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, read_file(out.string()), read_file(err.string())};
}
