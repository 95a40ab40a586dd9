// The settlement tab against ledger 12 of the state fixture (Alice 7 and Bob 8 active, Carl 9
// removed; CNY): what each mode shows, the drill-down filters, the settle charges, the pay-first
// warning and its "continue", and pictures of both modes.

#include "app/page/chat_statistics/aa_share/chat_room_statistics_aa_share.h"
#include "app/core/theme/app_theme_extension.h"

#include "app/generated/l10n.h"
#include "common/ui/views/checked_circle_label.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/app/core/room/state_fixture.h"
#include "tests/support/look_grabs.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QTest>

namespace {

using Row = ChargeOverviewResponseChartsMember;
using Builder = AAShareContentBuilder;

// The parse result is dereferenced unchecked, so a caller must pass a text that parses as an
// amount, such as "12.5".
Money m(const char* text) {
    return *Money::parse(std::string_view(text));
}

// Member id 0 is not a person here: in the member lists it stands for the public part, in the
// cashier list for charges without a payer.
Row row(qint64 memId, const char* total, qint64 count) {
    return Row([&](ChargeOverviewResponseChartsMemberBuilder& b) {
        b.memId() = memId;
        b.totalMoney() = m(total);
        b.rowCount() = count;
    });
}

// A fixed moment in UTC, so the time put into a settle charge can be compared exactly and does not
// depend on the machine's clock or zone.
const QDateTime kNow(QDate(2024, 3, 5), QTime(4, 30), Qt::UTC);

// Alice paid a public dinner of 100 and Bob a taxi of 30 for Alice alone.
ChargeOverviewResponseCharts dinner(bool withoutPayer = false) {
    // The public 100 is halved between the two active members, 50 each. Alice's own share comes on
    // top, so she owes 50 + 30 = 80 and Bob 50, together the 130 that was paid. The other tests
    // take their expected sums from these figures.
    return ChargeOverviewResponseCharts([&](ChargeOverviewResponseChartsBuilder& b) {
        b.byMemberOutList() = ImmutableList<Row>({row(0, "100", 1), row(7, "30", 1)});
        // The same two sums as in the list above, so the shares come out at 80 and 50 whichever of
        // the two lists a mode reads.
        b.byMemberByCashierOutList() = ImmutableList<Row>({row(0, "100", 1), row(7, "30", 1)});
        std::vector<Row> paid{row(7, "100", 1), row(8, "30", 1)};
        if (withoutPayer) {
            // Cashier id 0 marks charges that name no payer: two of them, 12.5 in all. This row is
            // what brings up the pay-first warning; the member lists stay as they are.
            paid.push_back(row(0, "12.5", 2));
        }
        b.byCashierOutList() = ImmutableList<Row>(paid);
    });
}

// Collects the money texts in cell order, so that one comparison covers a whole row of figures:
// own share, public share, total.
QStringList moneyOf(const AAFigureRow& figures) {
    QStringList out;
    for (const AAFigureCell& cell : figures.cells) {
        out << cell.money;
    }
    return out;
}

class AAShareTabTest : public StateTest {
protected:
    // The base fixture is set up first, so that it is in place when room() is called. The detail
    // is set again for each test, which therefore starts from the same members.
    void SetUp() override {
        StateTest::SetUp();
        ledger = room(12);
        ledger->setFamilyDetail(stateDetail());
    }
    std::shared_ptr<ChatRoom> ledger;
};

// Follows Alice through the in-out balance: 30 of her own and 50 of the public dinner make 80 to
// pay, no income stands against it, and the settle charge is an income of 80 from her.
TEST_F(AAShareTabTest, InOutBalanceBlocksFiltersAndSettleCharges) {
    // Starts empty and is handed to build by reference; the pay-first test below shows the same
    // argument being written to.
    std::optional<bool> flag;
    const AAShareContent content = Builder::build(AAShareMode::inOutBalance, *ledger, dinner(), flag, kNow);
    EXPECT_FALSE(flag);  // only pay-first touches the screen's flag
    ASSERT_EQ(content.blocks.size(), 2);  // the removed member takes no part
    const AAMemberBlock& alice = content.blocks[0];
    EXPECT_EQ(alice.name, QStringLiteral("Alice"));
    EXPECT_EQ(moneyOf(alice.rows[0]), QStringList({"¥ 30.00", "¥ 50.00", "¥ 80.00"}));
    EXPECT_EQ(moneyOf(alice.rows[1]), QStringList({"¥ -", "¥ -", "¥ 0.00"}));  // no public income: "-"
    EXPECT_EQ(alice.state, ShareBalanceState::toPay);
    EXPECT_EQ(alice.sumText, QStringLiteral("需补缴 ¥ 80.00"));
    // Stops the test here if there is no settle charge, since the lines below dereference it.
    ASSERT_TRUE(alice.settle);
    EXPECT_EQ(alice.settle->chargeKind(), ChargeKind::income);
    EXPECT_EQ(alice.settle->chargeMoney(), m("80"));
    // The equation keeps one decimal even for a whole amount, so 80 is written as "80.0", unlike
    // the two decimals of the displayed sum.
    EXPECT_EQ(alice.settle->chargeEquation(), QStringLiteral("80.0"));
    EXPECT_EQ(alice.settle->chargeMembers(), ImmutableList<qint64>{7});
    EXPECT_EQ(alice.settle->chargeUTCTime(), kNow);
    // A balance is settled without naming anyone who receives it. The pay-first transfers differ
    // in this: they do carry a cashier.
    EXPECT_FALSE(alice.settle->chargeCashier());

    // The own-share cell drills down to the expenses of member 7, while the public cell beside it
    // asks for member 0.
    const auto& related = alice.rows[0].cells[0];
    ASSERT_TRUE(related.filter);
    EXPECT_EQ(related.filter->members(), ImmutableList<qint64>{7});
    EXPECT_EQ(related.filter->chargeKind(), ChargeKind::expense);
    EXPECT_EQ(alice.rows[0].cells[1].filter->members(), ImmutableList<qint64>{0});
    EXPECT_FALSE(alice.rows[0].cells[2].filter);  // totals are not tappable
    EXPECT_TRUE(alice.rows[0].cells[2].filled);

    EXPECT_EQ(Builder::equationText(m("12.5")), QStringLiteral("12.5"));
    EXPECT_EQ(Builder::equationText(m("30")), QStringLiteral("30.0"));
    // A positive balance is settled with an expense, the reverse of the income that settles
    // Alice's debt of 80.
    EXPECT_EQ(Builder::settleBalance(8, m("0.5"), kNow).chargeKind(), ChargeKind::expense);
}

// Takes the flag through its states: empty becomes false when a payer is missing, true opens the
// details, and an empty one becomes true at once when nothing is missing.
TEST_F(AAShareTabTest, PayFirstWaitsForContinueWhileChargesLackAPayer) {
    std::optional<bool> flag;
    AAShareContent content = Builder::build(AAShareMode::payFirst, *ledger, dinner(true), flag, kNow);
    // An empty optional does not equal false, so this also proves that build has written to the
    // flag.
    EXPECT_EQ(flag, false);
    EXPECT_TRUE(content.warning);
    ASSERT_TRUE(content.expenseNoPayer);
    // The count is the number of charges, taken from the row's count of 2, and not the number of
    // rows, which is one.
    EXPECT_EQ(content.expenseNoPayer->count, 2);
    EXPECT_EQ(content.expenseNoPayer->filter->cashierId(), 0);
    EXPECT_FALSE(content.incomeNoReceiver);
    EXPECT_TRUE(content.showContinue);
    EXPECT_FALSE(content.showDetails);
    // Until "continue" is pressed the transfers and member blocks stay empty, so nothing is shown
    // that leaves the 12.5 without a payer out of account.
    EXPECT_TRUE(content.transfers.isEmpty());
    EXPECT_TRUE(content.blocks.isEmpty());

    flag = true;  // "continue" pressed: everything shows, and stays after the warning goes
    content = Builder::build(AAShareMode::payFirst, *ledger, dinner(true), flag, kNow);
    EXPECT_FALSE(content.showContinue);
    EXPECT_TRUE(content.showDetails);
    // The same flag goes in again with complete data: it stays true, although without a warning
    // there is nothing left to confirm.
    content = Builder::build(AAShareMode::payFirst, *ledger, dinner(false), flag, kNow);
    EXPECT_EQ(flag, true);
    EXPECT_FALSE(content.warning);

    // Alice paid 100 and owes 50 + 30; Bob paid 30 and owes 50: Bob pays Alice 20.
    ASSERT_EQ(content.transfers.size(), 1);
    // The braces hold commas, which would split the macro's arguments without the extra
    // parentheses around them.
    EXPECT_EQ(content.transfers[0].transfer, (ChargeShareTransfer{8, 7, m("20")}));
    EXPECT_EQ(content.transfers[0].money, QStringLiteral("¥ 20.00"));
    const ChatMessageChargeItem& settle = content.transfers[0].settle;
    // The transfer becomes an income charged to Bob, who pays, with Alice as the cashier who
    // receives it.
    EXPECT_EQ(settle.chargeKind(), ChargeKind::income);
    EXPECT_EQ(settle.chargeMembers(), ImmutableList<qint64>{8});
    EXPECT_EQ(settle.chargeCashier(), 7);
    EXPECT_EQ(settle.chargeEquation(), QStringLiteral("20.0"));
    ASSERT_EQ(content.blocks.size(), 2);
    // In this mode the settling is done from the transfers, so the member blocks offer no settle
    // charge of their own.
    EXPECT_FALSE(content.blocks[0].settle);
    // The filter of this cell carries the marker in place of a member's id in its cashier field.
    EXPECT_EQ(content.blocks[1].rows[0].cells[1].filter->cashierId(), kShareCashierMarker);
    EXPECT_EQ(moneyOf(content.blocks[1].rows[1]).at(2), QStringLiteral("¥ 0.00"));  // public income: 0 here

    // With an empty flag and no missing payer the details open without a press, and the flag is
    // left at true.
    std::optional<bool> fresh;
    EXPECT_TRUE(Builder::build(AAShareMode::payFirst, *ledger, dinner(false), fresh, kNow).showDetails);
    EXPECT_EQ(fresh, true);
}

// The chosen mode is stored through the ledger as an index, so a second tab opens in it. Any index
// may come back from storage, hence the checks of the fallback first.
TEST_F(AAShareTabTest, TheTabKeepsItsModePerUserAndShowsLoadingFirst) {
    // Indexes past either end fall back to the in-out balance instead of failing.
    EXPECT_EQ(Builder::modeOfIndex(5), AAShareMode::inOutBalance);
    EXPECT_EQ(Builder::modeOfIndex(-1), AAShareMode::inOutBalance);
    EXPECT_EQ(Builder::modeOfIndex(1), AAShareMode::payFirst);

    // Declared before the tab, whose callbacks hold references to them, so that they are destroyed
    // after it.
    QList<StatisticsFilterData> drilled;
    QList<ChatMessageChargeItem> added;
    ChatRoomStatisticsAAShare tab(ledger, {[&](const StatisticsFilterData& f) { drilled << f; },
                                           [&](const ChatMessageChargeItem& c) { added << c; }, nullptr});
    S::provide(&tab, S::current());
    EXPECT_EQ(tab.mode(), AAShareMode::inOutBalance);
    EXPECT_TRUE(tab.content().blocks.isEmpty());  // loading
    tab.setCharts(dinner());
    EXPECT_EQ(tab.content().blocks.size(), 2);
    tab.setMode(AAShareMode::payFirst);
    EXPECT_EQ(ledger->statisticsAAShareTabIndex(), 1);
    EXPECT_EQ(room(15)->statisticsAAShareTabIndex(), 1);  // shared by every ledger of the user
    // Built after the switch and without callbacks: the mode must come from the stored index, not
    // from the first tab.
    ChatRoomStatisticsAAShare again(ledger, {});
    EXPECT_EQ(again.mode(), AAShareMode::payFirst);
}

// The mode selector is the kit's two check-circle labels, balance first; the chosen one is ticked,
// and a tap on the other switches the mode.
TEST_F(AAShareTabTest, TheModeSelectorIsTwoCheckCircleLabels) {
    // The stored mode is set outright, so the test does not rest on what the index was before.
    ledger->setStatisticsAAShareTabIndex(0);
    ChatRoomStatisticsAAShare tab(ledger, {[](const StatisticsFilterData&) {}, [](const ChatMessageChargeItem&) {},
                                           nullptr});
    S::provide(&tab, S::current());
    tab.setCharts(dinner());
    tab.resize(420, 900);
    tab.show();
    QApplication::processEvents();
    // The labels are looked up anew at each use, so no pointer found before the mode switch is
    // used after it.
    const auto choices = [&] { return tab.findChildren<CheckedCircleLabel*>(); };
    ASSERT_EQ(choices().size(), 2);
    EXPECT_EQ(choices()[0]->text(), S::current()->aaShareModeBalance());
    EXPECT_EQ(choices()[1]->text(), S::current()->aaShareModeCashier());
    EXPECT_TRUE(choices()[0]->isSelected());
    EXPECT_FALSE(choices()[1]->isSelected());
    // QTest delivers the click to the widget it is given, so it has to be the label's tap area and
    // not the label around it.
    QTest::mouseClick(choices()[1]->tapArea(), Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(tab.mode(), AAShareMode::payFirst);
    ASSERT_EQ(choices().size(), 2);
    EXPECT_TRUE(choices()[1]->isSelected());
    EXPECT_FALSE(choices()[0]->isSelected());
}

// A member's balance is settled from its sum text; a tap on the rest of the header settles nothing.
TEST_F(AAShareTabTest, OnlyTheSumTextSettles) {
    ledger->setStatisticsAAShareTabIndex(0);
    QList<ChatMessageChargeItem> added;
    ChatRoomStatisticsAAShare tab(ledger, {[](const StatisticsFilterData&) {},
                                           [&](const ChatMessageChargeItem& c) { added << c; }, nullptr});
    S::provide(&tab, S::current());
    tab.setCharts(dinner());
    tab.resize(420, 900);
    tab.show();
    QApplication::processEvents();
    // The named widget is the text itself; the tappable part is its parent. The first parent that
    // is a TapArea is kept and later matches are passed over.
    TapArea* sum = nullptr;
    for (QWidget* text : tab.findChildren<QWidget*>(QStringLiteral("aaShareMemberSum"))) {
        sum = sum != nullptr ? sum : qobject_cast<TapArea*>(text->parentWidget());
    }
    ASSERT_NE(sum, nullptr);
    QWidget* header = sum->parentWidget();
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(20, header->height() / 2));
    // Ten pixels left of the sum, in the header's coordinates: close by, but still outside it.
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(sum->x() - 10, header->height() / 2));
    EXPECT_TRUE(added.isEmpty());
    QTest::mouseClick(sum, Qt::LeftButton, {}, sum->rect().center());
    // Exactly one charge, so the two header taps before it have added nothing, not even late.
    ASSERT_EQ(added.size(), 1);
}

