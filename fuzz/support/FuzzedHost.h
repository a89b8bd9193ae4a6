#pragma once

#include "Simulator/SimulatedHost.h"
#include "tests/fixtures/ProfiledCamera.h"

#include <map>
#include <memory>
#include <string>

// The simulated host the camera fuzzers talk to: the driver loaded, the
// command-set cache built, and a camera of each profile asked for, plugged in
// on first use and kept for the later inputs.
class FuzzedHost {
public:
    static FuzzedHost& shared();

    // The camera of that profile, with no answer scripted by an earlier input.
    ProfiledCamera& camera(const std::string& profile);

private:
    FuzzedHost();

    SimulatedHost host_;
    std::map<std::string, std::unique_ptr<ProfiledCamera>> cameras_;
};
