/*
 * Checks the layout rules that hold content to a readable width on wide windows, first as plain
 * arithmetic and then on real widgets whose geometry must follow the window. It also covers a chip
 * that repaints when its observed value changes, and a follower that reports the size of whichever
 * window a widget currently lives in. The widget tests set geometry by hand where no layout does
 * it, while the follower test runs the event loop until the expected size has been reported.
 */
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/tablet/window_size_follower.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QLabel>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

TEST(TabletLayout, ModesMarginsAndDialogPadding) {
    // The shape decides the mode: 1600 / 1000 is the limit itself and still gives body, 1.7 gives
    // page, and without the tablet flag the same shape gives none.
    EXPECT_EQ(TabletLayout::paddingMode({1600, 1000}, true), TabletPaddingMode::body);  // exactly 1.6
    EXPECT_EQ(TabletLayout::paddingMode({1700, 1000}, true), TabletPaddingMode::page);
    EXPECT_EQ(TabletLayout::paddingMode({1700, 1000}, false), TabletPaddingMode::none);

    struct Margin {
        int available;
        bool tablet;
        int margin;
    };
    // What exceeds 900 is split between the two sides: (1300 - 900) / 2 = 200. At 900 or below the
    // margin stays 0 and does not go negative.
    for (const Margin& m : {Margin{900, true, 0}, Margin{800, true, 0}, Margin{1300, true, 200}, Margin{1300, false, 0}}) {
        EXPECT_EQ(TabletLayout::sideMargin(m.available, m.tablet), m.margin) << m.available;
    }

    struct Padding {
        double width;
        bool tablet;
        double padding;
    };
    // A sixth of the width, but at least 30: 1200 / 6 = 200, while 150 / 6 = 25 is raised to 30.
    // Without the tablet flag it is 30 at any width.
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
    // The dialog's padding is a sixth of the full 1300, not of the 900 the content is held to.
    EXPECT_DOUBLE_EQ(dialogWidthPaddingSize(padded), 1300.0 / 6);
    EXPECT_DOUBLE_EQ(dialogWidth(padded), 1300 - 2 * 1300.0 / 6);

    // Portrait: no margins.
    window.resize(700, 900);
    // The window has no layout, so the padded widget must be given the new size by hand after each
    // resize.
    padded->setGeometry(window.rect());
    EXPECT_EQ(content->geometry().x(), 0);
    EXPECT_DOUBLE_EQ(dialogWidthPaddingSize(padded), 30);

    // The page frame: body mode keeps the app bar across the window.
    auto* bar = new QLabel(QStringLiteral("bar"));
    bar->setFixedHeight(56);
    auto* body = new QLabel(QStringLiteral("body"));
    // The cast is unchecked: it relies on wrapScaffold returning a PageFrame behind its QWidget
    // pointer.
    auto* frame = static_cast<PageFrame*>(wrapScaffold(bar, body));
    frame->setParent(&window);
    window.resize(1500, 1000);
    frame->setGeometry(window.rect());
    // The window is already visible, and a child added to a visible parent stays hidden until it
    // is shown.
    frame->show();
    EXPECT_EQ(frame->mode(), TabletPaddingMode::body);
    EXPECT_EQ(bar->geometry(), QRect(0, 0, 1500, 56));
    // 1500 / 1000 is 1.5, so body mode: only the body is narrowed, by (1500 - 900) / 2 = 300 on
    // each side, and it starts below the 56 of the bar.
    EXPECT_EQ(body->geometry(), QRect(300, 56, 900, 1000 - 56));
    window.resize(1800, 1000);
    frame->setGeometry(window.rect());
    EXPECT_EQ(frame->mode(), TabletPaddingMode::page);
    // At 1.8 the whole page is narrowed, so the bar too moves in by (1800 - 900) / 2 = 450.
    EXPECT_EQ(bar->geometry(), QRect(450, 0, 900, 56));
}

TEST(ButtonWithPaddingChip, RedrawsItsLookWhenTheValueChanges) {
    // Declared before the chip, so the value is destroyed after it.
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
    // A point near the left edge at half the height of 26, where the lit chip shows the colour it
    // was given.
    EXPECT_EQ(lit.pixelColor(6, 13), QColor(Qt::yellow));
    QTest::mouseClick(&chip, Qt::LeftButton);
    on.set(false);
    QTest::mouseClick(&chip, Qt::LeftButton);
    // One click came while the value was on and one while it was off: the tap is reported in both
    // states.
    EXPECT_EQ(taps, 2);
}

}  // namespace

namespace {

// Runs the event loop until `done` holds, for at most five seconds.
bool followerSettles(const std::function<bool()>& done) {
    QElapsedTimer waited;
    waited.start();
    while (!done() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Asked once more, so a condition met during the last round of events still counts after the
    // time has run out.
    return done();
}

// A widget deep in a window hears of every resize of that window, and of the window it moves to.
TEST(WindowSizeFollower, TellsEachResizeOfTheWindowAndOfTheNextWindow) {
    QWidget first;
    first.resize(800, 600);
    auto* holder = new QWidget(&first);
    auto* inner = new QWidget(holder);
    QList<QSize> told;
    WindowSizeFollower::follow(inner, [&](QSize size) { told << size; });
    first.show();
    // The emptiness check comes first because back() on an empty list is not allowed. Later waits
    // can leave it out, as the list only grows.
    ASSERT_TRUE(followerSettles([&] { return !told.isEmpty() && told.back() == QSize(800, 600); }));
    first.resize(420, 600);
    ASSERT_TRUE(followerSettles([&] { return told.back() == QSize(420, 600); }));
    // Counting the reports shows that none was added; comparing the last size would miss a
    // repeated one.
    const qsizetype before = told.size();
    holder->resize(50, 50);
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), before) << "a resize inside the window is not the window's";

    QWidget second;
    second.resize(1280, 720);
    second.show();
    inner->setParent(&second);
    // setParent hides a widget, so it has to be shown again in its new window.
    inner->show();
    ASSERT_TRUE(followerSettles([&] { return told.back() == QSize(1280, 720); }));
    second.resize(1000, 700);
    ASSERT_TRUE(followerSettles([&] { return told.back() == QSize(1000, 700); }));
    const qsizetype moved = told.size();
    first.resize(500, 500);
    QCoreApplication::processEvents();
    EXPECT_EQ(told.size(), moved) << "the window it left is no longer followed";
}

}  // namespace
