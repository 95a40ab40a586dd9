// The option rows: time chips, member and payer chips, the memo's suggestions, counter, padding and
// growth, the shop and project chips with their editor and speech, the currency chips with the rate
// list, and the location row as the desktop and a phone offer it.

#include "app/core/controller/common_controller.h"
#include "app/core/init/app_global_vars.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/input_text_edit.h"
#include "app/page/chat_room/input/options/option_rows.h"
#include "tests/app/page/chat_room/input/options/option_fixture.h"
#include "app/utils/currency/currency_service.h"
#include "tests/support/scripted_dialogs.h"
#include "tests/app/core/controller/acting_dialogs.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/utils/location/baidu_location_util.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/support/fake_location.h"
#include "tests/support/log_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>

#include <algorithm>

using namespace options_test;

namespace {

using O = ChargePanelAboveOption;

struct OptionRowsTest : OptionWorld {
    // The row of `option`, opened in a bar of its own.
    struct Opened {
        std::unique_ptr<ChatInputBarController> controller;
        std::unique_ptr<QWidget> holder;
        ChargeOptionRow* row = nullptr;
    };
    Opened open(O option, const std::function<void(ChatInputStateDataBuilder&)>& update = {},
                ChatInputBarOptions options = {}) {
        Opened out;
        out.controller = charging(
            [&](ChatInputStateDataBuilder& b) {
                if (update) {
                    update(b);
                }
                b.chargeActiveOptions() = ImmutableList<O>{option};
                b.chargeLastActiveOption() = option;
            },
            options);
        out.holder = window(*out.controller, 900);
        out.row = barOf(out.holder)->row(option);
        return out;
    }
    // Chip texts of a row, in order, with the selected ones marked "*".
    static QStringList chips(const ChargeOptionRow* row) {
        QStringList out;
        for (const TapArea* chip : row->findChildren<TapArea*>()) {
            if (chip->objectName().startsWith(QStringLiteral("chip:"))) {
                out << chip->objectName().mid(5) + (chip->property("selected").toBool() ? QStringLiteral("*") : QString());
            }
        }
        return out;
    }
    // Held until the hold has fired (its timer has run out), however slowly the machine runs: a
    // release a moment too early would be a tap.
    static void longPress(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        const QPointer<QWidget> pressed(widget);
        QTest::mousePress(widget, Qt::LeftButton);
        const auto holding = [&pressed] {
            const QList<ClockTimer*> timers = pressed ? pressed->findChildren<ClockTimer*>() : QList<ClockTimer*>();
            return std::any_of(timers.begin(), timers.end(), [](const ClockTimer* timer) { return timer->isActive(); });
        };
        ASSERT_TRUE(waitUntil([&] { return !holding(); }, 10000));
        // The hold may have rebuilt the row under the finger.
        if (pressed) {
            QTest::mouseRelease(pressed, Qt::LeftButton);
        }
        QCoreApplication::processEvents();
    }
};

TEST(TimeOptionRow, TheCalendarTabStoresTheStartOfTheDay) {
    const QDateTime afternoon(QDate(2026, 3, 4), QTime(14, 5));
    EXPECT_EQ(TimeOptionRow::customTimeOf(afternoon, true), QDateTime(QDate(2026, 3, 4), QTime(0, 0)));
    EXPECT_EQ(TimeOptionRow::customTimeOf(afternoon, false), afternoon);
    EXPECT_EQ(TimeOptionRow::customTimeOf(std::nullopt, true), std::nullopt);
}

TEST_F(OptionRowsTest, NowKeepsTheCustomChipsDate) {
    const QDateTime custom = QDateTime(QDate(2025, 3, 4), QTime(0, 0)).toUTC();
    auto opened = open(O::time, [&](auto& b) {
        b.chargeTimeKind() = ChargeTimeKind::custom;
        b.chargeTimeClientUTCCustom() = custom;
    });
    ASSERT_NE(opened.row, nullptr);
    const QString date = ChargeTimeExtension::toText(ChargeTimeKind::custom, custom.toLocalTime());
    EXPECT_EQ(chips(opened.row), (QStringList{"现在", "昨天", "前天", date + "*"}));
    tap(OptionChips::find(opened.row, QStringLiteral("现在")));
    EXPECT_EQ(opened.controller->chargeTimeKind(), ChargeTimeKind::now);
    EXPECT_EQ(chips(opened.row), (QStringList{"现在*", "昨天", "前天", date}));
}

TEST_F(OptionRowsTest, MemberChipsToggleDropFormerMembersAndHoldToChooseOne) {
    auto opened = open(O::member);
    ASSERT_NE(opened.row, nullptr);
    EXPECT_EQ(chips(opened.row), (QStringList{"全", "Alice", "Bob"}));
    tap(OptionChips::find(opened.row, QStringLiteral("Bob")));
    EXPECT_EQ(chips(opened.row), (QStringList{"无", "Alice", "Bob*"}));

    // An id of someone who left goes at the next tap.
    opened.controller->rebuildData([&](auto& b) { b.chargeMembers() = ImmutableList<qint64>{world.bobMember, 987654}; });
    tap(OptionChips::find(opened.row, QStringLiteral("Alice")));
    EXPECT_EQ(opened.controller->state().chargeMembers(), (ImmutableList<qint64>{world.bobMember, world.aliceMember}));

    longPress(OptionChips::find(opened.row, QStringLiteral("Alice")));
    EXPECT_EQ(opened.controller->state().chargeMembers(), ImmutableList<qint64>{world.aliceMember});
    // The command clears a choice, and chooses everyone when nothing is chosen.
    tap(OptionChips::find(opened.row, QStringLiteral("无")));
    EXPECT_TRUE(opened.controller->state().chargeMembers().isEmpty());
    tap(OptionChips::find(opened.row, QStringLiteral("全")));
    EXPECT_EQ(opened.controller->state().chargeMembers().size(), 2);
    // A double click on the row's title resets the option as a long press does.
    QTest::mouseDClick(opened.row->title()->parentWidget(), Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_TRUE(opened.controller->state().chargeMembers().isEmpty());
}

TEST_F(OptionRowsTest, PayerChipsStartWithNobodyAndOnesOwnMember) {
    auto opened = open(O::cashier);
    ASSERT_NE(opened.row, nullptr);
    EXPECT_EQ(opened.row->title()->text(), QStringLiteral("付款人"));
    EXPECT_EQ(chips(opened.row), (QStringList{"无*", "Alice", "Bob"}));
    tap(OptionChips::find(opened.row, QStringLiteral("Bob")));
    EXPECT_EQ(opened.controller->chargeCashierId(), world.bobMember);
    tap(OptionChips::find(opened.row, QStringLiteral("无")));
    EXPECT_EQ(opened.controller->chargeCashierId(), std::nullopt);
}

// A ledger that does not list the user is a fault of its data, not of the user's typing: it is
// logged, the payer row lists nobody as one's own member, and typing (each key rebuilds the row)
// shows no toast.
TEST_F(OptionRowsTest, PayerChipsOfALedgerThatDoesNotListTheUserToastNothing) {
    // Signed in as somebody the ledger's members do not name.
    client->signIn(world.alice + 1000, world.aliceToken);
    LogScope log;
    client->toasts->shown.clear();
    auto opened = open(O::cashier);
    ASSERT_NE(opened.row, nullptr);
    EXPECT_EQ(chips(opened.row), (QStringList{"无*", "Alice", "Bob"}));
    for (const QString& typed : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}) {
        opened.controller->setDescText(typed);
        QCoreApplication::processEvents();
    }
    tap(OptionChips::find(opened.row, QStringLiteral("Bob")));
    EXPECT_EQ(opened.controller->chargeCashierId(), world.bobMember);
    EXPECT_EQ(chips(opened.row), (QStringList{"无", "Alice", "Bob*"}));
    EXPECT_EQ(client->toasts->texts(), std::vector<QString>{});
    EXPECT_TRUE(LogScope::lines().join(QStringLiteral("\n")).contains(QStringLiteral("no member for me ?!")));
}

TEST(DescOptionRow, SuggestionsCounterPaddingAndSpeech) {
    const QStringList recent{"早饭", "午饭"};
    const QStringList shops{"便利店", "超市"};
    const QStringList projects{"旅行"};
    struct Suggest {
        const char* name;
        QString memo;
        QStringList expected;
    };
    const std::vector<Suggest> suggestCases = {
        {"nothing typed", "", {"早饭", "午饭"}},
        {"exactly a recent memo", "午饭", {"早饭", "午饭"}},
        {"exactly a shop", "超市", {"早饭", "午饭", "便利店", "超市", "旅行"}},
        {"part of a shop", "便利", {"便利店"}},
        {"part of several", "饭", {"早饭", "午饭"}},
        {"nothing matches", "火车", {}},
    };
    for (const Suggest& c : suggestCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DescOptionRow::suggestions(recent, shops, projects, c.memo), c.expected);
    }
    EXPECT_EQ(DescOptionRow::counterText(QString(499, QLatin1Char('a'))), std::nullopt);
    EXPECT_EQ(DescOptionRow::counterText(QString(500, QLatin1Char('a'))), QStringLiteral("500\r\n/1000"));
    EXPECT_EQ(DescOptionRow::counterText(QString(1000, QLatin1Char('a'))), QStringLiteral("1000\r\n/1000"));
    EXPECT_DOUBLE_EQ(DescOptionRow::verticalPadding(QString(99, QLatin1Char('a')), 13), 11);
    EXPECT_DOUBLE_EQ(DescOptionRow::verticalPadding(QString(100, QLatin1Char('a')), 13), 2);
    EXPECT_DOUBLE_EQ(DescOptionRow::verticalPadding(QStringLiteral("a\nb"), 13), 2);
    EXPECT_DOUBLE_EQ(DescOptionRow::verticalPadding(QStringLiteral("a\rb"), 13), 2);
    EXPECT_EQ(DescOptionRow::withSpoken(QString(), QStringLiteral("打车")), QStringLiteral("打车"));
    EXPECT_EQ(DescOptionRow::withSpoken(QStringLiteral("早饭"), QStringLiteral("打车")), QStringLiteral("早饭 打车"));
}

