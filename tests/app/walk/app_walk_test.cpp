// The application walk: the real application in the host's window (offscreen), started through its
// entry point as the host starts it, against the loopback server with the demo. It signs in as a
// new user would, visits every bottom tab, every home menu entry, each demo ledger and every route of
// the route table, presses Escape and goes back on each, and quits. Each walk runs in a child process
// of this program: a crash, a sanitizer report or a Qt warning about a deleted object on the way,
// or on the way out after the event loop ended, fails the test.

#include "app/entry/app_entry.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/page/chat_room/chat_message_list_view.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/chat_room/input/calculator/charge_calculator.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/chat_room/input/input_text_edit.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "app/page/chat_room/input/options/chat_charge_above_options_panel.h"
#include "app/page/chat_room/input/options/option_row_frame.h"
#include "app/page/chat_room/input/options/option_rows.h"
#include "app/page/chat_room/view/message_menu_panel.h"
#include "app/core/controller/chat_controller.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/page/charge/detail/charge_details_page.h"
#include "app/page/chat_room/view/message_routes.h"
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "app/page/chat_statistics/screen/statistics_header.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "app/page/developer/local_test_page.h"
#include "app/page/developer/series_location_page.h"
#include "app/page/home/bottom_navigation_bar_main.h"
#include "app/page/home/home_ledger_card.h"
#include "app/page/home/home_ledger_text.h"
#include "app/page/home/home_popup_menu.h"
#include "app/page/home/home_ledger_model.h"
#include "app/page/home/my_home_page.h"
#include "app/page/home/tab_home_page.h"
#include "app/page/user/login_page.h"
#include "app/utils/privacy/privacy_dialog.h"
#include "app/page/dialogs/invitation_dialog.h"
#include "app/core/init/my_app.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/medias/gallery/hero_widget.h"
#include "common/ui/medias/gallery/image_gallery.h"
#include "common/ui/medias/gallery/swiper_header.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/social_share/share_moment_dialog.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_phone_number_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/views/click_utils.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/config/app_env.h"
#include "common/utils/logger/log.h"
#include "common/utils/config/package_info_util.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "engine/host_window.h"
#include "tests/server/loopback_server.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/test_exit.h"
#include "tests/support/window_walk.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDir>
#include <QRegularExpression>
#include <QFile>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QRandomGenerator>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {

using namespace window_walk;

const char* const kWalkVariable = "QB_APP_WALK";
const char* const kWalkNameVariable = "QB_APP_WALK_NAME";
constexpr int kStepCapMs = 15000;

// ---- the child: the application and the walk

// Qt's warnings that name an object used after its end (or a null one where one was expected).
const QStringList kDeletedObjectWarnings = {
    QStringLiteral("deleted"), QStringLiteral("destroyed"), QStringLiteral("dangling"),
    QStringLiteral("nullptr parameter"), QStringLiteral("null receiver"), QStringLiteral("null sender"),
};

QtMessageHandler walkParentHandler = nullptr;

void walkMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtDebugMsg && type != QtInfoMsg) {
        for (const QString& word : kDeletedObjectWarnings) {
            if (message.contains(word, Qt::CaseInsensitive)) {
                std::fprintf(stderr, "%s%s\n", qPrintable(failureMarker()), qPrintable(message));
                break;
            }
        }
    }
    if (walkParentHandler != nullptr) {
        walkParentHandler(type, context, message);
    } else {
        std::fprintf(stderr, "%s\n", qPrintable(message));
    }
}

bool onHomeAlone() {
    PageStack* stack = navigator();
    return stack != nullptr && stack->routes().size() == 1 && routeName() == QStringLiteral("/home") && homePage() != nullptr;
}

void pressEscape(QWidget* widget) {
    if (widget != nullptr) {
        QTest::keyClick(widget, Qt::Key_Escape);
    }
    settle();
}

// The walk's way back from a page: the page's own back button when it has one, else the router's.
void goBack() {
    if (auto* back = visibleChild<QToolButton>(topWidget()); back != nullptr && back->objectName() == QStringLiteral("backButton")) {
        tap(back);
    } else if (RouteMapBase* routes = RouteMapBase::instance()) {
        startGuarded(routes->back(), QStringLiteral("walk back"));
        settle();
    }
}

// Escape on a pushed page goes back one page, the way its back button does. An open popup, or a
// dialog that must be answered, takes it instead; the walk then goes back by hand. Home alone is
// left alone: Escape there is the first half of quitting.
void escapeBack() {
    PageStack* stack = navigator();
    if (stack == nullptr || stack->routes().size() < 2) {
        return;
    }
    const QString from = routeName();
    const qsizetype depth = stack->routes().size();
    const PageRoute* top = stack->top();
    QWidget* popup = QApplication::activePopupWidget();
    const bool taken = popup != nullptr || (top->isOverlay() && !top->overlayLayout().dismissOnBarrierTap);
    // Where Qt sends the key: the open popup, else the focused widget of the page.
    pressEscape(popup != nullptr ? popup : topWidget());
    if (!taken) {
        waitFor([&] { return navigator()->routes().size() < depth; }, QStringLiteral("Escape to leave ") + from, 3000);
    }
}

