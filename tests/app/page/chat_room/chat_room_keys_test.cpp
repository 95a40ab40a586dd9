// The room's charge by the keyboard alone: from the bar's charge button to a charge on the server with
// the category, time, member and memo the keys chose, the ring on every control on the way.

#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar_shortcut.h"
#include "app/page/chat_room/input/options/chat_charge_above_options_panel.h"
#include "app/page/chat_room/input/options/option_rows.h"
#include "common/ui/calendar/date_calendar_view.h"
#include "common/ui/date_range/date_tab_bar.h"
#include "common/ui/date_range/date_time_range_dialog.h"
#include "common/ui/style/focus_ring.h"
#include "tests/app/page/chat_room/chat_room_page_fixture.h"
#include "tests/support/keyboard_user.h"

namespace chat_room_page_test {
namespace {

using Json = nlohmann::ordered_json;

std::vector<Json> chargesOf(ChatServer& world) {
    std::vector<Json> out;
    for (const Json& message : world.server.messagesOf(world.home)) {
        if (message.contains("loadData") && message["loadData"].contains("accountingItem")) {
            out.push_back(message["loadData"]["accountingItem"]);
        }
    }
    return out;
}

QString chipName(const QString& text) {
    return QStringLiteral("chip:") + text;
}

TEST_F(ChatRoomPageTest, AChargeByTheKeysAloneCarriesWhatTheKeysChoseAndNothingElseSends) {
    // The option bar as the application shell registers it.
    const ScopedService<ChargeOptionBarMaker> optionBar{std::make_shared<ChargeOptionBarMaker>(chargeOptionBarMaker())};
    loadCategories();
    StackWindow window(QSize(1280, 720));
    ChatRoomPage* page = pushRoom(window, roomBars());
    ASSERT_NE(page, nullptr);
    const QPointer<ChatInputBar> bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    // A send of an earlier test within the last second would drop this one.
    ChargeSendGuard::reset();
    KeyboardUser keys(window.window());
    const size_t before = chargesOf(world).size();
    const int rows = page->listView()->rowCount();
    // Nothing went: no row in the room, no send on its way.
    const auto nothingSent = [&] {
        return page->listView()->rowCount() == rows && client->chat->sendQueue().sendingGuids().isEmpty();
    };
    const auto ringed = [&] { return FocusRing::shownOn() == keys.focus() && keys.focus() != nullptr; };

    ASSERT_TRUE(keys.tabTo(bar->chargeButton()));
    keys.press(Qt::Key_Return);
    ChatChargePanel* panel = bar->panel();
    ASSERT_TRUE(panel->isVisible());
    ASSERT_EQ(keys.focus(), panel->calculator());
    keys.type(QStringLiteral("12.5"));

    // The option buttons: one stop, the arrows along them, Enter opens a row and sends nothing.
    auto* options = panel->findChild<ChatChargeAboveOptionsPanel*>();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(keys.tabTo(options->button(ChargePanelAboveOption::time), true));
    EXPECT_TRUE(ringed());
    keys.press(Qt::Key_Return);
    EXPECT_TRUE(nothingSent());
    EXPECT_NE(options->row(ChargePanelAboveOption::time), nullptr);
    EXPECT_EQ(keys.focus(), options->button(ChargePanelAboveOption::time));
    for (const ChargePanelAboveOption option : {ChargePanelAboveOption::member, ChargePanelAboveOption::desc}) {
        while (keys.focus() != options->button(option) && keys.focus() != nullptr) {
            QWidget* was = keys.focus();
            keys.press(Qt::Key_Right);
            ASSERT_NE(keys.focus(), was) << "the arrows stopped before " << enumName(option).toStdString();
        }
        EXPECT_TRUE(ringed());
        keys.press(Qt::Key_Space);
        EXPECT_NE(options->row(option), nullptr) << enumName(option).toStdString();
    }
    EXPECT_TRUE(nothingSent());

    // The time row: Tab reaches its chips, the arrows move along, Enter chooses; the keys stay on the
    // chosen chip though the row makes its chips anew.
    ChargeOptionRow* timeRow = options->row(ChargePanelAboveOption::time);
    // The rows follow the buttons: one Tab from the buttons is in the first row.
    keys.press(Qt::Key_Tab);
    ASSERT_TRUE(timeRow->isAncestorOf(keys.focus())) << (keys.focus() ? keys.focus()->metaObject()->className() : "none");
    EXPECT_EQ(keys.focus()->objectName(), chipName(ChargeTimeExtension::toText(ChargeTimeKind::now)));
    keys.press(Qt::Key_Right);
    keys.press(Qt::Key_Return);
    EXPECT_EQ(page->inputBarController()->inputStateData()->chargeTimeKind(), ChargeTimeKind::yestoday);
    ASSERT_NE(keys.focus(), nullptr);
    EXPECT_EQ(keys.focus()->objectName(), chipName(ChargeTimeExtension::toText(ChargeTimeKind::yestoday)));
    EXPECT_TRUE(ringed());

    // The members: the first member after the all/none command.
    const QList<FamilyResponseMember> members = client->chat->roomData().find(world.home)->members();
    ASSERT_FALSE(members.isEmpty());
    keys.press(Qt::Key_Tab);
    ASSERT_TRUE(options->row(ChargePanelAboveOption::member)->isAncestorOf(keys.focus()));
    keys.press(Qt::Key_Right);
    EXPECT_EQ(keys.focus()->objectName(), chipName(members.front().name().value_or(QString())));
    keys.press(Qt::Key_Return);
    EXPECT_EQ(keys.focus()->objectName(), chipName(members.front().name().value_or(QString())));
    EXPECT_TRUE(ringed());

    auto* memo = options->row(ChargePanelAboveOption::desc)->findChild<InputTextEdit*>();
    keys.press(Qt::Key_Tab);
    ASSERT_EQ(keys.focus(), memo);
    keys.type(QStringLiteral("lunch"));

    // The categories: one stop, the arrows among the cells, Enter chooses one and sends nothing. The
    // grid may be made anew meanwhile (its width settles): the keys keep their place, so the cells
    // are told by their category.
    ChatKeyboardCategory* grid = panel->categoryGrid();
    const auto keyed = [&]() -> std::optional<QString> {
        const auto* cell = dynamic_cast<const CategoryCell*>(keys.focus());
        return cell != nullptr ? cell->category().categoryKey() : std::nullopt;
    };
    const auto keyedTop = [&] { return keys.focus()->mapTo(grid->widget(), QPoint()).y(); };
    ASSERT_TRUE(keys.tabInto(grid));
    const std::optional<QString> first = keyed();
    ASSERT_TRUE(first.has_value());
    EXPECT_TRUE(ringed());
    keys.press(Qt::Key_Right);
    const std::optional<QString> chosen = keyed();
    ASSERT_TRUE(chosen.has_value());
    ASSERT_NE(chosen, first);
    // Down goes to the row below, Up back to the cell left.
    const int chosenTop = keyedTop();
    keys.press(Qt::Key_Down);
    ASSERT_TRUE(keyed().has_value());
    EXPECT_GT(keyedTop(), chosenTop);
    keys.press(Qt::Key_Up);
    EXPECT_EQ(keyed(), chosen);
    keys.press(Qt::Key_Return);
    EXPECT_EQ(page->inputBarController()->inputStateData()->chargeCategoryKey(), chosen);
    EXPECT_EQ(keyed(), chosen);
    EXPECT_TRUE(ringed());
    EXPECT_TRUE(nothingSent());
    EXPECT_EQ(chargesOf(world).size(), before);

    // Enter on the keypad sends, once, with what was chosen.
    ASSERT_TRUE(keys.tabTo(panel->calculator()));
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return chargesOf(world).size() > before; }));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    const std::vector<Json> charges = chargesOf(world);
    ASSERT_EQ(charges.size(), before + 1);
    const Json& sent = charges.back();
    EXPECT_EQ(sent["money"].get<double>(), 12.5);
    EXPECT_EQ(QString::fromStdString(sent["categoryKey"].get<std::string>()), chosen);
    EXPECT_EQ(sent["desc"], "lunch");
    EXPECT_EQ(sent["memIds"], Json::array({members.front().memId()}));
    // Yesterday's start, in the ledger's zone.
    const QDateTime yesterday(QDate::currentDate().addDays(-1), QTime(0, 0));
    const int zone = client->chat->roomData().find(world.home)->timeZone().value_or(0);
    EXPECT_EQ(QString::fromStdString(sent.value("itemDate", std::string())),
              yesterday.toOffsetFromUtc(zone * 60).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

TEST_F(ChatRoomPageTest, AChosenDayByTheKeysInTheTimePickerGoesWithTheCharge) {
    const ScopedService<ChargeOptionBarMaker> optionBar{std::make_shared<ChargeOptionBarMaker>(chargeOptionBarMaker())};
    loadCategories();
    StackWindow window(QSize(1280, 720));
    ChatRoomPage* page = pushRoom(window, roomBars());
    ASSERT_NE(page, nullptr);
    const QPointer<ChatInputBar> bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    ChargeSendGuard::reset();
    KeyboardUser keys(window.window());
    const size_t before = chargesOf(world).size();
    const auto ringed = [&] { return FocusRing::shownOn() == keys.focus() && keys.focus() != nullptr; };

    ASSERT_TRUE(keys.tabTo(bar->chargeButton()));
    keys.press(Qt::Key_Return);
    ChatChargePanel* panel = bar->panel();
    ASSERT_TRUE(panel->isVisible());
    keys.type(QStringLiteral("7"));
    auto* options = panel->findChild<ChatChargeAboveOptionsPanel*>();
    ASSERT_NE(options, nullptr);
    ASSERT_TRUE(keys.tabTo(options->button(ChargePanelAboveOption::time), true));
    keys.press(Qt::Key_Return);
    keys.press(Qt::Key_Tab);
    const QString customChip = chipName(ChargeTimeExtension::toText(ChargeTimeKind::custom));
    for (int i = 0; i < 4 && keys.focus() != nullptr && keys.focus()->objectName() != customChip; ++i) {
        keys.press(Qt::Key_Right);
    }
    ASSERT_NE(keys.focus(), nullptr);
    ASSERT_EQ(keys.focus()->objectName(), customChip);
    keys.press(Qt::Key_Return);

    // The picker opens with the keys on its calendar, ringed round today.
    DateTimeRangeDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        dialog = window.window().findChild<DateTimeRangeDialog*>();
        return dialog != nullptr && dialog->isVisible();
    }));
    auto* calendar = dialog->findChild<DateCalendarView*>();
    ASSERT_NE(calendar, nullptr);
    ASSERT_TRUE(waitUntil([&] { return keys.focus() == calendar; }));
    keys.press(Qt::Key_Tab);
    keys.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(keys.focus(), calendar);
    EXPECT_TRUE(ringed());

    // The tab bar is a stop before it: the arrows change the tab, and back.
    DateTabBar* tabs = dialog->tabBar();
    ASSERT_NE(tabs, nullptr);
    keys.press(Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(keys.focus(), tabs);
    EXPECT_TRUE(ringed());
    keys.press(Qt::Key_Right);
    EXPECT_EQ(dialog->checkedTab(), DateSelectTab::dayPicker);
    EXPECT_EQ(keys.focus(), tabs);
    keys.press(Qt::Key_Left);
    ASSERT_EQ(dialog->checkedTab(), DateSelectTab::calendar);
    calendar = dialog->findChild<DateCalendarView*>();
    ASSERT_NE(calendar, nullptr);
    keys.press(Qt::Key_Tab);
    ASSERT_EQ(keys.focus(), calendar);

    // A week back and a day on, chosen by Enter; then Tab to confirm.
    const QDate today = QDate::currentDate();
    keys.press(Qt::Key_Up);
    keys.press(Qt::Key_Right);
    const QDate day = today.addDays(-6);
    EXPECT_EQ(calendar->shownMonth(), QDate(day.year(), day.month(), 1));
    keys.press(Qt::Key_Return);
    EXPECT_TRUE(ringed());
    ASSERT_TRUE(keys.tabTo(dialog->button(QStringLiteral("confirm"))));
    EXPECT_TRUE(ringed());
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return window.window().findChild<DateTimeRangeDialog*>() == nullptr ||
                                       !window.window().findChild<DateTimeRangeDialog*>()->isVisible(); }));
    EXPECT_EQ(page->inputBarController()->inputStateData()->chargeTimeKind(), ChargeTimeKind::custom);

    ASSERT_TRUE(keys.tabTo(panel->calculator()));
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return chargesOf(world).size() > before; }));
    const Json sent = chargesOf(world).back();
    const int zone = client->chat->roomData().find(world.home)->timeZone().value_or(0);
    EXPECT_EQ(QString::fromStdString(sent.value("itemDate", std::string())),
              QDateTime(day, QTime(0, 0)).toOffsetFromUtc(zone * 60).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
}

