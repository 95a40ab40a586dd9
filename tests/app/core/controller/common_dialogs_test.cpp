// The settings' dialogs: the font-scale sheet on the kit's bottom dialog (every slider step applied
// to the theme at once) and the language choice, whose pick the common controller applies (closing
// or the current row changing nothing), with pictures of both in both languages and brightnesses.

#include "app/core/controller/common_controller.h"
#include "app/page/dialogs/font_scale_panel.h"
#include "app/page/dialogs/settings_dialogs.h"
#include "app/generated/l10n.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/support/look_grabs.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <gtest/gtest.h>

namespace {

// Drives the settings' dialogs over a test window: a dialog's coroutine is started, the queued
// events are run so that its sheet stands on the screen, and the test then looks at it, works it
// and closes it. The language tests put scripted answers in the user's place, and the controller's
// callback only records the chosen codes, so a pick can be read back from `applied`. The theme's
// font factor and the loaded catalogue outlive a test, so the fixture puts both back after each
// one.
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
        // The theme is one shared instance: a factor a test leaves behind, such as 0.9, would
        // change the sizes the next test measures.
        runTask(AppTheme::instance()->changeScaleFontSize(1.0));
        loadCatalogueOf(QStringLiteral("zh"));
    }

    LanguageScope language{QStringLiteral("zh")};
    // Declared before the controller, whose callback writes into it, so that it is destroyed after
    // the controller.
    QStringList applied;
    CommonController controller{[this](const QString& config) { applied << config; }};
};

TEST_F(CommonDialogsTest, FontScaleSheetChangesTheThemesFactor) {
    StackWindow screen(QSize(420, 800));
    // Started without waiting for its end: the dialog's task finishes only when the sheet closes,
    // which happens further down in the test.
    auto shown = StartedTask<void>::start(SettingsDialogs::showFontScale());
    flushEvents();
    auto* panel = screen.shown<FontScalePanel>();
    ASSERT_NE(panel, nullptr);
    // The sheet's height is a rate of the window's, so it may round a pixel down.
    EXPECT_NEAR(panel->height(), FontScalePanel::kSheetHeight, 1);
    EXPECT_EQ(static_cast<KitPanel*>(panel->card())->radius(), FontScalePanel::kCardRadius);
    // The slider counts in tenths, so 12 stands for a factor of 1.2 and 9 for 0.9. Whole steps
    // keep the factor free of rounding drift.
    panel->slider()->setValue(12);
    flushEvents();
    EXPECT_DOUBLE_EQ(ScalableFontSize::scalingFactorValue(), 1.2);
    panel->slider()->setValue(9);
    flushEvents();
    EXPECT_DOUBLE_EQ(ScalableFontSize::scalingFactorValue(), 0.9);
    // Closing ends the dialog's task and takes nothing back: the factor stays at the last step,
    // 0.9.
    screen.tapOutside();
    flushEvents();
    EXPECT_TRUE(shown.done());
    EXPECT_DOUBLE_EQ(ScalableFontSize::scalingFactorValue(), 0.9);
}

TEST_F(CommonDialogsTest, FontScaleSheetShowsItsWholeContentAtEveryFactorInTheStartAndTheSmallestWindow) {
    for (const QSize size : {QSize(1280, 720), PageStack::kMinimumSize}) {
        // Nine factors from 0.7 to 1.5 in each of two windows, 18 pictures in all. Counting in
        // whole tenths reaches 1.5 exactly, which adding 0.1 again and again might not.
        for (int tenths = 7; tenths <= 15; ++tenths) {
            const double factor = tenths / 10.0;
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) + " at " +
                         std::to_string(factor));
            // Set before the window is made, so that the sheet is built and measured at this
            // factor from the start.
            runTask(AppTheme::instance()->changeScaleFontSize(factor));
            StackWindow screen(size);
            auto shown = StartedTask<void>::start(SettingsDialogs::showFontScale());
            flushEvents();
            ASSERT_NE(screen.shown<FontScalePanel>(), nullptr);
            // Size and factor are part of the name, so no picture of the loop overwrites another.
            const QString file = QDir(LookGrabs::folder(QStringLiteral("common_controller")))
                                     .filePath(QStringLiteral("font_scale_%1x%2_at_%3.png")
                                                   .arg(size.width())
                                                   .arg(size.height())
                                                   .arg(tenths));
            Look look(QStringLiteral("zh"), false, file);
            look.grab(&screen.window());
            look.picture().save(file);
            look.shows<QLabel>(QStringLiteral("fontScaleTitle"));
            look.shows<QLabel>(QStringLiteral("fontScaleSubtitle"));
            look.showsText(S::current()->fontScaleSampleEn());
            look.nothingClipped();
            // The sheet grows to its content: nothing to scroll.
            auto* scroll = screen.stack()->findChild<QScrollArea*>(QStringLiteral("sheetScroll"));
            ASSERT_NE(scroll, nullptr);
            // A maximum of 0 means that the content is no taller than the visible area; one pixel
            // too much would already make it 1.
            EXPECT_EQ(scroll->verticalScrollBar()->maximum(), 0);
            // Closes the sheet while the window still lives; both the window and the started task
            // go at the end of this round.
            screen.stack()->pop();
            flushEvents();
        }
    }
}

