#include "Platform/Foundation/ProcessPipeline.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// One end of a pipe, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() { close(); }

    int get() const { return fd_; }
    void reset(int fd) {
        close();
        fd_ = fd;
    }
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_ = -1;
};

// Close-on-exec, so no other child (ours or another thread's) holds an end open.
int openPipe(Descriptor& read, Descriptor& write) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return errno;
    read.reset(fds[0]);
    write.reset(fds[1]);
    return 0;
}

// Starts the program with the given descriptors as its standard input and
// output (-1 keeps ours); the error number, 0 when it started.
int spawn(const ProcessPipeline::Command& command, int input, int output, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (output >= 0) posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);

    // We may ignore SIGPIPE ourselves; a first program whose reader is gone
    // must still end as it would in a shell's pipeline.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv{const_cast<char*>(command.executable.c_str())};
    for (const auto& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int result = posix_spawnp(&pid, command.executable.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

void reap(pid_t pid) {
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
}

std::string readToEnd(int fd) {
    std::string data;
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        if (n > 0) data.append(buffer.data(), static_cast<std::size_t>(n));
        else if (n == 0 || errno != EINTR) return data;
    }
}

std::string cannotStart(const ProcessPipeline::Command& command, int error) {
    return "cannot start " + command.executable + ": " + std::strerror(error);
}

}  // namespace

ProcessPipeline::Outcome ProcessPipeline::run(const Command& first, const Command& second) {
    Outcome outcome;
    Descriptor joinRead, joinWrite, outputRead, outputWrite;
    int error = openPipe(joinRead, joinWrite);
    if (!error) error = openPipe(outputRead, outputWrite);
    if (error) {
        outcome.error = std::string("cannot open a pipe: ") + std::strerror(error);
        return outcome;
    }
    pid_t firstPid = -1;
    if ((error = spawn(first, -1, joinWrite.get(), firstPid))) {
        outcome.error = cannotStart(first, error);
        return outcome;
    }
    // Only the children may hold the pipes' other ends, or the reads never see their end.
    joinWrite.close();
    pid_t secondPid = -1;
    error = spawn(second, joinRead.get(), outputWrite.get(), secondPid);
    joinRead.close();
    outputWrite.close();
    if (error) {
        outcome.error = cannotStart(second, error);
        reap(firstPid);  // with its reader gone, it ends at its next write
        return outcome;
    }
    outcome.launched = true;
    outcome.output = readToEnd(outputRead.get());
    reap(secondPid);
    reap(firstPid);
    return outcome;
}
