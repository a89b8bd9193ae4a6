/*
 * Starts two children joined by a pipe and gathers the second's output through another. The parent
 * drops each pipe end once the children have it, reads until the output ends, then reaps both.
 * Descriptor objects close whatever is still open on each return.
 */
#include "Platform/Foundation/ProcessPipeline.h"

#include "Platform/Foundation/ChildProcess.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

// One end of a pipe, closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    // Not copyable, since two owners would close the same number twice, and by then it may belong
    // to another file.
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

int spawn(const ProcessPipeline::Command& command, int input, int output, pid_t& pid) {
    // The -1 in third place leaves standard error as this process's own.
    return ChildProcess::spawn(command.executable, command.arguments, {input, output, -1}, pid);
}

std::string readToEnd(int fd) {
    std::string data;
    std::array<char, 65536> buffer;
    for (;;) {
        const ssize_t n = ::read(fd, buffer.data(), buffer.size());
        // An interrupted read is tried again; another error ends the loop, and what was read so
        // far is returned.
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
    // Tried only when the first pipe opened, so error still tells of the first failure.
    if (!error) error = openPipe(outputRead, outputWrite);
    if (error) {
        outcome.error = std::string("cannot open a pipe: ") + std::strerror(error);
        return outcome;
    }
    pid_t firstPid = -1;
    // The -1 leaves the first child on this process's standard input. Nothing needs reaping if
    // this spawn fails.
    if ((error = spawn(first, -1, joinWrite.get(), firstPid))) {
        outcome.error = cannotStart(first, error);
        return outcome;
    }
    // Only the children may hold the pipes' other ends, or the reads never see their end.
    joinWrite.close();
    pid_t secondPid = -1;
    error = spawn(second, joinRead.get(), outputWrite.get(), secondPid);
    // If the parent kept this end, the first child would not notice that the second had gone, and
    // could block for good on a full pipe.
    joinRead.close();
    outputWrite.close();
    if (error) {
        outcome.error = cannotStart(second, error);
        ChildProcess::reap(firstPid);  // with its reader gone, it ends at its next write
        return outcome;
    }
    outcome.launched = true;
    // Read before reaping: a second child with more output than the pipe holds could not exit
    // until someone reads it.
    outcome.output = readToEnd(outputRead.get());
    ChildProcess::reap(secondPid);
    ChildProcess::reap(firstPid);
    return outcome;
}
