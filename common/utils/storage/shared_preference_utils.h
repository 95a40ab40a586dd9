#pragma once

#include "common/utils/storage/local_database.h"
#include "common/utils/config/theme_mode.h"

#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <nlohmann/json.hpp>
#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class PreferenceStore;

// Where and how the preferences are kept; every field has a default.
struct PreferenceOptions {
    // The data folder; the application's data folder when empty.
    QString folder;
    // Development builds keep their keys apart ("develop." prefix); the run environment decides
    // when not given.
    std::optional<bool> develop;
};

// The preferences: a small typed map loaded whole at start, holding what must be known before any
// user data is loaded. A write is visible at once and reaches the disk later; nobody waits for it.
// The sign-in token inside the stored profile never reaches the preferences: it lives in the credential
// store registered under `CredentialStore` (keyed by user id), or, where no store answers within a
// second, in an owner-only file of the data folder (FallbackCredentialStore). The stored profile keeps
// "token" empty, and the token is merged back on read.
class SharedPreferenceUtils {
public:
    static inline const QString kKeyUserProfileJson = QStringLiteral("key_userProfileJson");
    static inline const QString kKeyAgreePrivacy = QStringLiteral("key_agree_privacy");
    static inline const QString kKeyLocale = QStringLiteral("key_locale");
    static inline const QString kKeyThemeMode = QStringLiteral("key_thememode");
    static inline const QString kKeyThemeColor = QStringLiteral("key_theme_color");
    static inline const QString kKeyFontScaling = QStringLiteral("key_font_scaling");
    static inline const QString kKeyTrackingStatus = QStringLiteral("AppTrackingTransparency");
    // Followed by the user id in decimal: the device-lock switch of that user (1 on, 0 off).
    static inline const QString kKeyAuthenticatePrefix = QStringLiteral("authenticate_");

    // Loads the store once; later calls give the same store.
    static QCoro::Task<std::shared_ptr<PreferenceStore>> init(PreferenceOptions options = {});
    // Commits pending writes and forgets the store (application exit; a later init loads it anew).
    static void close();
    // The loaded store; a std::logic_error before init.
    static std::shared_ptr<PreferenceStore> store();

    static QVariantMap getUserProfileJson();
    // Stores the profile, its token in the credential store. False when the credential store did not
    // keep the token (it serves this run only) or did not remove the previous user's.
    static QCoro::Task<bool> saveUserProfileJson(QVariantMap map);
    // The same for a profile whose keys keep the caller's order (a QVariantMap sorts them).
    static QCoro::Task<bool> saveOrderedUserProfileJson(nlohmann::ordered_json profile);
    static bool isLogined();

    static bool isAgreePrivacy();
    static QCoro::Task<void> saveIsAgreePrivacy(bool agreed);

    static QString getLocale();
    static QCoro::Task<void> saveLocale(QString locale);

    static ThemeMode getThemeMode();
    static QCoro::Task<void> saveThemeMode(ThemeMode mode);

    static int getThemeIndex();

    static double getFontScaling();
    static QCoro::Task<void> setFontScaling(double factor);

    static std::optional<QString> getString(const QString& key);
    // The value under `key`: a text holding whole JSON is decoded (map, list, number, bool, text);
    // null (an invalid QVariant) when absent or unreadable.
    static QVariant get(const QString& key);
    // Stores `value` as `kind`, else as the value's own kind (text, integer, bool, real; a map or list
    // as JSON text).
    static void set(const QString& key, const QVariant& value, std::optional<PreferenceKind> kind = {});
};
