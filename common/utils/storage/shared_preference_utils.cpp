/*
 * Keeps the application's preferences and the signed-in user's profile behind static calls that
 * share one process-wide slot. init must come first: it opens the store and then restores the
 * token from the credential store. Saving a profile splits it, with the token going to the slot
 * and the credential store and the rest to the preferences with an empty token; reading it joins
 * the two again when the user ids match. Preference values pass through entryOf on the way in and
 * are checked for their kind on the way out. Writes change memory at once, and the database
 * commits them later.
 */
#include "common/utils/storage/shared_preference_utils.h"

#include "common/utils/config/app_env.h"
#include "common/utils/convert/json_depth.h"
#include "common/utils/convert/value_convert.h"
#include "common/utils/logger/log.h"
#include "common/utils/storage/loose_value_json.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/fallback_credential_store.h"
#include "common/utils/storage/file_credential_store.h"
#include "common/utils/storage/keychain_credential_store.h"
#include "common/utils/storage/preference_store.h"

#include <stdexcept>

namespace {

using Json = nlohmann::ordered_json;

const std::string kTokenField = "token";

// The state between init and close. An empty store means not initialised; store and credentials
// are set together, so code that has passed requireStore may use both.
struct Slot {
    std::shared_ptr<PreferenceStore> store;
    std::shared_ptr<CredentialStore> credentials;
    // The sign-in token of the stored profile's user, for this run.
    QString tokenUserId;
    QString token;
};

// The object lives for the whole process, so a reference to it stays valid across close, but its
// contents do not: code that suspends must look at them again or work on its own copies.
Slot& slot() {
    static Slot s;
    return s;
}

PreferenceStore& requireStore() {
    if (!slot().store) {
        throw std::logic_error("preferences used before SharedPreferenceUtils::init");
    }
    return *slot().store;
}

// The flag outlives close and a later init, so the warning appears once per process however many
// reads or writes fail.
void noteTokenForThisRunOnly() {
    static bool logged = false;
    if (!logged) {
        logged = true;
        Log::w(QStringLiteral(
            "the sign-in token can be kept neither in a credential store nor in the data folder: it lasts "
            "for this run only, the next start asks to sign in again"));
    }
}

// The operating system's credential store (the registered one, else the platform's), with an
// owner-only file of `folder` where it does not answer.
std::shared_ptr<CredentialStore> tokenStore(const QString& folder) {
    std::shared_ptr<CredentialStore> system = ServiceRegistry::instance().findShared<CredentialStore>();
    if (!system) {
        system = std::make_shared<KeychainCredentialStore>();
    }
    return std::make_shared<FallbackCredentialStore>(std::move(system), std::make_shared<FileCredentialStore>(folder));
}

// The store's prefix is part of the key, so builds sharing a data folder keep separate tokens:
// user 42 has "app.token-42" in one and "develop.token-42" in the other. Needs an open store.
QString credentialKey(const QString& userId) {
    return requireStore().prefix() + QStringLiteral("token-") + userId;
}

// The user id of a stored profile in decimal; empty when it has none.
QString userIdOf(const Json& profile) {
    const auto it = profile.find("userId");
    if (it == profile.end()) {
        return {};
    }
    // The number 42 and the text "42" give the same id and so the same credential key. Zero and
    // negative numbers count as no user.
    if (it->is_number_integer() && it->get<std::int64_t>() > 0) {
        return QString::number(it->get<std::int64_t>());
    }
    if (it->is_string() && !it->get_ref<const std::string&>().empty()) {
        return QString::fromStdString(it->get_ref<const std::string&>());
    }
    return {};
}

// The stored profile as written to disk (token empty); an empty object when none or unreadable.
Json storedProfile() {
    const auto entry = requireStore().entry(SharedPreferenceUtils::kKeyUserProfileJson);
    if (!entry || entry->kind != PreferenceKind::text || entry->value.toString().isEmpty()) {
        return Json::object();
    }
    const QByteArray text = entry->value.toString().toUtf8();
    // The depth is checked before parsing, and parsing runs with exceptions off, so text that is
    // too deep and text that is malformed both arrive as a discarded value and take the one branch
    // below.
    Json json = jsonDepthWithin(std::string_view(text.constData(), text.size()))
                    ? Json::parse(text.constBegin(), text.constEnd(), nullptr, false)
                    : Json(Json::value_t::discarded);
    if (json.is_discarded() || !json.is_object()) {
        Log::w(QStringLiteral("the stored user profile is not a JSON object; read as empty"));
        return Json::object();
    }
    return json;
}

// An entry of another kind counts as missing, so the getters fall back to their defaults instead
// of converting a value that was stored as something else.
std::optional<PreferenceEntry> typedEntry(const QString& key, PreferenceKind kind) {
    auto entry = requireStore().entry(key);
    if (!entry || entry->kind != kind) {
        return std::nullopt;
    }
    return entry;
}

bool isCollection(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::QVariantMap:
    case QMetaType::QVariantHash:
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return true;
    default:
        return false;
    }
}