bool backHome(const QString& from) {
    for (int tries = 0; tries < 5 && !onHomeAlone(); ++tries) {
        goBack();
        waitFor([&] { return onHomeAlone() || routeName() != from; }, QStringLiteral("a way back from ") + from, 3000);
    }
    if (!onHomeAlone()) {
        fail(QStringLiteral("not back home from ") + from);
        return false;
    }
    return true;
}

// ---- sign-in

bool signIn(QWidget& window, const QString& phone, const QString& password, int ledgers = 3) {
    // The consent dialog opens over the sign-in page.
    if (!waitFor([&] { return visibleChild<PrivacyDialog>(&window) != nullptr; }, QStringLiteral("the consent dialog"))) {
        return false;
    }
    tap(visibleChild<PrivacyDialog>(&window)->agreeButton());
    LoginPage* login = nullptr;
    if (!waitFor([&] { return (login = qobject_cast<LoginPage*>(topWidget())) != nullptr; }, QStringLiteral("the sign-in form"))) {
        return false;
    }
    tap(login->passwordTab());
    QTest::keyClicks(login->phoneField()->lineEdit(), phone);
    QTest::keyClicks(login->passwordField()->lineEdit(), password);
    tap(login->submitButton());
    return waitFor([ledgers] { return homePage() != nullptr && homePage()->tabHome() != nullptr && homePage()->tabHome()->cards().size() >= ledgers; },
                   QStringLiteral("home with the user's demo ledgers"));
}

// Bob's pending invitation: its dialog stays over the home screen that replaced the sign-in page,
// and his answer takes him into the ledger.
void answerTheInvitation(QWidget& window) {
    InvitationDialog* dialog = nullptr;
    if (!waitFor([&] { return (dialog = visibleChild<InvitationDialog>(&window)) != nullptr && homePage() != nullptr; },
                 QStringLiteral("the invitation dialog over home"))) {
        return;
    }
    // Still there once the move home has run its course.
    settle(700);
    dialog = visibleChild<InvitationDialog>(&window);
    if (dialog == nullptr) {
        fail(QStringLiteral("the invitation dialog went away with the move home"));
        return;
    }
    tap(dialog->findChild<QWidget*>(QStringLiteral("invitationConfirm")));
    if (!waitFor([&] { return visibleChild<InvitationDialog>(&window) == nullptr && onHomeAlone(); },
                 QStringLiteral("the dialog closed"))) {
        return;
    }
    // The joined ledger's card shows its totals and its last message at once, before its room opens.
    waitFor(
        [] {
            TabHomePage* home = homePage() != nullptr ? homePage()->tabHome() : nullptr;
            if (home == nullptr || home->cards().size() < 3) {
                return false;
            }
            for (HomeLedgerCard* card : home->cards()) {
                if (card->ledger() == nullptr || !card->ledger()->statistics() || !card->ledger()->lastMessage()) {
                    return false;
                }
            }
            return true;
        },
        QStringLiteral("the joined ledger's card with its totals and last message"), 10000);
}

// ---- the keyboard, as a person types: keys go where Qt sends them (the open popup, else the
// focused widget, else the active window), never to a widget the walk picks

// A person types into the window they clicked in, which has the keyboard by then; the offscreen
// platform activates no window by a click, so the walk does.
void keyboardToTheWindow() {
    QWidget* window = navigator() != nullptr ? navigator()->window() : nullptr;
    if (window != nullptr && QApplication::activePopupWidget() == nullptr && QApplication::activeWindow() != window) {
        window->activateWindow();
        // Best effort: when the platform keeps it inactive the keys still reach the focus widget.
        (void)QTest::qWaitForWindowActive(window, 2000);
    }
}

void typeKeys(const char* keys) {
    keyboardToTheWindow();
    for (const char* key = keys; *key != '\0'; ++key) {
        QTest::keyClick(static_cast<QWidget*>(nullptr), *key);
    }
    settle();
}

void pressKey(Qt::Key key) {
    keyboardToTheWindow();
    QTest::keyClick(static_cast<QWidget*>(nullptr), key);
    settle();
}

// Whether Escape made home ask about quitting since `before` (the prompt opens a new window).
bool quitPromptSince(const std::optional<qint64>& before) {
    return ClickUtils::windowStartUs() != before;
}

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

// ---- every route

// The ledgers the home list shows, in its order; none without the home page.
HomeLedgerList homeLedgers() {
    const MyHomePage* home = homePage();
    return home != nullptr && home->tabHome() != nullptr ? home->tabHome()->model()->ledgers() : HomeLedgerList();
}