TEST_F(CommonDialogsTest, LanguageChoiceAppliesOnlyANewPick) {
    ScriptedDialogs dialogs;
    // The answer is a row index: 0 is the system's language, 1 Chinese and 2 English, so the
    // controller is expected to get "en".
    dialogs.answerIconTextSelect(2);
    runTask(SettingsDialogs::showLanguage(controller));
    ASSERT_EQ(dialogs.calls().size(), 1U);
    const auto& call = dialogs.calls().front();
    EXPECT_EQ(call.title, QStringLiteral("语言设置"));
    EXPECT_EQ(call.items, (QStringList{QStringLiteral("跟随系统"), QStringLiteral("简体中文"), QStringLiteral("English")}));
    // The fixture's scope sets "zh", which is row 1.
    EXPECT_EQ(call.selectedIndex, 1);
    EXPECT_EQ(applied, QStringList{QStringLiteral("en")});

    // Closed, or the current row again: nothing changes.
    applied.clear();
    // No index stands for a dialog closed without a choice.
    dialogs.answerIconTextSelect(std::nullopt);
    runTask(SettingsDialogs::showLanguage(controller));
    // Row 1 is the language in use, so picking it must not reach the callback.
    dialogs.answerIconTextSelect(1);
    runTask(SettingsDialogs::showLanguage(controller));
    runTask(SettingsDialogs::showLanguage(controller));  // closing gives back the preselected row
    EXPECT_TRUE(applied.isEmpty());

    // From "auto" the first row is preselected and English is titled in it.
    LanguageScope english{QStringLiteral("en")};
    loadCatalogueOf(QStringLiteral("en"));
    // Stores the setting itself, so the dialog has to preselect by the stored "auto" and not by
    // the English texts on the screen.
    LocaleUtil::storeLocaleConfig(QStringLiteral("auto"));
    // The same index 1 that changed nothing above is a new pick now, because the stored row is 0.
    dialogs.answerIconTextSelect(1);
    runTask(SettingsDialogs::showLanguage(controller));
    EXPECT_EQ(dialogs.calls().back().title, QStringLiteral("Language Select"));
    EXPECT_EQ(dialogs.calls().back().selectedIndex, 0);
    EXPECT_EQ(applied, QStringList{QStringLiteral("zh")});
    // The keys stand in the order of the dialog's rows, which is what lets a row index be turned
    // into a code.
    EXPECT_EQ(CommonController::languageKeys(), (QStringList{QStringLiteral("auto"), QStringLiteral("zh"), QStringLiteral("en")}));
}

TEST_F(CommonDialogsTest, PicturesOfBothDialogs) {
    // Opens the dialog over a window, lets `check` look at it and closes it.
    const auto shoot = [&](Look& look, const std::function<QCoro::Task<void>()>& open,
                           const std::function<void()>& check) {
        // The look decides the language; the catalogue has to follow before the dialog is built
        // and reads its texts.
        loadCatalogueOf(LocaleMessages::currentCode());
        StackWindow screen(QSize(400, 720));
        auto opened = StartedTask<void>::start(open());
        flushEvents();
        look.grab(&screen.window());
        check();
        // The dialog is closed from outside, so its task ends before the window is gone.
        screen.stack()->pop();
        flushEvents();
    };
    LookGrabs::everyLook(QStringLiteral("common_controller"), QStringLiteral("font_scale_sheet"), [&](Look& look) {
        // A factor other than 1.0 lets the pictures show the slider and the sample text away from
        // the default.
        runTask(AppTheme::instance()->changeScaleFontSize(1.2));
        shoot(
            look, [] { return SettingsDialogs::showFontScale(); },
            [&] {
                look.showsText(S::current()->fontScaling().trimmed());
                // The sample text follows the look's language, so each picture is checked for its
                // own one.
                look.showsText(look.chinese() ? S::current()->fontScaleSampleZh() : S::current()->fontScaleSampleEn());
                // The sheet's card covers most of it.
                look.hasBackground(look.showsWidget(QStringLiteral("bottomSheet")),
                                   KitStyle::color(PaletteColor::c_white));
                look.nothingClipped();
            });
    });
    LookGrabs::everyLook(QStringLiteral("common_controller"), QStringLiteral("language_choice"), [&](Look& look) {
        shoot(
            look, [this] { return SettingsDialogs::showLanguage(controller); },
            [&] {
                look.showsTexts({S::current()->languageSelect(), KitText::close.text()});
                look.nothingClipped();
            });
    });
}
