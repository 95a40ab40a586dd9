/*
 * Converts the profile between its reactive fields and the map form that is stored or received.
 * toMap reads the fields into ordered JSON; applyMap goes the other way through ProfileMapApplier,
 * which looks up one key and sets one field at a time, so a bad value costs only its own field.
 * The order inside applyMap matters, because the sign-in flag is computed from the id, time stamp
 * and token applied just before it.
 */
#include "app/core/controller/user_profile.h"

#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"

namespace {

using Json = nlohmann::ordered_json;

// A value that cannot become its field's type is left out: a malformed stored profile or answer must
// not stop start-up. The value itself is not logged (it may be the token).
void noteIgnoredProfileValue(const QString& key, const char* kind) {
    Log::w(QStringLiteral("UserProfile: \"%1\" ignored, its value is not %2").arg(key, QString::fromLatin1(kind)));
}

// Numbers and bools are accepted and turned into text. Other kinds of value give nullopt, which
// makes apply keep the field's old value.
std::optional<QString> profileText(const QVariant& value) {
    if (isTextVariant(value)) {
        return value.toString();
    }
    if (isIntegerVariant(value) || isFloatingVariant(value) || value.typeId() == QMetaType::Bool) {
        return variantText(value);
    }
    return std::nullopt;
}

// The outer optional tells apply whether the conversion worked; the inner one is the field's own
// type. The nullopt below empties the outer one, so a failed conversion never sets the field to
// null.
std::optional<std::optional<qint64>> profileOptionalInt(const QVariant& value) {
    if (const auto n = toInt(value)) {
        return std::optional<qint64>(*n);
    }
    return std::nullopt;
}

// Applies one key of `map` to a field with default `fallback`: nothing when the key is absent, the
// default when its value is null or empty, else the value converted to the field's type.
struct ProfileMapApplier {
    // Held by reference, so the applier must not outlive the map.
    const QVariantMap& map;

    template <typename T, typename Convert>
    void apply(const char* name, Rx<T>& field, T fallback, Convert convert, const char* kind) const {
        const QString key = QString::fromLatin1(name);
        const auto it = map.constFind(key);
        if (it == map.constEnd()) {
            return;
        }
        // Tested before converting, so an empty value resets the field instead of being reported
        // as unusable.
        if (isNullOrEmpty(*it)) {
            field.set(std::move(fallback));
        } else if (auto converted = convert(*it)) {
            field.set(std::move(*converted));
        } else {
            noteIgnoredProfileValue(key, kind);
        }
    }

    void integer(const char* name, Rx<qint64>& field, qint64 fallback) const {
        apply(name, field, fallback, &toInt, "an integer");
    }
    void optionalInteger(const char* name, Rx<std::optional<qint64>>& field, qint64 fallback) const {
        apply(name, field, std::optional<qint64>(fallback), &profileOptionalInt, "an integer");
    }
    void boolean(const char* name, Rx<bool>& field, bool fallback) const {
        apply(name, field, fallback, &toBool, "a bool");
    }
    void text(const char* name, Rx<QString>& field, const QString& fallback) const {
        apply(name, field, fallback, &profileText, "a text");
    }
};

}  // namespace

UserProfile::UserProfile() = default;
UserProfile::~UserProfile() = default;

Json UserProfile::toMap() const {
    // A null addTime is written as -1 and applyMap reads it back as -1, not as null. bid, summary,
    // icon and coverImgUrl are not written, so applying this map leaves them as they are.
    return Json{{"userId", userId.value()},
                {"token", token.value().toStdString()},
                {"hasBindPassword", hasBindPassword.value()},
                {"forbidTalk", forbidTalk.value()},
                {"loginTimestamp", loginTimestamp.value()},
                {"addTime", addTime.value().value_or(-1)},
                {"type", type.value()},
                {"nickName", nickName.value().toStdString()},
                {"isLogined", isLogined.value()},
                {"notDisturbStart", notDisturbStart.value().toStdString()},
                {"notDisturbEnd", notDisturbEnd.value().toStdString()},
                {"phone", phone.value().toStdString()}};
}

void UserProfile::applyMap(const QVariantMap& map) {
    const ProfileMapApplier apply{map};
    apply.integer("userId", userId, 0);
    apply.text("token", token, QString());
    apply.boolean("hasBindPassword", hasBindPassword, false);
    apply.integer("type", type, 0);
    apply.integer("loginTimestamp", loginTimestamp, 0);
    apply.optionalInteger("addTime", addTime, -1);
    apply.text("nickName", nickName, QString());

    // Judged on the fields and not on the map, so a partial map counts together with what the
    // profile already holds: a map with only a "nickName" leaves a complete session complete.
    const bool signedIn = userId.value() > 0 && loginTimestamp.value() > 0 && !token.value().isEmpty();
    isLogined.set(signedIn);
    // The map can only lower the flag: without a complete session its "isLogined" is not read at
    // all, so a stored true cannot sign anybody in.
    if (signedIn) {
        // A stored "false" keeps a user with a complete session signed out.
        apply.boolean("isLogined", isLogined, false);
    }

    apply.text("bid", bid, QString());
    apply.integer("type", type, 0);
    apply.text("nickName", nickName, QString());
    apply.text("phone", phone, QString());
    apply.boolean("forbidTalk", forbidTalk, false);
    apply.text("summary", summary, QString());
    apply.text("icon", icon, QString());
    apply.text("coverImgUrl", coverImgUrl, QString());
    // Each bound falls back separately: a start of "22:00" with a null end gives 22:00 to 06:00.
    apply.text("notDisturbStart", notDisturbStart, QString::fromLatin1(kNotDisturbStart));
    apply.text("notDisturbEnd", notDisturbEnd, QString::fromLatin1(kNotDisturbEnd));
}
