// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/linux/process/Spawn.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sorrelwick::Spawn {

namespace {

// Owns one descriptor and closes it when it goes out of scope, so every early return in detached
// and run releases the pipes and the null device. Copying is deleted, so no descriptor is closed
// twice.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { reset(); }
    void reset() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// Only async-signal-safe calls between fork and exec: the parent prepares everything.
[[noreturn]] void execChild(char* const* argv, int in, int out, int err, int errorPipe) {
    // The signal mask and ignored signals survive exec. Both are reset here so the program starts
    // with the default handling.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (int sig : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGCHLD})
        signal(sig, SIG_DFL);
    // Any failure sends errno through the close-on-exec pipe and exits with 127. A successful
    // execv closes the pipe, which the parent reads as end of file.
    if (dup2(in, 0) < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0) {
        int e = errno;
        (void)!write(errorPipe, &e, sizeof e);
        _exit(127);
    }
    execv(argv[0], argv);
    int e = errno;
    (void)!write(errorPipe, &e, sizeof e);
    _exit(127);
}

// The pointers point into argv's strings, so argv must outlive the result. execv needs the
// trailing null.
std::vector<char*> cArgv(const std::vector<std::string>& argv) {
    std::vector<char*> out;
    for (const auto& a : argv)
        out.push_back(const_cast<char*>(a.c_str()));
    out.push_back(nullptr);
    return out;
}

// Reads the exec error pipe to its end: nothing means the program started.
bool startedCleanly(int readEnd) {
    int e = 0;
    ssize_t n;
    do {
        n = ::read(readEnd, &e, sizeof e);
    } while (n < 0 && errno == EINTR);
    // Zero bytes means the write end closed at exec. A written errno, or a read error other than
    // EINTR, counts as not started.
    return n == 0;
}

void reapInBackground(pid_t pid) {
    // A detached thread blocks in waitpid, so a child left running past the deadline is reaped
    // when it ends and does not stay a zombie.
    std::thread([pid] {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
}

} // namespace

bool isExecutableFile(const std::string& path) {
    struct stat st {};
    // stat follows links, so a link to a regular executable passes; access checks the rights of
    // the real user.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::optional<std::string> findExecutable(std::string_view name) {
    if (name.empty()) return std::nullopt;
    if (name.find('/') != std::string_view::npos) {
        std::string path(name);
        return isExecutableFile(path) ? std::optional(path) : std::nullopt;
    }
    const char* env = std::getenv("PATH");
    std::string_view dirs = env ? env : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        auto colon = dirs.find(':');
        std::string dir(dirs.substr(0, colon));
        // An empty PATH entry, as in "a::b" or a leading colon, stands for the current folder.
        if (dir.empty()) dir = ".";
        std::string path = dir + "/" + std::string(name);
        if (isExecutableFile(path)) return path;
        // The last entry has no colon after it, so the loop ends once it has been tried.
        if (colon == std::string_view::npos) break;
        dirs.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

bool detached(const std::vector<std::string>& argv) {
    if (argv.empty()) return false;
    auto args = cArgv(argv);
    Fd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    int pipeFds[2];
    if (null.fd < 0 || ::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
    Fd readEnd(pipeFds[0]), writeEnd(pipeFds[1]);

    pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
        // The middle process exits at once; the grandchild is adopted by init.
        ::setsid();
        pid_t grandchild = ::fork();
        if (grandchild == 0) execChild(args.data(), null.fd, null.fd, null.fd, writeEnd.fd);
        // A failed second fork is reported through the same pipe, so the parent treats it like a
        // failed exec.
        if (grandchild < 0) {
            int e = errno;
            (void)!write(writeEnd.fd, &e, sizeof e);
        }
        _exit(0);
    }
    // The parent's write end must close first; otherwise the read in startedCleanly would never
    // see end of file.
    writeEnd.reset();
    int status;
    // Only the middle process is waited for, and it exits at once. The read then waits until the
    // grandchild either execs or writes an errno.
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return startedCleanly(readEnd.fd);
}

std::optional<Result> run(const std::vector<std::string>& argv, double timeoutSeconds, bool captureOutput,
                          bool leaveRunning) {
    if (argv.empty()) return std::nullopt;
    auto args = cArgv(argv);
    Fd null(::open("/dev/null", O_RDWR | O_CLOEXEC));
    int errFds[2], outFds[2] = {-1, -1};
    if (null.fd < 0 || ::pipe2(errFds, O_CLOEXEC) != 0) return std::nullopt;
    Fd errRead(errFds[0]), errWrite(errFds[1]);
    if (captureOutput && ::pipe2(outFds, O_CLOEXEC) != 0) return std::nullopt;
    Fd outRead(outFds[0]), outWrite(outFds[1]);

    pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::setpgid(0, 0);
        execChild(args.data(), null.fd, captureOutput ? outWrite.fd : null.fd, null.fd, errWrite.fd);
    }
    errWrite.reset();
    outWrite.reset();
    // When exec failed, the child has already exited with 127; it is reaped here and no result is
    // given.
    if (!startedCleanly(errRead.fd)) {
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return std::nullopt;
    }

    using Clock = std::chrono::steady_clock;
    auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                       std::chrono::duration<double>(std::max(0.0, timeoutSeconds)));
    Result result;
    while (true) {
        auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (outRead.fd >= 0) {
            pollfd p{outRead.fd, POLLIN, 0};
            // Each poll waits at most 50 ms, so the child's exit is checked regularly even while
            // its output is quiet.
            int wait = static_cast<int>(std::clamp<long long>(remaining, 0, 50));
            if (::poll(&p, 1, wait) > 0) {
                char buf[4096];
                ssize_t n = ::read(outRead.fd, buf, sizeof buf);
                if (n > 0)
                    result.output.append(buf, static_cast<std::size_t>(n));
                else if (n == 0 || (errno != EINTR && errno != EAGAIN))
                    outRead.reset();
                // While time remains, reading goes on before the exit check. Once the deadline has
                // passed, control falls through to the exit check and then the break.
                if (remaining > 0) continue;
            }
        }
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        // The child counts as finished only when it has exited and its output pipe has reached end
        // of file.
        if (r == pid && outRead.fd < 0) {
            result.exited = true;
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            return result;
        }
        if (r == pid) {
            // Exited while a grandchild may still hold the pipe: drain what is there, then stop.
            result.exited = true;
            result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pollfd p{outRead.fd, POLLIN, 0};
            while (::poll(&p, 1, 0) > 0) {
                char buf[4096];
                ssize_t n = ::read(outRead.fd, buf, sizeof buf);
                if (n <= 0) break;
                result.output.append(buf, static_cast<std::size_t>(n));
            }
            return result;
        }
        if (remaining <= 0) break;
        // With no pipe to poll, it sleeps up to 10 ms between exit checks.
        if (outRead.fd < 0) ::poll(nullptr, 0, static_cast<int>(std::min<long long>(remaining, 10)));
    }
    if (leaveRunning) {
        reapInBackground(pid);
    } else {
        ::kill(-pid, SIGKILL);
        int status;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }
    return result;
}

} // namespace sorrelwick::Spawn
