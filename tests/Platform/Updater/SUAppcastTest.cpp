/*
 * Feeds XML text to the parser and checks which items survive, how their fields are filled and
 * which texts are refused. A text that is no feed gives no appcast and an error message, while a
 * feed without items is a valid, empty appcast.
 */
#include "Platform/Updater/SUAppcast.h"

#include <gtest/gtest.h>

namespace {

TEST(SUAppcast, ReadsItemsWithAVersionAndAnArchive) {
    // Four items go in and two come out: the third has no version and the fourth no archive, and
    // neither spoils the rest.
    const char* feed = R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:sparkle="urn:updates">
  <channel>
    <title>Stelvane Body</title>
    <item>
      <title>Version 2.1.0</title>
      <sparkle:version>
        2100
      </sparkle:version>
      <sparkle:shortVersionString>2.1.0</sparkle:shortVersionString>
      <description><![CDATA[<p>Fixes</p>]]></description>
      <enclosure url="https://velmora.example/StelvaneBody-2.1.0.tar.gz" length="1234"
                 type="application/octet-stream" sparkle:edSignature="c2lnbmF0dXJl"/>
    </item>
    <item>
      <enclosure url="https://velmora.example/b.tar.gz" sparkle:version="2.2" length="many"/>
    </item>
    <item><title>No version</title><enclosure url="https://velmora.example/c.tar.gz"/></item>
    <item><title>No archive</title><sparkle:version>3.0</sparkle:version></item>
  </channel>
</rss>)";
    std::string error;
    const auto appcast = SUAppcast::parse(feed, error);
    ASSERT_TRUE(appcast) << error;
    ASSERT_EQ(appcast->items().size(), 2u);

    const SUAppcastItem& first = appcast->items()[0];
    EXPECT_EQ(first.title, "Version 2.1.0");
    // The line breaks and spaces around 2100 in the feed are trimmed away.
    EXPECT_EQ(first.versionString, "2100");
    EXPECT_EQ(first.displayVersionString, "2.1.0");
    EXPECT_EQ(first.fileURL, "https://velmora.example/StelvaneBody-2.1.0.tar.gz");
    EXPECT_EQ(first.contentLength, 1234u);
    EXPECT_EQ(first.edSignature, "c2lnbmF0dXJl");

    // Here the version comes from the enclosure's attribute and also serves as the display
    // version. The length "many" is no number and reads as 0 without costing the item.
    const SUAppcastItem& second = appcast->items()[1];
    EXPECT_FALSE(second.title);
    EXPECT_EQ(second.versionString, "2.2");
    EXPECT_EQ(second.displayVersionString, "2.2");
    EXPECT_EQ(second.contentLength, 0u);
    EXPECT_FALSE(second.edSignature);
}

TEST(SUAppcast, RefusesWhatIsNotAFeed) {
    // Among these are a well-formed page with the wrong root, an unclosed feed, two roots and
    // crossed tags.
    for (const char* text : {"", "plain text", "<html><body/></html>", "<rss><channel><item>",
                             "<rss/><rss/>", "<rss><channel></rss>"}) {
        std::string error;
        EXPECT_FALSE(SUAppcast::parse(text, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    std::string error;
    const auto empty = SUAppcast::parse("<rss version=\"2.0\"><channel/></rss>", error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->items().empty());
}

}  // namespace