// What the walk hands every route, as its query and as its argument map: a value for each key a
// screen of the route table reads, taken from the demo where it matters. A screen that reads a
// key not listed here gets its line here.
QVariantMap routeValues() {
    const HomeLedgerList ledgers = homeLedgers();
    qint64 familyId = 0;
    qint64 memberId = 0;
    QString familyName;
    QString messageId;
    if (!ledgers.isEmpty() && ledgers.first() != nullptr) {
        familyId = ledgers.first()->familyId();
        familyName = ledgers.first()->familyName();
        // The charge detail loads the ledger's last message by its server id.
        if (const auto last = ledgers.first()->lastMessage(); last && last->dbId()) {
            messageId = *last->dbId();
        }
        if (const auto detail = ledgers.first()->familyDetail()) {
            memberId = FamilyResponseDetailExtenstion::myMemberId(*detail);
        }
    }
    return QVariantMap{
        {QStringLiteral("familyId"), familyId},
        {QStringLiteral("memId"), memberId},
        {QStringLiteral("familyName"), familyName},
        {QStringLiteral("from"), QStringLiteral("group")},
        {QStringLiteral("url"), QStringLiteral("http://127.0.0.1/")},
        {QStringLiteral("title"), QStringLiteral("walk")},
        {QStringLiteral("phoneNumber"), QStringLiteral("13800000001")},
        {QStringLiteral("field"), QStringLiteral("project")},
        {QStringLiteral("forSelect"), false},
        {QStringLiteral("type"), QStringLiteral("out")},
        {QStringLiteral("dateRangeType"), 2},
        {QStringLiteral("action"), QStringLiteral("edit")},
        {QStringLiteral("id"), messageId},
        // The role page of joining a ledger reads what the join page found.
        {QStringLiteral("familyCreatorPhone"), QStringLiteral("13800000002")},
        {QStringLiteral("validateCode"), QStringLiteral("1234")},
        {QStringLiteral("usedNames"), QStringLiteral("[\"Bob\"]")},
        {QStringLiteral("notUsedNames"), QStringLiteral("[\"Guest\"]")},
    };
}

QCoro::Task<void> openRouteForWalk(QString name, ToNamedOptions options) {
    co_await RouteMapBase::instance()->toNamed(std::move(name), std::move(options));
}

// The ledger with more than ten new messages (the demo's road trip, whose photos Alice has not
// seen) opened as a page of its own: the room shows its pill, its texts read where the page sits.
void walkRoomWithPill() {
    qint64 familyId = 0;
    for (const auto& ledger : homeLedgers()) {
        if (ledger != nullptr && ledger->newMsgCount() > 10) {
            familyId = ledger->familyId();
        }
    }
    if (familyId == 0) {
        fail(QStringLiteral("no ledger with more than ten new messages"));
        return;
    }
    const QString room = QStringLiteral("/chatroom");
    ToNamedOptions options;
    options.parameters = {{QStringLiteral("familyId"), familyId}};
    startGuarded(openRouteForWalk(room, options), QStringLiteral("walk the room with its pill"));
    if (!waitFor([&] { return routeName() == room; }, QStringLiteral("the room of ledger %1").arg(familyId))) {
        backHome(room);
        return;
    }
    auto* page = dynamic_cast<ChatRoomPage*>(topWidget());
    page = page != nullptr ? page : visibleChild<ChatRoomPage>(topWidget());
    if (page == nullptr || !waitFor([&] { return page->jumper()->isVisible(); }, QStringLiteral("the new-messages pill"))) {
        fail(QStringLiteral("ledger %1 opened without its new-messages pill").arg(familyId));
    }
    settle(100);
    backHome(routeName());
}

void walkRoutes() {
    // The sign-in and splash pages are walked by signing in; home is where every route starts.
    const QStringList walkedOtherwise = {QStringLiteral("/splash"), QStringLiteral("/home"), QStringLiteral("/login")};
    const QVariantMap values = routeValues();
    ToNamedOptions options;
    options.arguments = values;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        options.parameters.append({it.key(), it.value()});
    }
    for (const RoutePage& page : RouteMapBase::instance()->pages()) {
        if (walkedOtherwise.contains(page.name)) {
            continue;
        }
        startGuarded(openRouteForWalk(page.name, options), QStringLiteral("walk ") + page.name);
        if (!waitFor([&] { return routeName() == page.name; }, page.name)) {
            backHome(page.name);
            continue;
        }
        settle(50);
        escapeBack();
        if (!onHomeAlone()) {
            backHome(page.name);
        }
    }
}

// ---- the location demo, pushed from the developer toolbox without a route

