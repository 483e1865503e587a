// Xvfb for the window tests. -displayfd lets the server choose a free
// display, so tests running side by side never share one.
#include "xvfb.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

// Keeps at most one child X server per process and points the environment at it. xvfb_pid is
// non-zero from a successful start until xvfb_stop has reaped the server, so a repeated xvfb_start
// returns at once and the exit handler has nothing to do when no server came up.
static pid_t xvfb_pid;
static std::string xvfb_error = "not started";

static void xvfb_stop() {
    if (xvfb_pid > 0) {
        kill(xvfb_pid, SIGTERM);
        waitpid(xvfb_pid, nullptr, 0);
        xvfb_pid = 0;
    }
}

std::string xvfb_start(const char* screen) {
    if (xvfb_pid > 0) return "";
    int fds[2];
    if (pipe(fds) < 0) return "no pipe";
    pid_t pid = fork();
    if (pid < 0) return "no fork";
    if (pid == 0) {
        close(fds[0]);
        char fd[16];
        snprintf(fd, sizeof fd, "%d", fds[1]);
        int null = open("/dev/null", 1);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execlp("Xvfb", "Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset",
               (char*)nullptr);
        // Skips the exit handlers and stdio buffers copied from the parent; closing the pipe
        // unwritten is what tells the parent that the start failed.
        _exit(127);
    }
    // While the parent held this end open, read could never report end of file for a dead child.
    close(fds[1]);
    char buf[32] = {};
    size_t got = 0;
    while (got < sizeof buf - 1) {
        ssize_t n = read(fds[0], buf + got, sizeof buf - 1 - got);
        if (n <= 0) break;
        got += size_t(n);
        if (std::memchr(buf, '\n', got)) break;
    }
    close(fds[0]);
    if (!got) {
        waitpid(pid, nullptr, 0);
        xvfb_error = "Xvfb did not start (is the xvfb package installed?)";
        return xvfb_error;
    }
    xvfb_pid = pid;
    std::atexit(xvfb_stop);
    std::string display = ":" + std::string(buf, std::strcspn(buf, "\n"));
    setenv("DISPLAY", display.c_str(), 1);
    setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    setenv("SDL_VIDEODRIVER", "x11", 1);
    return "";
}
