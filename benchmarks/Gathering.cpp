// One camera's device-information gathering through the whole stack against
// a profiled virtual camera, on virtual time: the pauses the gathering and the
// transport must make pass on the clock and cost nothing, so the real time is
// our own overhead on top of them.
//
// Counters per gathering: commands sent, mandated_ms (the virtual time the
// pauses take), overhead_ms (real time) and overhead_pct (of mandated_ms).
#include "Platform/Foundation/Clock.h"
#include "Simulator/CameraProfile.h"
#include "Stelvane_Body/Device/Device_Info_Setting_Gather.h"
#include "CameraProtocol/QXRCommand.h"
#include "tests/fixtures/BenchmarkMain.h"
#include "tests/fixtures/ProfiledCamera.h"

#include <chrono>

namespace {

void BM_Gathering(benchmark::State& state, const char* profile) {
    QXRCommand::rebuildCommandCache();
    SimulatedHost host;
    host.loadDriver();
    ProfiledCamera camera(host, CameraProfile::named(profile));
    double commands = 0;
    Duration mandated{};
    std::chrono::steady_clock::duration real{};
    for (auto _ : state) {
        camera.firmware().clearExchanges();
        camera.camera().clearReceived();
        bool success = false;
        const Clock::Time virtualStart = Clock::shared().now();
        const auto realStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(Device_Info_Setting_Gather(camera.service(), success));
        real += std::chrono::steady_clock::now() - realStart;
        mandated += Clock::shared().now() - virtualStart;
        if (!success) state.SkipWithError("the gathering failed");
        commands = 0;
        for (const auto& exchange : camera.firmware().exchanges())
            commands += exchange.kind == VendorCommand::Kind::Read;
    }
    const double iterations = static_cast<double>(state.iterations());
    const double mandatedMs = std::chrono::duration<double, std::milli>(mandated).count() / iterations;
    const double realMs = std::chrono::duration<double, std::milli>(real).count() / iterations;
    state.counters["commands"] = commands;
    state.counters["mandated_ms"] = mandatedMs;
    state.counters["overhead_ms"] = realMs;
    state.counters["overhead_pct"] = 100 * realMs / mandatedMs;
}

// Cameras found at the first, the 34th and the 46th probe.
BENCHMARK_CAPTURE(BM_Gathering, KV7488, "KV7488")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gathering, QXRDU, "QXRDU")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Gathering, QXRAL_old_firmware, "QXRAL-old-firmware")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
