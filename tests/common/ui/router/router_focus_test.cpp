// Where the keys go when a route closes: back to the control that opened it, or to the one in its
// place when the page below was rebuilt meanwhile; and the ring shows where they are.

#include "tests/common/ui/router/router_fixture.h"

#include "common/ui/style/focus_ring.h"

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

void flushRouter() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A page (or an overlay's content) of three buttons.
QWidget* buttonsPage(QList<QPointer<QPushButton>>* buttons = nullptr) {
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QStringLiteral("button %1").arg(i), page);
        button->setFocusPolicy(Qt::TabFocus);
        column->addWidget(button);
        if (buttons != nullptr) {
            buttons->append(button);
        }
    }
    return page;
}

class RouterFocusTest : public RouterTest {
protected:
    void SetUp() override {
        RouterTest::SetUp();
        stack->push(new PageRoute(RouteKind::page, QStringLiteral("/below"), {}, [this] { return buttonsPage(&below); }, false));
        QApplication::setActiveWindow(&window);
        flush();
    }

    // A key where a real one goes: to the focused widget, else to the window.
    void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus != nullptr ? focus : &window, Qt::Key(key), modifiers);
        flush();
    }

    // Tabs to the second button of the page below, as a keyboard user does.
    void tabToTheSecond() {
        window.setFocus();
        flush();
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), below.at(1).data());
        ASSERT_EQ(FocusRing::shownOn(), below.at(1).data());
    }

    RouteResult openRoute(RouteKind kind, QList<QPointer<QPushButton>>* buttons = nullptr) {
        auto* route = new PageRoute(kind, QStringLiteral("/over"), {}, [buttons] { return buttonsPage(buttons); }, false);
        route->setOverlayLayout({{}, true});
        RouteResult result = stack->push(route);
        flush();
        return result;
    }

    QList<QPointer<QPushButton>> below;
};

// Closed by Escape after the keys went round inside it: a page, a sheet and a dialog alike.
TEST_F(RouterFocusTest, TheKeysGoBackToTheControlThatOpenedTheRoute) {
    for (RouteKind kind : {RouteKind::page, RouteKind::bottomSheet, RouteKind::dialog}) {
        SCOPED_TRACE(int(kind));
        tabToTheSecond();
        QList<QPointer<QPushButton>> inside;
        const RouteResult result = openRoute(kind, &inside);
        press(Qt::Key_Tab);
        press(Qt::Key_Tab);
        ASSERT_TRUE(inside.contains(QApplication::focusWidget()));
        press(Qt::Key_Escape);
        ASSERT_TRUE(result.isCompleted());
        EXPECT_EQ(QApplication::focusWidget(), below.at(1).data());
        EXPECT_EQ(FocusRing::shownOn(), below.at(1).data());
    }
}

// The page below was made anew while a sheet covered it (a theme chosen in the sheet): the keys go
// to the control standing where the opener stood. A route whose opener's page went meanwhile gives
// them back where that page would have.
TEST_F(RouterFocusTest, TheKeysGoToTheControlInTheOpenersPlaceOrWhereItsPageWouldHaveGone) {
    tabToTheSecond();
    openRoute(RouteKind::bottomSheet);
    QWidget* page = stack->routes().first()->widget();
    for (const QPointer<QPushButton>& button : std::as_const(below)) {
        button->hide();
        button->deleteLater();
    }
    QList<QPointer<QPushButton>> rebuilt;
    for (int i = 0; i < 3; ++i) {
        auto* button = new QPushButton(QStringLiteral("new %1").arg(i), page);
        button->setFocusPolicy(Qt::TabFocus);
        page->layout()->addWidget(button);
        button->show();
        rebuilt.append(button);
    }
    press(Qt::Key_Escape);
    EXPECT_EQ(QApplication::focusWidget(), rebuilt.at(1).data());
    EXPECT_EQ(FocusRing::shownOn(), rebuilt.at(1).data());

    // The second page's sheet outlives the page it was opened from.
    below = rebuilt;
    tabToTheSecond();
    QList<QPointer<QPushButton>> middle;
    openRoute(RouteKind::page, &middle);
    press(Qt::Key_Tab);
    PageRoute* second = stack->top();
    openRoute(RouteKind::bottomSheet);
    stack->remove(second);
    flush();
    press(Qt::Key_Escape);
    EXPECT_EQ(stackNames(), QStringList({"/below"}));
    EXPECT_EQ(QApplication::focusWidget(), below.at(1).data());
}

// A route closed while the keys are elsewhere (a page that stayed on top) leaves them there.
TEST_F(RouterFocusTest, ARouteClosedBelowTheKeysLeavesThemWhereTheyAre) {
    tabToTheSecond();
    openRoute(RouteKind::page);
    PageRoute* covered = stack->top();
    QList<QPointer<QPushButton>> top;
    openRoute(RouteKind::page, &top);
    press(Qt::Key_Tab);
    QWidget* keys = QApplication::focusWidget();
    ASSERT_TRUE(top.contains(keys));
    stack->remove(covered);
    flush();
    EXPECT_EQ(QApplication::focusWidget(), keys);
}

// As in the application, the page stack is made before the ring: its slot that holds the keys in an
// overlay runs first, and the ring must follow where the keys end, not the control of the page below
// that asked for them.
TEST(RouterRing, TheRingFollowsTheKeysTheStackHoldsInAnOverlay) {
    for (QObject* child : qApp->children()) {
        if (auto* ring = dynamic_cast<FocusRing*>(child)) {
            delete ring;
        }
    }
    QWidget window;
    window.resize(600, 500);
    auto* stack = new PageStack(&window);
    stack->resize(600, 500);
    window.show();
    QApplication::setActiveWindow(&window);
    QList<QPointer<QPushButton>> page;
    stack->push(new PageRoute(RouteKind::page, QStringLiteral("/p"), {}, [&page] { return buttonsPage(&page); }, false));
    flushRouter();
    window.setFocus();
    QTest::keyClick(&window, Qt::Key_Tab);
    flushRouter();
    ASSERT_EQ(FocusRing::shownOn(), page.at(0).data());
    QList<QPointer<QPushButton>> overlay;
    auto* dialog = new PageRoute(RouteKind::dialog, QStringLiteral("d"), {}, [&overlay] { return buttonsPage(&overlay); }, false);
    stack->push(dialog);
    flushRouter();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    flushRouter();
    ASSERT_EQ(FocusRing::shownOn(), overlay.at(0).data());

    // The page's control asks for the keys as Tab would give them.
    page.at(2)->setFocus(Qt::TabFocusReason);
    flushRouter();
    EXPECT_FALSE(page.at(2)->hasFocus());
    EXPECT_NE(FocusRing::shownOn(), page.at(2).data());
    const QWidget* host = dialog->widget()->parentWidget();
    EXPECT_TRUE(FocusRing::shownOn() == nullptr || host->isAncestorOf(FocusRing::shownOn()));
    delete stack;
}

}  // namespace
