// Stand-in for the macOS disk utility on the simulated host: mounts and
// unmounts a camera's volume.
//
//   diskutil mount /dev/disk4s1
//   diskutil umount /dev/disk4s1     (also "unmount", or the name "disk4s1";
//                                     refused while the disk is in use)
#include "Simulator/SimulatedToolState.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    const std::string verb = argc > 1 ? argv[1] : "";
    const bool mounting = verb == "mount";
    if (argc != 3 || !(mounting || verb == "umount" || verb == "unmount")) {
        std::cerr << "Usage: diskutil mount|umount|unmount <device>\n";
        return 1;
    }
    auto state = SimulatedToolState::forTool("diskutil");
    if (!state) return 1;
    const std::string disk = argv[2];
    if (!mounting && state->isInUse(disk)) {
        std::cerr << "Unmount of " << disk << " failed: at least one volume could not be unmounted (in use)\n";
        return 1;
    }
    auto volume = mounting ? state->mount(disk) : state->unmount(disk);
    if (!volume) {
        std::cerr << "Could not find disk: " << disk << "\n";
        return 1;
    }
    const auto name = disk.substr(disk.rfind('/') + 1);
    std::cout << "Volume " << volume->filename().string() << " on " << name
              << (mounting ? " mounted\n" : " unmounted\n");
    return 0;
}
