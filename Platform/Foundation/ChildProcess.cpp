/*
 * Starts a child with posix_spawnp and later collects how it ended with waitpid. The process id
 * that spawn stores in `pid` is what reap needs, and until it is reaped an ended child stays
 * behind as a zombie.
 */
#include "Platform/Foundation/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

int ChildProcess::spawn(const std::string& executable, const std::vector<std::string>& arguments,
                        Descriptors descriptors, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A dup2 copy stays open across exec even if its source is close-on-exec. The caller's own
    // descriptors are left open here, so closing them remains the caller's job.
    if (descriptors.input >= 0) posix_spawn_file_actions_adddup2(&actions, descriptors.input, STDIN_FILENO);
    if (descriptors.output >= 0) posix_spawn_file_actions_adddup2(&actions, descriptors.output, STDOUT_FILENO);
    if (descriptors.error >= 0) posix_spawn_file_actions_adddup2(&actions, descriptors.error, STDERR_FILENO);

    // We ignore SIGPIPE ourselves; a child whose reader is gone must still end
    // as it would in a shell.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults, none;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv{const_cast<char*>(executable.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // The error number is the return value itself, not errno; `pid` is meaningful only when it is
    // 0.
    const int result = posix_spawnp(&pid, executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

int ChildProcess::reap(pid_t pid) {
    int status = 0;
    // A signal handled by this process can interrupt the wait while the child still runs, so EINTR
    // just waits again.
    while (waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    // A child killed by signal 9 gives 128 + 9 = 137, as in a shell.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
