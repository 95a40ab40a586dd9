/*
 * Drives a popup menu the way a user does, by mouse and by keys, and checks which entry is
 * reported and when the menu goes away. A button built with a controller opens the menu; a picked
 * entry's action goes to the callback, and the controller tells whether the menu is showing and
 * can hide it. The menu is found as a child of its button by object name, so it has to be opened
 * before it can be looked up. The separator lines are checked on a menu made directly, without a
 * button.
 */
#include "app/page/widgets/custom_popup_menu.h"

#include "common/ui/anchored_popup/anchored_popup.h"
#include "common/ui/style/button_keys.h"
#include "common/ui/style/focus_ring.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QToolButton>

namespace {

// Clicks the button, lets the events run, then searches its children; the result is null when no
// menu was opened, so a caller that uses it checks it first.
AnchoredPopup* openMenu(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    QApplication::processEvents();
    return button->findChild<AnchoredPopup*>(QStringLiteral("customPopupMenu"));
}

TEST(CustomPopupMenu, LinesRunUnderEveryRowButThoseSharingTheLastAction) {
    struct Case {
        QList<OperationEnum> actions;
        QList<bool> lines;
    };
    // An entry has a line under it unless its action equals that of the last entry. In the second
    // case the last action is sort, so the first entry loses its line as well and only export_
    // keeps one.
    const Case cases[] = {
        {{OperationEnum::export_, OperationEnum::delete_, OperationEnum::sort}, {true, true, false}},
        {{OperationEnum::sort, OperationEnum::export_, OperationEnum::sort}, {false, true, false}},
        {{OperationEnum::edit}, {false}},
    };
    for (const Case& c : cases) {
        QList<PopupMenuItemModel> items;
        for (const OperationEnum action : c.actions) {
            items.append({QStringLiteral("entry"), std::nullopt, action});
        }
        AnchoredPopup* menu = makeCustomPopupMenu(items, nullptr);
        QList<bool> lines;
        for (const AnchoredPopup::Entry& entry : menu->entries()) {
            lines.append(entry.separatorAfter);
        }
        EXPECT_EQ(lines, c.lines);
        // The menu was made with a null second argument and belongs to the test.
        delete menu;
    }
}

TEST(CustomPopupMenu, ATapLeftOfATitleReportsItsEntryAndTheControllerHidesTheMenu) {
    QWidget window;
    window.resize(400, 500);
    CustomPopupMenuController controller;
    std::vector<OperationEnum> tapped;
    QWidget* button = buildCustomPopupMenu(
        controller,
        {{QStringLiteral("导出"), PopupMenuGlyph{0xe2c4}, OperationEnum::export_},
         {QStringLiteral("已删除"), std::nullopt, OperationEnum::delete_}},
        [&](OperationEnum action) { tapped.push_back(action); }, &window);
    button->move(300, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));

    AnchoredPopup* menu = openMenu(button);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(controller.isShowing());
    EXPECT_FALSE(menu->opensAbove());
    const QRect second = menu->entryRect(1);
    // A release without its press on the menu (the end of the press that opened it) picks nothing.
    QTest::mouseRelease(menu, Qt::LeftButton, {}, QPoint(second.left() + 4, second.center().y()));
    QApplication::processEvents();
    EXPECT_TRUE(tapped.empty());
    EXPECT_TRUE(controller.isShowing());
    // A press and release at the same spot, 4 px in from the entry's left edge, does pick it, and
    // the action is reported once.
    QTest::mouseClick(menu, Qt::LeftButton, {}, QPoint(second.left() + 4, second.center().y()));
    QApplication::processEvents();
    EXPECT_EQ(tapped, std::vector<OperationEnum>{OperationEnum::delete_});
    EXPECT_FALSE(controller.isShowing());

    openMenu(button);
    ASSERT_TRUE(controller.isShowing());
    // Hiding through the controller picks nothing, so the count stays at the one earlier tap.
    controller.hide();
    EXPECT_FALSE(controller.isShowing());
    EXPECT_EQ(tapped.size(), 1U);
}

// Opened by the keys from its ringed button, the menu has its first entry current with the ring round
// it (as the home menu); the arrows move it and Enter picks it.
TEST(CustomPopupMenu, OpenedByTheKeysItsFirstEntryIsCurrentAndRinged) {
    FocusRing::install();
    ButtonKeys::install();
    QWidget window;
    window.resize(400, 500);
    CustomPopupMenuController controller;
    std::vector<OperationEnum> tapped;
    QWidget* button = buildCustomPopupMenu(
        controller,
        {{QStringLiteral("导出"), PopupMenuGlyph{0xe2c4}, OperationEnum::export_},
         {QStringLiteral("已删除"), std::nullopt, OperationEnum::delete_}},
        [&](OperationEnum action) { tapped.push_back(action); }, &window);
    button->move(300, 10);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Qt gives keyboard focus only within the active window, so without this the Tab below might
    // not reach the button.
    QApplication::setActiveWindow(&window);
    QTest::keyClick(&window, Qt::Key_Tab);
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), button);
    ASSERT_EQ(FocusRing::shownOn(), button);
    QTest::keyClick(button, Qt::Key_Return);
    QApplication::processEvents();
    // openMenu() would click with the mouse, so the menu opened by the key is looked up here
    // directly.
    auto* menu = button->findChild<AnchoredPopup*>(QStringLiteral("customPopupMenu"));
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->hovered(), 0);
    const QImage shown = menu->grab().toImage();
    const QRect first = menu->entryRect(0);
    // Entry rectangles are in logical pixels and the grabbed image is in device pixels, hence the
    // factor: at a ratio of 2 the point (100, 11) is read at (200, 22). The point lies 3 px below
    // the middle of the entry's top edge, on the ring.
    const QPoint edge = (QPoint(first.center().x(), first.top() + 3)) * shown.devicePixelRatio();
    EXPECT_EQ(shown.pixelColor(edge), menu->palette().color(QPalette::Highlight));
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->hovered(), 1);
    QTest::keyClick(menu, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(tapped, std::vector<OperationEnum>{OperationEnum::delete_});
}

}  // namespace
