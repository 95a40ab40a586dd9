/*
 * Checks the strings, cover values, layout sizes and currency totals that a ledger list screen
 * derives from ledgers and options. Cases are mostly tables: a loop switches the language where
 * the text depends on it, builds a fresh ledger through the fixture helpers, calls a static
 * function and compares the result with the row. The language set by useLanguage outlasts the
 * call, so text checks set it before asking for text. The later tests use a second fixture that
 * stores monthly statistics in ledgers and collects them into one list per currency.
 */
#include "app/core/network_api/charge/charge_currency.h"
#include "app/page/home/home_layout.h"
#include "app/page/home/home_ledger_text.h"
#include "app/page/home/home_statistics.h"
#include "common/utils/locale/locale_texts.h"
#include "tests/app/page/home/home_fixture.h"

namespace {

class HomeTextTest : public FamilyFixture {};

// The count is capped for display: 99 is still written out, while 100 and 250 both become "99+".
// Zero and an absent count both give an empty prefix, so a caller can prepend the result without
// testing it first.
TEST_F(HomeTextTest, UnreadPrefixFollowsCountAndLanguage) {
    struct Case {
        const char* language;
        std::optional<qint64> count;
        QString prefix;
    };
    const QList<Case> cases = {
        {"zh", 100, QStringLiteral("[99+条]")},   {"zh", 99, QStringLiteral("[99条]")},
        {"zh", 1, QStringLiteral("[1条]")},       {"zh", 0, QString()},
        {"zh", std::nullopt, QString()},          {"en", 7, QStringLiteral("[7 messages]")},
        {"en", 250, QStringLiteral("[99+ messages]")},
    };
    for (const auto& c : cases) {
        useLanguage(c.language);
        // An absent count is printed as -1 in the failure message, which keeps it apart from the
        // row with a real zero.
        EXPECT_EQ(HomeLedgerText::unreadPrefix(c.count), c.prefix) << c.language << " " << c.count.value_or(-1);
    }
}

// Pins how the parts of the line are put together: unread prefix, then send mark or sender name,
// then the text in sentence case. For example, an own message "paid" still being sent with 3
// unread gives "[3 messages]", "⇦ " and "Paid". A draft replaces all of this, and only then is the
// draft flag true.
TEST_F(HomeTextTest, LastMessageLineTable) {
    struct Case {
        const char* name;
        const char* language;
        std::optional<ChatMessageItem> message;
        qint64 unread;
        QString draft;
        LastMessageLine line;
    };
    // The member id selects the name shown. The ledgers below name two members, so id 2 reads as
    // "Ann", while id 9 matches nobody and leaves an empty name before the colon. Own messages
    // show no name at all.
    const auto text = [](const char* words, qint64 member, bool own, ChatSendStatus status = ChatSendStatus::success) {
        return homeMessage(ChatMessageType::text, QString::fromUtf8(words), member, own, status);
    };
    const QList<Case> cases = {
        {"other member, English", "en", text("Hello World", 2, false), 0, {}, {false, QStringLiteral("Ann:Hello world")}},
        {"other member with unread", "zh", text("晚饭 AA", 2, false), 7, {}, {false, QStringLiteral("[7条]Ann:晚饭 aa")}},
        {"unknown member", "en", text("hi", 9, false), 0, {}, {false, QStringLiteral(":Hi")}},
        {"own, sent", "en", text("paid", 1, true), 0, {}, {false, QStringLiteral("Paid")}},
        {"own, sending", "en", text("paid", 1, true, ChatSendStatus::sending), 3, {},
         {false, QStringLiteral("[3 messages]⇦ Paid")}},
        {"own, failed", "zh", text("paid", 1, true, ChatSendStatus::error), 0, {}, {false, QStringLiteral("① Paid")}},
        {"line breaks become blanks", "en", text("two\nlines", 2, false), 0, {}, {false, QStringLiteral("Ann:Two lines")}},
        {"no message", "en", std::nullopt, 5, {}, {}},
        {"draft wins over everything", "zh", text("hi", 2, false), 100, QStringLiteral("买菜"),
         {true, QStringLiteral("[草稿]买菜")}},
        {"draft in English", "en", std::nullopt, 0, QStringLiteral("taxi"), {true, QStringLiteral("[Draft]taxi")}},
    };
    for (const auto& c : cases) {
        useLanguage(c.language);
        auto ledger = homeLedger(1, QStringLiteral("Home"), {QStringLiteral("Me"), QStringLiteral("Ann")});
        // Without a message the ledger is left untouched, and the expected line is the default
        // one: empty text and no draft flag, even though that row has 5 unread.
        if (c.message) {
            ledger->setLastMessage(*c.message);
        }
        homeUnread(*ledger, c.unread);
        // An empty draft in a row means no draft is set, so the line falls back to the last
        // message.
        if (!c.draft.isEmpty()) {
            homeDraft(*ledger, c.draft);
        }
        const LastMessageLine line = HomeLedgerText::makeLastMessage(*ledger);
        EXPECT_EQ(line.text, c.line.text) << c.name;
        EXPECT_EQ(line.draft, c.line.draft) << c.name;
    }
}

// A charge another member sent, on a card whose ledger's categories this client has not loaded: the
// category by the name the charge carries, in the screen's language as the room names it.
TEST_F(HomeTextTest, AReceivedChargeNamesItsCategoryInTheScreensLanguage) {
    // Builds a charge from member 2 with an empty text passed for the member, so the "Ann" in the
    // expected lines has to come from the ledger's own member list. The key and name are the only
    // parts that vary; the amount "3.3" must come out with two decimals as ¥3.30.
    const auto received = [](const char* key, const char* name) {
        ChatMessageItemValues values;
        values.messageType = ChatMessageType::charge;
        values.creator = homeMember(2, QString());
        values.isSender = false;
        values.chargeItem = ChatMessageChargeItem([&](ChatMessageChargeItemBuilder& b) {
            b.chargeUTCTime() = QDateTime(QDate(2024, 5, 1), QTime(8, 0), Qt::UTC);
            b.chargeKind() = ChargeKind::expense;
            b.chargeMoney() = money("3.3");
            b.categoryKey() = QString::fromUtf8(key);
            b.categoryName() = QString::fromUtf8(name);
        });
        return ChatMessageItemExtension::create(1, QStringLiteral("guid-charge"), values);
    };
    // In English the word comes from the end of the key, so "expense_food_breakfast" reads
    // "breakfast" even when the carried name is 早餐. In Chinese the carried name is used, with no
    // blank between the parts. A key ending in "c31" gives no word, so the English line falls back
    // to the carried name.
    const struct {
        const char* language;
        const char* key;
        const char* name;
        const char* line;
    } cases[] = {
        {"en", "expense_food_breakfast", "早餐", "Ann:Expense breakfast ¥3.30"},
        // The line is in sentence case.
        {"en", "expense_food_breakfast", "Breakfast", "Ann:Expense breakfast ¥3.30"},
        {"zh", "expense_food_breakfast", "早餐", "Ann:支出早餐¥3.30"},
        // A category a member made carries no English word in its key.
        {"en", "expense_food_c31", "宠物粮", "Ann:Expense 宠物粮¥3.30"},
    };
    for (const auto& c : cases) {
        useLanguage(c.language);
        auto ledger = homeLedger(1, QStringLiteral("Home"), {QStringLiteral("Me"), QStringLiteral("Ann")});
        ledger->setLastMessage(received(c.key, c.name));
        EXPECT_EQ(HomeLedgerText::makeLastMessage(*ledger).text, QString::fromUtf8(c.line))
            << c.language << " " << c.key;
    }
}

// With 4 unread an ordinary message would start with "[4 messages]"; a status line must leave that
// out.
TEST_F(HomeTextTest, StatusMessageCarriesNoUnreadPrefix) {
    useLanguage("en");
    auto ledger = homeLedger(1, QStringLiteral("Home"), {QStringLiteral("Me"), QStringLiteral("Ann")});
    homeUnread(*ledger, 4);
    // The message text is empty, so the sentence expected below is produced from the message type
    // and the own flag.
    ledger->setLastMessage(homeMessage(ChatMessageType::statusMessageDelete, QString(), 1, true));
    const LastMessageLine line = HomeLedgerText::makeLastMessage(*ledger);
    EXPECT_FALSE(line.text.startsWith(QLatin1Char('['))) << line.text.toStdString();
    EXPECT_EQ(line.text, QStringLiteral("You deleted a message"));
}

// A colour is "0x" followed by alpha, red, green and blue, so 0x80ff0000 is red at alpha 128. An
// absent or empty cover gives the default colour, but text that fails to parse gives no cover:
// "0x1ffffffff" has nine digits and exceeds 32 bits. Only the http and https rows count as network
// pictures; a local path or another scheme is refused.
TEST_F(HomeTextTest, CoverTable) {
    struct Case {
        std::optional<QString> cover;
        LedgerCover::Kind kind;
        QRgb color;
    };
    const QList<Case> cases = {
        {QStringLiteral("0x80ff0000"), LedgerCover::Kind::color, 0x80FF0000},
        {QStringLiteral("0xff1bd689"), LedgerCover::Kind::color, 0xFF1BD689},
        {std::nullopt, LedgerCover::Kind::color, 0xFFF6FBF9},
        {QString(), LedgerCover::Kind::color, 0xFFF6FBF9},
        {QStringLiteral("0xnothex"), LedgerCover::Kind::none, 0},
        {QStringLiteral("0x1ffffffff"), LedgerCover::Kind::none, 0},
        {QStringLiteral("http://127.0.0.1/c.png"), LedgerCover::Kind::network, 0},
        {QStringLiteral("https://example.invalid/c.png"), LedgerCover::Kind::network, 0},
        {QStringLiteral("/etc/passwd"), LedgerCover::Kind::none, 0},
        {QStringLiteral("ftp://host/c.png"), LedgerCover::Kind::none, 0},
    };
    for (const auto& c : cases) {
        const LedgerCover cover = HomeLedgerText::parseCover(c.cover);
        EXPECT_EQ(cover.kind, c.kind) << c.cover.value_or(QStringLiteral("<none>")).toStdString();
        // The colour is compared for colour rows only; the 0 in the other rows is a filler.
        if (c.kind == LedgerCover::Kind::color) {
            EXPECT_EQ(cover.color.rgba(), c.color) << c.cover.value_or(QStringLiteral("<none>")).toStdString();
        }
        if (c.kind == LedgerCover::Kind::network) {
            EXPECT_EQ(cover.url, *c.cover);
        }
    }
    // A ledger without detail takes the default colour.
    const auto bare = homeRoom(1);
    EXPECT_EQ(HomeLedgerText::coverOf(*bare).color.rgba(), 0xFFF6FBF9u);
    // A room without detail must answer with an empty name and an empty picture list.
    EXPECT_EQ(bare->familyName(), QString());
    EXPECT_TRUE(HomeLedger::memberPictures(*bare).isEmpty());
}

// The steps share one ledger and build on each other: first no statistics, then stored totals,
// then income hidden. Moving a setter changes what the checks after it see.
TEST_F(HomeTextTest, TotalsOfACard) {
    useLanguage("en");
    auto ledger = homeLedger(1, QStringLiteral("Home"));
    EXPECT_EQ(HomeLedgerText::getChargeKindTitle(std::nullopt, ChargeKind::expense), QStringLiteral("expense"));
    EXPECT_EQ(HomeLedgerText::getChargeKindTitle(std::nullopt, ChargeKind::income), QStringLiteral("income"));
    // No statistics are set yet, so the value is a dash, not a zero.
    EXPECT_EQ(HomeLedgerText::totalValueText(*ledger, ChargeKind::expense), QStringLiteral("-"));
    ledger->setStatistics(homeStatistics("1234.5", "20"));
    EXPECT_EQ(HomeLedgerText::totalValueText(*ledger, ChargeKind::expense), formatNumber(1234.5, 2, std::nullopt, "-"));
    // Hiding income affects that kind alone; the expense total is still expected in full below.
    ledger->setHideStatisticsIncome(true);
    EXPECT_EQ(HomeLedgerText::totalValueText(*ledger, ChargeKind::income), QStringLiteral(" —— "));
    // The card shows a hidden total with the ledger currency's symbol before it, as a shown one.
    const QString symbol = ChatCurrencyExtension::toSymbol(ledger->currency());
    // With an empty symbol the next comparisons would no longer show that the symbol is placed in
    // front.
    ASSERT_FALSE(symbol.isEmpty());
    // Two blanks follow the symbol: one joins symbol and value, the other is the leading blank of
    // the hidden value itself.
    EXPECT_EQ(HomeLedgerText::totalText(*ledger, ChargeKind::income), symbol + QStringLiteral("  —— "));
    EXPECT_EQ(HomeLedgerText::totalText(*ledger, ChargeKind::expense),
              symbol + QLatin1Char(' ') + formatNumber(1234.5, 2, std::nullopt, "-"));
    EXPECT_EQ(HomeLedgerText::getChargeKindTitle(ledger->statistics(), ChargeKind::income),
              ChargeOverviewResponseStatisticsExtension::toChargeKindText(*ledger->statistics(), ChargeKind::income));
}

TEST_F(HomeTextTest, MenuAndLedgerLimit) {
    useLanguage("en");
    const auto items = HomeLedgerText::menuItems();
    // Stops the test here on a wrong size, since the entries are then read by index.
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0].text, QStringLiteral("Create Accounting"));
    EXPECT_EQ(items[0].operation, OperationEnum::add);
    EXPECT_EQ(items[1].text, QStringLiteral("Join Accounting"));
    EXPECT_EQ(items[2].text, QStringLiteral("Sort Account"));
    EXPECT_EQ(items[3].text, QStringLiteral("Locked Accounts"));
    EXPECT_EQ(items[3].operation, OperationEnum::locked);

    // The first argument is the limit and the second the current number. No limit allows any
    // number tried here, and reaching the limit already refuses: 2 of 3 passes, 3 of 3 does not.
    EXPECT_TRUE(HomeLedgerText::canCreateLedger(std::nullopt, 50));
    EXPECT_TRUE(HomeLedgerText::canCreateLedger(3, 2));
    EXPECT_FALSE(HomeLedgerText::canCreateLedger(3, 3));
    EXPECT_EQ(HomeLedgerText::ledgerLimitText(3), QStringLiteral("您已经达到最大可创建帐本的数量[3]"));

    // A zero count drops the brackets altogether.
    EXPECT_EQ(HomeLedgerText::appBarTitle(QStringLiteral("Tallowmere"), 0), QStringLiteral("Tallowmere"));
    EXPECT_EQ(HomeLedgerText::appBarTitle(QStringLiteral("Tallowmere"), 2), QStringLiteral("Tallowmere(2)"));
}

