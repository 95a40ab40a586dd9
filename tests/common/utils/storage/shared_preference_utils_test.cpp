/*
 * Runs the preference store against the fixture's data folder, with a fake credential store whose
 * availability and answers the tests switch. Preferences and the user profile go to the database,
 * while the profile's token goes to the credential store, or to a separate file when that store is
 * unavailable or silent. The store is reached through static calls, so its state outlives a single
 * object and a new run is imitated by closing and initialising it again. Commits and timeouts
 * follow the test clock: a write is readable at once but reaches the disk only after the clock is
 * advanced or the store is closed.
 */
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/fallback_credential_store.h"
#include "common/utils/storage/file_credential_store.h"
#include "common/utils/storage/preference_store.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/task_runner.h"

#include <QFile>

#include <cmath>
#include <stdexcept>

#include <sys/stat.h>

namespace {

// Every test starts with a product store already loaded on the folder. The store is static, so
// TearDown closes it to keep it from reaching into the next test; tests that closed it themselves
// rely on a second close being harmless.
class PreferencesTest : public StorageTestBase {
protected:
    void SetUp() override {
        StorageTestBase::SetUp();
        load(false);
    }
    void TearDown() override { SharedPreferenceUtils::close(); }

    // Loads the store as a fresh run of a product (or development) build would.
    void load(bool develop) {
        // Closing first makes init read from the folder again instead of from values still in
        // memory. On the call from SetUp there is no store of this test to close yet.
        SharedPreferenceUtils::close();
        runTask(SharedPreferenceUtils::init({folder(), develop}));
    }

    // Member initialisers run before SetUp, so the fake is in place before the first init.
    ScopedService<CredentialStore> systemStore{std::make_shared<FakeCredentialStore>()};
    // A plain pointer into the object systemStore holds, so it must be declared after it and never
    // deleted. It lets a test flip available and answers and look at secrets.
    FakeCredentialStore* credentials = static_cast<FakeCredentialStore*>(systemStore.get());
};

TEST_F(PreferencesTest, EmptyStoreGivesTheDefaults) {
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("auto"));
    EXPECT_EQ(SharedPreferenceUtils::getThemeMode(), ThemeMode::system);
    EXPECT_EQ(SharedPreferenceUtils::getThemeIndex(), 0);
    EXPECT_EQ(SharedPreferenceUtils::getFontScaling(), 1.0);
    EXPECT_FALSE(SharedPreferenceUtils::isAgreePrivacy());
    EXPECT_FALSE(SharedPreferenceUtils::isLogined());
    EXPECT_TRUE(SharedPreferenceUtils::getUserProfileJson().isEmpty());
    // An absent key is told apart from a stored value: getString gives an empty optional and get
    // an invalid QVariant, while the typed getters above fall back to a default.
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
        // Written with the plain set because saveThemeMode takes only the enum and could not
        // produce an unknown name such as "purple", which has to read as system. The save below
        // shows the form it writes itself: "light", with no type prefix.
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
    // Only a text that is JSON from start to end is decoded: "42" becomes the integer 42, but the
    // unclosed {"a":1 stays the text it was. The arrays nested 3000 deep are well-formed, yet must
    // come back as text rather than be decoded.
    const std::vector<Case> cases = {
        {QStringLiteral("42"), QVariant::fromValue<qint64>(42)},
        {QStringLiteral("2.5"), 2.5},
        {QStringLiteral("true"), true},
        {QStringLiteral("\"quoted\""), QStringLiteral("quoted")},
        {QStringLiteral("not json"), QStringLiteral("not json")},
        {QStringLiteral("{\"a\":1"), QStringLiteral("{\"a\":1")},
        {QStringLiteral("[1,\"x\"]"), QVariantList{QVariant::fromValue<qint64>(1), QStringLiteral("x")}},
        {QStringLiteral("{\"a\":{\"b\":false}}"), QVariantMap{{QStringLiteral("a"), QVariantMap{{QStringLiteral("b"), false}}}}},
        {QString(3000, u'[') + QString(3000, u']'), QString(3000, u'[') + QString(3000, u']')},
        {7, QVariant::fromValue<qint64>(7)},
    };
    for (const auto& c : cases) {
        SharedPreferenceUtils::set(key, c.stored);
        EXPECT_EQ(SharedPreferenceUtils::get(key), c.expected) << c.stored.toString().toStdString();
    }
}

