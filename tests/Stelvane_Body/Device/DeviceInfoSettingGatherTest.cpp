/*
 * Runs Device_Info_Setting_Gather against simulated cameras and checks the record it builds, the
 * commands it sends and the pauses between them. Gathering probes command sets until the camera
 * answers, then reads label, states and settings with the set of the model found. The firmware
 * logs what reaches it, which the helpers turn into counts and positions, while a script on the
 * camera can answer, reject or hang single codes. Card errors take a second path: a dialog request
 * is queued on the main loop and looks for the camera in the shared registries, so registration
 * must come before the loop runs.
 */
#include "Stelvane_Body/Device/Device_Info_Setting_Gather.h"

#include "Platform/Foundation/Clock.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/LogCapture.h"
#include "Platform/Foundation/MainLoop.h"
#include "CameraProtocol/EnumSettings.h"
#include "Stelvane_Body/Device/Global_Var.h"
#include "CameraProtocol/QXRCommandSets.h"
#include "CameraProtocol/QXRModels.h"
#include "Stelvane_Body/Tools/RecordingDiskFormatDialogOpener.h"
#include "tests/fixtures/ProfiledCamera.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;
using Exchange = CameraFirmware::Exchange;

// Keeps the order of the exchanges. A command answered by the camera's script does not reach the
// firmware and so is missing here; readsOfCode counts those too.
std::vector<Exchange> reads(const CameraFirmware& firmware) {
    std::vector<Exchange> found;
    for (const Exchange& exchange : firmware.exchanges())
        if (exchange.kind == VendorCommand::Kind::Read) found.push_back(exchange);
    return found;
}

// The position (from 1) of the first command the camera knew.
std::size_t hitPosition(const CameraFirmware& firmware) {
    const auto all = reads(firmware);
    const auto hit = std::ranges::find_if(all, [](const Exchange& e) { return e.command.has_value(); });
    // With no known command this is the number of reads plus one, a position past the end.
    return static_cast<std::size_t>(hit - all.begin()) + 1;
}

std::optional<std::string> fileContents(const std::filesystem::path& file) {
    const FileManager& files = FileManager::defaultManager();
    if (!files.fileExists(file)) return std::nullopt;
    return files.contents(file);
}

class GatheringTest : public ::testing::Test {
protected:
    void SetUp() override {
        QXRCommand::rebuildCommandCache();
        host.loadDriver();
        DiskFormatDialogOpener::setShared(dialogs);
    }

    void TearDown() override {
        // The registries are emptied before the loop runs, so a dialog request still queued finds
        // no camera and opens nothing.
        trDevice().change([](std::vector<TrDeviceEntry>& entries) { entries.clear(); });
        SNBSD2DevicePar().change([](DeviceParameterMap& records) { records.clear(); });
        selectedDeviceIndex = -1;
        MainLoop::runUntilIdle();
    }

    std::unique_ptr<ProfiledCamera> plug(CameraProfile profile) {
        auto camera = std::make_unique<ProfiledCamera>(host, std::move(profile));
        EXPECT_NE(camera->service(), 0u) << "no driver service for the camera";
        return camera;
    }

    struct Gathered {
        std::shared_ptr<DiskDriver_Parameter> record;
        bool success = false;
        Clock::Time started{};
        Clock::Time ended{};
    };

    Gathered gather(const ProfiledCamera& camera) {
        Gathered gathered;
        gathered.started = Clock::shared().now();
        gathered.record = Device_Info_Setting_Gather(camera.service(), gathered.success);
        // Also closes the pause after the last command, which no later exchange marks.
        gathered.ended = Clock::shared().now();
        return gathered;
    }

    // What the camera registration does with a gathered camera.
    static void registerCamera(const std::string& serial, const std::shared_ptr<DiskDriver_Parameter>& record) {
        // The number stored is the list size before the entry is added: 0 for the first camera, 1
        // for the second. The card error test expects the dialog to carry that number.
        trDevice().change([&](std::vector<TrDeviceEntry>& entries) {
            entries.push_back({serial, "", static_cast<int>(entries.size())});
        });
        SNBSD2DevicePar().change([&](DeviceParameterMap& records) { records[serial] = record; });
    }

