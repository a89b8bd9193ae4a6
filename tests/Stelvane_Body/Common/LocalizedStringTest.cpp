/*
 * Checks that a localized text is looked up once per process and then kept, and that a missing
 * entry reads as its key. The fixture writes small tables to a temporary folder and makes a
 * counting bundle over them the main bundle, so LocalizedString reads go through it and the tests
 * can ask how many lookups a key cost. Bundle and language choice are process-wide, so the fixture
 * saves and restores them. A last test holds the shipped English tables against the declared key
 * lists.
 */
#include "Stelvane_Body/Common/LocalizedString.h"

#include "Platform/Foundation/Bundle.h"
#include "Platform/Foundation/Thread.h"
#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

namespace LS = LocalizedString;

// Texts are kept for the whole process, so each test below reads members no
// other test reads.

// The application bundle's tables, counting the lookups per key.
class CountingBundle : public Bundle {
public:
    using Bundle::Bundle;
    // The count is taken under the lock, which is released before the base class does the lookup,
    // so concurrent lookups are counted without being serialised here.
    std::string localizedString(std::string_view key, std::string_view value, std::string_view table) const override {
        {
            std::lock_guard lock(mutex_);
            ++lookups_[std::string(key)];
        }
        return Bundle::localizedString(key, value, table);
    }
    int lookups(const std::string& key) const {
        std::lock_guard lock(mutex_);
        const auto found = lookups_.find(key);
        return found == lookups_.end() ? 0 : found->second;
    }

private:
    mutable std::mutex mutex_;
    mutable std::map<std::string, int> lookups_;
};

class LocalizedStringTest : public testing::Test {
protected:
    LocalizedStringTest() : application_(Bundle::main()), languages_(Bundle::preferredLanguages()) {
        folder_.write("en.lproj/CommonString.json",
                      "{\"Stop\": \"Stop\", \"Buffering Mode\": \"Buffering Mode\", "
                      "\"\\nHow to Enable System Extensions...\": \"How to enable (English)\"}");
        // Start is in the German table and not in the English one, so the text read shows which
        // language was used.
        folder_.write("de.lproj/CommonString.json", R"({"Stop": "Anhalten", "Start": "Starten"})");
        folder_.write("en.lproj/WebcamString.json", R"({"TEST_MIC_BTN": "Next"})");
        bundle_ = std::make_shared<CountingBundle>(folder_.path());
        Bundle::setPreferredLanguages({"en"});
        Bundle::setMain(bundle_);
    }
    ~LocalizedStringTest() override {
        // This runs before the members are destroyed, so the main bundle no longer reads from
        // folder_ when the folder goes.
        Bundle::setMain(application_);
        Bundle::setPreferredLanguages(languages_);
    }

    TemporaryFolder folder_;
    std::shared_ptr<CountingBundle> bundle_;
    std::shared_ptr<const Bundle> application_;
    std::vector<std::string> languages_;
};

TEST_F(LocalizedStringTest, AMissingKeyOrTableReadsAsTheKey) {
    EXPECT_EQ(LS::Webcam::Btn::text("TEST_WEBCAM_BTN"), "TEST_WEBCAM_BTN");  // the table lacks it
    EXPECT_EQ(LS::Msg::text("SD_CARD_ERROR"), "SD_CARD_ERROR");              // no such table
    EXPECT_EQ(LS::Webcam::Btn::text("TEST_MIC_BTN"), "Next");
}

TEST_F(LocalizedStringTest, KeysMatchExactly) {
    EXPECT_EQ(LS::Str::text("Buffering mode"), "Buffering mode");
    EXPECT_EQ(LS::Str::text("\nHow to Enable System Extensions..."), "How to enable (English)");
}