TEST_F(PreferencesTest, SignedInOnlyForARealTrue) {
    // The text "true" and the number 1 would both pass QVariant::toBool, so the expected false for
    // them holds only if the flag's type is checked and not just its converted value.
    const std::vector<std::pair<QVariant, bool>> cases = {
        {true, true},
        {QStringLiteral("true"), false},
        {1, false},
        {false, false},
        {QVariant(), false},
    };
    for (const auto& [flag, expected] : cases) {
        QVariantMap profile{{QStringLiteral("userId"), 5}, {QStringLiteral("token"), QStringLiteral("t-5")}};
        // The invalid QVariant stands for a profile without the key at all.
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
    // The explicit kind makes the number 5 be kept as text, which is why getString finds "5" after
    // the reload.
    SharedPreferenceUtils::set(QStringLiteral("as_text"), 5, PreferenceKind::text);

    // Visible before anything reached the disk.
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("en"));
    // runTask has finished the saves by now, but finishing a save does not mean a commit: the rows
    // appear only once the clock passes kCommitDelayMs.
    EXPECT_TRUE(committedRows(folder()).isEmpty());
    clock.advance(LocalDatabase::kCommitDelayMs);
    // The row name is built from "preferences/", the run's prefix "app." and the key.
    EXPECT_EQ(committedRows(folder()).value(QStringLiteral("preferences/app.key_locale")), QStringLiteral("en"));

    load(false);
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("en"));
    EXPECT_TRUE(SharedPreferenceUtils::isAgreePrivacy());
    EXPECT_EQ(SharedPreferenceUtils::getFontScaling(), 1.25);
    const QVariant authenticate = SharedPreferenceUtils::get(QStringLiteral("authenticate_9"));
    // The type is checked on its own because QVariant compares numbers by value across integer
    // types. The int 1 that was set comes back as a 64-bit integer.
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

    // The clock is not advanced in this test: each load closes the store before it, and its rows
    // are expected on disk after that. The prefixes "develop." and "app." keep "en" and "zh" in
    // separate rows of one database.
    const auto rows = committedRows(folder());
    EXPECT_EQ(rows.value(QStringLiteral("preferences/develop.key_locale")), QStringLiteral("en"));
    EXPECT_EQ(rows.value(QStringLiteral("preferences/app.key_locale")), QStringLiteral("zh"));
}

// The bytes of the database files (the preferences and the boxes).
QByteArray databaseBytes(const QString& folder) {
    QByteArray bytes;
    // The empty suffix is the main file. Rows committed in SQLite's write-ahead mode can still be
    // only in the "-wal" file, so a search for a leaked token has to cover both.
    for (const QString& suffix : {QString(), QStringLiteral("-wal")}) {
        bytes += fileBytes(databasePath(folder) + suffix);
    }
    return bytes;
}

QString tokenFilePath(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(FileCredentialStore::kFileName));
}

int fileMode(const QString& path) {
    struct stat info {};
    // The mask keeps the permission bits and drops the file type, so the result compares directly
    // with 0600. A failed stat gives -1, which equals no mode.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? static_cast<int>(info.st_mode & 07777) : -1;
}

QVariantMap signedInProfile(int userId, const QString& token) {
    return {{QStringLiteral("userId"), userId},
            {QStringLiteral("token"), token},
            {QStringLiteral("isLogined"), true},
            {QStringLiteral("loginTimestamp"), 1709294400}};
}

TEST_F(PreferencesTest, TokenNeverReachesThePreferencesAndComesBackFromTheCredentialStore) {
    const QString token = QStringLiteral("tok-Secret-5c1e9a");
    QVariantMap profile = signedInProfile(42, token);
    profile.insert(QStringLiteral("nickName"), QStringLiteral("Ann"));
    runTask(SharedPreferenceUtils::saveUserProfileJson(profile));
    EXPECT_EQ(SharedPreferenceUtils::getUserProfileJson().value(QStringLiteral("token")).toString(), token);
    // Closed before the files are read, so that the profile row is on disk and the search below
    // looks at real content.
    SharedPreferenceUtils::close();

    const QByteArray onDisk = databaseBytes(folder());
    EXPECT_FALSE(onDisk.isEmpty());
    EXPECT_FALSE(onDisk.contains(token.toUtf8()));
    // The profile keeps its token field, emptied. The value seen after the reload must therefore
    // have come from the credential store.
    EXPECT_TRUE(onDisk.contains("\"token\":\"\""));
    EXPECT_FALSE(QFile::exists(tokenFilePath(folder())));

    load(false);
    const QVariantMap loaded = SharedPreferenceUtils::getUserProfileJson();
    EXPECT_EQ(loaded.value(QStringLiteral("token")).toString(), token);
    EXPECT_EQ(loaded.value(QStringLiteral("nickName")).toString(), QStringLiteral("Ann"));
    EXPECT_TRUE(SharedPreferenceUtils::isLogined());

    // Signing out empties the token; the credential store forgets it.
    runTask(SharedPreferenceUtils::saveUserProfileJson(
        {{QStringLiteral("userId"), 42}, {QStringLiteral("token"), QString()}, {QStringLiteral("isLogined"), false}}));
    EXPECT_TRUE(credentials->secrets.isEmpty());
}