void walkLocationDemo() {
    const QString toolbox = QStringLiteral("/setting/local_test_page");
    startGuarded(openRouteForWalk(toolbox, {}), QStringLiteral("walk toolbox"));
    if (!waitFor([&] { return routeName() == toolbox; }, toolbox)) {
        backHome(toolbox);
        return;
    }
    if (auto* page = qobject_cast<LocalTestPage*>(topWidget())) {
        tap(page->button(QStringLiteral("百度地图"), QStringLiteral("打开")));
    }
    if (waitFor([] { return routeName() == QStringLiteral("baiduMapHome"); }, QStringLiteral("baiduMapHome"))) {
        tap(visibleChild<TapArea>(topWidget()));
        if (waitFor([] { return routeName() == QStringLiteral("seriesLocationPage"); }, QStringLiteral("seriesLocationPage"))) {
            auto* series = qobject_cast<SeriesLocationPage*>(topWidget());
            tap(series != nullptr ? series->startButton() : nullptr);
            tap(series != nullptr ? series->stopButton() : nullptr);
        }
    }
    backHome(routeName());
}

// ---- the statistics screen

// The detail's category lists the charges of that category, and only those, in the list sheet;
// Escape closes the sheet.
void walkCategorySheetFromDetail(ChargeDetailsPage* detail, const ChatMessageItem& message) {
    const std::optional<QString> key = message.chargeItem() ? message.chargeItem()->categoryKey() : std::nullopt;
    QLabel* category = nullptr;
    for (QLabel* label : detail->rows().value(0).value != nullptr
                             ? detail->rows().value(0).value->findChildren<QLabel*>()
                             : QList<QLabel*>{}) {
        category = label->text().isEmpty() ? category : label;
    }
    if (!key || category == nullptr) {
        return;
    }
    const qsizetype depth = navigator()->routes().size();
    tap(category);
    ChatroomStatisticsPage* sheet = nullptr;
    if (!waitFor([&] {
            sheet = navigator()->routes().size() > depth ? visibleChild<ChatroomStatisticsPage>(topWidget()) : nullptr;
            return sheet != nullptr && sheet->controller()->chargeList.has_value() &&
                   sheet->controller()->refreshResult() == RefreshResult::success;
        }, QStringLiteral("the list sheet of the detail's category"))) {
        return;
    }
    for (const ChatMessageItem& listed : *sheet->controller()->chargeList) {
        if (!listed.chargeItem() || listed.chargeItem()->categoryKey() != key) {
            fail(QStringLiteral("the sheet of category %1 lists a charge of %2")
                     .arg(*key, listed.chargeItem() ? listed.chargeItem()->categoryKey().value_or(QString()) : QString()));
        }
    }
    if (sheet->controller()->chargeList->empty()) {
        fail(QStringLiteral("the sheet of category %1 lists nothing, not even the charge").arg(*key));
    }
    pressEscape(sheet);
    waitFor([&] { return navigator()->routes().size() == depth; }, QStringLiteral("the list sheet closed"));
}

// A card of the statistics list opens its charge's detail page, which shows that charge; back to the
// statistics.
void walkChargeDetailFromList(ChatroomStatisticsPage* page) {
    const QString statistics = routeName();
    ChatRoomStatisticsList* list = page->list();
    if (!waitFor([&] { return list->model()->rowCount() > 0; }, QStringLiteral("charges on the statistics list"))) {
        return;
    }
    const ChatMessageItem message = *list->model()->messageAt(0);
    const QRect row = list->view()->visualRect(list->model()->index(0));
    // The secondary button on the card opens the room's message menu; Escape closes it.
    const QPoint onCharge(row.left() + 60, row.bottom() - 20);  // on the charge, below its day
    QContextMenuEvent secondary(QContextMenuEvent::Mouse, onCharge, list->view()->viewport()->mapToGlobal(onCharge));
    QApplication::sendEvent(list->view()->viewport(), &secondary);
    if (waitFor([] { return currentMessageMenuPanel() != nullptr; }, QStringLiteral("the message menu of a statistics card"))) {
        pressEscape(currentMessageMenuPanel());
        waitFor([] { return currentMessageMenuPanel() == nullptr; }, QStringLiteral("the statistics card's menu closed"));
    }
    tap(list->view()->viewport(), onCharge);
    const QString detail = QStringLiteral("/chatroom/charge/detail");
    if (!waitFor([&] { return routeName() == detail; }, QStringLiteral("the charge detail from the statistics list"))) {
        return;
    }
    auto* shown = qobject_cast<ChargeDetailsPage*>(topWidget());
    if (shown == nullptr) {
        shown = visibleChild<ChargeDetailsPage>(topWidget());
    }
    if (shown == nullptr || !message.chargeItem()) {
        fail(QStringLiteral("no charge detail page from the statistics list"));
    } else {
        const ChatMessageChargeItem& charge = *message.chargeItem();
        const bool foreign = charge.foreignCurrency().has_value();
        const QString amount = ChatMessageChargeItemExtension::getChargeMoneyFullText(
            charge, page->controller()->chatRoom.get(), foreign, !foreign);
        if (shown->amountText() != amount) {
            fail(QStringLiteral("the charge detail from the statistics list shows \"%1\", not the charge's \"%2\"")
                     .arg(shown->amountText(), amount));
        }
        walkCategorySheetFromDetail(shown, message);
    }
    goBack();
    waitFor([&] { return routeName() == statistics; }, QStringLiteral("back to the statistics from the charge detail"));
}

