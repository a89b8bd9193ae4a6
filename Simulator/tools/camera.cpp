// Plugs simulated cameras into a running simulated Mac, pulls them out and
// silences them, through the host's control socket:
//
//   camera [--root FOLDER] plug PROFILE[+STATE...]   prints the camera's unique id
//   camera [--root FOLDER] unplug UID
//   camera [--root FOLDER] mute UID | unmute UID
//   camera [--root FOLDER] list                      "UID PROFILE STATES" a line
//
// FOLDER is the Mac's root folder; without it, the one simulated Mac running.
#include "Simulator/RunningSimulatedMac.h"
#include "Simulator/SimulatedHost.h"
#include "Simulator/tools/HostControlClient.h"

#include <optional>
#include <vector>

namespace {

constexpr int kBadInput = 64;
constexpr const char* kUsage =
    "usage: camera [--root FOLDER] plug PROFILE[+STATE...] | unplug UID | mute UID | unmute UID | list\n"
    "  PROFILE and STATE as the application's --camera takes them; FOLDER is the simulated Mac's\n"
    "  root folder, which may be left out while one simulated Mac runs.\n";

int badInput(const std::string& problem) {
    std::cerr << "camera: " << problem << "\n";
    return kBadInput;
}

bool takesArgument(const std::string& verb) {
    return verb == "plug" || verb == "unplug" || verb == "mute" || verb == "unmute";
}

// The one running Mac's root folder, or what is wrong.
std::optional<std::filesystem::path> runningRoot(std::string& problem) {
    const auto roots = RunningSimulatedMac::roots();
    if (roots.size() == 1) return roots.front();
    if (roots.empty()) {
        problem = "no simulated Mac runs (start the application, or give --root FOLDER)";
        return std::nullopt;
    }
    problem = std::to_string(roots.size()) + " simulated Macs run; name one with --root:";
    for (const auto& root : roots) problem += " " + root.string();
    return std::nullopt;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h")) {
        std::cout << kUsage;
        return 0;
    }
    std::optional<std::filesystem::path> root;
    if (arguments.size() >= 2 && arguments[0] == "--root") {
        root = arguments[1];
        arguments.erase(arguments.begin(), arguments.begin() + 2);
    }
    const std::string verb = arguments.empty() ? "" : arguments[0];
    const bool wellFormed = (verb == "list" && arguments.size() == 1) || (takesArgument(verb) && arguments.size() == 2);
    if (!wellFormed || (root && root->empty())) {
        std::cerr << kUsage;
        return kBadInput;
    }
    // A request is one line.
    for (const auto& argument : arguments)
        if (argument.find('\n') != std::string::npos) return badInput("an argument spans lines");
    std::string problem;
    if (!root) root = runningRoot(problem);
    if (!root) return badInput(problem);

    std::string request = "camera " + verb;
    if (arguments.size() == 2) request += " " + arguments[1];
    const HostReply reply = exchangeWithHost(SimulatedHost::toolStateFolder(*root), request, kHostAnswerBound);
    if (reply.outcome == HostReply::Outcome::notListening) return badInput("no simulated Mac runs at " + root->string());
    if (reply.outcome != HostReply::Outcome::answered) return hostDidNotAnswer("camera", reply.outcome, kHostAnswerBound);
    if (reply.status == 0) std::cout << reply.output << std::flush;
    else std::cerr << "camera: " << reply.output << std::flush;
    return reply.status;
}
