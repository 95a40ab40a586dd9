/*
 * Drives the locale model through start-up, a change of setting and the notification of views,
 * with the platform language and the loader replaced by test ones. The fixture opens the
 * preferences in the test folder, startModel builds a model on a system with a chosen language,
 * and the registered loader notes in `loaded` which languages it was asked to load. The setting,
 * the preferences and the services are reached through statics, so the tests share them and
 * TearDown puts the setting back to "auto".
 */
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/locale/locale_model/locale_model.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/task_runner.h"

#include <QSignalSpy>

namespace {

class TestGlobals : public AppGlobalVarsBase {};

class LocaleModelTest : public StorageTestBase {
protected:
    void SetUp() override {
        StorageTestBase::SetUp();
        reloadPreferences();
    }
    void TearDown() override {
        LocaleUtil::storeLocaleConfig(QStringLiteral("auto"));
        SharedPreferenceUtils::close();
    }

    // Closing and opening again on the same folder stands for a restart: what a test saved before
    // is read back from storage.
    void reloadPreferences() {
        SharedPreferenceUtils::close();
        runTask(SharedPreferenceUtils::init({folder(), false}));
    }
    // A model made at start-up on a system of `platform`'s language.
    std::unique_ptr<LocaleModel> startModel(const QString& platform) {
        // Made before the put below, since the model registers a source of its own that would
        // otherwise replace the fixed one.
        auto model = std::make_unique<LocaleModel>();
        // Over the platform facade's source the model registered.
        ServiceRegistry::instance().put(
            std::make_shared<LocaleUtil::PlatformLocaleNameSource>(LocaleUtil::PlatformLocaleNameSource{[platform] { return platform; }}));
        return model;
    }

    // Declared ahead of `loader`, whose lambda appends to it: members are destroyed in reverse
    // order, so the list outlives the registration.
    QList<QLocale::Language> loaded;
    ScopedService<LocaleModel::ChangedLoader> loader{
        std::make_shared<LocaleModel::ChangedLoader>(LocaleModel::ChangedLoader{[this](QLocale locale) -> QCoro::Task<void> {
            loaded.append(locale.language());
            co_return;
        }})};
    // The sources registered during a test go with it.
    ScopedService<LocaleUtil::PlatformLocaleNameSource> source{std::shared_ptr<LocaleUtil::PlatformLocaleNameSource>()};
};

TEST_F(LocaleModelTest, CreationTakesTheStoredSetting) {
    runTask(SharedPreferenceUtils::saveLocale(QStringLiteral("en")));
    auto model = startModel(QStringLiteral("zh"));
    EXPECT_EQ(LocaleModel::localeConfig(), QStringLiteral("en"));
    EXPECT_EQ(LocaleModel::getLocaleName(), QStringLiteral("en"));
    EXPECT_TRUE(LocaleModel::isEN());
    EXPECT_EQ(LocaleModel::localeTitle(), QStringLiteral("English"));
    EXPECT_EQ(LocaleModel::getLocale().language(), QLocale::English);
}

// On a "zh" system, "auto" and "zh" resolve to the same language, so the loader has nothing to do,
// yet the setting itself differs and has to be stored.
TEST_F(LocaleModelTest, ChoosingTheSystemLanguageExplicitlyIsStoredWithoutReloading) {
    auto model = startModel(QStringLiteral("zh"));
    EXPECT_EQ(LocaleModel::localeTitle(), QStringLiteral("跟随系统"));
    runTask(model->setLocaleConfig(QStringLiteral("zh")));
    EXPECT_TRUE(loaded.isEmpty());
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("zh"));

    // The next start keeps "zh" rather than falling back to "auto".
    reloadPreferences();
    // With the in-memory setting back at "auto", a "zh" seen below can only have come from the
    // preferences.
    LocaleUtil::storeLocaleConfig(QStringLiteral("auto"));
    auto next = startModel(QStringLiteral("zh"));
    EXPECT_EQ(LocaleModel::localeConfig(), QStringLiteral("zh"));
}

TEST_F(LocaleModelTest, SwitchingToAnotherLanguageRunsTheLoaderAndStoresTheSetting) {
    auto model = startModel(QStringLiteral("zh"));
    runTask(model->setLocaleConfig(QStringLiteral("en")));
    EXPECT_EQ(loaded, QList<QLocale::Language>{QLocale::English});
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("en"));

    runTask(model->setLocaleConfig(QStringLiteral("auto")));
    // The parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(loaded, (QList<QLocale::Language>{QLocale::English, QLocale::Chinese}));
    EXPECT_EQ(SharedPreferenceUtils::getLocale(), QStringLiteral("auto"));

    ServiceRegistry::instance().remove<LocaleModel::ChangedLoader>(true);  // no loader: skipped
    runTask(model->setLocaleConfig(QStringLiteral("en")));
    EXPECT_EQ(LocaleModel::getLocaleName(), QStringLiteral("en"));
}

TEST_F(LocaleModelTest, ViewsAreNotifiedOnlyFromTheSplashScreenOn) {
    auto model = startModel(QStringLiteral("zh"));
    QSignalSpy spy(model.get(), &LocaleModel::changed);

    runTask(model->setLocaleConfig(QStringLiteral("en")));  // no settings object yet
    TestGlobals globals;
    globals.changeAppLifeStage(AppLifeStage::showing);
    runTask(model->setLocaleConfig(QStringLiteral("zh")));
    // Covers two changes: one made without globals, one at stage `showing`.
    EXPECT_EQ(spy.count(), 0);

    globals.changeAppLifeStage(AppLifeStage::showSplash);
    runTask(model->setLocaleConfig(QStringLiteral("auto")));  // same language, still a change of setting
    EXPECT_EQ(spy.count(), 1);
    runTask(model->setLocaleConfig(QStringLiteral("auto")));  // unchanged
    EXPECT_EQ(spy.count(), 1);
}

}  // namespace