// The first ledger's statistics: every tab, a charge's detail from the list, then its menu's deleted
// charges, and back home.
void walkStatistics() {
    const QString statistics = QStringLiteral("/chatroom/statistics");
    ToNamedOptions options;
    options.parameters = {{QStringLiteral("familyId"), routeValues().value(QStringLiteral("familyId"))}};
    startGuarded(openRouteForWalk(statistics, options), QStringLiteral("walk statistics"));
    if (!waitFor([&] { return routeName() == statistics; }, statistics)) {
        backHome(statistics);
        return;
    }
    auto* page = visibleChild<ChatroomStatisticsPage>(topWidget());
    if (page == nullptr) {
        page = qobject_cast<ChatroomStatisticsPage*>(topWidget());
    }
    if (page == nullptr) {
        fail(QStringLiteral("no statistics screen"));
        backHome(statistics);
        return;
    }
    for (int tab = 0; tab < page->statisticsTabBars().size(); ++tab) {
        page->selectTab(tab);
        settle(100);
    }
    page->selectTab(0);
    settle(50);
    // The filter sheet over the statistics: the first Escape typed closes the sheet alone.
    {
        const std::optional<qint64> stamp = ClickUtils::windowStartUs();
        const qsizetype depth = navigator()->routes().size();
        tap(page->header()->filterButton());
        if (waitFor([&] { return navigator()->routes().size() > depth; }, QStringLiteral("the statistics filter sheet"))) {
            settle(100);
            pressKey(Qt::Key_Escape);
            waitFor([&] { return navigator()->routes().size() == depth; }, QStringLiteral("the filter sheet closed by Escape"));
            if (routeName() != statistics) {
                fail(QStringLiteral("Escape on the filter sheet left the statistics"));
            }
            if (quitPromptSince(stamp)) {
                fail(QStringLiteral("Escape on the filter sheet asked about quitting"));
            }
        }
    }
    walkChargeDetailFromList(page);
    // F5 typed at the statistics reloads them as a pull does.
    pressKey(Qt::Key_F5);
    if (!page->refresher()->isRefreshing() && page->refresher()->pullDistance() == 0) {
        fail(QStringLiteral("F5 did not reload the statistics"));
    }
    page->onPopMenuClick(OperationEnum::delete_);
    waitFor([&] { return routeName() == QStringLiteral("/chatroom/deleted"); }, QStringLiteral("/chatroom/deleted"));
    settle(100);
    backHome(routeName());
}

// ---- a charge's pictures and place

// The charge the walk's server holds with a picture and a place: its detail (opened as the room's
// "view" opens it) shows the place's map from the loopback server; its picture opens the gallery,
// whose share button opens the share sheet, which closes again; Escape closes the gallery.
void walkChargePictures() {
    ChatController* chat = ServiceRegistry::instance().find<ChatController>();
    std::optional<ChatMessageItem> found;
    for (const auto& ledger : homeLedgers()) {
        if (chat == nullptr || ledger == nullptr || found) {
            continue;
        }
        const std::shared_ptr<ChatMessageList> list = chat->roomDirectory().find(ledger->familyId())->messages();
        for (qsizetype i = 0; list && i < list->length() && !found; ++i) {
            const auto charge = (*list)[i].chargeItem();
            if (charge && charge->chargeImages() && !charge->chargeImages()->isEmpty() && charge->chargeLocation()) {
                found = (*list)[i];
            }
        }
    }
    const MessageRoutes* routes = MessageRoutes::current();
    if (!found || routes == nullptr || !routes->chargeDetail) {
        fail(QStringLiteral("no charge with a picture and a place to open"));
        return;
    }
    const QString detail = QStringLiteral("/chatroom/charge/detail");
    routes->chargeDetail(*found);
    if (!waitFor([&] { return routeName() == detail; }, QStringLiteral("the detail of the charge with a picture"))) {
        backHome(routeName());
        return;
    }
    auto* page = qobject_cast<ChargeDetailsPage*>(topWidget());
    if (page == nullptr) {
        page = visibleChild<ChargeDetailsPage>(topWidget());
    }
    if (page == nullptr) {
        fail(QStringLiteral("no charge detail page for the charge with a picture"));
        backHome(routeName());
        return;
    }
    waitFor([&] { return page->mapPicture() != nullptr && page->mapPicture()->state() == UrlImage::State::image; },
            QStringLiteral("the map of the charge's place"));
    auto* thumbnail = visibleChild<HeroWidget>(page);
    tap(thumbnail);
    ImageGallery* gallery = nullptr;
    if (waitFor([&] { return (gallery = qobject_cast<ImageGallery*>(topWidget())) != nullptr; },
                QStringLiteral("the gallery from the charge's picture"))) {
        waitFor([&] { return gallery->flight() == nullptr; }, QStringLiteral("the picture's flight into the gallery"));
        tap(gallery->header() != nullptr ? gallery->header()->shareButton() : nullptr);
        ShareMomentDialog* sheet = nullptr;
        if (waitFor([&] { return (sheet = visibleChild<ShareMomentDialog>(topWidget())) != nullptr; },
                    QStringLiteral("the gallery's share sheet"))) {
            settle(100);
            tap(sheet->cancelRow());
            waitFor([&] { return qobject_cast<ImageGallery*>(topWidget()) == gallery; },
                    QStringLiteral("the share sheet closed"));
        }
        pressEscape(gallery);
        waitFor([&] { return routeName() == detail; }, QStringLiteral("back to the detail from the gallery"));
    }
    backHome(routeName());
}