    SimulatedHost host;
    std::shared_ptr<RecordingDiskFormatDialogOpener> dialogs = std::make_shared<RecordingDiskFormatDialogOpener>();
};

void expectRecord(const json& expected, const DiskDriver_Parameter& record) {
    EXPECT_EQ(record.ModelName, expected["model"].get<std::string>());
    EXPECT_EQ(record.FWVersion, expected["firmware"].get<std::string>());
    EXPECT_EQ(record.UID, expected["uid"].is_null() ? std::nullopt : std::optional(expected["uid"].get<std::string>()));
    // Without a command set the gathering stops after identification, so label and settings must
    // be absent and the remaining fields are not compared.
    if (expected["commandSet"].is_null()) {
        EXPECT_EQ(record.UserLabel, std::nullopt);
        EXPECT_EQ(record.DeviceParam, nullptr);
        return;
    }
    EXPECT_EQ(QXRModels::commandSetName(*record.ModelName, record.cut), expected["commandSet"].get<std::string>());
    EXPECT_EQ(record.FWVersionNumber, expected["firmwareNumber"].get<std::int64_t>());
    EXPECT_EQ(record.UserLabel, expected["label"].get<std::string>());
    EXPECT_EQ(record.isLockStatus, expected["locked"].get<bool>());
    EXPECT_EQ(record.isDeviceEncryption, expected["encrypted"].get<bool>());
    EXPECT_EQ(record.isSDCardError, expected["cardError"].get<bool>());
    EXPECT_EQ(record.isOldFirmware, expected["oldFirmware"].get<bool>());
    EXPECT_EQ(record.isSupportRussian, expected["supportsRussian"].get<bool>());
    // ASSERT leaves this function, so the settings below are not read through a null pointer; the
    // calling test goes on.
    ASSERT_NE(record.DeviceParam, nullptr);
    std::vector<std::pair<std::string_view, std::int64_t>> actual, wanted;
    for (EnumSettings setting : allCases<EnumSettings>()) {
        const std::string name(caseName(setting));
        // The numeric value of the setting is the index into fields, so the enum and that list
        // must keep the same order.
        actual.emplace_back(caseName(setting), (*record.DeviceParam).*sDeviceParam::fields[static_cast<int>(setting)]);
        // A setting the profile does not list is expected to be -1, the value a fresh record
        // holds.
        wanted.emplace_back(caseName(setting), expected["settings"].value(name, std::int64_t{-1}));
    }
    EXPECT_EQ(actual, wanted);
}

// Every command after the one that identified the camera is one of its set,
// and each is followed by its pause: none after the card state, 150 ms after
// the encryption state, 50 ms after any other (probes and fallbacks included).
void expectCommandsAndPauses(const CameraFirmware& firmware, Clock::Time ended) {
    const auto exchanges = firmware.exchanges();
    const auto firstKnown = hitPosition(firmware);
    std::size_t readIndex = 0;
    for (std::size_t i = 0; i < exchanges.size(); ++i) {
        // Other exchanges are not numbered, yet one of them can still end the pause of the read
        // before it.
        if (exchanges[i].kind != VendorCommand::Kind::Read) continue;
        ++readIndex;
        const Exchange& read = exchanges[i];
        if (readIndex > firstKnown) {
            EXPECT_TRUE(read.command) << "command " << readIndex << " is not in the set";
        }
        // A probe the camera does not know has no name and falls to the 50 ms case.
        const std::string name = read.command.value_or("");
        const Duration pause = name == "QXR_SD_CARD_STATUS"                          ? 0ms
                               : name == "QXR_IS_ENCRYPT" || name == "QXR_LOCKABLE" ? 150ms
                                                                                     : 50ms;
        // The pause runs from this command to the next exchange, or to the end of the gathering
        // for the last one. The comparison is exact, so a command itself must take no time on this
        // clock.
        const Clock::Time next = i + 1 < exchanges.size() ? exchanges[i + 1].at : ended;
        EXPECT_EQ(next - read.at, pause) << "after command " << readIndex << " " << name;
    }
}

