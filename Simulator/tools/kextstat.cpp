// Stand-in for `kextstat` on the simulated host: lists the loaded kernel extensions.
#include "Simulator/tools/HostControlClient.h"

int main() { return askHost("kextstat", "kextstat"); }