// The memo takes at most a thousand characters, and its cursor is 2 px wide.
TEST_F(OptionRowsTest, TheMemoFieldStopsAtAThousandCharacters) {
    auto opened = open(O::desc, [](auto& b) { b.chargeDescText() = QString(999, QLatin1Char('a')); });
    auto* row = dynamic_cast<DescOptionRow*>(opened.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->field()->cursorWidth(), 2);
    opened.controller->chargeDescController.setText(QString(999, QLatin1Char('a')));
    row->field()->setFocus();
    row->field()->moveCursor(QTextCursor::End);
    QTest::keyClicks(row->field(), QStringLiteral("bc"));
    QCoreApplication::processEvents();
    EXPECT_EQ(row->field()->toPlainText().size(), 1000);
    EXPECT_EQ(opened.controller->chargeDescController.text().size(), 1000);
}

// While it is edited the memo grows with its lines up to its editing height and then scrolls inside
// it; once the focus leaves it is one row high again. A short memo has room above and below its line,
// one with a line break little.
TEST_F(OptionRowsTest, TheMemoGrowsWhileEditedAndThenScrolls) {
    auto opened = open(O::desc);
    auto* row = dynamic_cast<DescOptionRow*>(opened.row);
    ASSERT_NE(row, nullptr);
    InputTextEdit* field = row->field();
    EXPECT_EQ(field->height(), DescOptionRow::kHeight);
    EXPECT_EQ(field->viewport()->geometry().top(), 11);  // (46 - 13) / 3
    QApplication::setActiveWindow(opened.holder.get());
    field->setFocus();
    ASSERT_TRUE(waitUntil([&] { return AppGlobalVars::keyboardVisible().value() && field->hasFocus(); }));
    const auto typeLines = [&](int lines) {
        for (int i = 0; i < lines; ++i) {
            QTest::keyClick(field, Qt::Key_Return);
            QTest::keyClicks(field, QStringLiteral("line"));
        }
        QCoreApplication::processEvents();
    };
    QTest::keyClicks(field, QStringLiteral("breakfast"));
    typeLines(3);
    EXPECT_EQ(field->viewport()->geometry().top(), 2);
    // Four lines: taller than a row, every line in sight.
    ASSERT_TRUE(waitUntil([&] { return field->height() > DescOptionRow::kHeight; }));
    EXPECT_EQ(field->verticalScrollBar()->maximum(), 0);
    EXPECT_GE(row->height(), field->height());
    typeLines(30);
    const int editingHeight = field->height();
    EXPECT_GE(editingHeight, 100);
    typeLines(5);
    EXPECT_EQ(field->height(), editingHeight);
    EXPECT_GT(field->verticalScrollBar()->maximum(), 0);

    field->clearFocus();
    ASSERT_TRUE(waitUntil([&] { return field->height() == DescOptionRow::kHeight; }));
    EXPECT_EQ(opened.controller->state().chargeDescText()->count(QLatin1Char('\n')), 38);
}