TEST_F(PreferencesTest, WithoutACredentialStoreTheTokenGoesToAnOwnerOnlyFileAndSurvivesARestart) {
    credentials->available = false;
    const QString token = QStringLiteral("tok-file-only-77");
    {
        ScopedRecordingLog log;
        runTask(SharedPreferenceUtils::saveUserProfileJson(signedInProfile(7, token)));
        runTask(SharedPreferenceUtils::saveLocale(QStringLiteral("en")));
        // One warning tells that the fallback is in use, and the token itself must not appear in
        // the log.
        EXPECT_EQ(log->matching(QStringLiteral("w: credential store")).size(), 1);
        EXPECT_TRUE(log->matching(token).isEmpty());
    }
    EXPECT_TRUE(SharedPreferenceUtils::isLogined());
    SharedPreferenceUtils::close();

    EXPECT_EQ(fileMode(tokenFilePath(folder())), 0600);
    EXPECT_TRUE(fileBytes(tokenFilePath(folder())).contains(token.toUtf8()));
    EXPECT_FALSE(databaseBytes(folder()).contains(token.toUtf8()));

    // A new log counts the second run alone: the warning is given again once per run, here during
    // the load.
    ScopedRecordingLog log;
    load(false);
    EXPECT_EQ(SharedPreferenceUtils::getUserProfileJson().value(QStringLiteral("token")).toString(), token);
    EXPECT_TRUE(SharedPreferenceUtils::isLogined());
    EXPECT_EQ(log->matching(QStringLiteral("w: credential store")).size(), 1);

    // Signing out removes the file.
    runTask(SharedPreferenceUtils::saveUserProfileJson(
        {{QStringLiteral("userId"), 7}, {QStringLiteral("token"), QString()}, {QStringLiteral("isLogined"), false}}));
    EXPECT_FALSE(QFile::exists(tokenFilePath(folder())));
}

TEST_F(PreferencesTest, StartUpWaitsOneSecondAtMostForACredentialStoreThatNeverAnswers) {
    credentials->available = false;
    runTask(SharedPreferenceUtils::saveUserProfileJson(signedInProfile(9, QStringLiteral("tok-9"))));
    SharedPreferenceUtils::close();

    // The store now claims to be available but never replies, while the token from the earlier
    // save lies in the file.
    credentials->available = true;
    credentials->answers = false;
    ScopedRecordingLog log;
    bool loaded = false;
    // Started without runTask because the clock must move while init is suspended. The lambda
    // captures nothing and takes its data as parameters, which live in the coroutine frame;
    // captures would belong to the temporary lambda, gone after this statement.
    auto init = [](bool* done, PreferenceOptions options) -> QCoro::Task<void> {
        co_await SharedPreferenceUtils::init(std::move(options));
        *done = true;
    }(&loaded, PreferenceOptions{folder(), false});
    // One millisecond short of the limit init must still be waiting, and the next one must release
    // it.
    clock.advance(FallbackCredentialStore::kAnswerTimeoutMs - 1);
    EXPECT_FALSE(loaded);
    clock.advance(1);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(SharedPreferenceUtils::getUserProfileJson().value(QStringLiteral("token")).toString(),
              QStringLiteral("tok-9"));
    EXPECT_TRUE(SharedPreferenceUtils::isLogined());
    EXPECT_EQ(log->matching(QStringLiteral("w: credential store gave no answer")).size(), 1);

    // A store that did not answer is not asked again in this run: the next write goes to the file at once.
    bool saved = false;
    // The clock stands still from here on, so saved can be true only if the write did not wait for
    // the silent store.
    auto save = [](bool* done) -> QCoro::Task<void> {
        co_await SharedPreferenceUtils::saveUserProfileJson(signedInProfile(9, QStringLiteral("tok-9b")));
        *done = true;
    }(&saved);
    EXPECT_TRUE(saved);
    EXPECT_TRUE(fileBytes(tokenFilePath(folder())).contains("tok-9b"));
    EXPECT_EQ(log->matching(QStringLiteral("w: credential store")).size(), 1);
}

TEST_F(PreferencesTest, ATokenLeftInTheFileMovesToTheCredentialStoreOnceItAnswers) {
    credentials->available = false;
    runTask(SharedPreferenceUtils::saveUserProfileJson(signedInProfile(5, QStringLiteral("tok-5"))));
    ASSERT_TRUE(QFile::exists(tokenFilePath(folder())));

    credentials->available = true;
    // The reload begins a new run that tries the credential store again. That store holds nothing
    // yet, so "tok-5" has to come from the file.
    load(false);
    EXPECT_EQ(SharedPreferenceUtils::getUserProfileJson().value(QStringLiteral("token")).toString(),
              QStringLiteral("tok-5"));
    runTask(SharedPreferenceUtils::saveUserProfileJson(signedInProfile(5, QStringLiteral("tok-5b"))));
    // The new token is the only secret held and the file is gone, so no older copy is left for a
    // later run to pick up.
    EXPECT_EQ(credentials->secrets.values(), QStringList{QStringLiteral("tok-5b")});
    EXPECT_FALSE(QFile::exists(tokenFilePath(folder())));
}

}  // namespace
