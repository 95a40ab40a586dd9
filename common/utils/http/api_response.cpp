/*
 * Unpacks the server's JSON envelope into typed fields, putting defaults where a field is missing.
 * Order matters: fromEnvelope calls refuseTooDeep first, and only an envelope that passes reaches
 * readEnvelope, which copies the payload. Number fields go through member, which yields null for
 * anything absent, and then through a loose conversion with a fallback.
 */
#include "common/utils/http/api_response.h"

#include "common/utils/convert/json_depth.h"
#include "common/utils/convert/value_convert.h"

#include <utility>
#include <vector>

namespace {

const nlohmann::ordered_json& member(const nlohmann::ordered_json& object, const char* key) {
    // Static because a reference to it is returned. In the other case the reference points into
    // `object` and is valid only while that lives.
    static const nlohmann::ordered_json missing;
    if (!object.is_object()) {
        return missing;
    }
    const auto found = object.find(key);
    return found == object.end() ? missing : *found;
}

qint64 lenientInt(const nlohmann::ordered_json& object, const char* key, qint64 fallback) {
    return intValue(looseValueFromJson(member(object, key)), fallback);
}

// Whether no array or object lies deeper than kMaxJsonDepth levels, counting the value itself. Walked
// with a list of its own: the walk must not recurse either.
bool envelopeDepthWithin(const nlohmann::ordered_json& root) {
    // Each entry pairs a value with the number of levels above it. For {"data":[1]} the object has
    // 0 above and is level 1, the array is level 2, and the number 1 adds none.
    std::vector<std::pair<const nlohmann::ordered_json*, int>> pending{{&root, 0}};
    while (!pending.empty()) {
        const auto [value, above] = pending.back();
        pending.pop_back();
        if (!value->is_structured()) {
            continue;
        }
        const int depth = above + 1;
        // A depth equal to the limit still passes.
        if (depth > kMaxJsonDepth) {
            return false;
        }
        for (const auto& child : *value) {
            if (child.is_structured()) {
                pending.emplace_back(&child, depth);
            }
        }
    }
    return true;
}

}  // namespace

ApiResponsePage ApiResponsePage::fromJson(const nlohmann::ordered_json& json) {
    return ApiResponsePage{lenientInt(json, "pageNum", 0), lenientInt(json, "pageSize", 0),
                           lenientInt(json, "total", 0), lenientInt(json, "pages", 0)};
}

ApiResponseBase::ApiResponseBase(bool status, QString code, QString message, nlohmann::ordered_json rawData,
                                 std::optional<ApiResponsePage> page)
    : _status(status),
      _code(std::move(code)),
      _message(std::move(message)),
      _rawData(std::move(rawData)),
      _page(std::move(page)) {}

ApiResponseBase ApiResponseBase::readEnvelope(const nlohmann::ordered_json& envelope) {
    const bool status = boolValue(looseValueFromJson(member(envelope, "status")), false);
    // A missing code becomes "-1", the same text as ApiErrorCode::refused(); isLocal() tells the
    // two apart, as an envelope read here is not marked local.
    const QString code = QString::number(lenientInt(envelope, "code", -1));
    const auto& messageValue = member(envelope, "message");
    const QString message = messageValue.is_null() ? QString() : variantText(looseValueFromJson(messageValue));
    const auto& pageValue = member(envelope, "page");
    std::optional<ApiResponsePage> page;
    // A page that is not an object leaves the optional empty, while an empty object gives a page
    // of zeros.
    if (pageValue.is_object()) {
        page = ApiResponsePage::fromJson(pageValue);
    }
    return ApiResponseBase(status, code, message, member(envelope, "data"), page);
}

std::optional<ApiResponseBase> ApiResponseBase::refuseTooDeep(const nlohmann::ordered_json& envelope) {
    if (envelopeDepthWithin(envelope)) {
        return std::nullopt;
    }
    return ApiResponseBase(false, ApiErrorCode::otherError(), tooDeepMessage(), nullptr, std::nullopt);
}

QString ApiResponseBase::tooDeepMessage() {
    return QStringLiteral("FormatException: the answer nests deeper than %1 levels").arg(kMaxJsonDepth);
}

QString ApiResponseBase::errorMessage() const {
    if (_status) {
        return QString();
    }
    // Code 10005 with message "expired" gives "[10005]: expired".
    return QStringLiteral("[") + _code + QStringLiteral("]: ") + _message;
}

bool ApiResponseBase::testErrorCode(const QString& code) const {
    if (_status) {
        return false;
    }
    // The message is lowered because the text it is searched for is in lower case. The search is
    // for a substring, so words around it do not matter, and a match counts whichever code was
    // asked for.
    return _message.toLower().contains(ApiErrorCode::tokenErrorMessage()) || _code == code;
}
