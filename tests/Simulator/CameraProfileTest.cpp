/*
 * Checks the profiles that describe simulated cameras, both the stored ones and small JSON
 * documents written here. Bad documents fall in two classes: fromJSON() throws when one has the
 * wrong shape, such as a missing key or a number for a text, while a well-formed but inconsistent
 * profile loads and lists its contradictions in problems(). A profile's identity() then feeds a
 * VirtualCamera, which takes its free bytes from it.
 */
#include "Simulator/CameraProfile.h"

#include "CameraProtocol/QXRCommandSets.h"
#include "CameraProtocol/QXRModels.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using json = nlohmann::json;

TEST(CameraProfile, EveryProfileIsSound) {
    const auto profiles = CameraProfile::all();
    ASSERT_FALSE(profiles.empty());
    for (const CameraProfile& profile : profiles) {
        // Comparing with an empty list, rather than asking empty(), prints the problems on
        // failure.
        EXPECT_EQ(profile.problems(), std::vector<std::string>{}) << profile.name;
        // problems() does not ask for this key: soundProfile() lacks it and still has none.
        EXPECT_TRUE(profile.document.contains("gathered")) << profile.name << " says nothing of its gathering";
    }
}

TEST(CameraProfile, TheProfilesCoverEveryModelAndTheSpecialCameras) {
    std::set<std::string> models;
    bool oldFirmware = false, placeholderSerial = false, cardError = false, setlessFirmware = false;
    for (const CameraProfile& profile : CameraProfile::all()) {
        models.insert(profile.model);
        oldFirmware |= profile.commandSetName() == "QXRALCmd_0";
        placeholderSerial |= profile.serial == "966110000000100";
        cardError |= profile.cardError;
        // A camera whose firmware the application maps to a set no camera has.
        setlessFirmware |= profile.model == "QXREMV" && QXRModels::versionNumber(profile.firmware) < 10000 &&
                           !QXRCommandSets::find(QXRModels::commandSetName(
                               profile.model, QXRModels::commandSetIndex(profile.model, profile.firmware)));
    }
    for (const QXRModels::Model& model : QXRModels::models)
        EXPECT_TRUE(models.contains(std::string(model.name))) << "no profile of " << model.name;
    // The loop above finds models without a profile; the equal count rules out a profile of a
    // model that is not in the list.
    EXPECT_EQ(models.size(), std::size(QXRModels::models));
    EXPECT_TRUE(oldFirmware);
    EXPECT_TRUE(placeholderSerial);
    EXPECT_TRUE(cardError);
    EXPECT_TRUE(setlessFirmware);
}

// Has to stay free of problems, because the cases below change one key and blame that key for what
// they find. It has no serial, so a serial is optional.
json soundProfile() {
    return json::parse(R"({"model": "KV7488", "firmware": "1.0.3", "uid": "KV7488Z0000001", "label": "A",
                           "settings": {"RESOLUTION": 4, "TEAMSYNC_GROUP": 10}})");
}

TEST(CameraProfile, ProblemsNameWhatIsInconsistent) {
    EXPECT_EQ(CameraProfile::fromJSON("sound", soundProfile()).problems(), std::vector<std::string>{});
    // Two settings sit just past their options, 5 after a sound RESOLUTION of 4 and 11 after a
    // TEAMSYNC_GROUP of 10. The first serial is short enough but lacks the unique id; the second
    // holds it and fails on its 35 characters, over the limit of 29.
    const struct {
        const char* key;
        json value;
        const char* problem;
    } cases[] = {
        {"model", "KV9999", "the model KV9999 is not one of the eighteen"},
        {"commandSet", "QXREMVCmd_0", "its firmware speaks QXREMVCmd_0, which no camera has"},
        {"settings", {{"RESOLUTION", 5}}, "QXR_RESOLUTION 5 is none of its options"},
        {"settings", {{"TEAMSYNC_GROUP", 11}}, "QXR_TEAMSYNC_GROUP 11 is none of its options"},
        {"settings", {{"MICROPHONE", -1}}, "QXR_MICROPHONE -1 is none of its options"},
        {"settings", {{"TIME_ZONE", "+08:00"}}, "it holds a time zone its set cannot read"},
        {"settings", {{"EIS", 1}}, "it holds QXR_EIS, which its set lacks"},
        {"serial", "QXR0000000001", "the serial does not hold the unique id"},
        {"serial", "QXR-KV7488Z0000001-THAT-IS-TOO-LONG", "the serial is not 1 to 29 ASCII characters"},
        {"volume", {{"capacity", 1000}, {"free", 1001}}, "its volume has more bytes free than it holds"},
    };
    for (const auto& c : cases) {
        // A fresh document for each row keeps one change from leaking into the next; assigning
        // "settings" replaces the whole object, not just one entry.
        json document = soundProfile();
        document[c.key] = c.value;
        const auto problems = CameraProfile::fromJSON("changed", document).problems();
        ASSERT_FALSE(problems.empty()) << c.problem;
        // Only the first problem is looked at, since one change may cause more than one.
        EXPECT_NE(problems.front().find(c.problem), std::string::npos) << problems.front();
    }
}

