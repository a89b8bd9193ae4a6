/*
 * Checks an Ed25519 signature over a whole file with OpenSSL. The constructor decodes the key
 * once; verify then tests the key, the signature text and the file in that order, so a missing key
 * is reported before anything else. The archive is memory-mapped rather than read into a buffer.
 */
#include "Platform/Updater/SUSignatureVerifier.h"

#include <QByteArray>
#include <QFile>

#include <openssl/evp.h>

#include <memory>

namespace {

constexpr qsizetype keyLength = 32;
constexpr qsizetype signatureLength = 64;

// Absent unless the text is strict base64 of exactly `length` bytes.
std::optional<QByteArray> decode(std::string_view base64, qsizetype length) {
    const auto decoded = QByteArray::fromBase64Encoding(QByteArray(base64.data(), static_cast<qsizetype>(base64.size())),
                                                        QByteArray::AbortOnBase64DecodingErrors);
    // The size test matters as much as the decoding: valid base64 of 31 bytes is no key.
    if (!decoded || decoded.decoded.size() != length) return std::nullopt;
    return decoded.decoded;
}

// A failure to build the key or the context counts as a mismatch. Both are freed on every return
// path.
bool signatureMatches(const std::string& key, const QByteArray& signature, const uchar* data, qint64 size) {
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> pkey(
        EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, reinterpret_cast<const unsigned char*>(key.data()),
                                    key.size()),
        &EVP_PKEY_free);
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!pkey || !context) return false;
    // Ed25519 signs the message itself, so there is no digest to name.
    if (EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, pkey.get()) != 1) return false;
    // An empty archive has no mapping, so a real address with length 0 stands in for the null
    // pointer.
    static const unsigned char empty = 0;
    return EVP_DigestVerify(context.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
                            static_cast<std::size_t>(signature.size()), size > 0 ? data : &empty,
                            static_cast<std::size_t>(size)) == 1;
}

}  // namespace

SUSignatureVerifier::SUSignatureVerifier(std::string_view publicKeyBase64) {
    // A key that fails to decode leaves publicKey_ empty, which verify reports as noPublicKey.
    if (auto key = decode(publicKeyBase64, keyLength)) publicKey_ = key->toStdString();
}

SUSignatureVerifier::Result SUSignatureVerifier::verify(const std::filesystem::path& archive,
                                                        const std::optional<std::string>& signatureBase64) const {
    if (publicKey_.empty()) return Result::noPublicKey;
    if (!signatureBase64 || signatureBase64->empty()) return Result::unsigned_;
    const auto signature = decode(*signatureBase64, signatureLength);
    if (!signature) return Result::invalid;
    QFile file(QString::fromStdString(archive.string()));
    if (!file.open(QIODevice::ReadOnly)) return Result::unreadable;
    const qint64 size = file.size();
    // Mapping zero bytes fails, so an empty file skips it and is not mistaken for an unreadable
    // one. The mapping lasts as long as `file`, which outlives the check below.
    const uchar* data = size > 0 ? file.map(0, size) : nullptr;
    if (size > 0 && !data) return Result::unreadable;
    return signatureMatches(publicKey_, *signature, data, size) ? Result::valid : Result::invalid;
}
