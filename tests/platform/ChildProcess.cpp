// SPDX-License-Identifier: GPL-3.0-or-later
#include "ChildProcess.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace sorrelwick::testing {

namespace {

/// Standard output into `outFd`, or into the file `output` with standard error when there is none.
pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd,
            const std::string& output, int keepFd) {
    // Everything is prepared before fork: the child only makes async-signal-safe calls.
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    pid_t parent = ::getpid();

    pid_t pid = ::fork();
    if (pid != 0) return pid;
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() != parent) ::_exit(127); // the test died before the line above
    // Whatever the test runner ignores, the child starts as a program started from a shell does.
    ::signal(SIGPIPE, SIG_DFL);
    int in = ::open("/dev/null", O_RDONLY);
    int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    if (in < 0 || out < 0) ::_exit(127);
    ::dup2(in, STDIN_FILENO);
    ::dup2(outFd >= 0 ? outFd : out, STDOUT_FILENO);
    ::dup2(out, STDERR_FILENO);
    if (keepFd >= 0) ::fcntl(keepFd, F_SETFD, 0);
    ::execve(args[0], args.data(), envp.data());
    ::_exit(127);
}

} // namespace

pid_t startChild(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                 const std::string& output, int keepFd) {
    return spawn(argv, env, -1, output, keepFd);
}

pid_t startChildWithOutput(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                           int outFd, const std::string& errors) {
    return spawn(argv, env, outFd, errors, -1);
}

int runInChild(const std::function<void()>& body, double seconds) {
    const pid_t parent = ::getpid();
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent) ::_exit(127);
        body();
        ::_exit(0);
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    int status = 0;
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > until) {
            stopChild(pid);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void stopChild(pid_t pid) {
    if (pid <= 0) return;
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace sorrelwick::testing