TEST(AboveTextOptionRow, ASpokenNameLosesItsClosingMark) {
    struct Case {
        std::optional<QString> spoken;
        std::optional<QString> value;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("便利店。"), QStringLiteral("便利店")}, {QStringLiteral(" 超市 ，"), QStringLiteral("超市")},
        {QStringLiteral("Shop."), QStringLiteral("Shop")},      {QStringLiteral("a,"), QStringLiteral("a")},
        {QStringLiteral("。"), std::nullopt},                    {QStringLiteral("  "), std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.spoken.value_or(QStringLiteral("<none>")).toStdString());
        EXPECT_EQ(AboveTextOptionRow::spokenValue(c.spoken), c.value);
    }
}

TEST_F(OptionRowsTest, ShopChipsChooseClearAndEditTheLedgersList) {
    room()->setListValues(QStringLiteral("shop"), {QStringLiteral("便利店"), QStringLiteral("超市")});
    ScriptedDialogs dialogs;
    auto opened = open(O::shop, [](auto& b) { b.chargeShop() = QStringLiteral("超市"); });
    auto* row = dynamic_cast<AboveTextOptionRow*>(opened.row);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(chips(row), (QStringList{"无", "便利店", "超市*"}));
    tap(OptionChips::find(row, QStringLiteral("超市")));  // the selected one clears
    EXPECT_EQ(opened.controller->state().chargeShop(), std::nullopt);
    tap(OptionChips::find(row, QStringLiteral("便利店")));
    EXPECT_EQ(opened.controller->state().chargeShop(), QStringLiteral("便利店"));
    tap(OptionChips::find(row, QStringLiteral("无")));
    EXPECT_EQ(opened.controller->state().chargeShop(), std::nullopt);

    // Spoken with a full stop: the editor opens with the name alone, and the saved name is chosen
    // and joins the list (the row shows it at once).
    dialogs.answerEditor(ScriptedDialogs::Kind::editorSheet, QStringLiteral("菜市场"));
    row->onSpeakOver(QStringLiteral("菜市场。"));
    ASSERT_TRUE(waitUntil([&] { return opened.controller->state().chargeShop() == QStringLiteral("菜市场"); }));
    EXPECT_EQ(dialogs.calls().back().text, QStringLiteral("菜市场"));
    EXPECT_EQ(chips(row), (QStringList{"无", "菜市场*", "便利店", "超市"}));
}

