/*
 * Signs small files with fresh keys and checks the verifier's answer for each way a signature, a
 * key or an archive can be wrong. The answers keep these causes apart, so that a missing signature
 * is not mistaken for a wrong one.
 */
#include "Platform/Updater/SUSignatureVerifier.h"

#include "Platform/Foundation/FileManager.h"
#include "TestSigningKey.h"

#include "tests/fixtures/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace {

using Result = SUSignatureVerifier::Result;

TEST(SUSignatureVerifier, AcceptsOnlyTheApplicationKeysSignatureOfTheWholeArchive) {
    TemporaryFolder folder;
    const std::filesystem::path archive = folder.path() / "update.tar.gz";
    const std::filesystem::path empty = folder.path() / "empty";
    const std::filesystem::path tampered = folder.path() / "tampered";
    const FileManager& files = FileManager::defaultManager();
    files.write(archive, "the new version");
    files.write(empty, "");
    const TestSigningKey key, otherKey;
    const std::string signature = key.sign(archive);
    // The signed text with one character added, so a check of just the beginning would miss the
    // change.
    files.write(tampered, "the new version!");

    struct Case {
        const char* what;
        std::string publicKey;
        std::filesystem::path file;
        std::optional<std::string> signature;
        Result expected;
    };
    // A missing and an empty signature both count as unsigned, while a malformed one is invalid. A
    // signature's 64 bytes make 88 characters of base64, so 40 characters hold just 30 bytes. A
    // key's 32 bytes make 44, so 20 hold 15, and such a key counts as none.
    const Case cases[] = {
        {"signed by the key", key.publicKeyBase64(), archive, signature, Result::valid},
        {"empty archive", key.publicKeyBase64(), empty, key.sign(empty), Result::valid},
        {"another key", key.publicKeyBase64(), archive, otherKey.sign(archive), Result::invalid},
        {"changed archive", key.publicKeyBase64(), tampered, signature, Result::invalid},
        {"no signature", key.publicKeyBase64(), archive, std::nullopt, Result::unsigned_},
        {"empty signature", key.publicKeyBase64(), archive, "", Result::unsigned_},
        {"not base64", key.publicKeyBase64(), archive, "not base64!", Result::invalid},
        {"short signature", key.publicKeyBase64(), archive, signature.substr(0, 40), Result::invalid},
        {"no key", "", archive, signature, Result::noPublicKey},
        {"short key", key.publicKeyBase64().substr(0, 20), archive, signature, Result::noPublicKey},
        {"missing archive", key.publicKeyBase64(), folder.path() / "missing", signature,
         Result::unreadable},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SUSignatureVerifier(c.publicKey).verify(c.file, c.signature), c.expected) << c.what;
    }
}

}  // namespace