class EveryProfile : public GatheringTest, public ::testing::WithParamInterface<std::string> {};

TEST_P(EveryProfile, GathersToItsExpectedRecord) {
    const auto camera = plug(CameraProfile::named(GetParam()));
    const CameraProfile& profile = camera->firmware().profile();
    const json& expected = profile.document["gathered"];

    const auto gathered = gather(*camera);

    EXPECT_EQ(gathered.success, expected["success"].get<bool>());
    expectRecord(expected, *gathered.record);
    expectCommandsAndPauses(camera->firmware(), gathered.ended);
    const auto set = QXRCommandSets::find(camera->firmware().setName());
    // substr(4) drops the QXR_ prefix: QXR_BLUETOOTH becomes BLUETOOTH, which is a setting. A
    // command whose remainder names no setting is not counted.
    const auto settingReads = std::ranges::count_if(reads(camera->firmware()), [](const Exchange& e) {
        return e.command && fromCaseName<EnumSettings>(e.command->substr(4));
    });
    // Counts the settings the camera's own set has a code for. After a success the number of
    // setting reads must equal it, so a skipped or repeated one shows; a failed gathering must
    // have read none.
    const auto settingCommands = std::ranges::count_if(
        allCases<EnumSettings>(), [&](EnumSettings s) { return set->code(commandName(s)).has_value(); });
    EXPECT_EQ(settingReads, gathered.success ? settingCommands : 0);
    const auto configFile = fileContents(host.volumeFolder(camera->camera()) / "SYSTEM" / "QKConfig.ini");
    // A profile without configFile expects no file at all, not an empty one.
    EXPECT_EQ(configFile, expected.contains("configFile") ? std::optional(expected["configFile"].get<std::string>())
                                                          : std::nullopt);
}

INSTANTIATE_TEST_SUITE_P(Profiles, EveryProfile, ::testing::ValuesIn(CameraProfile::names()), [](const auto& info) {
    std::string name = info.param;
    // gtest takes letters, digits and underscores in these names, so KV7488-card-error turns into
    // KV7488_card_error. The cast is needed because isalnum is undefined for negative char values.
    std::ranges::replace_if(name, [](char c) { return !std::isalnum(static_cast<unsigned char>(c)); }, '_');
    return name;
});

TEST_F(GatheringTest, EachCodePlanIsFoundWhereTheProbeOrderPutsIt) {
    const struct {
        const char* profile;
        std::size_t position;
        const char* command;
    } cases[] = {
        {"KV7488", 1, "QXR_INFORMATION"},
        {"QXREMV", 8, "QXR_INFORMATION"},
        {"QXRDU", 34, "QXR_UID"},
        {"QXRAL-old-firmware", 46, "QXR_FWVersion_Old"},
    };
    for (const auto& c : cases) {
        const auto camera = plug(CameraProfile::named(c.profile));
        bool success = false;
        Device_Info_Setting_Gather(camera->service(), success);
        EXPECT_TRUE(success) << c.profile;
        // ASSERT, because the next line indexes the reads with this position less one.
        ASSERT_EQ(hitPosition(camera->firmware()), c.position) << c.profile;
        EXPECT_EQ(reads(camera->firmware())[c.position - 1].command, c.command) << c.profile;
        host.unplug(camera->camera());
    }
}