TEST_F(OptionRowsTest, HoldingTheSelectedProjectAndSavingItUnchangedClearsIt) {
    room()->setListValues(QStringLiteral("project"), {QStringLiteral("旅行"), QStringLiteral("装修")});
    ScriptedDialogs dialogs;
    auto opened = open(O::project, [](auto& b) { b.chargeProject() = QStringLiteral("装修"); });
    dialogs.answerEditor(ScriptedDialogs::Kind::editorSheet, QStringLiteral("装修"));
    longPress(OptionChips::find(opened.row, QStringLiteral("装修")));
    ASSERT_TRUE(waitUntil([&] { return !dialogs.calls().empty(); }));
    spinMs(50);
    EXPECT_EQ(dialogs.calls().back().text, QStringLiteral("装修"));
    EXPECT_EQ(opened.controller->state().chargeProject(), std::nullopt);
}

// The "more" button opens the currency picker; a currency picked there becomes the charge's, right
// after the ledger's own.
TEST_F(OptionRowsTest, ACurrencyPickedFromTheRatesComesRightAfterTheLedgers) {
    ActingDialogs dialogs;
    auto opened = open(O::currency);
    auto* row = dynamic_cast<AboveCurrencyOptionRow*>(opened.row);
    ASSERT_NE(row, nullptr);
    ASSERT_FALSE(chips(row).isEmpty());
    EXPECT_EQ(chips(row).front(), QStringLiteral("¥ 元*"));
    // EUR is no recent currency of this ledger yet.
    room()->setListValues(QStringLiteral("currency"), {QStringLiteral("USD")});
    opened.controller->setChargeCurrency(QStringLiteral("USD"));
    dialogs.hand = [&](QWidget* content) {
        auto* picker = qobject_cast<CurrencyExchangeRatesPage*>(content);
        ASSERT_NE(picker, nullptr);
        for (CurrencyExchangeRow* currency : picker->findChildren<CurrencyExchangeRow*>()) {
            if (currency->currency().code() == QStringLiteral("EUR")) {
                QApplication::processEvents();
                QWidget* area = currency->findChild<TapArea*>();
                area = area != nullptr ? area : currency;
                QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
                return;
            }
        }
        ADD_FAILURE() << "no EUR row in the picker";
    };
    row->showRates();
    ASSERT_TRUE(waitUntil([&] { return opened.controller->chargeCurrency().code() == QStringLiteral("EUR"); }));
    EXPECT_EQ(dialogs.contentNames, QStringList{QStringLiteral("CurrencyExchangeRatesDialog")});
    const QStringList shown = chips(row);
    ASSERT_GE(shown.size(), 3);
    EXPECT_EQ(shown[0], QStringLiteral("¥ 元"));
    EXPECT_TRUE(shown[1].startsWith(QStringLiteral("€"))) << shown.join(',').toStdString();
    EXPECT_TRUE(shown[1].endsWith(QStringLiteral("*")));

    // Closed without a pick: nothing changes.
    dialogs.hand = [](QWidget*) {};
    row->showRates();
    spinMs(50);
    EXPECT_EQ(opened.controller->chargeCurrency().code(), QStringLiteral("EUR"));
}

