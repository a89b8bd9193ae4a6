/*
 * Checks URL::parse against a table of texts, and isLoopback against one list that must match and
 * one that must not. Parsing gives an optional, so a rejected text has no value and only accepted
 * texts go on to the scheme and host checks.
 */
#include "Platform/Network/URL.h"

#include <gtest/gtest.h>

namespace {

TEST(URL, ParsesOnlyAbsoluteAddressesWithAHost) {
    struct Case {
        const char* text;
        bool valid;
        const char* scheme;
        const char* host;
    };
    // The capitals in "HTTP" must come back as "http", and the host must come back without its
    // port.
    for (const Case& c : {
             Case{"https://cloud.velmora.example/v1/api/get/version", true, "https", "cloud.velmora.example"},
             Case{"HTTP://127.0.0.1:8080/FWKV7482.bin?sig=a%20b", true, "http", "127.0.0.1"},
             Case{"", false, "", ""},
             Case{"not an address", false, "", ""},
             Case{"StelvaneBody/BINFiles/FWKV7482.bin", false, "", ""},
             Case{"file:///etc/passwd", false, "", ""},
             Case{"https://", false, "", ""},
         }) {
        auto url = URL::parse(c.text);
        ASSERT_EQ(url.has_value(), c.valid) << c.text;
        if (!url) continue;
        EXPECT_EQ(url->scheme(), c.scheme);
        EXPECT_EQ(url->host(), c.host);
    }
}

TEST(URL, KnowsTheAddressesOfThisMachine) {
    for (const char* text : {"http://127.0.0.1:1/", "http://localhost/", "http://[::1]:80/"}) {
        EXPECT_TRUE(URL::parse(text)->isLoopback()) << text;
    }
    for (const char* text : {"http://127.0.0.1.example/", "http://10.0.0.1/", "https://cloud.velmora.example/"}) {
        EXPECT_FALSE(URL::parse(text)->isLoopback()) << text;
    }
}

}  // namespace