// The left widths fit a third of the window capped at 350: 900 gives 300, 720 gives 240, and 1280
// would give about 427 but stays at 350. The brand side is half the shorter window edge, so 700 by
// 900 gives 350. With one pane the left width is 0, and a non-tablet gets one pane even at 1280 by
// 720.
TEST_F(HomeTextTest, LayoutChoice) {
    struct Case {
        QSizeF window;
        bool tablet;
        bool twoPanes;
        double left;
        double brand;
    };
    const QList<Case> cases = {
        {{1280, 720}, true, true, 350, 360},
        {{900, 720}, true, true, 300, 360},
        {{700, 900}, true, false, 0, 350},
        {{720, 720}, true, true, 240, 360},
        {{1280, 720}, false, false, 0, 360},
    };
    for (const auto& c : cases) {
        const HomeLayout layout = HomeLayout::choose(c.window, c.tablet);
        EXPECT_EQ(layout.twoPanes, c.twoPanes) << c.window.width() << "x" << c.window.height();
        EXPECT_DOUBLE_EQ(layout.leftWidth, c.left) << c.window.width() << "x" << c.window.height();
        EXPECT_DOUBLE_EQ(layout.brandSide, c.brand);
    }
    // The area is what remains beside the left pane, 1280 - 350 = 930. The 360 square is centred
    // in it: (930 - 360) / 2 = 285 and (720 - 360) / 2 = 180.
    EXPECT_EQ(HomeLayout::choose({1280, 720}, true).brandRect({930, 720}), QRectF(285, 180, 360, 360));
}

