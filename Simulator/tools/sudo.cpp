// Stand-in for `sudo -S` on the simulated host. It reads the password from the
// first line of its standard input, checks it against the simulated
// administrator's and runs the command as the simulated Mac's superuser
// would: this machine's `cp`, with the Mac's absolute paths under the host's
// root, or the stand-in `kextload`. Nothing it prints holds the password.
//
//   sudo -S cp -r <folder>/Tarnwick.kext /Library/Extensions/
//   sudo -S kextload /Library/Extensions/Tarnwick.kext
#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/SystemPaths.h"
#include "Simulator/SimulatedToolState.h"

#include <cerrno>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Only what the simulated Mac's administrator is asked to run here.
constexpr const char* kCopy = "cp";
constexpr const char* kLoad = "kextload";

// The first line, without its line feed; absent when the input is empty.
std::optional<std::string> readPassword() {
    std::string line;
    if (!std::getline(std::cin, line) && line.empty()) return std::nullopt;
    return line;
}

// Does not return when the program starts.
int execute(const std::string& program, const std::vector<std::string>& arguments, bool onPath) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::cerr << std::flush;
    std::cout << std::flush;
    onPath ? ::execvp(program.c_str(), argv.data()) : ::execv(program.c_str(), argv.data());
    std::cerr << "sudo: unable to execute " << program << ": " << std::strerror(errno) << "\n";
    return 1;
}

int copyUnderRoot(const SimulatedToolState& state, std::vector<std::string> arguments) {
    const auto root = state.root();
    if (!root) {
        std::cerr << "sudo: the simulated host names no root folder\n";
        return 1;
    }
    SystemPaths::setRoot(*root);
    for (auto& argument : arguments) argument = SystemPaths::resolve(argument).string();
    return execute(kCopy, arguments, true);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() < 2 || arguments[0] != "-S") {
        std::cerr << "usage: sudo -S <command> [argument ...]\n";
        return 1;
    }
    auto state = SimulatedToolState::forTool("sudo");
    if (!state) return 1;
    state->recordSudo(arguments);
    const auto password = readPassword();
    if (!password) {
        std::cerr << "sudo: no password was provided\n";
        return 1;
    }
    if (!state->isAdministratorPassword(*password)) {
        std::cerr << "Sorry, try again.\nsudo: 1 incorrect password attempt\n";
        return 1;
    }
    const std::string& command = arguments[1];
    const std::vector<std::string> commandArguments(arguments.begin() + 2, arguments.end());
    if (command == kCopy) return copyUnderRoot(*state, commandArguments);
    if (command == kLoad) return execute((Bundle::executablePath().parent_path() / kLoad).string(), commandArguments, false);
    std::cerr << "sudo: " << command << ": command not found\n";
    return 1;
}