TEST_F(GatheringTest, AUniqueIdIsTakenOnlyWithTwelveLettersOrDigits) {
    const struct {
        const char* uid;
        bool taken;
    } cases[] = {
        {"QXRAL8A00012", true},
        {"ÄÖÜÅÉÈÊËÎÏÔ7", true},   // letters of any script count
        {"QXRAL8A0001", false},   // eleven characters
        {"QXRAL8-00012", false},  // twelve, one of them a dash
    };
    for (const auto& c : cases) {
        CameraProfile profile = CameraProfile::named("QXRAL");
        profile.uid = c.uid;
        profile.serial = "QXRAL8A000";
        const auto camera = plug(profile);
        LogCapture console(LogChannel::Console);
        bool success = false;
        const auto record = Device_Info_Setting_Gather(camera->service(), success);
        if (c.taken) {
            // hitPosition asks whether the camera knew the command, not whether the answer was
            // accepted, so it is 34 for refused ids as well.
            EXPECT_EQ(hitPosition(camera->firmware()), 34u) << c.uid;
            EXPECT_EQ(record->UID, c.uid);
            EXPECT_FALSE(record->isOldFirmware);
        } else {
            // Every set's unique-id probe fails; the old-firmware probe then answers.
            const auto uidProbes = std::ranges::count_if(
                reads(camera->firmware()), [](const Exchange& e) { return e.command == "QXR_UID"; });
            EXPECT_EQ(uidProbes, 12) << c.uid;
            EXPECT_EQ(hitPosition(camera->firmware()), 34u);
            EXPECT_EQ(record->UID, std::nullopt) << c.uid;
            EXPECT_TRUE(record->isOldFirmware);
        }
        // The length is counted in bytes, which for the two refused ids equals their characters.
        // The id with the dash has twelve, so each of its twelve probes logs a line; the one with
        // eleven logs none; a taken id is logged once, since probing stops there.
        EXPECT_EQ(console.count("XXXXXXX service = "), std::string_view(c.uid).size() >= 12 && !c.taken ? 12u
                                                       : c.taken                                      ? 1u
                                                                                                      : 0u)
            << c.uid;
        host.unplug(camera->camera());
    }
}

std::vector<std::uint8_t> textAnswer(std::string_view text) {
    std::vector<std::uint8_t> answer(text.begin(), text.end());
    answer.push_back(0);
    return answer;
}

std::size_t readsOfCode(const VirtualCamera& camera, std::uint8_t code) {
    // This reads the camera's own log, which holds scripted answers too, unlike the firmware's
    // exchanges.
    return static_cast<std::size_t>(std::ranges::count_if(camera.vendorCommands(), [&](const VendorCommand& c) {
        return c.kind == VendorCommand::Kind::Read && c.code == code;
    }));
}

TEST_F(GatheringTest, AnInformationAnswerWithoutAKnownModelLeadsToTheFallbacksAndFails) {
    const struct {
        const char* information;
        std::size_t informationProbes;
        const char* firmware;
        const char* uid;
    } cases[] = {
        // Taken at once, but the model is none of the eighteen.
        {"FOO-1.0-X-Y", 1, "1.0", "Y"},
        // Three fields are no answer: every set's information probe is tried,
        // then the firmware command of every set, the model being unknown.
        {"KV7488-1.0.3-KV7488B1000123", 30, "1.0.3", ""},
    };
    for (const auto& c : cases) {
        CameraProfile profile = CameraProfile::named("KV7488");
        // The old firmware's version code is this camera's microphone setting:
        // off, it gives no text, and the probe goes on.
        profile.settings[EnumSettings::MICROPHONE] = 0;
        const auto camera = plug(profile);
        // The information answer is split at dashes into model, firmware, a third field and unique
        // id: FOO-1.0-X-Y gives 1.0 and Y. Two dashes make three fields, too few, so the later
        // information probes are tried in turn.
        camera->camera().script().answer(0x0E, textAnswer(c.information));
        LogCapture console(LogChannel::Console);

        const auto gathered = gather(*camera);

        EXPECT_FALSE(gathered.success) << c.information;
        EXPECT_EQ(gathered.record->ModelName, "");
        EXPECT_EQ(gathered.record->FWVersion, c.firmware);
        EXPECT_EQ(gathered.record->UID, c.uid);
        EXPECT_TRUE(console.contains("Invalid"));
        EXPECT_EQ(readsOfCode(camera->camera(), 0x0E), c.informationProbes) << c.information;
        // The model command of each set that has one, none of which this camera knows.
        EXPECT_EQ(readsOfCode(camera->camera(), 0x28), 12u) << c.information;
        host.unplug(camera->camera());
    }
}