PreferenceKind kindOf(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Bool:
        return PreferenceKind::boolean;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return PreferenceKind::integer;
    case QMetaType::Double:
    case QMetaType::Float:
        return PreferenceKind::real;
    default:
        return PreferenceKind::text;
    }
}

// `value` as a preference of `kind`, or of its own kind; maps and lists are kept as JSON text.
PreferenceEntry entryOf(const QVariant& value, std::optional<PreferenceKind> kind) {
    // A kind given by the caller wins over the value's own type. The int 1 is stored as an integer
    // by default but as 1.0 when real is asked for, which matters for keys whose getter accepts
    // one kind only.
    switch (kind.value_or(kindOf(value))) {
    case PreferenceKind::integer:
        return {PreferenceKind::integer, QVariant::fromValue<qint64>(value.toLongLong())};
    case PreferenceKind::boolean:
        return {PreferenceKind::boolean, value.toBool()};
    case PreferenceKind::real:
        return {PreferenceKind::real, value.toDouble()};
    case PreferenceKind::text:
        break;
    }
    if (isCollection(value)) {
        // The replace handler puts a substitute character where a string is not valid UTF-8; the
        // default handler would throw out of the setter.
        return {PreferenceKind::text,
                QString::fromStdString(looseValueToJson(value).dump(-1, ' ', false, Json::error_handler_t::replace))};
    }
    return {PreferenceKind::text, value.toString()};
}

}  // namespace

// A call while a store is open returns that store and ignores the options. The slot is filled
// before the token is read because storedProfile and credentialKey both go through it; until the
// read ends, a profile saved with a token field reads as signed out.
QCoro::Task<std::shared_ptr<PreferenceStore>> SharedPreferenceUtils::init(PreferenceOptions options) {
    auto& s = slot();
    if (s.store) {
        co_return std::shared_ptr<PreferenceStore>(s.store);  // a copy: returning the member would move it out
    }
    const QString folder = options.folder.isEmpty() ? LocalDatabase::defaultFolder() : options.folder;
    const bool develop = options.develop ? *options.develop : AppEnv::instance().isDevelop();
    s.store = std::make_shared<PreferenceStore>(LocalDatabase::forFolder(folder),
                                                develop ? PreferenceStore::kDevelopPrefix
                                                        : PreferenceStore::kDefaultPrefix);
    s.credentials = tokenStore(folder);
    s.tokenUserId.clear();
    s.token.clear();

    // Local copies of the store and the credentials keep both alive over the co_await, during
    // which close may empty the slot.
    auto store = s.store;
    const QString userId = userIdOf(storedProfile());
    if (!userId.isEmpty()) {
        auto credentials = s.credentials;
        const QString key = credentialKey(userId);
        const auto read = co_await credentials->readSecret(key);
        // Comparing the pointers also catches a close followed by another init: that made a new
        // store, and this token must not be put into its slot.
        if (slot().store != store) {
            co_return store;  // closed meanwhile
        }
        // Only a credential store that does not answer is reported. A token that is simply absent
        // leaves an empty one without a warning.
        if (read.status == CredentialStore::Status::unavailable) {
            noteTokenForThisRunOnly();
        }
        slot().tokenUserId = userId;
        slot().token = read.status == CredentialStore::Status::found ? read.secret : QString();
    }
    co_return store;
}

// Pending changes are committed while the store is still held, then the slot is emptied, which
// also drops the token from memory but leaves it in the credential store. Later calls through
// requireStore throw until init runs again.
void SharedPreferenceUtils::close() {
    auto& s = slot();
    if (s.store) {
        s.store->database()->flushNow();
    }
    s = Slot{};
}

std::shared_ptr<PreferenceStore> SharedPreferenceUtils::store() {
    requireStore();
    return slot().store;
}