// Picking the currency already chosen from the rates moves it to the front of the ledger's recent
// currencies all the same.
TEST_F(OptionRowsTest, RePickingTheChosenCurrencyMovesItToTheFront) {
    ActingDialogs dialogs;
    room()->setListValues(QStringLiteral("currency"), {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("JPY")});
    auto opened = open(O::currency);
    auto* row = dynamic_cast<AboveCurrencyOptionRow*>(opened.row);
    ASSERT_NE(row, nullptr);
    // A tap on a chip chooses it where it stands.
    opened.controller->setChargeCurrency(QStringLiteral("JPY"));
    ASSERT_EQ(room()->getListValues(QStringLiteral("currency")),
              (QStringList{QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("JPY")}));
    int picked = 0;
    dialogs.hand = [&](QWidget* content) {
        auto* picker = qobject_cast<CurrencyExchangeRatesPage*>(content);
        ASSERT_NE(picker, nullptr);
        QApplication::processEvents();
        for (CurrencyExchangeRow* currency : picker->findChildren<CurrencyExchangeRow*>()) {
            if (currency->currency().code() == QStringLiteral("JPY")) {
                QWidget* area = currency->findChild<TapArea*>();
                area = area != nullptr ? area : currency;
                QTest::mouseClick(area, Qt::LeftButton, {}, area->rect().center());
                ++picked;
                return;
            }
        }
        ADD_FAILURE() << "no JPY row in the picker";
    };
    row->showRates();
    ASSERT_TRUE(waitUntil([&] {
        return room()->getListValues(QStringLiteral("currency")).value(0) == QStringLiteral("JPY");
    }));
    EXPECT_EQ(picked, 1);
    EXPECT_EQ(room()->getListValues(QStringLiteral("currency")),
              (QStringList{QStringLiteral("JPY"), QStringLiteral("USD"), QStringLiteral("EUR")}));
    EXPECT_EQ(opened.controller->chargeCurrency().code(), QStringLiteral("JPY"));
}

// A chosen shop, project or currency far along its line stands in the middle of the row once the
// row shows.
TEST_F(OptionRowsTest, TheChosenChipIsScrolledIntoView) {
    QStringList shops;
    for (int i = 0; i < 16; ++i) {
        shops << QStringLiteral("商店%1").arg(i);
    }
    room()->setListValues(QStringLiteral("shop"), shops);
    room()->setListValues(QStringLiteral("currency"), {QStringLiteral("USD"), QStringLiteral("EUR"), QStringLiteral("JPY"),
                                                       QStringLiteral("GBP"), QStringLiteral("HKD"), QStringLiteral("AUD"),
                                                       QStringLiteral("CAD"), QStringLiteral("SGD"), QStringLiteral("CHF")});
    struct Case {
        O option;
        std::function<void(ChatInputStateDataBuilder&)> choose;
        QString chip;
    };
    const Case cases[] = {
        {O::shop, [](auto& b) { b.chargeShop() = QStringLiteral("商店10"); }, QStringLiteral("商店10")},
        {O::currency, [](auto& b) { b.foreignCurrency() = ChargeCurrencyExtension::create(QStringLiteral("CAD")); },
         QString()},
    };
    for (const Case& c : cases) {
        auto opened = open(c.option, c.choose);
        ASSERT_NE(opened.row, nullptr);
        const auto* scroll = opened.row->findChild<QScrollArea*>();
        ASSERT_NE(scroll, nullptr);
        // Once drawn, the row scrolls.
        waitUntil([&] { return scroll->horizontalScrollBar()->value() > 0; }, 3000);
        const TapArea* chosen = nullptr;
        for (const TapArea* chip : opened.row->findChildren<TapArea*>()) {
            if (chip->isVisible() && chip->property("selected").toBool()) {
                chosen = chip;
            }
        }
        ASSERT_NE(chosen, nullptr) << enumName(c.option).toStdString();
        if (!c.chip.isEmpty()) {
            EXPECT_EQ(chosen->objectName(), QStringLiteral("chip:") + c.chip);
        }
        ASSERT_GT(scroll->horizontalScrollBar()->maximum(), 0) << "the line is wider than the row";
        const QRect inView(chosen->mapTo(scroll->viewport(), QPoint()), chosen->size());
        EXPECT_TRUE(scroll->viewport()->rect().contains(inView))
            << enumName(c.option).toStdString() << " at " << inView.x() << " of " << scroll->viewport()->width()
            << ", scrolled " << scroll->horizontalScrollBar()->value() << " of " << scroll->horizontalScrollBar()->maximum();
        EXPECT_NEAR(inView.center().x(), scroll->viewport()->width() / 2, 1) << enumName(c.option).toStdString();
    }
}

