// Stand-in for `kextload` on the simulated host, by bundle identifier or by
// the path of a bundle on the simulated Mac:
//
//   kextload -b com.velmora.driver.QXRSCSIDriver
//   kextload /Library/Extensions/Tarnwick.kext
#include "Simulator/tools/HostControlClient.h"

int main(int argc, char** argv) {
    const std::string first = argc > 1 ? argv[1] : "";
    if (argc == 3 && first == "-b") return askHost("kextload", "kextload -b " + std::string(argv[2]));
    // A request is one line.
    if (argc == 2 && !first.empty() && !first.starts_with("-") && first.find('\n') == std::string::npos) {
        return askHost("kextload", "kextload " + first);
    }
    std::cerr << "usage: kextload -b <bundle identifier> | kextload <bundle path>\n";
    return 64;
}
