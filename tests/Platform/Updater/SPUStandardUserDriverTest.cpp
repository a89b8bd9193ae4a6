/*
 * Exercises the update driver that shows real windows, first by calling it directly and then
 * through a controller fed by a test bench. An alert holds its caller until it is answered, so
 * every answer is arranged beforehand: a block on the main queue for a single alert, or a
 * repeating timer for a whole update. The full runs turn the main loop until both alerts are
 * answered and the updater is free again, and only then look at the installed files.
 */
#include "Platform/Updater/SPUStandardUserDriver.h"

#include "Platform/AppKit/NSAlert.h"
#include "Platform/AppKit/NSWindow.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/DispatchSourceTimer.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/MainLoop.h"
#include "Platform/Updater/SPUStandardUpdaterController.h"
#include "UpdaterTestBench.h"
#include "tests/fixtures/QtAppFixture.h"
#include "tests/fixtures/Screens.h"

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

#include <random>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

using SPUStandardUserDriverTest = QtAppTest;

// What an alert says and offers: message, information, then the button titles.
std::vector<std::string> contentsOf(const NSAlert& alert) {
    std::vector<std::string> contents{alert.messageText(), alert.informativeText()};
    for (auto* button : alert.buttons()) contents.push_back(button->text().toStdString());
    return contents;
}

// Presses the button titled `title` of the next alert run from the main queue,
// after noting what it said.
void pressInNextAlert(const std::string& title, std::vector<std::string>& seen) {
    // Call this before the driver call that opens the alert: that call returns only once the alert
    // is answered, and the queued block runs while it is up. The title is copied, but `seen` is
    // held by reference and must still exist when the block runs.
    DispatchQueue::main().async([title, &seen] {
        NSAlert* alert = NSAlert::runningAlert();
        ASSERT_NE(alert, nullptr);
        seen = contentsOf(*alert);
        for (auto* button : alert->buttons()) {
            // Returns straight after the click, so the loop does not go on through the buttons of
            // an alert that is ending.
            if (button->text().toStdString() == title) return button->click();
        }
        // Reached when no title matched; without it the alert would stay up and the driver call
        // would not return.
        alert->window()->widget()->close();
    });
}

// The two version strings differ on purpose: the offer must show "2.1.0", so a driver that printed
// "2100" would fail.
SUAppcastItem item() { return {.title = "Version 2.1.0", .versionString = "2100", .displayVersionString = "2.1.0"}; }

TEST_F(SPUStandardUserDriverTest, OfferAnswersTheChoiceMade) {
    SPUStandardUserDriver driver({.name = "Stelvane Body", .version = "2.0.0"});
    struct Case {
        std::string press;  // a title no button has: the window is closed
        SPUUserUpdateChoice choice;
    };
    const Case cases[] = {{"Install Update", SPUUserUpdateChoice::install},
                          {"Skip This Version", SPUUserUpdateChoice::skip},
                          {"Remind Me Later", SPUUserUpdateChoice::dismiss},
                          {"", SPUUserUpdateChoice::dismiss}};
    for (const auto& c : cases) {
        std::vector<std::string> seen;
        // Starts empty, so a reply that never comes cannot pass for a dismissal.
        std::optional<SPUUserUpdateChoice> answer;
        pressInNextAlert(c.press, seen);
        driver.showUpdateFound(item(), [&](SPUUserUpdateChoice choice) { answer = choice; });
        EXPECT_EQ(answer, c.choice) << c.press;
        EXPECT_EQ(seen, (std::vector<std::string>{
                            "A new version of Stelvane Body is available!",
                            "Stelvane Body 2.1.0 is now available; you have 2.0.0. Would you like to install it now?",
                            "Install Update", "Skip This Version", "Remind Me Later"}));
    }
}