// Tab and Shift+Tab visit the panel's stops in opposite orders, as the panel reads: the option buttons,
// the open rows (a row's chips before the controls at its end), the kind, send, the categories and the
// keypad.
TEST_F(ChatRoomPageTest, TabAndShiftTabVisitThePanelsStopsInOppositeOrders) {
    const ScopedService<ChargeOptionBarMaker> optionBar{std::make_shared<ChargeOptionBarMaker>(chargeOptionBarMaker())};
    loadCategories();
    StackWindow window(QSize(1280, 720));
    ChatRoomPage* page = pushRoom(window, roomBars());
    ASSERT_NE(page, nullptr);
    const QPointer<ChatInputBar> bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    KeyboardUser keys(window.window());
    ASSERT_TRUE(keys.tabTo(bar->chargeButton()));
    keys.press(Qt::Key_Return);
    ChatChargePanel* panel = bar->panel();
    ASSERT_TRUE(panel->isVisible());
    auto* options = panel->findChild<ChatChargeAboveOptionsPanel*>();
    ASSERT_NE(options, nullptr);
    // The project row open: its chips and the controls at its end are stops too.
    ChargeOptionButton* project = options->button(ChargePanelAboveOption::project);
    ASSERT_NE(project, nullptr);
    ASSERT_TRUE(keys.tabTo(options->button(ChargePanelAboveOption::time), true));
    while (keys.focus() != project && keys.focus() != nullptr) {
        QWidget* was = keys.focus();
        keys.press(Qt::Key_Right);
        ASSERT_NE(keys.focus(), was);
    }
    keys.press(Qt::Key_Return);
    ChargeOptionRow* projectRow = options->row(ChargePanelAboveOption::project);
    ASSERT_NE(projectRow, nullptr);
    ASSERT_TRUE(keys.tabTo(panel->calculator()));

    // Round the window from the keypad back to it, the panel's stops as they come.
    const auto round = [&](bool back) {
        QList<QWidget*> inside;
        for (int i = 0; i < 120; ++i) {
            keys.press(back ? Qt::Key_Backtab : Qt::Key_Tab, back ? Qt::ShiftModifier : Qt::NoModifier);
            QWidget* at = keys.focus();
            if (at == nullptr || at == panel->calculator()) {
                break;
            }
            if (panel->isAncestorOf(at)) {
                inside << at;
            }
        }
        return inside;
    };
    const QList<QWidget*> forward = round(false);
    ASSERT_EQ(keys.focus(), panel->calculator());
    QList<QWidget*> backward = round(true);
    ASSERT_EQ(keys.focus(), panel->calculator());
    std::reverse(backward.begin(), backward.end());
    EXPECT_EQ(forward, backward);
    // Every part of the panel is among them, in reading order.
    const auto at = [&](const std::function<bool(QWidget*)>& is) {
        for (qsizetype i = 0; i < forward.size(); ++i) {
            if (is(forward.at(i))) {
                return i;
            }
        }
        return qsizetype(-1);
    };
    const qsizetype optionStop = at([&](QWidget* w) { return options->isAncestorOf(w) && projectRow != w && !projectRow->isAncestorOf(w); });
    const qsizetype chipStop = at([&](QWidget* w) { return projectRow->isAncestorOf(w) && w->objectName().startsWith(QStringLiteral("chip:")); });
    const qsizetype endStop = at([&](QWidget* w) { return projectRow->isAncestorOf(w) && !w->objectName().startsWith(QStringLiteral("chip:")); });
    const qsizetype sendStop = at([&](QWidget* w) { return w == panel->sendButton(); });
    const qsizetype gridStop = at([&](QWidget* w) { return panel->categoryGrid()->isAncestorOf(w); });
    EXPECT_GE(optionStop, 0);
    EXPECT_GT(chipStop, optionStop);
    EXPECT_GT(endStop, chipStop) << "the row's mic and its more button come after its chips";
    EXPECT_GT(sendStop, endStop);
    EXPECT_GT(gridStop, sendStop);
}

