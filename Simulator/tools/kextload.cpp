// Stand-in for `kextload -b <bundle identifier>` on the simulated host.
#include "Simulator/tools/HostControlClient.h"

int main(int argc, char** argv) {
    if (argc != 3 || std::string(argv[1]) != "-b") {
        std::cerr << "usage: kextload -b <bundle identifier>\n";
        return 64;
    }
    return askHost("kextload", std::string("kextload -b ") + argv[2]);
}
