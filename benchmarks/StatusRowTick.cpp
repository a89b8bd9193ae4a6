// One second of a status row: its battery and storage commands to a profiled
// virtual camera through the whole stack, and the display pass that follows,
// on virtual time: the pauses the transport must make pass on the clock and
// cost nothing, so the real time is the main thread's own work on top of the
// camera's answer time.
//
// Counters per tick: commands sent, mandated_ms (the virtual time the camera's
// answers take), overhead_ms (real time) and main_thread_ms (the main thread's
// CPU time, which the aim of below 2 ms is about: on a busy machine the real
// time also holds the waits for the driver's and the camera's threads).
#include "Platform/Foundation/Clock.h"
#include "Simulator/CameraProfile.h"
#include "Stelvane_Body/Device/Device_Info_Setting_Gather.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Status/StatusTableViewCell.h"
#include "Stelvane_Body/Status/StatusViewController.h"
#include "tests/fixtures/BenchmarkMain.h"
#include "tests/fixtures/FakeCloud.h"
#include "tests/fixtures/ProfiledCamera.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <chrono>
#include <ctime>

namespace {

std::chrono::nanoseconds threadCPUTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

void BM_StatusRowTick(benchmark::State& state, const char* profileName) {
    TemporaryFolder data;
    FakeCloud cloud;
    ScopedEnvironment environment;
    environment.set("XDG_DATA_HOME", data.path().string());
    environment.set("STELVANE_CLOUD_SERVICE_ENDPOINT", cloud.endpoint());
    qtApplication();
    AssetCatalog::registerAssets();
    QXRCommand::rebuildCommandCache();
    SimulatedHost host;
    host.loadDriver();
    const CameraProfile profile = CameraProfile::named(profileName);
    cloud.answerVersion(profile.model, {{"path", ""}, {"target", profile.model}});
    ProfiledCamera camera(host, profile);
    bool gathered = false;
    auto record = Device_Info_Setting_Gather(camera.service(), gathered);
    if (!gathered) {
        state.SkipWithError("the gathering failed");
        return;
    }
    const std::string serial = camera.camera().identity().serialNumber;
    SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[serial] = record; });
    auto model = std::make_shared<QXRModel>(serial);
    model->statusInfo = StatusModel::init(serial);
    auto page = std::make_shared<StatusViewController>();
    StatusTableViewCell row;
    row.resize(760, 200);
    row.deviceInfo = model;
    row.delegate = page;

    double commands = 0;
    Duration mandated{};
    std::chrono::steady_clock::duration real{};
    std::chrono::nanoseconds mainThread{};
    for (auto _ : state) {
        camera.firmware().clearExchanges();
        const Clock::Time virtualStart = Clock::shared().now();
        const auto realStart = std::chrono::steady_clock::now();
        const auto cpuStart = threadCPUTime();
        row.refreshStorageAndBattery();
        row.setNeedsDisplay(true);
        row.displayIfNeeded();
        real += std::chrono::steady_clock::now() - realStart;
        mainThread += threadCPUTime() - cpuStart;
        mandated += Clock::shared().now() - virtualStart;
        commands = 0;
        for (const auto& exchange : camera.firmware().exchanges())
            commands += exchange.kind == VendorCommand::Kind::Read;
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["commands"] = commands;
    state.counters["mandated_ms"] = std::chrono::duration<double, std::milli>(mandated).count() / iterations;
    state.counters["overhead_ms"] = std::chrono::duration<double, std::milli>(real).count() / iterations;
    state.counters["main_thread_ms"] = std::chrono::duration<double, std::milli>(mainThread).count() / iterations;
    SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
}

// A camera that reports a percentage, one that reports levels, and one that reports its reserved space.
BENCHMARK_CAPTURE(BM_StatusRowTick, KV7488, "KV7488")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StatusRowTick, QXRDU, "QXRDU")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_StatusRowTick, KV7429, "KV7429")->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
