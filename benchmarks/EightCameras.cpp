// The main window with eight cameras plugged in (the warning page shows, as
// with any two), over twenty seconds of real time, as a person has it: how
// much of each second the main thread is free, and how long a window dump
// takes to answer. Real time, not the tests' virtual clock: the cameras'
// answer times, the transport's pauses and the drawing all hold the main
// thread as they do in the application, which runs Qt's event loop here too.
//
// Free share: a probe is queued on the main queue every 10 ms; one that runs
// within a millisecond found the main thread free. The share of such probes
// in each second gives free_share_min (the worst second) and free_share_mean.
//
// Dump: once a second, at a different moment within it, a window dump is
// queued as the application's SIGUSR1 queues it; its answer time runs from
// then until the dump is made. dump_ms_median and dump_ms_max over the twenty.
#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/AppKit/WindowDump.h"
#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DispatchSourceTimer.h"
#include "Platform/Foundation/MainLoop.h"
#include "Simulator/CameraFirmware.h"
#include "Simulator/CameraProfile.h"
#include "Simulator/SimulatedHost.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommand.h"
#include "Stelvane_Body/Device/QXRModel.h"
#include "Stelvane_Body/Device/USBWatcher.h"
#include "Stelvane_Body/Device/USBWatcherHandler.h"
#include "Stelvane_Body/Shell/AssetCatalog.h"
#include "Stelvane_Body/Shell/MainSplitView.h"
#include "Stelvane_Body/Shell/RightViewContainer.h"
#include "Stelvane_Body/Status/StatusViewController.h"
#include "tests/fixtures/BenchmarkMain.h"
#include "tests/fixtures/FakeCloud.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/ScopedEnvironment.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kCameras = 8;
constexpr int kSeconds = 20;
constexpr auto kProbe = 10ms;
constexpr auto kFree = 1ms;