// On a phone with the permission, an unknown place is no failure: the status is empty with the
// spinner while locating, and says "无" only once the network failed.
TEST_F(OptionRowsTest, TheLocationStatusSaysNoneOnlyAfterANetworkFailureAndSpinsWhileLocating) {
    ScopedService<PlatformUtil::SystemOverride> android(
        std::make_shared<PlatformUtil::SystemOverride>(PlatformUtil::SystemOverride{QStringLiteral("android")}));
    auto opened = open(O::location, [](auto& b) { b.chargeLocationEnabled() = true; });
    auto* row = dynamic_cast<LocationOptionRow*>(opened.row);
    ASSERT_NE(row, nullptr);
    BaiduLocationUtil::status().set(BaiduLocationStatus::locating);
    flushEvents();
    EXPECT_EQ(row->status()->text(), QString());
    EXPECT_TRUE(row->spinner()->isVisible());
    BaiduLocationUtil::status().set(BaiduLocationStatus::none);
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::failed);
    flushEvents();
    EXPECT_EQ(row->status()->text(), QStringLiteral("无"));
    EXPECT_FALSE(row->spinner()->isVisible());
    AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
    flushEvents();
    EXPECT_EQ(row->status()->text(), QString());
    // Switched off: "无".
    row->setLocationEnabled(false);
    EXPECT_EQ(row->status()->text(), QStringLiteral("无"));
}

// Outside the editor, a place the status shows asks the weather there (the charge carries it); the
// editor's stored place asks nothing.
TEST_F(OptionRowsTest, ThePlaceOfANewChargeAsksItsWeather) {
    ScopedService<PlatformUtil::SystemOverride> android(
        std::make_shared<PlatformUtil::SystemOverride>(PlatformUtil::SystemOverride{QStringLiteral("android")}));
    const LocationResult place([](LocationResultBuilder& b) {
        b.latitude() = 31.23;
        b.longitude() = 121.47;
        b.city() = QStringLiteral("上海市");
        b.street() = QStringLiteral("南京东路");
    });
    const auto asked = [&] { return world.server.http().requestsTo("/api/weather").size(); };
    const std::size_t before = asked();
    auto opened = open(O::location, [](auto& b) { b.chargeLocationEnabled() = true; });
    ASSERT_NE(dynamic_cast<LocationOptionRow*>(opened.row), nullptr);
    flushEvents();
    EXPECT_EQ(asked(), before);  // no place yet
    opened.controller->onLocationEvent(place);
    ASSERT_TRUE(waitUntil([&] { return asked() > before; }));
    ASSERT_TRUE(waitUntil([&] { return ServiceRegistry::instance().find<CommonController>()->lastWeather().value().has_value(); }));

    const std::size_t edits = asked();
    auto edited = open(O::location, [&](auto& b) {
        b.chargeLocation() = place;
        b.chargeLocationEnabled() = true;
    }, ChatInputBarOptions{{}, false, true});
    ASSERT_NE(dynamic_cast<LocationOptionRow*>(edited.row), nullptr);
    spinMs(50);
    flushEvents();
    EXPECT_EQ(asked(), edits);
}

// A phone whose location service and network the test drives, with the user's consent given and
// the toasts recorded.
struct PhoneLocation {
    PhoneLocation() {
        runTask(SharedPreferenceUtils::init(PreferenceOptions{preferences.path(), false}));
        runTask(SharedPreferenceUtils::saveIsAgreePrivacy(true));
        BaiduLocationUtil::reset();
    }
    ~PhoneLocation() {
        BaiduLocationUtil::reset();
        SharedPreferenceUtils::close();
    }

