// The walk over the home screen: its tabs, its menu, and each ledger's room with the charge panel
// driven by the keyboard and its option bar.

#include "tests/app/walk/walk_steps.h"

namespace app_walk {

// ---- the home screen

void walkTabs() {
    MyHomePage* home = homePage();
    BottomNavigationBarMain* bar = home->bottomBar();
    const int entries = int(bar->getTabs().size());
    // Every tab and back to the first, each entry tapped where a person taps it.
    for (int i = 1; i <= entries; ++i) {
        const int entry = i % entries;
        const int x = bar->width() * (2 * entry + 1) / (2 * entries);
        tap(homePage()->bottomBar(), QPoint(x, bar->height() / 2));
        if (homePage()->tabStack()->currentIndex() != entry) {
            fail(QStringLiteral("tab %1 did not show").arg(entry));
        }
        probeTaps(QStringLiteral("home tab %1").arg(entry));
    }
}

void walkMenu() {
    TabHomePage* tab = homePage()->tabHome();
    // Escape typed on the open menu closes the menu; it does not ask about quitting.
    {
        const std::optional<qint64> stamp = ClickUtils::windowStartUs();
        tap(tab->menuButton());
        if (waitFor([&] { return visibleChild<HomePopupMenu>(tab) != nullptr; }, QStringLiteral("the home menu"))) {
            pressKey(Qt::Key_Escape);
            waitFor([&] { return visibleChild<HomePopupMenu>(tab) == nullptr; }, QStringLiteral("the home menu closed by Escape"));
            if (quitPromptSince(stamp)) {
                fail(QStringLiteral("Escape on the open home menu asked about quitting"));
            }
        }
    }
    const int rows = int(HomeLedgerText::menuItems().size());
    for (int row = 0; row < rows; ++row) {
        tap(tab->menuButton());
        HomePopupMenu* menu = nullptr;
        if (!waitFor([&] { return (menu = visibleChild<HomePopupMenu>(tab)) != nullptr; }, QStringLiteral("the home menu"))) {
            return;
        }
        tap(menu, QPoint(menu->width() / 2, row * HomePopupMenu::kRowHeight + HomePopupMenu::kRowHeight / 2));
        // An entry opens its page (or only says something); Escape and back lead home again.
        settle(100);
        const QString opened = routeName();
        probeTaps(QStringLiteral("home menu entry %1").arg(row));
        escapeBack();
        if (!onHomeAlone()) {
            backHome(opened);
        }
    }
}

// The charge panel by the keyboard alone: it takes typed keys as it opens and after each send; Escape
// closes the innermost open thing first (the message menu, then a sheet over the panel, then the
// panel) and never asks about quitting while something is open.
void walkChargeKeys(ChatRoomPage* room, qint64 familyId) {
    auto* input = room->findChild<ChatInputBar*>();
    if (input == nullptr || !input->chargeButton()->isVisible()) {
        fail(QStringLiteral("ledger %1: no charge button").arg(familyId));
        return;
    }
    const QString route = routeName();
    tap(input->chargeButton());
    ChargeCalculator* keypad = input->panel() != nullptr ? input->panel()->calculator() : nullptr;
    if (keypad == nullptr || !keypad->isVisible()) {
        fail(QStringLiteral("ledger %1: the charge panel did not open").arg(familyId));
        return;
    }
    typeKeys("12+3");
    if (keypad->expression() != QStringLiteral("12+3")) {
        fail(QStringLiteral("ledger %1: the keypad did not take the keys typed as the panel opened (it shows \"%2\")")
                 .arg(familyId)
                 .arg(keypad->expression()));
    }
    const qsizetype messages = room->roomController() ? room->roomController()->messages()->size() : 0;
    pressKey(Qt::Key_Return);
    waitFor([&] { return keypad->expression().isEmpty() && room->roomController()->messages()->size() > messages; },
            QStringLiteral("ledger %1: the charge sent by Enter").arg(familyId));
    settle(150);
    typeKeys("7");
    if (keypad->expression() != QStringLiteral("7")) {
        fail(QStringLiteral("ledger %1: the keypad did not take the keys typed after a send (it shows \"%2\")")
                 .arg(familyId)
                 .arg(keypad->expression()));
    }

    // A memo typed in its field, the charge sent by the send button: the keypad has the keys again
    // (the send takes the focus from the memo).
    if (auto* options = input->panel()->findChild<ChatChargeAboveOptionsPanel*>(); options != nullptr && options->button(ChargePanelAboveOption::desc) != nullptr) {
        tap(options->button(ChargePanelAboveOption::desc));
        auto* memo = input->panel()->findChild<InputTextEdit*>(QStringLiteral("descField"));
        if (memo != nullptr && memo->isVisible()) {
            tap(memo->viewport());  // where a click on the field lands
            typeKeys("ab");
            const qsizetype before = room->roomController()->messages()->size();
            settle(1000);  // past the send button's guard since the last send
            tap(input->panel()->sendButton());
            waitFor([&] { return room->roomController()->messages()->size() > before; },
                    QStringLiteral("ledger %1: the charge with a memo sent").arg(familyId));
            settle(150);
            typeKeys("7");
            if (keypad->expression() != QStringLiteral("7")) {
                fail(QStringLiteral("ledger %1: the keypad did not take the keys after a send from the memo (it shows \"%2\")")
                         .arg(familyId)
                         .arg(keypad->expression()));
            }
        } else {
            fail(QStringLiteral("ledger %1: no memo field").arg(familyId));
        }
        tap(options->button(ChargePanelAboveOption::desc));
    }

    const std::optional<qint64> stamp = ClickUtils::windowStartUs();
    const auto panelOpen = [&] { return input->panel()->isVisible(); };
    // The message menu over the open panel: Escape closes the menu alone.
    room->openMessageMenu(1);
    if (currentMessageMenuPanel() != nullptr) {
        pressKey(Qt::Key_Escape);
        waitFor([] { return currentMessageMenuPanel() == nullptr; }, QStringLiteral("the message menu closed by Escape"));
        if (!panelOpen()) {
            fail(QStringLiteral("ledger %1: Escape on the message menu closed the charge panel too").arg(familyId));
        }
    }
    // A sheet over the open panel (the custom time's date picker): Escape closes the sheet alone,
    // and the keypad has the keys again.
    auto* bar = input->panel()->findChild<ChatChargeAboveOptionsPanel*>();
    if (bar != nullptr && bar->button(ChargePanelAboveOption::time) != nullptr) {
        tap(bar->button(ChargePanelAboveOption::time));
        if (auto* time = dynamic_cast<TimeOptionRow*>(bar->row(ChargePanelAboveOption::time))) {
            const qsizetype depth = navigator()->routes().size();
            time->choose(ChargeTimeKind::custom);
            if (waitFor([&] { return navigator()->routes().size() > depth; }, QStringLiteral("the custom time's picker"))) {
                settle(100);
                pressKey(Qt::Key_Escape);
                waitFor([&] { return navigator()->routes().size() == depth; }, QStringLiteral("the picker closed by Escape"));
                if (!panelOpen()) {
                    fail(QStringLiteral("ledger %1: Escape on a sheet closed the charge panel too").arg(familyId));
                }
                typeKeys("8");
                if (keypad->expression() != QStringLiteral("78")) {
                    fail(QStringLiteral("ledger %1: the keypad did not take the keys after the sheet closed (it shows \"%2\")")
                             .arg(familyId)
                             .arg(keypad->expression()));
                }
            }
        } else {
            fail(QStringLiteral("ledger %1: no time row").arg(familyId));
        }
        tap(bar->button(ChargePanelAboveOption::time));
    }
    // Then the panel itself; the room stays.
    pressKey(Qt::Key_Escape);
    if (panelOpen()) {
        fail(QStringLiteral("ledger %1: Escape did not close the charge panel").arg(familyId));
    }
    if (quitPromptSince(stamp)) {
        fail(QStringLiteral("ledger %1: Escape with something open asked about quitting").arg(familyId));
    }
    if (routeName() != route) {
        fail(QStringLiteral("ledger %1: Escape on the panel left %2").arg(familyId).arg(route));
    }
}

// The open ledger's room: its messages arrive, it scrolls to the oldest end (loading an older page)
// and back, a message's menu opens and Escape closes it.
// The charge panel's option bar: every option's row opened and closed, then the panel put away.
void walkOptionBar(ChatRoomPage* room, qint64 familyId) {
    auto* input = room->findChild<ChatInputBar*>();
    if (input == nullptr || !input->chargeButton()->isVisible()) {
        fail(QStringLiteral("ledger %1: no charge button").arg(familyId));
        return;
    }
    tap(input->chargeButton());
    auto* bar = input->panel() != nullptr ? input->panel()->findChild<ChatChargeAboveOptionsPanel*>() : nullptr;
    if (bar == nullptr || !bar->isVisible()) {
        fail(QStringLiteral("ledger %1: the charge panel shows no option bar").arg(familyId));
        return;
    }
    for (const ChargePanelAboveOption option : bar->aboveOptionsList()) {
        tap(bar->button(option));
        if (bar->rowCount() > 0 && bar->row(option) == nullptr) {
            fail(QStringLiteral("ledger %1: no row for %2").arg(familyId).arg(enumName(option)));
        }
        const QString row = QStringLiteral("ledger %1, the charge panel's %2 row").arg(familyId).arg(enumName(option));
        probeTaps(row);
        pressTabsAndChips(bar->row(option), row);
        tap(bar->button(option));
    }
    input->applySwipe(SwipeKind::upToDown);
    settle();
}

void walkRoom(QWidget* shown, qint64 familyId) {
    auto* room = dynamic_cast<ChatRoomPage*>(shown);
    if (room == nullptr) {
        fail(QStringLiteral("ledger %1 shows no room").arg(familyId));
        return;
    }
    ChatMessageListView* list = room->listView();
    if (!waitFor([&] { return list->rowCount() > 1; }, QStringLiteral("messages of ledger %1").arg(familyId))) {
        return;
    }
    // A picture of each room for a person to look at.
    settle(300);
    const QString shots = QDir(qEnvironmentVariable("QB_TEST_OUTPUT", QDir::tempPath())).filePath(QStringLiteral("walk"));
    QDir().mkpath(shots);
    room->grab().save(QDir(shots).filePath(QStringLiteral("room_%1.png").arg(familyId)));
    probeTaps(QStringLiteral("the room of ledger %1").arg(familyId));
    list->setPixels(list->maxPixels());
    settle(200);
    list->setPixels(0);
    settle();
    room->openMessageMenu(1);
    if (MessageMenuPanel* panel = currentMessageMenuPanel()) {
        pressEscape(panel);
        waitFor([] { return currentMessageMenuPanel() == nullptr; }, QStringLiteral("the message menu closed"));
    }
    walkChargeKeys(room, familyId);
    walkOptionBar(room, familyId);
}

void walkLedgers() {
    const QList<HomeLedgerCard*> cards = homePage()->tabHome()->cards();
    for (int i = 0; i < cards.size(); ++i) {
        HomeLedgerCard* card = homePage()->tabHome()->cards().value(i);
        if (card == nullptr || card->ledger() == nullptr) {
            fail(QStringLiteral("ledger card %1 went away").arg(i));
            return;
        }
        const qint64 id = card->ledger()->familyId();
        homePage()->tabHome()->list()->ensureWidgetVisible(card);
        tap(card);
        // Beside the list in the wide window, its own page in a narrow one.
        waitFor([&] { return homePage()->paneFamilyId() == id || routeName() == QStringLiteral("/chatroom"); },
                QStringLiteral("ledger %1 open").arg(id));
        walkRoom(routeName() == QStringLiteral("/chatroom") ? topWidget() : homePage()->rightPane()->content(), id);
        if (routeName() != QStringLiteral("/home")) {
            escapeBack();
            backHome(routeName());
        }
    }
}

}  // namespace app_walk