// ---- random walk

// Taps anywhere in the window (or in an open popup) and presses Escape, at random; Escape on home
// is left out where a second one would quit before the walk ends.
void randomWalk(QWidget& window, quint32 seed, int steps) {
    std::fprintf(stderr, "random walk: seed %u, %d steps\n", seed, steps);
    QRandomGenerator random(seed);
    QElapsedTimer lastHomeEscape;
    for (int step = 0; step < steps && window.isVisible(); ++step) {
        const int kind = int(random.bounded(10));
        if (kind == 0) {
            const bool home = onHomeAlone();
            if (home && lastHomeEscape.isValid() && lastHomeEscape.elapsed() < 2500) {
                continue;
            }
            QWidget* target = QApplication::activePopupWidget();
            pressEscape(target != nullptr ? target : topWidget() != nullptr ? topWidget() : &window);
            if (home) {
                lastHomeEscape.start();
            }
            continue;
        }
        QWidget* surface = QApplication::activePopupWidget();
        if (surface == nullptr) {
            surface = &window;
        }
        const QPoint at(int(random.bounded(surface->width())), int(random.bounded(surface->height())));
        QWidget* hit = surface->childAt(at);
        if (hit == nullptr) {
            hit = surface;
        }
        QTest::mouseClick(hit, Qt::LeftButton, {}, hit->mapFrom(surface, at));
        settle(int(random.bounded(5, 40)));
    }
    if (!window.isVisible()) {
        std::fprintf(stderr, "random walk: the window closed on the way\n");
    }
    // Whatever the walk left open closes again.
    if (window.isVisible()) {
        while (QWidget* popup = QApplication::activePopupWidget()) {
            popup->close();
        }
        if (!onHomeAlone()) {
            backHome(routeName());
        }
    }
}

// ---- quitting

void quitByDoubleBack() {
    MyHomePage* home = homePage();
    if (home == nullptr) {
        fail(QStringLiteral("no home page to quit from"));
        return;
    }
    // The first press only says that a second one quits.
    QTest::keyClick(home, Qt::Key_Escape);
    settle();
    QTimer::singleShot(0, [] {
        if (MyHomePage* page = homePage()) {
            QTest::keyClick(page, Qt::Key_Escape);
        }
    });
    runUntilQuit(kStepCapMs);
}

void quitByClosingTheWindow(QWidget& window) {
    // A random walk may have quit already (the double back); the way out after the loop is what
    // is left to walk then.
    if (!window.isVisible()) {
        return;
    }
    QTimer::singleShot(0, &window, [&window] { window.close(); });
    runUntilQuit(kStepCapMs);
}

// The application's log as its logging facade hands it on: a line telling that a widget read the
// localization layer from outside it fails the walk, whatever logger (or filter) is behind.
class WalkLogWatch : public AbstractLogger {
public:
    explicit WalkLogWatch(std::shared_ptr<AbstractLogger> inner) : _inner(std::move(inner)) {}
    void d(const QString& text) override {
        if (_inner) {
            _inner->d(text);
        }
    }
    void w(const QString& text) override {
        if (_inner) {
            _inner->w(text);
        }
    }
    void e(const QString& text) override {
        if (text.contains(QLatin1String("no localization layer above"))) {
            std::fprintf(stderr, "%s%s\n", qPrintable(failureMarker()), qPrintable(text));
        }
        if (_inner) {
            _inner->e(text);
        }
    }

private:
    std::shared_ptr<AbstractLogger> _inner;
};

}  // namespace