TEST_F(LocalizedStringTest, EightThreadsReadingOneTextFirstMakeOneLookup) {
    std::atomic<int> ready{0};
    std::vector<const std::string*> seen(8);
    {
        std::vector<std::unique_ptr<Thread>> readers;
        for (std::size_t i = 0; i < seen.size(); ++i)
            readers.push_back(std::make_unique<Thread>([&, i] {
                ++ready;
                // Each thread spins until all eight have started, so that their first reads fall
                // together.
                while (ready.load() < static_cast<int>(seen.size())) {
                }
                seen[i] = &LS::Str::text("Stop");
            }));
    }
    EXPECT_EQ(bundle_->lookups("Stop"), 1);
    for (const std::string* text : seen) {
        // Equal addresses show one stored string shared by the eight readers, not eight equal
        // copies.
        EXPECT_EQ(text, seen[0]);
        EXPECT_EQ(*text, "Stop");
    }
    LS::Str::text("Stop");
    EXPECT_EQ(bundle_->lookups("Stop"), 1);
}

TEST_F(LocalizedStringTest, ALanguageChangeAfterTheFirstReadChangesNothing) {
    Bundle::setPreferredLanguages({"de"});
    EXPECT_EQ(LS::Str::text("Start"), "Starten");
    Bundle::setPreferredLanguages({"en"});
    // A new lookup would find no English entry and give Start, so Starten must be the kept text.
    EXPECT_EQ(LS::Str::text("Start"), "Starten");
    EXPECT_EQ(bundle_->lookups("Start"), 1);
}

TEST_F(LocalizedStringTest, NamedAccessorsReadTheirKeys) {
    // Comparing addresses shows that the accessor returns the very text stored under this key;
    // equal words alone could come from another entry.
    EXPECT_EQ(&LS::Str::timeZone(), &LS::Str::text("Time Zone"));
    EXPECT_EQ(LS::Str::timeZone(), "Time Zone");
    EXPECT_EQ(&LS::Str::syncTimeWithPC(), &LS::Str::text("Sync time with PC"));
    EXPECT_EQ(&LS::Str::infraredLED(), &LS::Str::text("Infrared LED"));
    EXPECT_EQ(&LS::Str::watermark(), &LS::Str::text("Watermark"));
}

// The shipped English tables against the declared keys (through a bundle of
// their own, so no text is kept).
TEST(LocalizedStringTables, EnglishHoldsEveryKey) {
    const Bundle application(Bundle::applicationResourcePath());
    const auto saved = Bundle::preferredLanguages();
    Bundle::setPreferredLanguages({"en-US"});
    // The literal is split because a hex escape takes in following hex digits, and the a and b of
    // absent are such digits.
    constexpr std::string_view absent = "\x01" "absent";
    // A missing key gives back the value passed in, so a result equal to absent means no entry. An
    // entry whose text equals its key still passes.
    const auto expectAll = [&](const auto& keys, std::string_view table) {
        for (std::string_view key : keys)
            EXPECT_NE(application.localizedString(key, absent, table), absent) << table << ": " << key;
    };
    expectAll(LS::commonStringKeys, "CommonString");
    expectAll(LS::messageKeys, "Message");
    expectAll(LS::webcamButtonKeys, "WebcamString");
    expectAll(LS::webcamTitleKeys, "WebcamString");
    expectAll(LS::webcamMessageKeys, "WebcamString");
    expectAll(LS::copyrightKeys, "Copyright");
    // The total fails when a key is dropped from a list, which the loops above would not notice.
    EXPECT_EQ(LS::commonStringKeys.size() + LS::messageKeys.size() + LS::webcamButtonKeys.size() +
                  LS::webcamTitleKeys.size() + LS::webcamMessageKeys.size() + LS::copyrightKeys.size(),
              156u);

    EXPECT_EQ(application.localizedString("SD_CARD_ERROR", "", "Message"), "Storage error, please format device.");
    EXPECT_EQ(application.localizedString("mins", "", "CommonString"), "min");
    EXPECT_EQ(application.localizedString("Seconds", "", "CommonString"), "s");
    EXPECT_EQ(application.localizedString("Cancel", "", "CommonString"), "Cancel");
    EXPECT_NE(application.localizedString("Copyright", "", "Copyright").find("\u00A9"), std::string::npos);
    Bundle::setPreferredLanguages(saved);
}

}  // namespace
