// ShellExecuteA for the "open" verb: the desktop's opener (xdg-open) gets the target as its
// one argument, never through a shell. It runs detached, as a grandchild that init adopts, so
// the caller neither waits for it nor is left with a child to reap.
#include "vcl/ShellAPI.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

HINSTANCE Result(std::intptr_t code) {
    return reinterpret_cast<HINSTANCE>(code);
}

// The program's path as the shell's search would find it: the first executable regular file
// of that name in a PATH folder (an empty entry is the current folder).
std::string FindOnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::string folders = path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= folders.size()) {
        std::size_t end = folders.find(':', start);
        if (end == std::string::npos) {
            end = folders.size();
        }
        std::string folder = folders.substr(start, end - start);
        std::string candidate = (folder.empty() ? "." : folder) + "/" + program;
        struct stat info {};
        if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    return {};
}

// Starts the program detached. Only async-signal-safe calls happen between fork and exec,
// as the caller has other threads. True once the program is running in place of the child.
bool StartDetached(const std::string& executable, char* const argv[]) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) {
        return false;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(report[0]);
        ::setsid();
        const pid_t opener = ::fork();
        if (opener == 0) {
            ::signal(SIGPIPE, SIG_DFL);
            sigset_t none;
            ::sigemptyset(&none);
            ::sigprocmask(SIG_SETMASK, &none, nullptr);
            ::execve(executable.c_str(), argv, environ);
            const int error = errno;
            [[maybe_unused]] auto written = ::write(report[1], &error, sizeof error);
            ::_exit(127);
        }
        ::_exit(opener > 0 ? 0 : 1);
    }
    ::close(report[1]);
    bool started = false;
    if (child > 0) {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
            // The pipe closes on a successful exec; a failed one writes its error first.
            int error = 0;
            ssize_t got;
            while ((got = ::read(report[0], &error, sizeof error)) < 0 && errno == EINTR) {
            }
            started = got == 0;
        }
    }
    ::close(report[0]);
    return started;
}

} // namespace

HINSTANCE ShellExecuteA(HWND, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters, LPCSTR, int) {
    if (lpOperation && std::strcmp(lpOperation, "open") != 0) {
        return Result(SE_ERR_NOASSOC);
    }
    if (!lpFile || !*lpFile || (lpParameters && *lpParameters)) {
        return Result(SE_ERR_FNF);
    }
    const std::string opener = FindOnPath("xdg-open");
    if (opener.empty()) {
        return Result(SE_ERR_FNF);
    }
    std::string name = "xdg-open";
    std::string target = lpFile;
    char* const argv[] = {name.data(), target.data(), nullptr};
    return Result(StartDetached(opener, argv) ? 42 : SE_ERR_FNF);
}