// The recent categories above the bar come before its charge button, as they are read.
TEST_F(ChatRoomPageTest, TheRecentCategoriesComeBeforeTheChargeButton) {
    loadCategories();
    StackWindow window(QSize(1280, 720));
    ChatRoomPage* page = pushRoom(window, roomBars());
    ASSERT_NE(page, nullptr);
    const QPointer<ChatInputBar> bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    // A charge sent makes its category a recent one.
    ChargeSendGuard::reset();
    KeyboardUser keys(window.window());
    ASSERT_TRUE(keys.tabTo(bar->chargeButton()));
    keys.press(Qt::Key_Return);
    keys.type(QStringLiteral("3"));
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    keys.press(Qt::Key_Escape);
    auto* shortcuts = bar->findChild<ChatInputBarShortcut*>();
    ASSERT_NE(shortcuts, nullptr);
    ASSERT_TRUE(waitUntil([&] { return shortcuts->isVisible() && !shortcuts->buttons().isEmpty(); }));
    // Shift+Tab from the charge button: its field and the switch, then the recent categories; Tab
    // comes back the same way (not by way of the rest of the window).
    ASSERT_TRUE(keys.tabTo(bar->chargeButton()));
    int presses = 0;
    while (!shortcuts->isAncestorOf(keys.focus()) && presses < 10) {
        keys.press(Qt::Key_Backtab, Qt::ShiftModifier);
        ++presses;
    }
    EXPECT_TRUE(shortcuts->isAncestorOf(keys.focus()));
    EXPECT_LE(presses, 3);
    presses = 0;
    while (keys.focus() != bar->chargeButton() && presses < 10) {
        keys.press(Qt::Key_Tab);
        ++presses;
    }
    EXPECT_LE(presses, 3);
}

}  // namespace
}  // namespace chat_room_page_test
