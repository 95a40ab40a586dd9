/*
 * Checks that a whole-number slider, counting tenths, drives the font factor, its text, the size
 * of a sample icon and a change callback, in Chinese and English. The first test builds the panel
 * directly and moves the slider in code; the second opens the real sheet in a window and uses the
 * keyboard.
 */
#include "app/page/dialogs/font_scale_panel.h"

#include "app/generated/l10n.h"
#include "app/page/dialogs/settings_dialogs.h"
#include "tests/support/language_scope.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"

#include <QApplication>
#include <QLabel>
#include <QSlider>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

namespace {

void loadFontScaleCatalogue(const QString& code) {
    S::load(CatalogueLocale{code, std::nullopt, std::nullopt});
}

TEST(FontScalePanel, FollowsItsSlider) {
    std::vector<double> changes;
    // `changes` outlives each round's panel, whose callback refers to it.
    for (const char* code : {"zh", "en"}) {
        SCOPED_TRACE(code);
        LanguageScope scope{QString::fromLatin1(code)};
        loadFontScaleCatalogue(QString::fromLatin1(code));
        FontScalePanel panel(1.0, [&](double factor) { changes.push_back(factor); });
        EXPECT_EQ(panel.slider()->minimum(), 7);
        EXPECT_EQ(panel.slider()->maximum(), 15);
        // In tenths, 7 to 15 is 0.7 to 1.5, which makes 8 steps.
        EXPECT_EQ(panel.slider()->maximum() - panel.slider()->minimum(), FontScalePanel::kSteps);
        EXPECT_EQ(panel.slider()->value(), 10);
        const QString zh = QString::fromLatin1(code) == QStringLiteral("zh") ? QStringLiteral("倍") : QStringLiteral(" times");
        EXPECT_EQ(panel.subtitle()->text(), QStringLiteral("1.0") + zh);
        EXPECT_EQ(panel.icon()->pixmap().deviceIndependentSize(), QSizeF(24, 24));

        changes.clear();
        panel.slider()->setValue(12);
        // One move, one call. The comparison is exact: 12 / 10.0 equals 1.2, whereas 12 * 0.1 does
        // not.
        EXPECT_EQ(changes, std::vector<double>{1.2});
        EXPECT_EQ(panel.factor(), 1.2);
        EXPECT_EQ(panel.subtitle()->text(), QStringLiteral("1.2") + zh);
        // The icon grows with the factor: 24 * 1.2 = 28.8, rounded to 29.
        EXPECT_EQ(panel.icon()->pixmap().deviceIndependentSize(), QSizeF(29, 29));
        // The slider keeps to its ends.
        panel.slider()->setValue(20);
        // QSlider clamps 20 to its maximum of 15.
        EXPECT_EQ(changes.back(), 1.5);
        EXPECT_EQ(panel.findChild<QLabel*>(QStringLiteral("fontScaleTitle"))->text(),
                  QString::fromLatin1(code) == QStringLiteral("zh") ? QStringLiteral("阅读字体") : QStringLiteral("Font Scaling "));
    }
    // The panel opens at the factor it is given, one decimal.
    loadFontScaleCatalogue(QStringLiteral("zh"));
    FontScalePanel scaled(1.3, {});
    EXPECT_EQ(scaled.slider()->value(), 13);
    EXPECT_EQ(FontScalePanel::factorText(0.7), QStringLiteral("0.7倍"));
}

// The sheet as the mine page opens it has the keys on its slider: the first arrow moves it.
TEST(FontScalePanel, TheSheetOpensWithTheKeysOnItsSlider) {
    LanguageScope scope{QStringLiteral("zh")};
    loadFontScaleCatalogue(QStringLiteral("zh"));
    StackWindow window(QSize(420, 800));
    // QApplication::focusWidget() needs an active window.
    QApplication::setActiveWindow(&window.window());
    // Started without waiting, because the sheet stays open while the test uses it.
    auto sheet = StartedTask<void>::start(SettingsDialogs::showFontScale());
    flushEvents();
    auto* panel = window.shown<FontScalePanel>();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(QApplication::focusWidget(), panel->slider());
    const int before = panel->slider()->value();
    // The window stands in if nothing has focus, since the EXPECT above does not stop the test.
    QTest::keyClick(QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window.window(),
                    Qt::Key_Right);
    EXPECT_EQ(panel->slider()->value(), before + 1);
}

}  // namespace