TEST(CameraProfile, ChecksTimeZonesTimeLapseWordsAndLabelsAgainstTheCamera) {
    // A time-lapse word may be hex text or a plain number; 19152388 is 0x01243E04. 0xC0000 is 24
    // shifted left by 15 bits, one more than the last hour of a day. The camera emoji is U+1F3A5,
    // five hex digits, so it fits no four-digit group on QXRAL but passes on KV7429.
    const struct {
        const char* document;
        bool sound;
    } cases[] = {
        {R"({"model": "KV7454", "firmware": "1.0.2", "uid": "U12345678901", "settings": {"TIME_ZONE": "+05:45"}})", true},
        {R"({"model": "KV7454", "firmware": "1.0.2", "uid": "U12345678901", "settings": {"TIME_ZONE": "+05:15"}})", false},
        {R"({"model": "KV7429", "firmware": "1.0.0", "uid": "U12345678901", "settings": {"TIME_LAPSE": "0x10"}})", true},
        {R"({"model": "KV7429", "firmware": "1.0.0", "uid": "U12345678901", "settings": {"TIME_LAPSE": 19152388}})", true},
        // Start hour 24, and a stray bit 3.
        {R"({"model": "KV7429", "firmware": "1.0.0", "uid": "U12345678901", "settings": {"TIME_LAPSE": "0xC0000"}})", false},
        {R"({"model": "KV7429", "firmware": "1.0.0", "uid": "U12345678901", "settings": {"TIME_LAPSE": "0x8"}})", false},
        // Four hex digits a character: the basic plane only.
        {R"({"model": "QXRAL", "firmware": "1.8.0", "uid": "U12345678901", "label": "Équipe"})", true},
        {R"({"model": "QXRAL", "firmware": "1.8.0", "uid": "U12345678901", "label": "Team 🎥"})", false},
        {R"({"model": "KV7429", "firmware": "1.0.0", "uid": "U12345678901", "label": "Team 🎥"})", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CameraProfile::fromJSON("case", json::parse(c.document)).problems().empty(), c.sound) << c.document;
}

TEST(CameraProfile, AMalformedProfileIsAClearError) {
    // 0x1FFFFFFFF takes 33 bits, one more than the word has.
    const struct {
        const char* document;
        const char* error;
    } cases[] = {
        {R"([1, 2])", "camera profile bad: is not a JSON object"},
        {R"({"firmware": "1.0.0", "uid": "U"})", "camera profile bad: needs the text \"model\""},
        {R"({"model": 7488, "firmware": "1.0.0", "uid": "U"})", "camera profile bad: \"model\" is not a text"},
        {R"({"model": "KV7488", "firmware": "1.0.0", "uid": "U", "settings": {"ZOOM": 1}})",
         "camera profile bad: no setting is called ZOOM"},
        {R"({"model": "KV7488", "firmware": "1.0.0", "uid": "U", "settings": {"LED": "on"}})",
         "camera profile bad: LED is not an option position"},
        {R"({"model": "KV7429", "firmware": "1.0.0", "uid": "U", "settings": {"TIME_LAPSE": "0x1FFFFFFFF"}})",
         "camera profile bad: TIME_LAPSE is not a 32-bit word"},
        {R"({"model": "KV7488", "firmware": "1.0.0", "uid": "U", "locked": "yes"})",
         "camera profile bad: \"locked\" is not true or false"},
        {R"({"model": "KV7488", "firmware": "1.0.0", "uid": "U", "volume": 5})",
         "camera profile bad: \"volume\" is not an object"},
        {R"({"model": "KV7488", "firmware": "1.0.0", "uid": "U", "volume": {"free": -1}})",
         "camera profile bad: the volume's \"free\" is not a byte count"},
    };
    for (const auto& c : cases) {
        try {
            CameraProfile::fromJSON("bad", json::parse(c.document));
            // Reached only when nothing was thrown. An exception of the JSON library is no
            // std::runtime_error, so it would pass the catch and fail the test as well.
            ADD_FAILURE() << c.document;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), c.error);
        }
    }
    EXPECT_THROW(CameraProfile::named("no-such-camera"), std::runtime_error);
}

TEST(CameraProfile, AVolumeStartsWithTheFreeBytesOfItsProfile) {
    const CameraProfile plain = CameraProfile::fromJSON("plain", soundProfile());
    EXPECT_EQ(plain.volumeCapacityBytes, VirtualCamera::kDefaultVolumeCapacityBytes);
    EXPECT_EQ(VirtualCamera(plain.identity()).volumeFreeBytes(), VirtualCamera::kDefaultVolumeFreeBytes);

    json document = soundProfile();
    // Both numbers are above 4,294,967,295, so they also show that byte counts are held in more
    // than 32 bits.
    document["volume"] = {{"capacity", 16'000'000'000}, {"free", 9'800'000'000}};
    const CameraProfile small = CameraProfile::fromJSON("small", document);
    EXPECT_EQ(small.volumeCapacityBytes, 16'000'000'000);
    VirtualCamera camera(small.identity());
    EXPECT_EQ(camera.volumeFreeBytes(), 9'800'000'000);
    // Zero is a real amount of free space and must not fall back to the default.
    camera.setVolumeFreeBytes(0);
    EXPECT_EQ(camera.volumeFreeBytes(), 0);
}

}  // namespace