TEST_F(GatheringTest, AMissingFirmwareInTheInformationIsAskedOfTheModelsSets) {
    const auto camera = plug(CameraProfile::named("KV7488"));
    // Four fields, the second empty: model and id are taken from here, and the firmware version is
    // asked for separately.
    camera->camera().script().answer(0x0E, textAnswer("KV7488--0-KV7488B1000123"));

    const auto gathered = gather(*camera);

    EXPECT_TRUE(gathered.success);
    EXPECT_EQ(gathered.record->FWVersion, "1.0.3");
    EXPECT_EQ(QXRModels::commandSetName("KV7488", gathered.record->cut), "KV7488Cmd_1");
    // The firmware sees what its script did not answer: here first the firmware command.
    EXPECT_EQ(reads(camera->firmware()).front().command, "QXR_FWVERSION");
}

TEST_F(GatheringTest, ACameraThatAnswersNothingIsNotGathered) {
    CameraProfile profile = CameraProfile::named("KV7488");
    // No set has this name, so the firmware knows no command and each probe fails.
    profile.commandSet = "no set";
    const auto camera = plug(profile);

    const auto gathered = gather(*camera);

    EXPECT_FALSE(gathered.success);
    // The failed fallbacks leave empty texts here, whereas the old-firmware camera above ends with
    // no UID at all.
    EXPECT_EQ(gathered.record->UID, "");
    EXPECT_EQ(gathered.record->ModelName, "");
    EXPECT_EQ(gathered.record->FWVersion, "");
    EXPECT_EQ(gathered.record->DeviceParam, nullptr);
    // One probe for each set, the model command of each set that has one,
    // and, the model being unknown, the firmware command of every set.
    EXPECT_EQ(reads(camera->firmware()).size(), 49u + 12u + 48u);
}

TEST_F(GatheringTest, TheSuccessFlagIsTheOutcomeOfTheLastCommand) {
    const auto commands = *QXRCommand::commandDictionary("KV7488Cmd_1");
    // Each command overwrites the flag. A rejected QXR_VIDEOSTAMP is followed by reads that
    // succeed and set it back to true; after QXR_BLUETOOTH no setting follows, so its failure
    // stays.
    const struct {
        const char* rejected;
        bool success;
    } cases[] = {
        {"QXR_BLUETOOTH", false},  // the last setting read
        {"QXR_VIDEOSTAMP", true},
    };
    for (const auto& c : cases) {
        const auto camera = plug(CameraProfile::named("KV7488"));
        camera->camera().script().reject(commands.at(c.rejected));
        const auto gathered = gather(*camera);
        EXPECT_EQ(gathered.success, c.success) << c.rejected;
        const auto setting = *fromCaseName<EnumSettings>(std::string_view(c.rejected).substr(4));
        // The rejected setting keeps its initial -1 in both cases, also where success is true, so
        // the flag does not vouch for each setting.
        EXPECT_EQ((*gathered.record->DeviceParam).*sDeviceParam::fields[static_cast<int>(setting)], -1);
        host.unplug(camera->camera());
    }
}

