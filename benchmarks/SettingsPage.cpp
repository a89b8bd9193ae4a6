// Loading the settings page for one camera: the rows rules for its model and
// the three tables made anew, all on the main thread.
#include "Platform/Foundation/MainLoop.h"
#include "Simulator/CameraProfile.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Settings/SettingsViewController.h"
#include "tests/fixtures/BenchmarkMain.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// A registered KV7488 with its profile's settings.
void registerCamera() {
    const CameraProfile profile = CameraProfile::named("KV7488");
    auto record = std::make_shared<DiskDriver_Parameter>();
    record->ModelName = profile.model;
    record->FWVersion = profile.firmware;
    record->UID = profile.uid;
    record->UserLabel = profile.label;
    record->cut = 1;
    record->DeviceParam = std::make_shared<sDeviceParam>();
    for (const auto& [setting, value] : profile.settings)
        record->DeviceParam.get()->*sDeviceParam::fields[static_cast<std::size_t>(setting)] = value;
    trDevice().change([&](std::vector<TrDeviceEntry>& entries) { entries.push_back({profile.serial, "", 0}); });
    SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[profile.serial] = record; });
    PlugInDeviceCnt().change([](int& count) { count = 1; });
    selectedDeviceIndex = 0;
}

void BM_LoadSettingPage(benchmark::State& state) {
    QXRCommand::rebuildCommandCache();
    registerCamera();
    auto page = std::make_shared<SettingsViewController>();
    page->view()->resize(760, 620);
    page->view()->show();
    MainLoop::runUntilIdle();
    for (auto _ : state) {
        page->loadSettingPage(0);
        MainLoop::runUntilIdle();  // the tables' reload
        // What the event loop does next: the old rows go, the new ones lay out.
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    if (page->videoDataSource.empty()) state.SkipWithError("no rows");
}
BENCHMARK(BM_LoadSettingPage)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return runBenchmarks(argc, argv);
}
