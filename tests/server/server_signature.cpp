/*
 * Signs a request text with two chained MD5 passes, the lower-case hex digest of the first being
 * part of the second's input.
 */
#include "tests/server/server_signature.h"

#include "build_settings.h"

#include <QCryptographicHash>

namespace qbtest {

namespace {

std::string md5Hex(const std::string& bytes) {
    // fromRawData() does not copy; bytes stays alive for the whole hash call.
    return QCryptographicHash::hash(QByteArray::fromRawData(bytes.data(), static_cast<qsizetype>(bytes.size())),
                                    QCryptographicHash::Md5)
        .toHex()
        .toStdString();
}

// Drops CR LF pairs but keeps a lone CR or LF, so "a\r\nb\n" becomes "ab\n".
std::string withoutCrLf(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            ++i;
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

}  // namespace

std::string serverSignature(const std::string& address, const std::string& signedText) {
    const std::string inner = md5Hex(address + withoutCrLf(signedText));
    return md5Hex(std::string(QB_SIGN_APP_KEY) + inner + std::string(QB_SIGN_SECRET));
}

}  // namespace qbtest
