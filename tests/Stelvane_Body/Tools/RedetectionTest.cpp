#include "Stelvane_Body/Tools/Redetection.h"

#include "Platform/AppKit/NSStoryboard.h"
#include "Platform/AppKit/NSViewController.h"
#include "Platform/AppKit/NSWindowController.h"
#include "tests/Stelvane_Body/Tools/MaintenanceFixture.h"

#include <algorithm>
#include <cctype>
#include <mutex>

using namespace std::chrono_literals;

namespace {

// A maintenance dialog's stand-in: notes the state it loads in, and closes
// itself at once when that is a result, as a user pressing OK would.
struct Loaded {
    MaintenanceDialogKind kind;
    std::uint8_t state;
    Clock::Time at;
};
std::vector<Loaded>& loads() {
    static std::vector<Loaded> all;
    return all;
}

template <MaintenanceDialogKind Kind>
class ProbeDialog : public NSViewController {
protected:
    void viewDidLoad() override {
        const std::uint8_t state = MaintenanceDialog::state(Kind);
        loads().push_back({Kind, state, Clock::shared().now()});
        if (state != kDialogReady) DispatchQueue::main().async([this] { MaintenanceDialog::close(*this); });
    }
};

class RedetectionTest : public MaintenanceFixture {
protected:
    static void SetUpTestSuite() {
        MaintenanceFixture::SetUpTestSuite();
        auto& storyboard = NSStoryboard::storyboardWithName("Main");
        storyboard.registerWindowController<NSWindowController, ProbeDialog<MaintenanceDialogKind::resetAll>>(
            MaintenanceDialog::identifier(MaintenanceDialogKind::resetAll));
        storyboard.registerWindowController<NSWindowController, ProbeDialog<MaintenanceDialogKind::fwUpgrade>>(
            MaintenanceDialog::identifier(MaintenanceDialogKind::fwUpgrade));
    }
    void SetUp() override {
        MaintenanceFixture::SetUp();
        loads().clear();
    }

