// The keyboard's focus: the ring on the control Tab reaches, and none on text fields, for the mouse
// or for a focus set by the program; the widgets Tab passes over (a page holding controls, a scroll
// area around them, a widget without a size).

#include "common/ui/style/focus_ring.h"
#include "common/ui/views/tap_area.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOption>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

void flushRing() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

TapArea* control(const QString& name, QWidget* parent) {
    auto* area = new TapArea(new QLabel(name), {.onTap = [] {}}, parent);
    area->setObjectName(name);
    area->setFixedSize(120, 40);
    return area;
}

// A widget that takes the keys away from the fields (zero-sized, so Tab passes over it); it counts
// the times it is told it has the focus when it has not.
class FocusSink : public QWidget {
public:
    using QWidget::QWidget;
    int focusInsWithoutFocus = 0;

protected:
    void focusInEvent(QFocusEvent* event) override {
        if (!hasFocus()) {
            ++focusInsWithoutFocus;
        }
        QWidget::focusInEvent(event);
    }
};

// A window as the pages build them: a page that takes the keys itself, a zero-sized widget that
// takes them away from the fields, a scroll area around a form, and the controls.
class FocusRingTest : public ::testing::Test {
protected:
    FocusRingTest() {
        FocusRing::install();
        window.resize(400, 500);
        auto* page = new QWidget(&window);
        page->setObjectName(QStringLiteral("page"));
        page->setFocusPolicy(Qt::StrongFocus);
        auto* column = new QVBoxLayout(page);
        sink = new FocusSink(page);
        sink->setFocusPolicy(Qt::StrongFocus);
        sink->setFixedSize(0, 0);
        column->addWidget(sink);
        first = control(QStringLiteral("first"), page);
        column->addWidget(first);
        field = new QLineEdit(page);
        column->addWidget(field);
        auto* scroll = new QScrollArea(page);
        scroll->setObjectName(QStringLiteral("scroll"));
        auto* form = new QWidget;
        auto* rows = new QVBoxLayout(form);
        inner = control(QStringLiteral("inner"), form);
        rows->addWidget(inner);
        scroll->setWidget(form);
        scroll->setWidgetResizable(true);
        column->addWidget(scroll);
        auto* windowColumn = new QVBoxLayout(&window);
        windowColumn->addWidget(page);
        window.show();
        QApplication::setActiveWindow(&window);
        flushRing();
    }

    void tab(bool forward = true) {
        QWidget* at = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
        QTest::keyClick(at, forward ? Qt::Key_Tab : Qt::Key_Backtab, forward ? Qt::NoModifier : Qt::ShiftModifier);
        flushRing();
    }

    QWidget window;
    FocusSink* sink = nullptr;
    TapArea* first = nullptr;
    QLineEdit* field = nullptr;
    TapArea* inner = nullptr;
};

TEST_F(FocusRingTest, TabStopsAtTheControlsAndTheRingShowsOnThem) {
    struct Stop {
        QWidget* focus;
        QWidget* ring;
    };
    const Stop forward[] = {{first, first}, {field, nullptr}, {inner, inner}, {first, first}};
    for (const Stop& stop : forward) {
        tab();
        EXPECT_EQ(QApplication::focusWidget(), stop.focus) << QApplication::focusWidget()->objectName().toStdString();
        EXPECT_EQ(FocusRing::shownOn(), stop.ring);
    }
    tab(false);
    EXPECT_EQ(QApplication::focusWidget(), inner);
    EXPECT_EQ(FocusRing::shownOn(), inner);

    // The ring is drawn just inside the control, in the highlight colour.
    const QImage picture = window.grab().toImage();
    const QPoint edge = inner->mapTo(&window, QPoint(1, inner->height() / 2));
    EXPECT_EQ(picture.pixelColor(edge), inner->palette().color(QPalette::Highlight));
}

