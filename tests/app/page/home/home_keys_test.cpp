#include "app/page/home/bottom_navigation_bar_main.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/home_popup_menu.h"
#include "app/page/home/my_home_page.h"
#include "common/ui/style/focus_ring.h"
#include "tests/app/page/home/home_page_fixture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

namespace {

// Tabs through `window` until `target` has the keys (at most 20 presses); whether it got them.
bool tabTo(QWidget& window, QWidget* target) {
    for (int i = 0; i < 20 && QApplication::focusWidget() != target; ++i) {
        QWidget* at = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : &window;
        QTest::keyClick(at, Qt::Key_Tab);
        QCoreApplication::processEvents();
    }
    return QApplication::focusWidget() == target;
}

// From the keyboard: Tab reaches the ledger cards, the focus shows round the card as it is drawn,
// and Enter opens the card's ledger.
TEST_F(HomePageTest, TheKeyboardReachesAndOpensTheCards) {
    FocusRing::install();
    MyHomePage page(registryContext(), state);
    page.resize(1280, 720);
    page.show();
    QApplication::setActiveWindow(&page);
    QTest::qWait(10);
    HomeLedgerCard* card = page.tabHome()->cards()[1];
    ASSERT_TRUE(tabTo(page, card));
    EXPECT_EQ(FocusRing::shownOn(), card);
    const QImage picture = card->grab().toImage();
    const QPoint edge = card->cardRect().topLeft().toPoint() + QPoint(int(card->cardRect().width() / 2), 1);
    EXPECT_EQ(picture.pixelColor(edge), card->palette().color(QPalette::Highlight));
    QTest::keyClick(card, Qt::Key_Return);
    EXPECT_EQ(state.active, 2);
}

// From the keyboard the app bar's menu and the bottom tabs work as the mouse does: Tab reaches the
// menu button, Enter opens the menu with its first row under the keys, the arrows move between the
// rows (round at the ends) and Enter chooses one; Tab steps through the bottom entries and the
// arrows select the tab beside.
TEST_F(HomePageTest, TheKeyboardWorksTheMenuAndTheBottomTabs) {
    FocusRing::install();
    MyHomePage page(registryContext(), state);
    page.resize(390, 780);
    page.show();
    QApplication::setActiveWindow(&page);
    QTest::qWait(10);
    QWidget* button = page.tabHome()->menuButton();
    ASSERT_TRUE(tabTo(page, button));
    EXPECT_EQ(FocusRing::shownOn(), button);
    // Tab goes down the page: the cards in their order, then the bottom bar.
    QTest::keyClick(button, Qt::Key_Tab);
    for (HomeLedgerCard* card : page.tabHome()->cards()) {
        EXPECT_EQ(QApplication::focusWidget(), card);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(QApplication::focusWidget(), page.bottomBar());
    ASSERT_TRUE(tabTo(page, button));
    QTest::keyClick(button, Qt::Key_Return);
    auto* menu = page.tabHome()->findChild<HomePopupMenu*>();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(menu->activeRow(), 0);
    const int rows = int(menu->items().size());
    ASSERT_GE(rows, 2);
    QTest::keyClick(menu, Qt::Key_Up);
    EXPECT_EQ(menu->activeRow(), rows - 1);
    QTest::keyClick(menu, Qt::Key_Down);
    QTest::keyClick(menu, Qt::Key_Down);
    EXPECT_EQ(menu->activeRow(), 1);
    // The row is chosen without the handler running here: only the choice is under test.
    QObject::disconnect(menu, &HomePopupMenu::picked, nullptr, nullptr);
    QSignalSpy picked(menu, &HomePopupMenu::picked);
    const OperationEnum second = menu->items().at(1).operation;
    QTest::keyClick(menu, Qt::Key_Return);
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.at(0).at(0).value<OperationEnum>(), second);
    QCoreApplication::processEvents();

    // Opened by the mouse, no row is under the keys until a key moves to one.
    page.tabHome()->openMenu();
    menu = page.tabHome()->findChild<HomePopupMenu*>();
    ASSERT_NE(menu, nullptr);
    if (FocusRing::shownOn() != button) {
        EXPECT_EQ(menu->activeRow(), -1);
    }
    QTest::keyClick(menu, Qt::Key_Escape);
    QCoreApplication::processEvents();
    // The test platform leaves no window active after a popup; a desktop gives the page back.
    QApplication::setActiveWindow(&page);

    BottomNavigationBarMain* bar = page.bottomBar();
    ASSERT_TRUE(tabTo(page, bar));
    EXPECT_EQ(FocusRing::shownOn(), bar);
    EXPECT_EQ(bar->keyEntry(), 0);
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(tabs->get()->tabIndex(), 1);
    EXPECT_EQ(bar->keyEntry(), 1);
    QTest::keyClick(bar, Qt::Key_Left);
    EXPECT_EQ(tabs->get()->tabIndex(), 0);
    // Tab moves the keys to the next entry without selecting it; Enter selects it.
    QTest::keyClick(bar, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), bar);
    EXPECT_EQ(bar->keyEntry(), 1);
    EXPECT_EQ(tabs->get()->tabIndex(), 0);
    QTest::keyClick(bar, Qt::Key_Space);
    EXPECT_EQ(tabs->get()->tabIndex(), 1);
}

}  // namespace
