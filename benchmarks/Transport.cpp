// One camera command through the whole stack (transport, IOKit user space,
// user client, driver, kernel stand-in, virtual camera), on virtual time so
// the transport's pauses cost nothing: what is measured is our own overhead.
#include "Platform/IOKit/IOKitLib.h"
#include "Simulator/SimulatedHost.h"
#include "Simulator/VirtualCamera.h"
#include "Stelvane_Body/Device/QXRTransport.h"
#include "tests/fixtures/BenchmarkMain.h"

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

namespace {

// The host with the driver and one camera, and the application's handle on it.
struct Bench {
    Bench() {
        host.loadDriver();
        host.plug(camera);
        service = findDriverServiceAtIndex(0);
        camera->script().answer(0x28, std::vector<std::uint8_t>(20, 'Q'));
    }
    ~Bench() { IOObjectRelease(service); }

    SimulatedHost host;
    std::shared_ptr<VirtualCamera> camera = std::make_shared<VirtualCamera>();
    io_service_t service = 0;
};

void BM_WriteCommand(benchmark::State& state) {
    Bench bench;
    const std::array<std::uint8_t, 4> data{1, 0, 0, 0};
    for (auto _ : state) {
        if (!writeCommand(bench.service, 0x30, data.data(), data.size())) state.SkipWithError("write failed");
        bench.camera->clearReceived();
    }
}
BENCHMARK(BM_WriteCommand);

void BM_ReadCommand(benchmark::State& state) {
    Bench bench;
    std::array<std::uint8_t, 20> buffer{};
    for (auto _ : state) {
        if (!readCommand(bench.service, 0x28, buffer.data(), buffer.size())) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(buffer);
        bench.camera->clearReceived();
    }
}
BENCHMARK(BM_ReadCommand);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv); }