    // As an opener does: a fresh dialog.
    static void openReady(MaintenanceDialogKind kind) {
        MaintenanceDialog::state(kind) = kDialogReady;
        MaintenanceDialog::open(kind);
    }
    // Closes the innermost modal dialog later, as its Cancel would.
    static void cancelAfter(Duration delay) {
        DispatchQueue::main().asyncAfter(delay, [] { MaintenanceDialog::close(*modalWindow()->contentViewController()); });
    }
    // The owner of a run: the window of the innermost modal run.
    static Redetection::Owner ownerNow() {
        return std::weak_ptr<NSWindow>(std::static_pointer_cast<NSWindow>(modalWindow()->shared_from_this()));
    }
};

// The ticks a progress callback was given, from the timer's queue.
class TickLog {
public:
    Redetection::Progress callback() {
        return [this](int tick) {
            std::lock_guard lock(mutex_);
            ticks_.push_back(tick);
        };
    }
    std::vector<int> ticks() const {
        std::lock_guard lock(mutex_);
        return ticks_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<int> ticks_;
};

TEST_F(RedetectionTest, ARebootedCameraIsFoundOnceRegisteredAgainAndItsDialogReopensDone) {
    const auto camera = plugRegistered("QXRKEV");
    currentUID().set(firmware().profile().uid);
    currentCmdDic().set(commandsOf(firmware()));
    camera->clearReceived();
    Clock::Time started{};
    whenModal([&] {
        started = Clock::shared().now();
        DispatchQueue::global(QoS::background).async([owner = ownerNow()] {
            Redetection::rebootAndRedetect(Duration::zero(), owner);
        });
    });
    openReady(MaintenanceDialogKind::resetAll);
    MainLoop::runUntilIdle();

    ASSERT_EQ(loads().size(), 2u);
    EXPECT_EQ(loads()[1].state, Redetection::kFound);
    EXPECT_FALSE(MaintenanceDialog::window(MaintenanceDialogKind::resetAll)->isVisible());
    EXPECT_GE(loads()[1].at - started, CameraSecurity::kReEnumerationTime);
    EXPECT_LT(loads()[1].at - started, 30s);
    std::vector<std::uint8_t> reboot(32);
    reboot[0] = 1;
    EXPECT_EQ(writesOf(*camera, commandsOf(firmware()).at("QXR_REBOOT")), std::vector<std::vector<std::uint8_t>>{reboot});
    EXPECT_EQ(console.count("Reboot begin"), 1u);
}

TEST_F(RedetectionTest, AnIdThatNamesNoCameraTimesOutAfter300TicksAndTheDialogReopensFailed) {
    plugRegistered("QXRKEV");
    std::string lower = firmware().profile().uid;
    std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const std::string& uid : {std::string(), lower}) {
        SCOPED_TRACE(uid);
        loads().clear();
        console.clear();
        currentUID().set(uid);
        TickLog log;
        Clock::Time started{};
        whenModal([&] {
            started = Clock::shared().now();
            Redetection::AsyncFind(ownerNow(), log.callback());
        });
        openReady(MaintenanceDialogKind::fwUpgrade);
        MainLoop::runUntilIdle();
        ASSERT_EQ(loads().size(), 2u);
        EXPECT_EQ(loads()[1].state, Redetection::kTimedOut);
        EXPECT_EQ(loads()[1].at - started, 300s + 50ms);
        const auto ticks = log.ticks();
        ASSERT_EQ(ticks.size(), 301u);
        EXPECT_EQ(ticks.front(), 0);
        EXPECT_EQ(ticks.back(), 300);
        EXPECT_EQ(console.count("AsyncFind counter = "), 301u);
    }
}

TEST_F(RedetectionTest, OnlyTheFirstVisibleDialogInTheOrderIsReopenedByARunOfNoOwner) {
    plugRegistered("QXRKEV");
    currentUID().set(firmware().profile().uid);
    whenModal([] {
        whenModal([] { Redetection::AsyncFind(std::nullopt); });
        cancelAfter(30s);
        openReady(MaintenanceDialogKind::resetAll);
    });
    openReady(MaintenanceDialogKind::fwUpgrade);
    MainLoop::runUntilIdle();
    ASSERT_EQ(loads().size(), 3u);
    EXPECT_EQ(loads()[2].kind, MaintenanceDialogKind::resetAll);
    EXPECT_EQ(loads()[2].state, Redetection::kFound);
    EXPECT_EQ(MaintenanceDialog::state(MaintenanceDialogKind::fwUpgrade), kDialogReady);
}

// Another modal run on top (the update offer) when the camera is found: the
// busy dialog's own run ends, as does that of the dialog reopened with the
// result (closed by its OK); the offer stays up until it is answered.
TEST_F(RedetectionTest, TheResultEndsTheDialogsOwnRunsAndLeavesAModalOnTopRunning) {
    plugRegistered("QXRKEV");
    currentUID().set(firmware().profile().uid);
    bool offerUpAfterResult = false;
    whenModal([&] {
        Redetection::AsyncFind(ownerNow());
        offerUpAfterResult = runOfferOnTopUntil([] { return loads().size() == 2; });
    });
    openReady(MaintenanceDialogKind::resetAll);
    MainLoop::runUntilIdle();
    ASSERT_EQ(loads().size(), 2u);
    EXPECT_EQ(loads()[1].state, Redetection::kFound);
    EXPECT_TRUE(offerUpAfterResult);
    EXPECT_FALSE(MaintenanceDialog::window(MaintenanceDialogKind::resetAll)->isVisible());
    EXPECT_EQ(modalWindow(), nullptr);
}

TEST_F(RedetectionTest, ADialogClosedUnderAModalOnTopEndsItsOwnRunOnly) {
    bool offerUpAfterClose = false;
    whenModal([&] {
        whenModal([dialog = modalWindow()->contentViewController()] { MaintenanceDialog::close(*dialog); });
        offerUpAfterClose = runOfferOnTopUntil(
            [] { return !MaintenanceDialog::window(MaintenanceDialogKind::resetAll)->isVisible(); });
    });
    openReady(MaintenanceDialogKind::resetAll);
    EXPECT_TRUE(offerUpAfterClose);
    EXPECT_EQ(modalWindow(), nullptr);
}

// The first run belongs to a dialog that has closed; a second dialog starts
// its own run while the first still ticks. The first stops and reaches no dialog.
TEST_F(RedetectionTest, ANewRunCancelsTheEarlierOneWhoseResultNeverReachesTheNewDialog) {
    plugRegistered("QXRKEV");
    currentUID().set("no such camera");
    TickLog first;
    whenModal([&] {
        Redetection::AsyncFind(ownerNow(), first.callback());
        cancelAfter(5s);
    });
    openReady(MaintenanceDialogKind::fwUpgrade);

    std::size_t ticksWhenReplaced = 0;
    whenModal([&] {
        // Half a second off the first run's ticks, so none runs at that instant.
        DispatchQueue::main().asyncAfter(10500ms, [&] {
            ticksWhenReplaced = first.ticks().size();
            currentUID().set(firmware().profile().uid);
            Redetection::AsyncFind(ownerNow());
        });
    });
    openReady(MaintenanceDialogKind::resetAll);
    MainLoop::runFor(20s);

    EXPECT_GE(ticksWhenReplaced, 15u);
    EXPECT_EQ(first.ticks().size(), ticksWhenReplaced) << "the earlier run ticks no more";
    ASSERT_EQ(loads().size(), 3u);
    EXPECT_EQ(loads()[2].kind, MaintenanceDialogKind::resetAll);
    EXPECT_EQ(loads()[2].state, Redetection::kFound);
    EXPECT_EQ(MaintenanceDialog::state(MaintenanceDialogKind::fwUpgrade), kDialogReady);
}

}  // namespace