class HomeStatisticsTest : public FamilyFixture {
protected:
    // Stores the statistics under the key "2", the range that the tests below request as month.
    // Without a value the map is never set, which stands for a ledger with nothing stored.
    static std::shared_ptr<ChatRoom> ledger(qint64 id, const char* currency,
                                            std::optional<ChargeOverviewResponseStatistics> month) {
        auto l = homeLedger(id, QStringLiteral("L%1").arg(id), {QStringLiteral("Me")}, {{"currency", currency}});
        if (month) {
            l->setStatisticsMap(ChargeOverviewStatisticsMap({{QStringLiteral("2"), month}}));
        }
        return l;
    }
    // Starts from the default options and overrides just the range and the two hide flags, so a
    // test depends on no other setting.
    static ChargeGlobalOption option(std::optional<qint64> range, bool hideExpense = false, bool hideIncome = false) {
        return defaultChargeGlobalOption().rebuild([&](ChargeGlobalOptionBuilder& b) {
            b.globalStatisticsRange() = range;
            b.globalStatisticsHideExpense() = hideExpense;
            b.globalStatisticsHideIncome() = hideIncome;
        });
    }
};

// A range of -1 switches the totals off whatever the flags say, and hiding both kinds does the
// same. Hiding one kind keeps the result and reports the flag. Other unknown ranges, such as 42,
// fall back to month instead of switching off.
TEST_F(HomeStatisticsTest, OffWhenNoRangeOrBothHidden) {
    const HomeLedgerList ledgers = {ledger(1, "CNY", homeStatistics("30", "5"))};
    EXPECT_FALSE(HomeStatistics::collect(option(-1), ledgers));
    EXPECT_FALSE(HomeStatistics::collect(option(-1, false, true), ledgers));
    EXPECT_FALSE(HomeStatistics::collect(option(2, true, true), ledgers));
    const auto one = HomeStatistics::collect(option(2, true, false), ledgers);
    ASSERT_TRUE(one);
    EXPECT_TRUE(one->hideExpense);
    EXPECT_EQ(one->range, StatisticsRangeType::month);
    // Absent or out-of-range reads as month.
    EXPECT_EQ(HomeStatistics::collect(option(std::nullopt), ledgers)->range, StatisticsRangeType::month);
    EXPECT_EQ(HomeStatistics::collect(option(42), ledgers)->range, StatisticsRangeType::month);
}

