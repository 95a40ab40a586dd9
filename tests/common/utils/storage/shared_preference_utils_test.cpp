#include "common/utils/storage/preference_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/task_runner.h"

#include <QDirIterator>
#include <QFile>

#include <cmath>
#include <stdexcept>

namespace {

class PreferencesTest : public StorageTestBase {
protected:
    void SetUp() override {
        StorageTestBase::SetUp();
        credentials = std::make_shared<FakeCredentialStore>();
        load(false);
    }
    void TearDown() override { SharedPreferenceUtils::close(); }

    // Loads the store as a fresh run of a product (or development) build would.
    void load(bool develop) {
        SharedPreferenceUtils::close();
        runTask(SharedPreferenceUtils::init({folder(), develop, credentials}));
    }

    std::shared_ptr<FakeCredentialStore> credentials;
};

TEST_F(PreferencesTest, EmptyStoreGivesTheDefaults) {
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("auto"));
    EXPECT_EQ(SharedPreferenceUtils::getThemeMode(), ThemeMode::system);
    EXPECT_EQ(SharedPreferenceUtils::getThemeIndex(), 0);
    EXPECT_EQ(SharedPreferenceUtils::getFontScaling(), 1.0);
    EXPECT_FALSE(SharedPreferenceUtils::isAgreePrivacy());
    EXPECT_FALSE(SharedPreferenceUtils::isLogined());
    EXPECT_TRUE(SharedPreferenceUtils::getUserProfileJson().isEmpty());
    EXPECT_FALSE(SharedPreferenceUtils::getString(SharedPreferenceUtils::kKeyTrackingStatus).has_value());
    EXPECT_FALSE(SharedPreferenceUtils::get(QStringLiteral("authenticate_1")).isValid());
}

TEST_F(PreferencesTest, UseBeforeInitFailsAtOnce) {
    SharedPreferenceUtils::close();
    EXPECT_THROW(SharedPreferenceUtils::getLocale(), std::logic_error);
    EXPECT_FALSE(SharedPreferenceUtils::get(QStringLiteral("key_locale")).isValid());  // get logs instead
}

TEST_F(PreferencesTest, ThemeModeIsReadByNameWithOrWithoutATypePrefix) {
    const std::vector<std::pair<QString, ThemeMode>> cases = {
        {QStringLiteral("dark"), ThemeMode::dark},
        {QStringLiteral("ThemeMode.dark"), ThemeMode::dark},
        {QStringLiteral("light"), ThemeMode::light},
        {QStringLiteral("system"), ThemeMode::system},
        {QStringLiteral("purple"), ThemeMode::system},
        {QStringLiteral(""), ThemeMode::system},
    };
    for (const auto& [text, mode] : cases) {
        SharedPreferenceUtils::set(SharedPreferenceUtils::kKeyThemeMode, text);
        EXPECT_EQ(SharedPreferenceUtils::getThemeMode(), mode) << text.toStdString();
    }
    runTask(SharedPreferenceUtils::saveThemeMode(ThemeMode::light));
    EXPECT_EQ(SharedPreferenceUtils::getString(SharedPreferenceUtils::kKeyThemeMode), QStringLiteral("light"));
}

TEST_F(PreferencesTest, GetDecodesATextHoldingWholeJson) {
    const QString key = QStringLiteral("some_key");
    struct Case {
        QVariant stored;
        QVariant expected;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("42"), QVariant::fromValue<qint64>(42)},
        {QStringLiteral("2.5"), 2.5},
        {QStringLiteral("true"), true},
        {QStringLiteral("\"quoted\""), QStringLiteral("quoted")},
        {QStringLiteral("not json"), QStringLiteral("not json")},
        {QStringLiteral("{\"a\":1"), QStringLiteral("{\"a\":1")},
        {QStringLiteral("[1,\"x\"]"), QVariantList{QVariant::fromValue<qint64>(1), QStringLiteral("x")}},
        {QStringLiteral("{\"a\":{\"b\":false}}"), QVariantMap{{QStringLiteral("a"), QVariantMap{{QStringLiteral("b"), false}}}}},
        {7, QVariant::fromValue<qint64>(7)},
    };
    for (const auto& c : cases) {
        SharedPreferenceUtils::set(key, c.stored);
        EXPECT_EQ(SharedPreferenceUtils::get(key), c.expected) << c.stored.toString().toStdString();
    }
}

TEST_F(PreferencesTest, SignedInOnlyForARealTrue) {
    const std::vector<std::pair<QVariant, bool>> cases = {
        {true, true},
        {QStringLiteral("true"), false},
        {1, false},
        {false, false},
        {QVariant(), false},
    };
    for (const auto& [flag, expected] : cases) {
        QVariantMap profile{{QStringLiteral("userId"), 5}, {QStringLiteral("token"), QStringLiteral("t-5")}};
        if (flag.isValid()) {
            profile.insert(QStringLiteral("isLogined"), flag);
        }
        runTask(SharedPreferenceUtils::saveUserProfileJson(profile));
        EXPECT_EQ(SharedPreferenceUtils::isLogined(), expected) << flag.toString().toStdString();
    }
}