// On a control filled with the highlight's own colour (a green button under a green ring) the ring
// still shows: a line of a contrasting colour runs just inside it.
TEST(FocusRingLooks, TheRingShowsOnAControlOfItsOwnColour) {
    FocusRing::install();
    // A button filled with the highlight's colour, as the green send button is.
    class Filled : public QWidget {
    public:
        using QWidget::QWidget;

    protected:
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), palette().color(QPalette::Highlight)); }
    };
    QWidget window;
    window.resize(200, 100);
    auto* button = new Filled(&window);
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(20, 20, 120, 40);
    window.show();
    QApplication::setActiveWindow(&window);
    flushRing();
    QTest::keyClick(&window, Qt::Key_Tab);
    flushRing();
    ASSERT_EQ(FocusRing::shownOn(), button);
    const QColor highlight = button->palette().color(QPalette::Highlight);
    const QImage picture = window.grab().toImage();
    int contrasting = 0;
    for (int x = 0; x < 8; ++x) {
        const QColor pixel = picture.pixelColor(button->mapTo(&window, QPoint(x, button->height() / 2)));
        const int distance = std::abs(pixel.red() - highlight.red()) + std::abs(pixel.green() - highlight.green()) +
                             std::abs(pixel.blue() - highlight.blue());
        contrasting += distance > 150 ? 1 : 0;
    }
    EXPECT_GE(contrasting, 1) << "nothing of the ring stands out from the control";
}

// Passed over on the way, the sink hands the keys on before it is told of them: it must not be told
// afterwards that it has them.
TEST_F(FocusRingTest, AWidgetTabPassesOverIsNotToldItHasTheKeysAfterItPassedThemOn) {
    for (int i = 0; i < 4; ++i) {
        tab();
        tab(false);
    }
    EXPECT_NE(QApplication::focusWidget(), sink);
    EXPECT_EQ(sink->focusInsWithoutFocus, 0);
}

// A popup (a menu) opened from the control with the ring takes the keys: one ring at a time, and the
// control's comes back when the popup closes.
TEST_F(FocusRingTest, APopupTakesTheRingAndGivesItBack) {
    tab();
    ASSERT_EQ(FocusRing::shownOn(), first);
    QWidget popup(&window, Qt::Popup);
    popup.resize(100, 80);
    popup.show();
    flushRing();
    EXPECT_EQ(FocusRing::shownOn(), nullptr);
    popup.close();
    flushRing();
    EXPECT_EQ(FocusRing::shownOn(), first);
}

// The ring follows the shape a control sets, also while it is shown.
TEST_F(FocusRingTest, TheRingFollowsTheShapeTheControlSets) {
    tab();
    ASSERT_EQ(FocusRing::shownOn(), first);
    const QColor highlight = first->palette().color(QPalette::Highlight);
    const auto ringAt = [&](int x) {
        return window.grab().toImage().pixelColor(first->mapTo(&window, QPoint(x, first->height() / 2))) == highlight;
    };
    EXPECT_TRUE(ringAt(1));
    FocusRing::setShape(first, FocusRing::Shape{.radius = 0, .inset = QMargins(30, 4, 4, 4)});
    flushRing();
    EXPECT_EQ(FocusRing::shapeOf(first).inset, QMargins(30, 4, 4, 4));
    EXPECT_FALSE(ringAt(1));
    EXPECT_TRUE(ringAt(31));
}

TEST_F(FocusRingTest, TheMouseAndTheProgramShowNoRing) {
    tab();
    ASSERT_EQ(FocusRing::shownOn(), first);
    // A press of the mouse anywhere: the ring goes until the keyboard moves the focus again.
    QTest::mouseClick(field, Qt::LeftButton);
    flushRing();
    EXPECT_EQ(FocusRing::shownOn(), nullptr);
    inner->setFocus(Qt::OtherFocusReason);
    flushRing();
    EXPECT_EQ(FocusRing::shownOn(), nullptr);
    tab(false);
    EXPECT_EQ(QApplication::focusWidget(), field);
    tab(false);
    EXPECT_EQ(FocusRing::shownOn(), first);
}

