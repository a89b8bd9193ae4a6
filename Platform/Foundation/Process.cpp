/*
 * Runs a child with three pipes and collects what it writes. After the spawn, the parent closes
 * the child's ends, then one poll loop feeds the input and drains both outputs until all three of
 * its own ends are closed, and last the child is reaped. An outcome returned early keeps its
 * defaults: not launched, status -1.
 */
#include "Platform/Foundation/Process.h"

#include "Platform/Foundation/ChildProcess.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

struct Pipe {
    int read = -1;
    int write = -1;
    bool open() {
        int fds[2];
        // Close-on-exec keeps these ends out of other programs started meanwhile, which would
        // otherwise hold a pipe open and delay its end.
        if (pipe2(fds, O_CLOEXEC) != 0) return false;
        read = fds[0];
        write = fds[1];
        return true;
    }
    static void close(int& fd) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
    void closeBoth() {
        close(read);
        close(write);
    }
};

// Writes the input and reads both outputs together, so a child that fills one
// pipe while we wait on another never stalls.
void exchange(Pipe& in, Pipe& out, Pipe& err, const std::string& input, Process::Outcome& outcome) {
    std::size_t written = 0;
    // With nothing to send, closing at once gives the child its end of input.
    if (input.empty()) Pipe::close(in.write);
    else fcntl(in.write, F_SETFL, O_NONBLOCK);  // poll only promises room for some of it
    std::array<char, 65536> buffer;
    while (in.write >= 0 || out.read >= 0 || err.read >= 0) {
        // A closed end is -1 here; poll skips negative descriptors and leaves their revents at 0,
        // so the three positions stay fixed.
        std::array<pollfd, 3> fds{{{in.write, POLLOUT, 0}, {out.read, POLLIN, 0}, {err.read, POLLIN, 0}}};
        if (poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        // An error event counts too: when the child has closed its input, the write fails and the
        // end is closed, dropping the rest of the input.
        if (fds[0].revents) {
            ssize_t n = ::write(in.write, input.data() + written, input.size() - written);
            if (n > 0) written += static_cast<std::size_t>(n);
            if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == input.size()) Pipe::close(in.write);
        }
        for (auto [fd, target] : {std::pair{&out.read, &outcome.output}, std::pair{&err.read, &outcome.errorOutput}}) {
            pollfd& p = fd == &out.read ? fds[1] : fds[2];
            // A hang-up also leads to a read, so data left in the pipe is taken first and the end
            // is closed when read returns 0.
            if (!p.revents) continue;
            ssize_t n = ::read(*fd, buffer.data(), buffer.size());
            if (n > 0) target->append(buffer.data(), static_cast<std::size_t>(n));
            else if (n == 0 || errno != EINTR) Pipe::close(*fd);
        }
    }
}

}  // namespace

Process::Outcome Process::run(const Options& options) {
    Outcome outcome;
    Pipe in, out, err;
    if (!in.open() || !out.open() || !err.open()) {
        in.closeBoth();
        out.closeBoth();
        err.closeBoth();
        return outcome;
    }
    // A child that closes its input early must not kill us with SIGPIPE.
    signal(SIGPIPE, SIG_IGN);
    pid_t pid = -1;
    const int spawned = ChildProcess::spawn(options.executable, options.arguments,
                                            {in.read, out.write, options.errorsIntoOutput ? out.write : err.write}, pid);
    // While the parent held a write end, its own reads would never see the end. With
    // errorsIntoOutput the child's error stream uses the output pipe, so the error pipe ends at
    // once and errorOutput stays empty.
    Pipe::close(in.read);
    Pipe::close(out.write);
    Pipe::close(err.write);
    if (spawned != 0) {
        in.closeBoth();
        out.closeBoth();
        err.closeBoth();
        return outcome;
    }
    outcome.launched = true;
    exchange(in, out, err, options.standardInput, outcome);
    outcome.status = ChildProcess::reap(pid);
    return outcome;
}