// One walk, when the walk tests start this program as their child.
TEST(AppWalkChild, Run) {
    const QByteArray config = qgetenv(kWalkVariable);
    if (config.isEmpty()) {
        GTEST_SKIP() << "a walk of AppWalkTest";
    }
    const QStringList parts = QString::fromUtf8(config).split(QLatin1Char(' '));
    ASSERT_EQ(parts.size(), 2) << config.toStdString();
    const QString root = parts.at(0);
    const QString how = parts.at(1);
    // Runs of one case that must find the data of the run before share a name (and so a folder).
    if (const QString name = qEnvironmentVariable(kWalkNameVariable); !name.isEmpty()) {
        QCoreApplication::setApplicationName(name);
    }

    walkParentHandler = qInstallMessageHandler(walkMessageHandler);
    ServiceRegistry& registry = ServiceRegistry::instance();
    registry.put(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("develop"), QString(), root, root, root}), true);
    registry.put(std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)}), true);
    // The application itself in the window, as a product run shows it: the develop run's device
    // preview would draw it in a scene of its own (its start-up is app_start's test).
    registry.put(std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{false}), true);
    // No browser opens from the walk: the web page and the links hand their addresses to nobody.
    registry.put<UrlLauncher>(std::make_shared<RecordingLauncher>(), true);
    // Pages slide as they do for users (tests swap them at once unless they ask).
    PageStack::setTransitionDuration(PageStack::kTransitionMs);

    // As the host does it: the window, the entry point, then the window shown.
    HostWindow window;
    const char* const arguments[] = {nullptr};
    ASSERT_EQ(quillbook_app_main(&window, 0, arguments), 0);
    registry.put<AbstractLogger>(std::make_shared<WalkLogWatch>(Log::logger()), true);
    window.show();

    // Bob signs in and leaves at once; started again, he is signed in and his pending invitation
    // comes while the splash waits.
    if (how == QStringLiteral("invitationSignIn")) {
        signIn(window, QStringLiteral("13800000002"), QStringLiteral("demo-bob-2024"), 2);
        quitByClosingTheWindow(window);
        return;
    }
    if (how == QStringLiteral("invitationRestart")) {
        answerTheInvitation(window);
        quitByClosingTheWindow(window);
        return;
    }
    if (!signIn(window, QStringLiteral("13800000001"), QStringLiteral("demo-alice-2024"))) {
        return;
    }
    if (how == QStringLiteral("walk")) {
        walkTabs();
        walkMenu();
        walkRoomWithPill();
        walkLedgers();
        walkRoutes();
        walkLocationDemo();
        walkStatistics();
        walkChargePictures();
        quitByDoubleBack();
    } else if (how == QStringLiteral("random")) {
        for (quint32 seed : {1u, 2u, 3u}) {
            randomWalk(window, seed, 150);
        }
        quitByClosingTheWindow(window);
    } else {
        quitByClosingTheWindow(window);
    }
}

namespace {

// ---- the parent: the server and the child

using WalkRun = ChildRun;

WalkRun runWalkOn(qbtest::LoopbackServer& server, const QString& how, const QString& name = {}) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    if (!name.isEmpty()) {
        environment.insert(QString::fromLatin1(kWalkNameVariable), name);
    }
    environment.insert(QString::fromLatin1(kWalkVariable),
                       QString::fromStdString(server.rootUrl()) + QLatin1Char(' ') + how);
    WalkRun run = runChild(QStringLiteral("AppWalkChild.Run"), environment, 120000);
    if (run.timedOut) {
        run.errors += QStringLiteral("\n(the walk did not end within two minutes)");
    }
    if (!run.testPassed()) {
        run.errors += QStringLiteral("\n(the child's test did not pass)\n") + run.output.right(2000);
    }
    return run;
}

// A lunch of Alice's in her household with a photo and the place it was had, as the newest charge.
void addChargeWithPicture(qbtest::LoopbackServer& server) {
    const std::string root = server.rootUrl();
    server.edit([&](qbtest::ServerState& s) {
        const qbtest::UserRecord* alice = s.userByPhone("13800000001");
        qbtest::LedgerRecord* home = nullptr;
        for (auto& [id, ledger] : s.ledgers) {
            if (ledger.name == "我们家") {
                home = &ledger;
            }
        }
        if (alice == nullptr || home == nullptr) {
            ADD_FAILURE() << "no household of Alice's in the demo";
            return;
        }
        qbtest::UploadRecord photo;
        photo.key = "walk-lunch.svg";
        photo.contentType = "image/svg+xml";
        photo.bytes =
            "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"640\" height=\"480\">"
            "<rect width=\"640\" height=\"480\" fill=\"#f4e3c1\"/>"
            "<circle cx=\"320\" cy=\"250\" r=\"170\" fill=\"#ffffff\" stroke=\"#d9c9a8\" stroke-width=\"8\"/>"
            "<circle cx=\"280\" cy=\"220\" r=\"60\" fill=\"#e8a33d\"/>"
            "<rect x=\"330\" y=\"230\" width=\"110\" height=\"70\" rx=\"20\" fill=\"#7cb342\"/></svg>";
        s.uploads[photo.key] = photo;
        qbtest::ChargeSeed seed = qbtest::ChargeSeed::of(2, 4280, "expense_food_lunch",
                                                         QDateTime::currentDateTimeUtc().addSecs(-60));
        seed.desc = "午饭";
        seed.country = "中国";
        seed.province = "上海市";
        seed.city = "上海市";
        seed.latitude = 31.2304;
        seed.longitude = 121.4737;
        s.addCharge(home->familyId, s.memberIdOf(home->familyId, alice->userId), seed);
        qbtest::Json& item = home->messages.back().send["loadData"]["accountingItem"];
        item["imageKeyList"] = qbtest::Json::array({root + "/files/" + photo.key});
        item = qbtest::ServerState::normalizeAccountingItem(item, s.uploads);
    });
}