TEST_F(PreferencesTest, WritesAreReadAtOnceAndPersistAfterReloading) {
    runTask(SharedPreferenceUtils::saveLocale(QStringLiteral("en")));
    runTask(SharedPreferenceUtils::saveIsAgreePrivacy(true));
    runTask(SharedPreferenceUtils::setFontScaling(1.25));
    SharedPreferenceUtils::set(QStringLiteral("authenticate_9"), 1);
    SharedPreferenceUtils::set(SharedPreferenceUtils::kKeyTrackingStatus, QStringLiteral("TrackingStatus.authorized"));
    SharedPreferenceUtils::set(QStringLiteral("as_text"), 5, PreferenceKind::text);

    // Visible before anything reached the disk.
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("en"));
    EXPECT_TRUE(committedRows(folder()).isEmpty());
    clock.advance(LocalDatabase::kCommitDelayMs);
    EXPECT_EQ(committedRows(folder()).value(QStringLiteral("preferences/app.key_locale")), QStringLiteral("en"));

    load(false);
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("en"));
    EXPECT_TRUE(SharedPreferenceUtils::isAgreePrivacy());
    EXPECT_EQ(SharedPreferenceUtils::getFontScaling(), 1.25);
    const QVariant authenticate = SharedPreferenceUtils::get(QStringLiteral("authenticate_9"));
    EXPECT_EQ(authenticate.typeId(), QMetaType::LongLong);
    EXPECT_EQ(authenticate.toLongLong(), 1);
    EXPECT_EQ(SharedPreferenceUtils::getString(SharedPreferenceUtils::kKeyTrackingStatus),
              QStringLiteral("TrackingStatus.authorized"));
    EXPECT_EQ(SharedPreferenceUtils::getString(QStringLiteral("as_text")), QStringLiteral("5"));
}

TEST_F(PreferencesTest, DevelopmentAndProductRunsOnOneFolderKeepApart) {
    load(true);
    runTask(SharedPreferenceUtils::saveLocale(QStringLiteral("en")));
    load(false);
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("auto"));
    runTask(SharedPreferenceUtils::saveLocale(QStringLiteral("zh")));
    load(true);
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("en"));

    const auto rows = committedRows(folder());
    EXPECT_EQ(rows.value(QStringLiteral("preferences/develop.key_locale")), QStringLiteral("en"));
    EXPECT_EQ(rows.value(QStringLiteral("preferences/app.key_locale")), QStringLiteral("zh"));
}

// Every file of the data folder, whole.
QByteArray allFileBytes(const QString& folder) {
    QByteArray bytes;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile file(it.next());
        if (file.open(QIODevice::ReadOnly)) {
            bytes += file.readAll();
        }
    }
    return bytes;
}

TEST_F(PreferencesTest, TokenNeverReachesTheDiskAndComesBackFromTheCredentialStore) {
    const QString token = QStringLiteral("tok-Secret-5c1e9a");
    runTask(SharedPreferenceUtils::saveUserProfileJson({{QStringLiteral("userId"), 42},
                                                        {QStringLiteral("token"), token},
                                                        {QStringLiteral("isLogined"), true},
                                                        {QStringLiteral("nickName"), QStringLiteral("Ann")}}));
    EXPECT_EQ(SharedPreferenceUtils::getUserProfileJson().value(QStringLiteral("token")).toString(), token);
    SharedPreferenceUtils::close();

    const QByteArray onDisk = allFileBytes(folder());
    EXPECT_FALSE(onDisk.isEmpty());
    EXPECT_FALSE(onDisk.contains(token.toUtf8()));
    EXPECT_TRUE(onDisk.contains("\"token\":\"\""));

    load(false);
    const QVariantMap profile = SharedPreferenceUtils::getUserProfileJson();
    EXPECT_EQ(profile.value(QStringLiteral("token")).toString(), token);
    EXPECT_EQ(profile.value(QStringLiteral("nickName")).toString(), QStringLiteral("Ann"));
    EXPECT_TRUE(SharedPreferenceUtils::isLogined());

    // Signing out empties the token; the credential store forgets it.
    runTask(SharedPreferenceUtils::saveUserProfileJson(
        {{QStringLiteral("userId"), 42}, {QStringLiteral("token"), QString()}, {QStringLiteral("isLogined"), false}}));
    EXPECT_TRUE(credentials->secrets.isEmpty());
}

TEST_F(PreferencesTest, WithoutACredentialStoreTheTokenLastsForThisRunOnly) {
    credentials->available = false;
    const QString token = QStringLiteral("tok-run-only-77");
    runTask(SharedPreferenceUtils::saveUserProfileJson(
        {{QStringLiteral("userId"), 7}, {QStringLiteral("token"), token}, {QStringLiteral("isLogined"), true}}));
    EXPECT_EQ(SharedPreferenceUtils::getUserProfileJson().value(QStringLiteral("token")).toString(), token);
    EXPECT_TRUE(SharedPreferenceUtils::isLogined());

    load(false);
    EXPECT_EQ(SharedPreferenceUtils::getUserProfileJson().value(QStringLiteral("token")).toString(), QString());
    EXPECT_FALSE(SharedPreferenceUtils::isLogined());
    EXPECT_FALSE(allFileBytes(folder()).contains(token.toUtf8()));
}

}  // namespace