// Fills the token into a copy of the stored profile. A profile without a token field is returned
// as stored, its isLogined unchanged.
QVariantMap SharedPreferenceUtils::getUserProfileJson() {
    Json profile = storedProfile();
    const auto tokenIt = profile.find(kTokenField);
    if (tokenIt != profile.end()) {
        const auto& s = slot();
        const QString userId = userIdOf(profile);
        // The id check keeps one user's token out of another's profile: a token held for 42 is not
        // given to a stored profile of 43, which gets an empty one.
        const QString token = !userId.isEmpty() && userId == s.tokenUserId ? s.token : QString();
        *tokenIt = token.toStdString();
        // Signed in without a token is not signed in: the token could not be restored this run.
        const auto logined = profile.find("isLogined");
        // Only the returned copy is changed. The stored text keeps isLogined as true, so a later
        // start that can read the token shows the user as signed in again.
        if (token.isEmpty() && logined != profile.end() && logined->is_boolean() && logined->get<bool>()) {
            *logined = false;
        }
    }
    return looseValueFromJson(profile).toMap();
}

// A QVariantMap is sorted by key, so the caller's field order is already lost here; use the
// ordered variant below where it matters.
QCoro::Task<bool> SharedPreferenceUtils::saveUserProfileJson(QVariantMap map) {
    return saveOrderedUserProfileJson(looseValueToJson(map));
}

// Memory is brought up to date before the first co_await, so getUserProfileJson shows the new
// profile and token while the credential store is still working. The result tells whether the
// credential store did its part, not whether the preferences reached the file. A profile without a
// token field leaves the held token alone and gives true.
QCoro::Task<bool> SharedPreferenceUtils::saveOrderedUserProfileJson(nlohmann::ordered_json profile) {
    auto& s = slot();
    // Throws when there is no open store, before the credentials, which would be empty then, are
    // used.
    requireStore();
    auto credentials = s.credentials;
    // Read before the slot is overwritten below; it is the only record of whose old secret has to
    // be deleted.
    const QString previousUserId = s.tokenUserId;
    const QString userId = userIdOf(profile);
    QString token;
    const auto tokenIt = profile.find(kTokenField);
    const bool hasToken = tokenIt != profile.end();
    if (hasToken) {
        // A token that is not a string counts as empty, which below means deleting the previous
        // secret.
        token = tokenIt->is_string() ? QString::fromStdString(tokenIt->get_ref<const std::string&>()) : QString();
        // Departure: the token goes to the credential store and the profile keeps "", not the token in the profile:
        // it would lie in the clear in the preferences file, and whoever reads that file could act as the user.
        *tokenIt = "";
        s.tokenUserId = userId;
        s.token = token;
    }
    requireStore().set(kKeyUserProfileJson,
                       {PreferenceKind::text, QString::fromStdString(profile.dump(-1, ' ', false,
                                                                                  Json::error_handler_t::replace))});
    if (!hasToken) {
        co_return true;
    }
    // Keys are computed now: the store may be closed while the credential store works.
    const QString newKey = userId.isEmpty() ? QString() : credentialKey(userId);
    const QString oldKey = previousUserId.isEmpty() ? QString() : credentialKey(previousUserId);
    bool kept = true;
    // A failed write does not undo the change in memory: the token keeps working until the process
    // ends, and the caller gets false.
    if (!newKey.isEmpty() && !token.isEmpty()) {
        if (!co_await credentials->writeSecret(newKey, token)) {
            noteTokenForThisRunOnly();
            kept = false;
        }
    }
    // Going from user 42 to 43 writes the secret of 43 and then deletes that of 42. A new token
    // for 42 overwrites in place and deletes nothing, while an empty token for 42 deletes the
    // stored one.
    if (!oldKey.isEmpty() && (oldKey != newKey || token.isEmpty())) {
        // The co_await stands on the left so that the deletion runs even after a failed write;
        // with kept first, && would skip it and leave the old secret behind.
        kept = co_await credentials->deleteSecret(oldKey) && kept;
    }
    co_return kept;
}

// Goes through getUserProfileJson rather than the stored text so that the missing-token rule
// applies. A value that is not a boolean, such as the text "true", counts as signed out.
bool SharedPreferenceUtils::isLogined() {
    const QVariant logined = getUserProfileJson().value(QStringLiteral("isLogined"));
    return logined.typeId() == QMetaType::Bool && logined.toBool();
}