TEST_F(GatheringTest, ACommandTheCameraNeverFinishesEndsTheGatheringThere) {
    const auto commands = *QXRCommand::commandDictionary("KV7488Cmd_1");
    const struct {
        const char* where;
        std::optional<std::uint8_t> code;  // absent: the camera finishes no command at all
    } cases[] = {
        {"every command", std::nullopt},
        {"the lock state", commands.at("QXR_HIDDENSTORAGE")},
        {"the last setting", commands.at("QXR_BLUETOOTH")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        const auto camera = plug(CameraProfile::named("KV7488"));
        // The counter is an int because an 8-bit one would wrap from 255 to 0 and the loop would
        // not end.
        for (int code = 0; code <= 0xFF; ++code) {
            if (!c.code || code == *c.code) camera->camera().script().neverFinish(static_cast<std::uint8_t>(code));
        }
        // A copy taken beforehand, to show that a gathering given up midway does not move the
        // shared date.
        const Clock::Time changed = lastDeviceChangeDate();
        LogCapture console(LogChannel::Console);

        const auto gathered = gather(*camera);

        EXPECT_FALSE(gathered.success);
        std::vector<std::uint8_t> readCodes;
        for (const auto& command : camera->camera().vendorCommands())
            if (command.kind == VendorCommand::Kind::Read) readCodes.push_back(command.code);
        ASSERT_FALSE(readCodes.empty());
        // Without a script for one command the first probe is the one.
        const std::uint8_t hanging = c.code.value_or(readCodes.front());
        EXPECT_EQ(readCodes.back(), hanging) << "nothing is sent after it";
        EXPECT_EQ(std::ranges::count(readCodes, hanging), 1);
        // There is a single read exactly when each code hangs; otherwise earlier reads came
        // through.
        EXPECT_EQ(readCodes.size() == 1, !c.code);
        EXPECT_EQ(console.count("Command is still running 1 min!"), 1u);
        EXPECT_EQ(console.count("[Debug] Device_Info_Setting_Gather gives up: the camera did not finish command " +
                                std::to_string(hanging) + "\n"),
                  1u);
        // The wait for the hanging command takes a minute, and the pauses before it stay within
        // the other ten seconds; a second such wait would reach two minutes.
        EXPECT_LT(gathered.ended - gathered.started, 70s) << "one minute for the one command";
        EXPECT_EQ(fileContents(host.volumeFolder(camera->camera()) / "SYSTEM" / "QKConfig.ini"), std::nullopt);
        EXPECT_EQ(lastDeviceChangeDate().load(), changed);
        host.unplug(camera->camera());
    }
}

TEST_F(GatheringTest, TheTimeZoneAnswerMustCarryItsLengthPrefix) {
    const auto commands = *QXRCommand::commandDictionary("KV7454Cmd_1");
    // The number before the sign is the length of the zone text: +08:00 has six characters, so
    // 6+08:00 is accepted and gives 27, and a leading zero is allowed. Without the prefix the
    // setting stays -1. 6+05:15 is well formed, but its offset is not among the known zones and
    // gives -1 too.
    const struct {
        const char* answer;
        std::int64_t zone;
    } cases[] = {{"6+08:00", 27}, {"06+05:45", 23}, {"6-03:30", 10}, {"+08:00", -1}, {"6+05:15", -1}};
    for (const auto& c : cases) {
        const auto camera = plug(CameraProfile::named("KV7454"));
        camera->camera().script().answer(commands.at("QXR_TIME_ZONE"), textAnswer(c.answer));
        const auto gathered = gather(*camera);
        // An answer that cannot be used is not a failed command, so the gathering still succeeds.
        EXPECT_TRUE(gathered.success);
        EXPECT_EQ(gathered.record->DeviceParam->TIME_ZONE, c.zone) << c.answer;
        host.unplug(camera->camera());
    }
}

TEST_F(GatheringTest, TheLabelReadPausesAlsoWhenItSendsNothing) {
    const auto camera = plug(CameraProfile::named("KV7488"));
    bool success = true;
    const Clock::Time start = Clock::shared().now();
    // An empty command dictionary holds no label command: the result is empty text, the pause is
    // still made and the flag passed in keeps its true.
    EXPECT_EQ(readUserLabel(camera->service(), {}, success), "");
    EXPECT_EQ(Clock::shared().now() - start, 50ms);
    EXPECT_TRUE(success);
    EXPECT_TRUE(camera->firmware().exchanges().empty());
    // With no codes to send, the settings object is still made and RESOLUTION keeps its initial
    // -1.
    const auto settings = readDeviceSettings(camera->service(), {}, success);
    EXPECT_EQ(settings->RESOLUTION, -1);
    EXPECT_TRUE(camera->firmware().exchanges().empty());
}

TEST_F(GatheringTest, WritesItsStepsToTheConsoleAndTheCrashLog) {
    const auto camera = plug(CameraProfile::named("KV7488"));
    LogCapture console(LogChannel::Console);
    LogCapture breadcrumbs(LogChannel::Breadcrumb);
    gather(*camera);
    const std::string service = std::to_string(camera->service());
    // Lines are matched as substrings, so the two with a dictionary stop after its first entries.
    // cmd = 14 is the code 0x0E that the tests above script.
    for (const std::string& line : std::vector<std::string>{
             "[Debug] Device_Info_Setting_Gather start\n",
             "[Debug] Device_Info_Setting_Gather cmdName: QXRALWCmd_0, dic: [\"QXR_BATTERYADCVALUE\": 29, \"QXR_BUZZERSWITCH\": 34, ",
             "service = " + service + ", cmd = 14, uid = KV7488-1.0.3-0-KV7488B1000123\n",
             "[Debug] model=[KV7488] fw=[1.0.3] valid=true\n",
             "deviceUID = KV7488B1000123, deviceModel = KV7488, deviceFWVersionStr = 1.0.3\n",
             "[Debug] cmdDic=[\"QXR_BATTERYCAPACITY\": 29, ",
         })
        EXPECT_TRUE(console.contains(line)) << line;
    EXPECT_TRUE(breadcrumbs.contains("Device_Info_Setting_Gather start"));
    EXPECT_EQ(breadcrumbs.count("Device_Info_Setting_Gather dic: "), 1u);
    EXPECT_TRUE(breadcrumbs.contains("Device_Info_Setting_Gather cmdDic=[\"QXR_BATTERYCAPACITY\": 29, "));
}

TEST_F(GatheringTest, ACardErrorOpensTheFormatDialogForThatCameraOnceRegistered) {
    const auto healthy = plug(CameraProfile::named("KV7486"));
    const auto broken = plug(CameraProfile::named("KV7488-card-error"));
    const auto first = gather(*healthy);
    registerCamera(healthy->firmware().profile().serial, first.record);
    MainLoop::runUntilIdle();
    EXPECT_TRUE(dialogs->requests().empty()) << "a card in order opens nothing";

    const auto second = gather(*broken);
    EXPECT_TRUE(dialogs->requests().empty()) << "the dialog waits for the main queue";
    // Registered after the gathering and before the loop runs: the queued request looks the camera
    // up only then.
    registerCamera(broken->firmware().profile().serial, second.record);
    MainLoop::runUntilIdle();

    ASSERT_EQ(dialogs->requests().size(), 1u);
    const auto& request = dialogs->requests().front();
    EXPECT_EQ(request.titleString, "Storage error, please format device.");
    EXPECT_EQ(request.selectedDeviceIndex, 1) << "the camera with the card error, not the first one";
    EXPECT_EQ(request.commands, QXRCommand::commandDictionary("KV7488Cmd_1"));
    EXPECT_EQ(request.state, 0);
}

TEST_F(GatheringTest, ACardErrorOfACameraNoLongerRegisteredOpensNothing) {
    // The result is dropped and nothing registered, so the queued request finds no camera and
    // leaves the selected index alone.
    const auto broken = plug(CameraProfile::named("KV7488-card-error"));
    gather(*broken);
    MainLoop::runUntilIdle();
    EXPECT_TRUE(dialogs->requests().empty());
    EXPECT_EQ(selectedDeviceIndex, -1);
}

}  // namespace