TEST_F(SPUStandardUserDriverTest, TellsWhatHappenedAndOffersARestart) {
    SPUStandardUserDriver driver({.name = "Stelvane Body", .version = "2.0.0"});
    std::vector<std::string> seen;
    int acknowledged = 0;
    const auto acknowledge = [&] { ++acknowledged; };

    pressInNextAlert("OK", seen);
    driver.showUpdateNotFound(acknowledge);
    EXPECT_EQ(seen, (std::vector<std::string>{"You're up to date!",
                                              "Stelvane Body 2.0.0 is the newest version available.", "OK"}));
    pressInNextAlert("OK", seen);
    driver.showUpdaterError("The update is not signed, so it was not installed.", acknowledge);
    EXPECT_EQ(seen, (std::vector<std::string>{"Update Error!", "The update is not signed, so it was not installed.",
                                              "OK"}));
    pressInNextAlert("OK", seen);
    driver.showArchiveKept("/home/u/.local/share/x/Updates/u.tar.gz", acknowledge);
    EXPECT_EQ(seen, (std::vector<std::string>{"Stelvane Body could not be updated in place.",
                                              "Its installation folder cannot be written. The checked update is kept "
                                              "in \"/home/u/.local/share/x/Updates/u.tar.gz\"; install it from there.",
                                              "OK"}));
    // One acknowledgement for each of the three alerts; a missing or doubled one changes the
    // count.
    EXPECT_EQ(acknowledged, 3);

    // "Later" and closing the window must both answer false, and the optional tells that answer
    // apart from none at all.
    for (const auto& [press, relaunch] : {std::pair{"Restart Now", true}, {"Later", false}, {"", false}}) {
        std::optional<bool> answer;
        pressInNextAlert(press, seen);
        driver.showReadyToRelaunch([&](bool restart) { answer = restart; });
        EXPECT_EQ(answer, relaunch) << press;
    }
    // Each alert overwrites `seen`, so this is the text of the last one, which was closed without
    // a button.
    EXPECT_EQ(seen, (std::vector<std::string>{"Stelvane Body has been updated.",
                                              "Restart Stelvane Body to use the new version.", "Restart Now",
                                              "Later"}));
}

TEST_F(SPUStandardUserDriverTest, DownloadShowsItsProgressUntilDismissed) {
    SPUStandardUserDriver driver({.name = "Stelvane Body", .version = "2.0.0"});
    struct Step {
        std::uint64_t received, expected;
        int maximum, value;
        QString text;
    };
    // While no bytes have come or the total is unknown, the maximum is 0, which Qt draws as a busy
    // bar. After that the bar counts thousandths: 6'000'000'000 of 8'000'000'000 gives 750, where
    // the raw byte counts would not fit the bar's int range. Once everything has come, the text
    // turns to installing.
    const Step steps[] = {{0, 0, 0, 0, "Downloading the update…"},
                          {0, 1000, 0, 0, "Downloading the update…"},
                          {250, 1000, 1000, 250, "Downloading the update…"},
                          {6'000'000'000, 8'000'000'000, 1000, 750, "Downloading the update…"},
                          {1000, 1000, 1000, 1000, "Installing the update…"}};
    for (const auto& step : steps) {
        driver.showDownloadProgress(step.received, step.expected);
        NSWindow* window = driver.progressWindow();
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(window->isVisible());
        EXPECT_EQ(window->title(), "Updating Stelvane Body");
        auto* bar = window->widget()->findChild<QProgressBar*>();
        EXPECT_EQ(bar->maximum(), step.maximum);
        EXPECT_EQ(bar->value(), step.value);
        EXPECT_EQ(window->widget()->findChild<QLabel*>()->text(), step.text);
    }
    driver.dismissUpdateInstallation();
    EXPECT_EQ(driver.progressWindow(), nullptr);
}

// Answers each alert as it comes: install, then restart later.
class InstallThenRestartLater {
public:
    InstallThenRestartLater() {
        // Polls, because the moment an alert appears depends on the download and the installation;
        // a tick that finds no alert does nothing.
        timer_.schedule(0s, 100ms);
        timer_.setEventHandler([this] {
            NSAlert* alert = NSAlert::runningAlert();
            if (!alert) return;
            messages.push_back(alert->messageText());
            // The message was added just above, so a size of 1 means the first alert, where button
            // 0 is "Install Update". On the second alert button 1 is "Later".
            alert->buttons()[messages.size() == 1 ? 0 : 1]->click();
        });
        timer_.resume();
    }
    // The handler uses `this`, so the timer is stopped before the members go.
    ~InstallThenRestartLater() { timer_.cancel(); }

    std::vector<std::string> messages;

private:
    // On the main queue the handler can run while an alert is up, and may touch its widgets.
    DispatchSourceTimer timer_{DispatchQueue::main()};
};