// "Continue" is 0.6 of the window's width (not of the tab, which a wide window holds to a column),
// and follows the window as it is resized; it never runs past the tab.
TEST_F(AAShareTabTest, ContinueIsAShareOfTheWindowAndFollowsIt) {
    // Index 1 is pay-first, the mode that has the "continue" button; the missing payer in the
    // charts below makes it appear.
    ledger->setStatisticsAAShareTabIndex(1);
    QWidget window;
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    // Created without a parent; adding it to the layout hands it to the window, which deletes it.
    auto* tab = new ChatRoomStatisticsAAShare(ledger, {[](const StatisticsFilterData&) {},
                                                       [](const ChatMessageChargeItem&) {}, nullptr});
    S::provide(tab, S::current());
    row->addWidget(tab, 0, Qt::AlignHCenter);
    tab->setCharts(dinner(true));
    tab->setFixedWidth(900);
    window.resize(1280, 800);
    window.show();
    QApplication::processEvents();
    const auto button = [&] { return tab->findChild<QWidget*>(QStringLiteral("aaShareContinue")); };
    ASSERT_NE(button(), nullptr);
    // 0.6 of 1280 is 768, whereas 0.6 of the tab's 900 would be 540, so this width tells the two
    // apart.
    EXPECT_EQ(button()->width(), 768);
    // The tab across the whole window from now on.
    tab->setMinimumWidth(0);
    // setFixedWidth has set both limits to 900, so the upper one must be lifted as well before the
    // tab can follow the window.
    tab->setMaximumWidth(QWIDGETSIZE_MAX);
    // Without an alignment the layout stretches the tab over the whole cell; centred, it would
    // keep to its size hint.
    row->setAlignment(tab, Qt::Alignment());
    row->activate();
    QApplication::processEvents();
    struct Case {
        int window;
        int expected;
    };
    // 0.6 of 420 is 252 and 0.6 of 800 is 480.
    for (const Case c : {Case{420, 252}, Case{800, 480}}) {
        SCOPED_TRACE(c.window);
        window.resize(c.window, 800);
        QApplication::processEvents();
        // If the window could not take the asked width, for example because of a minimum size, the
        // expected widths below would mean nothing.
        ASSERT_EQ(window.width(), c.window);
        ASSERT_NE(button(), nullptr);
        EXPECT_EQ(button()->width(), c.expected);
        // The limit is the tab less 24, though not below 120: at 420 that is 396, so the 252 fits.
        EXPECT_LE(button()->width(), std::max(120, tab->width() - 24));
    }
}