    QTemporaryDir preferences;
    std::shared_ptr<FakeLocationSource> source = std::make_shared<FakeLocationSource>();
    std::shared_ptr<FakeConnectivity> network = std::make_shared<FakeConnectivity>();
    ScopedService<LocationSource> sourceScope{source};
    ScopedService<NetworkConnectivity> networkScope{network};
    ScopedRecordingToast toasts;
    ScopedService<PlatformUtil::SystemOverride> android{
        std::make_shared<PlatformUtil::SystemOverride>(PlatformUtil::SystemOverride{QStringLiteral("android")})};
};

// A fix in Beijing, taken now.
LocationFix fixOfThisMinute() {
    LocationFix fix;
    fix.latitude = 39.915;
    fix.longitude = 116.404;
    fix.city = QStringLiteral("北京市");
    fix.street = QStringLiteral("建国路");
    fix.time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return fix;
}

// On a phone, turning the switch on starts locating at the user's request: offline, the row tells
// so once; turning it off stops it.
TEST_F(OptionRowsTest, TheLocationSwitchStartsLocatingAndTellsWhenOffline) {
    PhoneLocation phone;
    auto& source = phone.source;
    auto& network = phone.network;
    auto& toasts = phone.toasts;
    auto opened = open(O::location);
    auto* row = dynamic_cast<LocationOptionRow*>(opened.row);
    ASSERT_NE(row, nullptr);

    network->kinds = {ConnectivityKind::none};
    row->setLocationEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return !toasts->shown.empty(); }));
    EXPECT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown.front().text, QStringLiteral("当前无法连接网络，请检查网络设置是否正常。"));
    EXPECT_EQ(source->starts, 0);

    row->setLocationEnabled(false);
    ASSERT_TRUE(waitUntil([&] { return !BaiduLocationUtil::hasClient(); }));
    network->kinds = {ConnectivityKind::wifi};
    row->setLocationEnabled(true);
    ASSERT_TRUE(waitUntil([&] { return source->starts == 1; }));
    spinMs(20);
    EXPECT_EQ(toasts->shown.size(), 1u);
    row->setLocationEnabled(false);
    ASSERT_TRUE(waitUntil([&] { return source->stops == 2; }));
    EXPECT_FALSE(BaiduLocationUtil::hasClient());
}

// On a phone, the my-location button of an edited charge locates at the user's request: offline it
// tells so and the charge keeps its place; online the fresh fix becomes the charge's place.
TEST_F(OptionRowsTest, MyLocationTellsAnOfflineDeviceAndTakesAFreshFix) {
    PhoneLocation phone;
    auto& source = phone.source;
    source->status[LocationPermission::whenInUse] = PermissionAnswer::granted;
    auto& network = phone.network;
    auto& toasts = phone.toasts;
    const LocationResult stored([](LocationResultBuilder& b) {
        b.latitude() = 31.23;
        b.longitude() = 121.47;
        b.city() = QStringLiteral("上海市");
        b.street() = QStringLiteral("南京东路");
    });
    auto edited = open(O::location, [&](auto& b) {
        b.chargeLocation() = stored;
        b.chargeLocationEnabled() = true;
    }, ChatInputBarOptions{{}, false, true});
    auto* row = dynamic_cast<LocationOptionRow*>(edited.row);
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->myLocationButton(), nullptr);
    EXPECT_FALSE(row->myLocationButton()->isHidden());

    network->kinds = {ConnectivityKind::none};
    tap(row->myLocationButton()->findChild<TapArea*>());
    ASSERT_TRUE(waitUntil([&] { return !toasts->shown.empty(); }));
    spinMs(20);
    EXPECT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown.front().text, QStringLiteral("当前无法连接网络，请检查网络设置是否正常。"));
    EXPECT_TRUE(edited.controller->locationRequested);
    EXPECT_EQ(edited.controller->state().chargeLocation(), stored);

    // Online again after a stop: the fix of this minute becomes the charge's place.
    runTask(BaiduLocationUtil::stopLocation());
    network->kinds = {ConnectivityKind::wifi};
    tap(row->myLocationButton()->findChild<TapArea*>());
    ASSERT_TRUE(waitUntil([&] { return source->starts == 1 && bool(source->handler); }));
    source->deliver(fixOfThisMinute());
    ASSERT_TRUE(waitUntil([&] {
        const auto place = edited.controller->state().chargeLocation();
        return place && place->city() == QStringLiteral("北京市");
    }));
    EXPECT_EQ(toasts->shown.size(), 1u);
    // The place came with the location news; the run of "my location" ends at its next look, a step
    // of the location clock away: one more step, started after its own, ends after it (a run left
    // waiting would outlive the test).
    runTask(BaiduLocationUtil::timing().pause(std::chrono::milliseconds(100)));

    // Switched off, the button goes with the place.
    row->setLocationEnabled(false);
    EXPECT_TRUE(row->myLocationButton()->isHidden());
}