// A push or tool button reached by Tab shows the ring only: the style's own focus frame (drawn while
// the window marks a keyboard focus change) beside it would make a double frame.
TEST_F(FocusRingTest, AStyledButtonShowsTheRingAloneNotTheStylesFrameBesideIt) {
    auto* button = new QToolButton(&window);
    button->setText(QStringLiteral("tool"));
    button->setFocusPolicy(Qt::TabFocus);
    button->setGeometry(10, 460, 80, 30);
    button->show();
    QWidget::setTabOrder(first, button);
    flushRing();
    tab();
    ASSERT_EQ(QApplication::focusWidget(), first);
    tab();
    ASSERT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(FocusRing::shownOn(), button);
    QStyleOption option;
    option.initFrom(button);
    EXPECT_TRUE(option.state.testFlag(QStyle::State_HasFocus));
    EXPECT_FALSE(option.state.testFlag(QStyle::State_KeyboardFocusChange));
}

TEST(FocusRingRules, WhatTabPassesOverAndWhatShowsItsOwnFocus) {
    QWidget holder;
    auto* empty = new QWidget(&holder);
    empty->setFocusPolicy(Qt::StrongFocus);
    empty->resize(0, 0);
    auto* bare = new QWidget(&holder);
    bare->setFocusPolicy(Qt::StrongFocus);
    bare->resize(50, 30);
    auto* text = new QLineEdit(&holder);
    text->resize(100, 30);
    // A read-only field (one that opens a chooser) shows no caret: it gets the ring.
    auto* chooser = new QLineEdit(&holder);
    chooser->resize(100, 30);
    chooser->setReadOnly(true);
    EXPECT_TRUE(FocusRing::drawsFor(chooser));
    EXPECT_TRUE(FocusRing::passedOverByTab(empty));
    EXPECT_FALSE(FocusRing::drawsFor(empty));
    EXPECT_FALSE(FocusRing::passedOverByTab(bare));
    EXPECT_TRUE(FocusRing::drawsFor(bare));
    EXPECT_FALSE(FocusRing::drawsFor(text));
    // A widget holding a control: the control is the stop.
    auto* button = control(QStringLiteral("button"), bare);
    button->show();
    EXPECT_TRUE(FocusRing::passedOverByTab(bare));
    EXPECT_FALSE(FocusRing::drawsFor(bare));
    EXPECT_TRUE(FocusRing::drawsFor(button));
}

// A page whose controls lie in a scroll area, the keys on the page itself (as a page opens): the
// first Backtab goes to the last control, below the fold, and the area scrolls to it, as it does for
// every later Tab; the ring shows where a user can see it.
TEST(FocusRingScroll, TheFirstKeyFromOutsideTheScrollAreaScrollsToTheControlItReaches) {
    FocusRing::install();
    QWidget window;
    window.setFocusPolicy(Qt::StrongFocus);
    window.resize(300, 200);
    auto* column = new QVBoxLayout(&window);
    auto* scroll = new QScrollArea(&window);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    auto* content = new QWidget;
    auto* rows = new QVBoxLayout(content);
    QList<TapArea*> controls;
    for (int i = 0; i < 12; ++i) {
        controls << control(QStringLiteral("row %1").arg(i), content);
        rows->addWidget(controls.back());
    }
    scroll->setWidget(content);
    column->addWidget(scroll);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    window.setFocus(Qt::OtherFocusReason);
    flushRing();
    ASSERT_EQ(QApplication::focusWidget(), &window);
    ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);

    const auto inView = [&](QWidget* widget) {
        const QRect box(widget->mapTo(scroll->viewport(), QPoint(0, 0)), widget->size());
        return scroll->viewport()->rect().contains(box);
    };
    QTest::keyClick(&window, Qt::Key_Backtab, Qt::ShiftModifier);
    flushRing();
    ASSERT_EQ(QApplication::focusWidget(), controls.back());
    EXPECT_EQ(FocusRing::shownOn(), controls.back());
    EXPECT_TRUE(inView(controls.back())) << scroll->verticalScrollBar()->value();
}

}  // namespace