WalkRun runWalk(const QString& how) {
    qbtest::LoopbackServer server;
    EXPECT_TRUE(server.start());
    server.seedDemo();
    addChargeWithPicture(server);
    return runWalkOn(server, how);
}

// The child's whole error output goes to a file (its log is long); a failure shows its last lines.
QString keepWalkLog(const QString& how, const QString& errors) {
    const QString folder = qEnvironmentVariableIsEmpty("QB_TEST_OUTPUT") ? QDir::tempPath()
                                                                          : qEnvironmentVariable("QB_TEST_OUTPUT");
    QDir().mkpath(folder);
    const QString path = QDir(folder).filePath(QStringLiteral("app_walk_%1.log").arg(how));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(errors.toUtf8());
    }
    const QStringList lines = errors.split(QLatin1Char('\n'));
    return QStringLiteral("the child's error output is in %1; its end:\n").arg(path) +
           lines.mid(std::max<qsizetype>(0, lines.size() - 40)).join(QLatin1Char('\n'));
}

// The log lines of pages built outside the localization layer they read (each page once).
QStringList pagesOutsideTheLayer(const QString& errors) {
    static const QRegularExpression line(QStringLiteral("no localization layer above (\\S+);"));
    QStringList pages;
    for (auto it = line.globalMatch(errors); it.hasNext();) {
        const QString page = it.next().captured(1);
        if (!pages.contains(page)) {
            pages << page;
        }
    }
    return pages;
}

void expectClean(const WalkRun& run, const QString& how) {
    const QStringList faults = faultLines(run.errors);
    const std::string end = keepWalkLog(how, run.errors).toStdString();
    EXPECT_FALSE(run.crashed) << "the walk crashed\n" << end;
    EXPECT_EQ(run.exitCode, 0) << end;
    EXPECT_TRUE(faults.isEmpty()) << faults.join(QLatin1Char('\n')).toStdString() << "\n" << end;
    // Every page is built inside the localization layer it reads.
    const QStringList outside = pagesOutsideTheLayer(run.errors);
    EXPECT_TRUE(outside.isEmpty()) << "built outside the localization layer: "
                                   << outside.join(QStringLiteral(", ")).toStdString();
}

void expectCleanWalk(const QString& how) {
    expectClean(runWalk(how), how);
}

}  // namespace

// Sign in, every tab, menu entry, ledger and route, then the double back quits.
TEST(AppWalkTest, EveryScreenThenDoubleBack) {
    expectCleanWalk(QStringLiteral("walk"));
}

// Sign in, then the window is closed.
TEST(AppWalkTest, SignInThenCloseTheWindow) {
    expectCleanWalk(QStringLiteral("close"));
}

// Random taps and Escape on the signed-in application, from fixed seeds, then the window is closed.
TEST(AppWalkTest, RandomTapsAndEscape) {
    expectCleanWalk(QStringLiteral("random"));
}

// Bob, signed in from his last run, starts with an invitation pending: its dialog, asked for while
// the splash waits, shows over home and takes his answer.
TEST(AppWalkTest, PendingInvitationAtStartShowsOverHome) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    server.seedDemo();
    const QString name = QStringLiteral("quillbook-walk-%1-invitation").arg(QCoreApplication::applicationPid());
    expectClean(runWalkOn(server, QStringLiteral("invitationSignIn"), name), QStringLiteral("invitationSignIn"));
    expectClean(runWalkOn(server, QStringLiteral("invitationRestart"), name), QStringLiteral("invitationRestart"));
    // The children's own folders.
    QCoreApplication::setApplicationName(name);
    removeTestFolders({QStandardPaths::writableLocation(QStandardPaths::AppDataLocation),
                       QStandardPaths::writableLocation(QStandardPaths::CacheLocation),
                       QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation)});
}