// Switched on, the location the service finds becomes the charge's place.
TEST_F(OptionRowsTest, AFixOfTheLocationServiceBecomesTheChargesPlace) {
    PhoneLocation phone;
    phone.source->status[LocationPermission::whenInUse] = PermissionAnswer::granted;
    auto opened = open(O::location);
    auto* row = dynamic_cast<LocationOptionRow*>(opened.row);
    ASSERT_NE(row, nullptr);
    tap(row->findChild<QWidget*>(QStringLiteral("locationSwitch")));
    EXPECT_EQ(opened.controller->state().chargeLocationEnabled(), true);
    ASSERT_TRUE(waitUntil([&] { return phone.source->starts == 1 && bool(phone.source->handler); }));
    phone.source->deliver(fixOfThisMinute());
    ASSERT_TRUE(waitUntil([&] {
        const auto place = opened.controller->state().chargeLocation();
        return place && place->city() == QStringLiteral("北京市");
    }));
    EXPECT_EQ(opened.controller->chargeLocation()->street(), QStringLiteral("建国路"));
}

// With the location switch on, the charge panel starts locating as it builds on a phone, once a
// run; the desktop starts nothing.
TEST_F(OptionRowsTest, ThePanelStartsLocatingAsItBuildsWhileTheSwitchIsOn) {
    {
        auto controller = charging([](auto& b) { b.chargeLocationEnabled() = true; });
        ChatChargePanel panel(*controller);
        EXPECT_FALSE(BaiduLocationUtil::hasClient());
    }
    PhoneLocation phone;
    phone.source->status[LocationPermission::whenInUse] = PermissionAnswer::granted;
    auto off = charging();
    auto quiet = std::make_unique<ChatChargePanel>(*off);
    flushEvents();
    EXPECT_EQ(phone.source->starts, 0);
    auto controller = charging([](auto& b) { b.chargeLocationEnabled() = true; });
    ChatChargePanel panel(*controller);
    ASSERT_TRUE(waitUntil([&] { return phone.source->starts == 1; }));
    // Built again (every change of the entry): the running client is left alone.
    controller->rebuildData([](auto& b) { b.chargeDescText() = QStringLiteral("x"); });
    ChatChargePanel another(*controller);
    spinMs(50);
    EXPECT_EQ(phone.source->starts, 1);
}

TEST_F(OptionRowsTest, TheDesktopsLocationRowHasNoMyLocationButtonAndNoPermission) {
    LocationResult place([](LocationResultBuilder& b) {
        b.latitude() = 31.23;
        b.longitude() = 121.47;
        b.city() = QStringLiteral("上海市");
        b.street() = QStringLiteral("南京东路");
    });
    auto edited = open(O::location, [&](auto& b) {
        b.chargeLocation() = place;
        b.chargeLocationEnabled() = true;
    }, ChatInputBarOptions{{}, false, true});
    auto* row = dynamic_cast<LocationOptionRow*>(edited.row);
    ASSERT_NE(row, nullptr);
    // The stored place of the edited charge, and only the switch beside it.
    EXPECT_EQ(row->status()->text(), LocationResultExtension::getAddressShort(place));
    EXPECT_EQ(row->findChildren<TapArea*>().size(), 2);  // the title and the status
    EXPECT_EQ(row->myLocationButton(), nullptr);
    row->setLocationEnabled(false);
    EXPECT_EQ(row->status()->text(), QStringLiteral("无"));
    row->setLocationEnabled(true);
    EXPECT_TRUE(edited.controller->locationRequested);

    // A charge without a place: the permission message, which leads to the settings.
    auto bare = open(O::location, [](auto& b) { b.chargeLocationEnabled() = true; },
                     ChatInputBarOptions{{}, false, true});
    // Without a stored place the editor offers no location option at all on the desktop.
    EXPECT_EQ(bare.row, nullptr);
}

}  // namespace