// Ledgers of one currency are added up and currencies appear in list order: CNY expense is 30 +
// 12.5 = 42.5, then EUR follows. A currency without a positive total gets no entry. Range 3 has
// nothing stored, so there the result exists but its list is empty.
TEST_F(HomeStatisticsTest, SumsPerCurrencyInListOrder) {
    const HomeLedgerList ledgers = {
        ledger(1, "USD", homeStatistics("0", std::nullopt)),  // only zero: dropped
        ledger(2, "CNY", homeStatistics("30", std::nullopt)),
        ledger(3, "CNY", homeStatistics("12.5", "100.10")),
        ledger(4, "EUR", homeStatistics(std::nullopt, "3")),
        ledger(5, "JPY", std::nullopt),  // nothing stored for the range
        ledger(6, "GBP", homeStatistics("-5", std::nullopt)),  // negative only: dropped
    };
    const auto totals = HomeStatistics::collect(option(2), ledgers);
    ASSERT_TRUE(totals);
    ASSERT_EQ(totals->totals.size(), 2);
    // Totals carry the currency's symbol, not its code, hence the conversion on the expected side.
    EXPECT_EQ(totals->totals[0].currency(), ChargeCurrencyExtension::codeToSymbol(QStringLiteral("CNY")));
    EXPECT_EQ(totals->totals[0].outTotal(), money("42.5"));
    EXPECT_EQ(totals->totals[0].incomeTotal(), money("100.10"));
    EXPECT_EQ(totals->totals[1].currency(), ChargeCurrencyExtension::codeToSymbol(QStringLiteral("EUR")));
    // The EUR ledger has income only, so its expense total stays absent instead of becoming zero.
    EXPECT_FALSE(totals->totals[1].outTotal());
    // Another range's entry is not read.
    EXPECT_TRUE(HomeStatistics::collect(option(3), ledgers)->totals.isEmpty());
}

}  // namespace