// Adds pictures to the tab's fixture. The grabbing is set up once for the whole suite, while the
// ledger and the assets are made anew for each test.
class AAShareLookTest : public AAShareTabTest {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    // As a member it is in place before SetUp runs and lasts until the fixture is destroyed, so
    // the tabs built in a test find the assets.
    ScopedService<AssetsRoot> _assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
};

TEST_F(AAShareLookTest, BothModes) {
    const std::pair<AAShareMode, int> shots[] = {{AAShareMode::inOutBalance, 420}, {AAShareMode::inOutBalance, 1280},
                                                 {AAShareMode::payFirst, 420}, {AAShareMode::payFirst, 1280}};
    for (const auto& shot : shots) {
        const AAShareMode mode = shot.first;
        const int width = shot.second;
        // Mode and width together give four different names, such as "pay_first_wide", so no
        // picture takes the place of another.
        const QString name = (mode == AAShareMode::payFirst ? QStringLiteral("pay_first") : QStringLiteral("in_out")) +
                             (width > 420 ? QStringLiteral("_wide") : QString());
        LookGrabs::everyLook(QStringLiteral("aa_share"), name, [&](Look& look) {
            // Loaded inside the callback and before the tab is built, so that the tab and the
            // expected texts both use the language current for this look.
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            // The flag is already true, as if "continue" had been pressed, so the pay-first
            // picture shows its details although some charges lack a payer.
            ChatRoomStatisticsAAShare tab(ledger, {[](const StatisticsFilterData&) {}, [](const ChatMessageChargeItem&) {},
                                                   std::make_shared<std::optional<bool>>(true)});
            S::provide(&tab, S::current());
            tab.setMode(mode);
            tab.setCharts(dinner(mode == AAShareMode::payFirst));
            tab.resize(width, 900);
            tab.show();
            QApplication::processEvents();
            look.grab(&tab);
            const AppThemeExtension& ext = getAppThemeExt(&tab);
            if (mode == AAShareMode::payFirst) {
                look.showsTexts({S::current()->aaSharePayMethod(), S::current()->aaSharePayedStatistics(),
                                 QStringLiteral("Alice")});
            } else {
                // The payer-receiver mode's own sums are not on the in-out balance page.
                look.lacksText(S::current()->aaSharePayedStatistics());
            }
            // The green is read from the tab's own theme, so the check fits whatever theme the
            // look has.
            look.hasColourIn(&tab, ext.green);
            look.nothingClipped();
        });
    }
    // The warning with "continue" before the pay-first details, at both widths.
    for (const int width : {420, 1280}) {
        LookGrabs::everyLook(QStringLiteral("aa_share"), QStringLiteral("continue_%1").arg(width), [&](Look& look) {
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            // Here the flag is shared but empty. With charges that lack a payer it turns false,
            // and the warning waits with its button.
            ChatRoomStatisticsAAShare tab(ledger, {[](const StatisticsFilterData&) {}, [](const ChatMessageChargeItem&) {},
                                                   std::make_shared<std::optional<bool>>()});
            S::provide(&tab, S::current());
            tab.setMode(AAShareMode::payFirst);
            tab.setCharts(dinner(true));
            tab.resize(width, 900);
            tab.show();
            QApplication::processEvents();
            look.grab(&tab);
            // Only the first six characters of the warning are looked for, so the check does not
            // depend on how the rest of the long text is laid out.
            look.showsTexts({S::current()->aaShareContinue(), S::current()->aaSharePrepaidModeWarning().left(6)});
            look.nothingClipped();
        });
    }
}

}  // namespace
