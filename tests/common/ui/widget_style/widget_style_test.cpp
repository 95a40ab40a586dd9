/*
 * Follows a theme change through to live widgets, and a field decoration onto a line edit. The
 * first test is one long sequence on a single window: mode change, network status, new text style,
 * font scale, and at last the deletion of the listening page. Its counters add up along the way,
 * so each expected number depends on the steps before it. The second test uses a theme object
 * directly, without installing it.
 */
#include "common/ui/widget_style/field_decorator.h"
#include "common/ui/widget_style/widget_style.h"
#include "tests/common/utils/theme/theme_fixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <gtest/gtest.h>

TEST_F(ThemeTest, AChangeRestylesOpenWindowsInPlace) {
    auto theme = AppTheme::install(materialColors().front(), ThemeMode::light);
    EXPECT_EQ(ServiceRegistry::instance().find<AppTheme>(), theme.get());
    EXPECT_EQ(ServiceRegistry::instance().find<ThemeNotifier>(), static_cast<ThemeNotifier*>(theme.get()));
    ServiceRegistry::instance().reset(false);
    EXPECT_EQ(AppTheme::instance(), theme.get()) << "the theme is registered for good";

    QWidget window;
    auto* stack = new QStackedWidget(&window);
    // Made without a parent, because addWidget() below hands it to the stack.
    auto* page = new QWidget;
    auto* label = new QLabel(QStringLiteral("记账 Ledger"), page);
    WidgetStyle::setTextStyle(label, TextStyleName::f_b_17_red);
    auto* panel = new QWidget(page);
    WidgetStyle::setBackground(panel, PaletteColor::c_bg_white);
    stack->addWidget(page);
    (new QVBoxLayout(&window))->addWidget(stack);
    window.resize(320, 200);
    window.show();
    // Puts the sheet's colour and font into the label now, so that the reads below do not depend
    // on when the window is painted.
    label->ensurePolished();

    int rebuilds = 0;
    int replaced = 0;
    EXPECT_EQ(AppTheme::listen(page, [&] { ++replaced; }), theme.get());
    AppTheme::listen(page, [&] { ++rebuilds; });  // a rebuild listens again: replaces, never stacks

    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ColorPalette::lightPalette().c_background());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ColorPalette::lightPalette().c_red());
    EXPECT_EQ(label->font().weight(), QFont::Bold);
    EXPECT_EQ(label->font().pixelSize(), 17);

    theme->changeThemeMode(ThemeMode::dark);
    // The same page object is still there, so the colours below changed on existing widgets and
    // not on rebuilt ones.
    EXPECT_EQ(stack->currentWidget(), page);
    EXPECT_EQ(stack->count(), 1);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ColorPalette::darkPalette().c_background());
    EXPECT_EQ(window.palette().color(QPalette::Window), ColorPalette::darkPalette().c_background());
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ColorPalette::darkPalette().c_red());
    EXPECT_EQ(rebuilds, 1);
    // The first callback was replaced by the second listen() for the same page, so it must not run
    // at all.
    EXPECT_EQ(replaced, 0);

    // The network status asks the registered notifier to notify: the listening views rebuild.
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    EXPECT_EQ(rebuilds, 2);

    // A style given to a shown widget takes effect at once.
    WidgetStyle::setTextStyle(label, TextStyleName::fs_16_articleContent);
    // The theme is still dark at this point, hence the dark palette.
    EXPECT_EQ(label->palette().color(QPalette::WindowText), ColorPalette::darkPalette().c_black80());
    EXPECT_EQ(label->font().weight(), QFont::Normal);
    EXPECT_DOUBLE_EQ(TextStyle::fontPixelSize(label->font()), 16);

    // Scaled sizes keep their fraction through the style sheet: 16 x 0.7 is 11.2 pixels, not 11.
    runTask(theme->changeScaleFontSize(0.7));
    // One call each for the mode change, the network status and the font scale.
    EXPECT_EQ(rebuilds, 3);
    EXPECT_NEAR(TextStyle::fontPixelSize(label->font()), 11.2, 1e-9);
    // Takes the label and the panel with it, so none of the three may be touched after this.
    delete page;
    theme->changeThemeMode(ThemeMode::light);  // a destroyed view is no longer called
    EXPECT_EQ(rebuilds, 3);
}

TEST_F(ThemeTest, AFieldTakesItsLookAndControls) {
    const AppTheme theme(materialColors().front(), ThemeMode::light);
    QLineEdit field;
    auto* trailing = new QLabel(QStringLiteral("获取验证码"));
    // The null argument fills no control on the left, which is why the left text margin stays 0
    // below. The label on the right becomes a child of the field, which then deletes it.
    FieldDecorator::apply(&field, theme.decoration_circularRound(std::nullopt, QStringLiteral("请输入手机号")), nullptr,
                          trailing);
    EXPECT_EQ(field.placeholderText(), QStringLiteral("请输入手机号"));
    EXPECT_EQ(field.palette().color(QPalette::PlaceholderText), theme.c_black20());
    EXPECT_EQ(trailing->parentWidget(), &field);
    // The margin keeps typed text from running under the label.
    EXPECT_GT(field.textMargins().right(), 0);
    EXPECT_EQ(field.textMargins().left(), 0);
}
