// The settings' dialogs of the common controller: the font-scale sheet on the kit's bottom dialog
// (every slider step applied to the theme at once) and the language choice (a pick applied, closing
// or the current row changing nothing), with pictures of both in both languages and brightnesses.

#include "app/core/controller/common_controller.h"
#include "app/core/controller/font_scale_panel.h"
#include "app/generated/l10n.h"
#include "common/ui/style/kit_panel.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/support/look_grabs.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"

#include <QLabel>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

void loadCatalogueOf(const QString& code) {
    S::load(CatalogueLocale{code, std::nullopt, std::nullopt});
}

}  // namespace

class CommonDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    void SetUp() override { loadCatalogueOf(QStringLiteral("zh")); }
    void TearDown() override {
        runTask(AppTheme::instance()->changeScaleFontSize(1.0));
        loadCatalogueOf(QStringLiteral("zh"));
    }

    LanguageScope language{QStringLiteral("zh")};
    QStringList applied;
    CommonController controller{[this](const QString& config) { applied << config; }};
};

TEST_F(CommonDialogsTest, FontScalePanelFollowsItsSlider) {
    std::vector<double> changes;
    for (const char* code : {"zh", "en"}) {
        SCOPED_TRACE(code);
        LanguageScope scope{QString::fromLatin1(code)};
        loadCatalogueOf(QString::fromLatin1(code));
        FontScalePanel panel(1.0, [&](double factor) { changes.push_back(factor); });
        EXPECT_EQ(panel.slider()->minimum(), 7);
        EXPECT_EQ(panel.slider()->maximum(), 15);
        EXPECT_EQ(panel.slider()->maximum() - panel.slider()->minimum(), FontScalePanel::kSteps);
        EXPECT_EQ(panel.slider()->value(), 10);
        const QString zh = QString::fromLatin1(code) == QStringLiteral("zh") ? QStringLiteral("倍") : QStringLiteral(" times");
        EXPECT_EQ(panel.subtitle()->text(), QStringLiteral("1.0") + zh);
        EXPECT_EQ(panel.icon()->pixmap().deviceIndependentSize(), QSizeF(24, 24));

        changes.clear();
        panel.slider()->setValue(12);
        EXPECT_EQ(changes, std::vector<double>{1.2});
        EXPECT_EQ(panel.factor(), 1.2);
        EXPECT_EQ(panel.subtitle()->text(), QStringLiteral("1.2") + zh);
        EXPECT_EQ(panel.icon()->pixmap().deviceIndependentSize(), QSizeF(29, 29));
        // The slider keeps to its ends.
        panel.slider()->setValue(20);
        EXPECT_EQ(changes.back(), 1.5);
        EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("fontScaleTitle"))->text(),
                  QString::fromLatin1(code) == QStringLiteral("zh") ? QStringLiteral("阅读字体") : QStringLiteral("Font Scaling "));
    }
    // The panel opens at the factor it is given, one decimal.
    loadCatalogueOf(QStringLiteral("zh"));
    FontScalePanel scaled(1.3, {});
    EXPECT_EQ(scaled.slider()->value(), 13);
    EXPECT_EQ(FontScalePanel::factorText(0.7), QStringLiteral("0.7倍"));
}

TEST_F(CommonDialogsTest, FontScaleSheetChangesTheThemesFactor) {
    StackWindow screen(QSize(420, 800));
    auto shown = StartedTask<void>::start(controller.showFontScaleDialog());
    flushEvents();
    auto* panel = screen.shown<FontScalePanel>();
    ASSERT_NE(panel, nullptr);
    // The sheet's height is a rate of the window's, so it may round a pixel down.
    EXPECT_NEAR(panel->height(), FontScalePanel::kSheetHeight, 1);
    EXPECT_EQ(static_cast<KitPanel*>(panel->card())->radius(), FontScalePanel::kCardRadius);
    panel->slider()->setValue(12);
    flushEvents();
    EXPECT_DOUBLE_EQ(ScalableFontSize::scalingFactorValue(), 1.2);
    panel->slider()->setValue(9);
    flushEvents();
    EXPECT_DOUBLE_EQ(ScalableFontSize::scalingFactorValue(), 0.9);
    screen.tapOutside();
    flushEvents();
    EXPECT_TRUE(shown.done());
    EXPECT_DOUBLE_EQ(ScalableFontSize::scalingFactorValue(), 0.9);
}

TEST_F(CommonDialogsTest, LanguageChoiceAppliesOnlyANewPick) {
    ScriptedDialogs dialogs;
    dialogs.answerIconTextSelect(2);
    runTask(controller.showLauguageDialog());
    ASSERT_EQ(dialogs.calls().size(), 1U);
    const auto& call = dialogs.calls().front();
    EXPECT_EQ(call.title, QStringLiteral("语言设置"));
    EXPECT_EQ(call.items, (QStringList{QStringLiteral("跟随系统"), QStringLiteral("简体中文"), QStringLiteral("English")}));
    EXPECT_EQ(call.selectedIndex, 1);
    EXPECT_EQ(applied, QStringList{QStringLiteral("en")});

    // Closed, or the current row again: nothing changes.
    applied.clear();
    dialogs.answerIconTextSelect(std::nullopt);
    runTask(controller.showLauguageDialog());
    dialogs.answerIconTextSelect(1);
    runTask(controller.showLauguageDialog());
    runTask(controller.showLauguageDialog());  // closing gives back the preselected row
    EXPECT_TRUE(applied.isEmpty());

    // From "auto" the first row is preselected and English is titled in it.
    LanguageScope english{QStringLiteral("en")};
    loadCatalogueOf(QStringLiteral("en"));
    LocaleUtil::storeLocaleConfig(QStringLiteral("auto"));
    dialogs.answerIconTextSelect(1);
    runTask(controller.showLauguageDialog());
    EXPECT_EQ(dialogs.calls().back().title, QStringLiteral("Language Select"));
    EXPECT_EQ(dialogs.calls().back().selectedIndex, 0);
    EXPECT_EQ(applied, QStringList{QStringLiteral("zh")});
    EXPECT_EQ(CommonController::languageKeys(), (QStringList{QStringLiteral("auto"), QStringLiteral("zh"), QStringLiteral("en")}));
}

TEST_F(CommonDialogsTest, PicturesOfBothDialogs) {
    const auto shoot = [&](const std::function<QCoro::Task<void>()>& open) {
        loadCatalogueOf(LocaleMessages::currentCode());
        StackWindow screen(QSize(400, 720));
        auto opened = StartedTask<void>::start(open());
        flushEvents();
        QImage picture = screen.grab();
        screen.stack()->pop();
        flushEvents();
        return picture;
    };
    LookGrabs::everyLook(QStringLiteral("common_controller"), QStringLiteral("font_scale_sheet"), [&] {
        runTask(AppTheme::instance()->changeScaleFontSize(1.2));
        return shoot([this] { return controller.showFontScaleDialog(); });
    });
    LookGrabs::everyLook(QStringLiteral("common_controller"), QStringLiteral("language_choice"), [&] {
        return shoot([this] { return controller.showLauguageDialog(); });
    });
}