bool SharedPreferenceUtils::isAgreePrivacy() {
    const auto entry = typedEntry(kKeyAgreePrivacy, PreferenceKind::boolean);
    return entry && entry->value.toBool();
}

// Done as soon as the value is in memory, so a finished task does not mean that the file holds it.
// The other single-value setters work the same way.
QCoro::Task<void> SharedPreferenceUtils::saveIsAgreePrivacy(bool agreed) {
    requireStore().set(kKeyAgreePrivacy, {PreferenceKind::boolean, agreed});
    co_return;
}

QString SharedPreferenceUtils::getLocale() {
    const auto entry = typedEntry(kKeyLocale, PreferenceKind::text);
    return entry ? entry->value.toString() : QStringLiteral("auto");
}

QCoro::Task<void> SharedPreferenceUtils::saveLocale(QString locale) {
    requireStore().set(kKeyLocale, {PreferenceKind::text, locale});
    co_return;
}

ThemeMode SharedPreferenceUtils::getThemeMode() {
    const auto entry = typedEntry(kKeyThemeMode, PreferenceKind::text);
    if (!entry) {
        return ThemeMode::system;
    }
    // Takes the part after the last dot, so both "ThemeMode.dark" and "dark" are read as dark. A
    // name that matches no mode falls through to system.
    const QString name = entry->value.toString().section(QLatin1Char('.'), -1);
    for (ThemeMode mode : {ThemeMode::system, ThemeMode::light, ThemeMode::dark}) {
        if (themeModeName(mode) == name) {
            return mode;
        }
    }
    return ThemeMode::system;
}

QCoro::Task<void> SharedPreferenceUtils::saveThemeMode(ThemeMode mode) {
    requireStore().set(kKeyThemeMode, {PreferenceKind::text, themeModeName(mode)});
    co_return;
}

int SharedPreferenceUtils::getThemeIndex() {
    const auto entry = typedEntry(kKeyThemeColor, PreferenceKind::integer);
    return entry ? entry->value.toInt() : 0;
}

// Accepts the real kind only: a scale stored as the integer 2 through set without a kind reads as
// 1.0.
double SharedPreferenceUtils::getFontScaling() {
    const auto entry = typedEntry(kKeyFontScaling, PreferenceKind::real);
    return entry ? entry->value.toDouble() : 1.0;
}

QCoro::Task<void> SharedPreferenceUtils::setFontScaling(double factor) {
    requireStore().set(kKeyFontScaling, {PreferenceKind::real, factor});
    co_return;
}

// Gives the text exactly as stored, without the JSON parsing that get does, and tells a missing
// key (nullopt) from an empty text.
std::optional<QString> SharedPreferenceUtils::getString(const QString& key) {
    const auto entry = typedEntry(key, PreferenceKind::text);
    if (!entry) {
        return std::nullopt;
    }
    return entry->value.toString();
}

// Text that parses as JSON comes back as the parsed value, which is how maps and lists survive a
// round trip; it also means that the stored text "12" returns as a number, while "hello" stays
// text. A call before init is logged and gives an invalid QVariant, because the exception from
// requireStore is caught here.
QVariant SharedPreferenceUtils::get(const QString& key) {
    try {
        const auto entry = requireStore().entry(key);
        if (!entry) {
            return {};
        }
        if (entry->kind != PreferenceKind::text) {
            return entry->value;
        }
        // A text nested too deeply for the readers is given as it is, like any text that is not JSON.
        const QByteArray text = entry->value.toString().toUtf8();
        if (!jsonDepthWithin(std::string_view(text.constData(), text.size()))) {
            return entry->value;
        }
        const Json json = Json::parse(text.constBegin(), text.constEnd(), nullptr, false);
        if (json.is_discarded()) {
            return entry->value;
        }
        return looseValueFromJson(json);
    } catch (const std::exception& e) {
        Log::e(QStringLiteral("SharedPreferenceUtils.get(%1): %2").arg(key, QString::fromUtf8(e.what())));
        return {};
    }
}

// An invalid value does not remove the key: the earlier entry stays. Unlike get, this throws when
// no store is open.
void SharedPreferenceUtils::set(const QString& key, const QVariant& value, std::optional<PreferenceKind> kind) {
    if (!value.isValid()) {
        Log::w(QStringLiteral("SharedPreferenceUtils.set(%1): a null value is not stored").arg(key));
        return;
    }
    requireStore().set(key, entryOf(value, kind));
}
