#include "platform/linux/XdgHelpPageOpener.h"

#include <cstdio>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sorrelwick {

bool XdgHelpPageOpener::open(const std::string& url) {
    // A leading dash would be read as an option.
    if (url.empty() || url.front() == '-') return false;
    std::string program = program_;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    int rc = posix_spawnp(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        std::fprintf(stderr, "sorrelwick: cannot start %s to show %s: %s\n", program.c_str(), url.c_str(),
                     std::strerror(rc));
        return false;
    }
    // Reaped off the main thread: the opener may take its time or wait for the viewer.
    std::thread([pid] { ::waitpid(pid, nullptr, 0); }).detach();
    return true;
}

} // namespace sorrelwick
