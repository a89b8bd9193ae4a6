/*
 * Compares MD5 hex digests with fixed expected values, for text and for raw bytes.
 */
#include "Platform/Network/MD5.h"

#include <gtest/gtest.h>

namespace {

TEST(MD5, TheHexDigestIsThirtyTwoUpperCaseDigits) {
    EXPECT_EQ(MD5::hexDigest(""), "D41D8CD98F00B204E9800998ECF8427E");
    EXPECT_EQ(MD5::hexDigest("The quick brown fox jumps over the lazy dog"), "9E107D9D372BB6826BD81D3542A419D6");
    // The explicit length keeps the leading null byte from ending the input.
    EXPECT_EQ(MD5::hexDigest(std::string_view("\0\xff", 2)), "D07D34EFAC6328007AD67C7E0A985E00");
}

}  // namespace