TEST_F(SPUStandardUserDriverTest, PersonInstallsAnUpdateThroughTheUpdatersWindows) {
    UpdaterTestBench bench;
    const auto archive = bench.makeArchive("u.tar.gz", {{"version.txt", "2.1.0"}});
    // The feed carries a signature made over this very archive, so the archive must be built
    // first.
    bench.writeFeed({{"2.1.0", bench.archiveURL("u.tar.gz"), bench.key.sign(archive)}});
    SPUStandardUpdaterController controller(true, nullptr, bench.host);
    controller.updater().userDefaults().setString(SPUUpdater::feedURLKey, bench.feedURL());

    // Has to be in place before the check starts, or nobody would answer the alerts.
    InstallThenRestartLater answers;
    controller.checkForUpdates();
    // Two messages alone are not enough: the second is noted before its button is clicked, so the
    // wait also needs the updater to be ready for another check.
    ASSERT_TRUE(MainLoop::runUntil(
        [&] { return answers.messages.size() == 2 && controller.updater().canCheckForUpdates(); }, 5min));
    EXPECT_EQ(answers.messages, (std::vector<std::string>{"A new version of Stelvane Body is available!",
                                                  "Stelvane Body has been updated."}));
    // Compares the whole folder, so a leftover or extra file fails too.
    EXPECT_EQ(bench.installedFiles(), (std::map<std::string, std::string>{{"version.txt", "2.1.0"}}));
}

TEST_F(SPUStandardUserDriverTest, DownloadWindowFollowsTheBytesAsTheyCome) {
    UpdaterTestBench bench;
    std::string noise(400'000, '\0');  // bytes that do not pack, so the archive stays large
    // A fixed seed gives the same bytes on every run.
    std::mt19937 random(7);
    for (char& byte : noise) byte = static_cast<char>(random());
    const auto archive = bench.makeArchive("big.tar.gz", {{"version.txt", "2.1.0"}, {"noise.bin", noise}});
    // Shared with the bench, so the test can let the second half go while the download is under
    // way.
    auto body = std::make_shared<HalvedBody>(FileManager::defaultManager().contents(archive));
    bench.serveHeld(body);
    bench.writeFeed({{"2.1.0", bench.heldURL(), bench.key.sign(archive)}});
    auto driver = std::make_unique<SPUStandardUserDriver>(SPUHostBundle{.name = "Stelvane Body", .version = "2.0.0"});
    // Taken before the driver is moved into the controller, which owns it from then on; the
    // reference holds only as long as the controller keeps the driver.
    SPUStandardUserDriver& windows = *driver;
    SPUStandardUpdaterController controller(true, nullptr, bench.host, std::move(driver));
    controller.updater().userDefaults().setString(SPUUpdater::feedURLKey, bench.feedURL());

    InstallThenRestartLater answers;
    controller.checkForUpdates();

    // Half the archive has come; the rest is held back.
    auto bar = [&]() -> QProgressBar* {
        // Looked up afresh on each poll, because the window is missing before the download starts
        // and after it is dismissed.
        NSWindow* window = windows.progressWindow();
        return window ? window->widget()->findChild<QProgressBar*>() : nullptr;
    };
    // Multiplies before dividing, to get the same whole thousandths as the bar: 200'001 of 400'003
    // bytes would give 499, not 500.
    const auto halfway = static_cast<int>(body->half() * 1000 / body->size());
    // Bytes may come in several pieces, so the bar can pass through lower values before it rests
    // at the half.
    ASSERT_TRUE(MainLoop::runUntil([&] { return bar() && bar()->value() == halfway; }, 5min));
    EXPECT_EQ(bar()->maximum(), 1000);
    EXPECT_EQ(windows.progressWindow()->widget()->findChild<QLabel*>()->text(), "Downloading the update…");
    saveScreen(*windows.progressWindow(), "UpdaterDownloadHalfway");

    // Without this the download could not finish, and the wait below would run to its limit.
    body->release();
    ASSERT_TRUE(MainLoop::runUntil(
        [&] { return answers.messages.size() == 2 && controller.updater().canCheckForUpdates(); }, 5min));
    EXPECT_EQ(bench.installedFiles().at("version.txt"), "2.1.0");
}

}  // namespace
