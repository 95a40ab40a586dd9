#include "common/ui/tablet/padding_widget.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(TabletLayout, ModesMarginsAndDialogPadding) {
    EXPECT_EQ(TabletLayout::paddingMode({1600, 1000}, true), TabletPaddingMode::body);  // exactly 1.6
    EXPECT_EQ(TabletLayout::paddingMode({1700, 1000}, true), TabletPaddingMode::page);
    EXPECT_EQ(TabletLayout::paddingMode({1700, 1000}, false), TabletPaddingMode::none);

    struct Margin {
        int available;
        bool tablet;
        int margin;
    };
    for (const Margin& m : {Margin{900, true, 0}, Margin{800, true, 0}, Margin{1300, true, 200}, Margin{1300, false, 0}}) {
        EXPECT_EQ(TabletLayout::sideMargin(m.available, m.tablet), m.margin) << m.available;
    }

    struct Padding {
        double width;
        bool tablet;
        double padding;
    };
    for (const Padding& p : {Padding{150, true, 30}, Padding{1200, true, 200}, Padding{1200, false, 30}}) {
        EXPECT_DOUBLE_EQ(TabletLayout::dialogWidthPaddingSize(p.width, p.tablet), p.padding) << p.width;
    }
}

TEST(TabletLayout, WidgetsFollowTheWindowShape) {
    QWidget window;
    window.resize(1300, 800);
    auto* content = new QLabel(QStringLiteral("content"));
    QWidget* padded = wrapTabletPadding(content);
    padded->setParent(&window);
    padded->setGeometry(window.rect());
    window.show();
    // Landscape desktop: the tablet UI mode; the content held to 900 in the middle.
    EXPECT_EQ(content->geometry().x(), 200);
    EXPECT_EQ(content->width(), 900);
    EXPECT_DOUBLE_EQ(dialogWidthPaddingSize(padded), 1300.0 / 6);
    EXPECT_DOUBLE_EQ(dialogWidth(padded), 1300 - 2 * 1300.0 / 6);

    // Portrait: no margins.
    window.resize(700, 900);
    padded->setGeometry(window.rect());
    EXPECT_EQ(content->geometry().x(), 0);
    EXPECT_DOUBLE_EQ(dialogWidthPaddingSize(padded), 30);

    // The page frame: body mode keeps the app bar across the window.
    auto* bar = new QLabel(QStringLiteral("bar"));
    bar->setFixedHeight(56);
    auto* body = new QLabel(QStringLiteral("body"));
    auto* frame = static_cast<PageFrame*>(wrapScaffold(bar, body));
    frame->setParent(&window);
    window.resize(1500, 1000);
    frame->setGeometry(window.rect());
    frame->show();
    EXPECT_EQ(frame->mode(), TabletPaddingMode::body);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 1500, 56));
    EXPECT_EQ(body->geometry(), QRect(300, 56, 900, 1000 - 56));
    window.resize(1800, 1000);
    frame->setGeometry(window.rect());
    EXPECT_EQ(frame->mode(), TabletPaddingMode::page);
    EXPECT_EQ(bar->geometry(), QRect(450, 0, 900, 56));
}

TEST(ButtonWithPaddingChip, RedrawsItsLookWhenTheValueChanges) {
    Rx<bool> on(false);
    int taps = 0;
    ButtonWithPadding chip(QColor(Qt::yellow), on, QStringLiteral("选择图片"), [&] { ++taps; }, TextStyleName::f_14_black80);
    chip.resize(chip.sizeHint());
    chip.show();
    EXPECT_EQ(chip.height(), 26);
    const QImage off = chip.grab().toImage();
    on.set(true);
    const QImage lit = chip.grab().toImage();
    EXPECT_NE(off.pixelColor(13, 13), lit.pixelColor(13, 13));
    EXPECT_EQ(lit.pixelColor(6, 13), QColor(Qt::yellow));
    QTest::mouseClick(&chip, Qt::LeftButton);
    on.set(false);
    QTest::mouseClick(&chip, Qt::LeftButton);
    EXPECT_EQ(taps, 2);
}

}  // namespace