double milliseconds(Duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// The main window as storyboard "Main" makes it, on a host with the USB
// watcher registering cameras as the application does.
class EightCameraWindow {
public:
    EightCameraWindow() {
        environment_.set("XDG_DATA_HOME", data_.path().string());
        environment_.set("STELVANE_CLOUD_SERVICE_ENDPOINT", cloud_.endpoint());
        qtApplication();
        AssetCatalog::registerAssets();
        MainSplitView::registerScene(NSStoryboard::storyboardWithName("Main"));
        QXRCommand::rebuildCommandCache();
        host_.loadDriver();
        watcher_ = std::make_unique<USBWatcher>(handler_);
        // Plugged in before the application starts, as `scripts/run` does it.
        for (int i = 0; i < kCameras; ++i) plug(i);
        window_ = NSWindow::windowWithContentViewController(
            NSStoryboard::storyboardWithName("Main").instantiateController<NSViewController>(MainSplitView::kIdentifier));
        window_->setContentSize(QSize(960, 600));
        window_->makeKeyAndOrderFront();
        MainLoop::runFor(5s);  // past the window in which a quick removal is ignored
    }
    ~EightCameraWindow() {
        window_.reset();
        for (const auto& camera : cameras_) host_.unplug(*camera);
        host_.settle();
        MainLoop::runFor(1s);
        watcher_.reset();
        deviceModelList().clear();
        trDevice().change([](std::vector<TrDeviceEntry>& entries) { entries.clear(); });
        SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
        PlugInDeviceCnt().change([](int& count) { count = 0; });
        dynamic_cast<StatusViewController&>(RightViewContainer::statusPage()).refresh();
        MainLoop::runFor(1s);
    }

    bool allRegistered() const { return registered_ == kCameras; }

private:
    // KV7488s, each with a serial of its own.
    void plug(int index) {
        CameraProfile profile = CameraProfile::named("KV7488");
        profile.uid = "KV7488B10001" + std::to_string(20 + index);
        profile.serial = profile.uid;
        auto firmware = std::make_shared<CameraFirmware>(profile);
        auto camera = firmware->makeCamera();
        host_.plug(camera);
        firmware->prepareVolume(host_.volumeFolder(*camera));
        if (MainLoop::runUntil([&] { return parametersForKey(profile.serial) != nullptr; }, 2min)) ++registered_;
        firmwares_.push_back(std::move(firmware));
        cameras_.push_back(std::move(camera));
    }

    TemporaryFolder data_;
    FakeCloud cloud_;
    ScopedEnvironment environment_;
    SimulatedHost host_;
    std::vector<std::shared_ptr<CameraFirmware>> firmwares_;
    std::vector<std::shared_ptr<VirtualCamera>> cameras_;
    std::shared_ptr<USBWatcherHandler> handler_ = std::make_shared<USBWatcherHandler>();
    std::unique_ptr<USBWatcher> watcher_;
    std::shared_ptr<NSWindow> window_;
    int registered_ = 0;
};

// Probes queued every 10 ms from `start`; each second's share of those that ran at once.
class FreeShare {
public:
    explicit FreeShare(Clock::Time start) : start_(start), free_(kSeconds, 0) {
        probe_.schedule(kProbe, kProbe);
        probe_.setEventHandler([this] { ran(); });
        probe_.resume();
    }
    void stop() { probe_.cancel(); }
    std::vector<double> shares() const {
        std::vector<double> shares;
        const double perSecond = 1s / kProbe;
        for (int count : free_) shares.push_back(count / perSecond);
        return shares;
    }

private:
    void ran() {
        ++probes_;
        const Clock::Time queued = start_ + probes_ * kProbe;
        const auto second = static_cast<std::size_t>((queued - start_) / 1s);
        if (second < free_.size() && Clock::shared().now() - queued < kFree) ++free_[second];
    }

    Clock::Time start_;
    long probes_ = 0;
    std::vector<int> free_;
    DispatchSourceTimer probe_{DispatchQueue::main()};
};

void BM_EightCamerasWindow(benchmark::State& state) {
    EightCameraWindow window;
    if (!window.allRegistered()) {
        state.SkipWithError("not every camera was registered");
        return;
    }
    std::vector<double> dumps;
    std::vector<double> shares;
    for (auto _ : state) {
        const Clock::Time start = Clock::shared().now();
        FreeShare free(start);
        std::vector<Clock::EventId> requests;
        for (int second = 0; second < kSeconds; ++second) {
            const Clock::Time at = start + second * 1s + (second * 137ms) % 1000ms;
            requests.push_back(Clock::shared().schedule(at, [at, &dumps] {
                DispatchQueue::main().async([at, &dumps] {
                    benchmark::DoNotOptimize(WindowDump::windows().dump());
                    dumps.push_back(milliseconds(Clock::shared().now() - at));
                });
            }));
        }
        QEventLoop loop;
        QTimer::singleShot(kSeconds * 1s, &loop, &QEventLoop::quit);
        loop.exec();
        MainLoop::runUntil([&] { return static_cast<int>(dumps.size()) == kSeconds; }, 30s);
        free.stop();
        for (Clock::EventId request : requests) Clock::shared().cancel(request);
        shares = free.shares();
    }
    if (dumps.size() != kSeconds) {
        state.SkipWithError("not every window dump was answered");
        return;
    }
    std::sort(dumps.begin(), dumps.end());
    state.counters["free_share_min"] = *std::min_element(shares.begin(), shares.end());
    double sum = 0;
    for (double share : shares) sum += share;
    state.counters["free_share_mean"] = sum / static_cast<double>(shares.size());
    state.counters["dump_ms_median"] = (dumps[kSeconds / 2 - 1] + dumps[kSeconds / 2]) / 2;
    state.counters["dump_ms_max"] = dumps.back();
}
BENCHMARK(BM_EightCamerasWindow)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runBenchmarks(argc, argv, BenchmarkTime::Real); }
