/*
 * Checks what a stored charge turns into outside the app's own records: the server's JSON map, a
 * CSV row, display texts, and category and member names. Each test builds a charge from an
 * instant, a kind and an amount, adds fields through an updater, and hands it to the static
 * functions of ChatMessageChargeItemExtension. The room and the member list are arguments of those
 * functions, and leaving them out changes the names, symbols and ids that come back. The interface
 * language and the clock are not passed but shared through the fixture, so a test has to set them
 * before it asks for a text.
 */
#include "app/core/model/chat/chat_message_charge_item.h"
#include "tests/app/core/model/model_fixture.h"

#include "common/utils/data_model/record_error.h"

namespace {

using ChargeExt = ChatMessageChargeItemExtension;

// The helpers are static and read neither the clock nor the interface language, so a charge built
// before useLanguage or clock.setNow can be reused after it.
class ChargeItemTest : public ModelTest {
protected:
    // Sets the three values that a charge can't be built without, then hands the same builder to
    // the caller's updater.
    static ChatMessageChargeItem charge(const QDateTime& time, ChargeKind kind, const char* amount,
                                        const ChatMessageChargeItem::Updates& more = {}) {
        return ChatMessageChargeItem([&](ChatMessageChargeItemBuilder& b) {
            b.chargeUTCTime() = time;
            b.chargeKind() = kind;
            b.chargeMoney() = money(amount);
            // The updater runs last so that it can replace the values set above. It is empty by
            // default, hence the test before the call.
            if (more) {
                more(b);
            }
        });
    }
    // The instant is chosen across a date line: 16:30 UTC on 1 May is already 00:30 on 2 May at
    // UTC+8, so a text that forgot the offset would show the wrong day as well as the wrong hour.
    static ChatMessageChargeItem breakfast(const ChatMessageChargeItem::Updates& more = {}) {
        return charge(utc(2024, 5, 1, 16, 30), ChargeKind::expense, "15", [&](ChatMessageChargeItemBuilder& b) {
            b.categoryKey() = QStringLiteral("expense_food_breakfast");
            b.categoryName() = QStringLiteral("早饭");
            // Running after the category is set lets a test clear or replace the key and the name,
            // as the category name cases do with nullopt.
            if (more) {
                more(b);
            }
        });
    }
    // Both coordinates are exact binary fractions (30.25 and 120.125), so their text form has no
    // rounding digits to worry about.
    static LocationResult location(bool withCity) {
        return LocationResult([&](LocationResultBuilder& b) {
            b.latitude() = 30.25;
            b.longitude() = 120.125;
            if (withCity) {
                b.country() = QStringLiteral("中国");
                b.city() = QStringLiteral("杭州");
                b.street() = QStringLiteral("文三路");
            }
        });
    }
};

TEST_F(ChargeItemTest, ServerMapHasSixteenKeysInOrderWithNullsWritten) {
    const auto bare = charge(utc(2024, 5, 1, 16, 30), ChargeKind::none, "12.3");
    // Comparing the whole text checks the key order and the written nulls together. Kind none
    // becomes type 0, and the amount is a JSON number, not a string.
    EXPECT_EQ(jsonText(ChargeExt::toServerMap(bare)),
              QStringLiteral(R"({"type":0,"categoryName":null,"categoryKey":null,"iconId":null,"money":12.3,)"
                             R"("equation":null,"itemDate":"2024/05/02 00:30:00","memIds":null,"desc":null,)"
                             R"("store":null,"project":null,"imageKeyList":null,"location":null,"weather":null,)"
                             R"("foreignCurrency":null,"cashierId":null})"));

    const auto full = charge(utc(2024, 5, 1, 16, 30), ChargeKind::income, "15", [](ChatMessageChargeItemBuilder& b) {
        b.categoryName() = QStringLiteral("工资");
        b.categoryKey() = QStringLiteral("income_salary");
        b.categoryIconId() = 31;
        b.chargeEquation() = QString();
        b.chargeMembers() = ImmutableList<qint64>{7, 8};
        b.chargeDesc() = QStringLiteral(" ");
        b.chargeShop() = QString();
        b.chargeProject() = QStringLiteral("p");
        b.chargeImages() = ImmutableList<QString>{QStringLiteral("https://x/1.png")};
        b.chargeThumbImages() = ImmutableList<std::optional<QString>>{std::nullopt};
        b.chargeLocation() = location(true);
        // Writing through the nested builder is enough to give the charge a weather record. The
        // other nine weather values stay unset and are expected as nulls below.
        b.chargeWeather().text() = QStringLiteral("晴");
        b.foreignCurrency().code() = QStringLiteral("USD");
        b.foreignCurrency().rate() = money("7.1");
        b.chargeCashier() = 8;
        // The time kind, the icon address, the location switch and the thumbnails above have no
        // key in the server map. Setting them must leave the sixteen keys as they are.
        b.chargeTimeKind() = ChargeTimeKind::custom;
        b.categoryIconUrl() = QStringLiteral("local");
        b.chargeLocationEnabled() = true;
    });
    const Json map = ChargeExt::toServerMap(full);
    std::vector<std::string> keys;
    // The check needs a Json type that keeps insertion order. The default nlohmann object sorts
    // its keys by name and would start with cashierId instead of type.
    for (const auto& [key, value] : map.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"type", "categoryName", "categoryKey", "iconId", "money", "equation",
                                              "itemDate", "memIds", "desc", "store", "project", "imageKeyList",
                                              "location", "weather", "foreignCurrency", "cashierId"}));
    EXPECT_EQ(map["type"], 1);
    EXPECT_EQ(map["equation"], "");  // an empty expression stays empty
    EXPECT_EQ(map["memIds"].dump(), "[7,8]");
    EXPECT_EQ(map["desc"], " ");  // blanks are sent as they are
    // An empty shop goes out as null, unlike the empty expression above, so the two fields can't
    // share one rule for empty text.
    EXPECT_TRUE(map["store"].is_null());
    EXPECT_EQ(map["project"], "p");
    EXPECT_EQ(map["imageKeyList"].dump(), R"(["https://x/1.png"])");
    // The coordinates travel as strings, while the currency rate below is a number.
    EXPECT_EQ(map["location"].dump(),
              R"({"country":"中国","city":"杭州","street":"文三路","latitude":"30.25","longitude":"120.125"})");
    EXPECT_EQ(map["weather"].dump(),
              R"({"icon":null,"text":"晴","temperature":null,"windDirection":null,"windScale":null,)"
              R"("windSpeed":null,"rainH1MM":null,"humidity":null,"pressure":null,"dew":null})");
    // Only the code and the rate appear. In contrast to the weather, no nulls are written for the
    // currency values left unset.
    EXPECT_EQ(map["foreignCurrency"].dump(), R"({"code":"USD","rate":7.1})");
    EXPECT_EQ(map["cashierId"], 8);

    // A location without city or street is no location for the server.
    EXPECT_TRUE(ChargeExt::toServerMap(bare.rebuild([&](auto& b) { b.chargeLocation() = location(false); }))["location"]
                    .is_null());
}

// The UTC+8 text depends on the instant only: the same in any device zone, in winter and in
// summer, whatever the season of the device's clock.
TEST_F(ChargeItemTest, ItemDateAndCsvTimeUseTheFixedUtcPlus8Offset) {
    struct Case {
        QDateTime instant;
        const char* text;
    };
    // Each expected text is the instant plus eight hours: 23:59:59 on 15 July gives 07:59:59 on
    // the 16th. The Berlin entries matter when the tests run in such a zone, where a conversion by
    // way of local time could slip by an hour.
    const Case cases[] = {
        {utc(2024, 5, 1, 16, 30), "2024/05/02 00:30:00"},
        {utc(2024, 1, 15, 16, 30), "2024/01/16 00:30:00"},
        {utc(2024, 7, 15, 23, 59, 59), "2024/07/16 07:59:59"},
        {utc(2024, 3, 31, 1, 30), "2024/03/31 09:30:00"},  // inside Berlin's spring gap
        {utc(2024, 10, 27, 0, 30), "2024/10/27 08:30:00"},  // Berlin's repeated hour
    };
    TestRoom room(12);
    // One clock stands in winter and one in summer. Code that took the offset of the present
    // moment instead of a fixed one would give different texts in the two rounds on a device with
    // daylight saving time.
    for (const QDateTime& now : {QDateTime(QDate(2024, 1, 10), QTime(9, 0)), QDateTime(QDate(2024, 7, 10), QTime(9, 0))}) {
        clock.setNow(now);
        for (const Case& c : cases) {
            const auto item = charge(c.instant, ChargeKind::expense, "1");
            EXPECT_EQ(ChargeExt::toServerMap(item)["itemDate"], c.text) << c.instant.toString(Qt::ISODate).toStdString();
            EXPECT_EQ(ChargeExt::toCsvRow(item, room, std::nullopt)[1], QString::fromLatin1(c.text));
            // charge8Time returns a date whose own fields already read as UTC+8, so it is
            // formatted directly with no further conversion.
            EXPECT_EQ(ChargeExt::charge8Time(item).toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")), QString::fromLatin1(c.text));
        }
    }
}

TEST_F(ChargeItemTest, CreateStoresUtcAndFailsWithoutKindMoneyOrTime) {
    const QDateTime local(QDate(2024, 7, 1), QTime(10, 15), Qt::LocalTime);
    // Designated initializers must follow the order in which the fields are declared, so a new
    // value has to be inserted at its place and not simply added at the end.
    const auto item = ChargeExt::create({.chargeImages = std::vector<QString>{QStringLiteral("a")},
                                   .chargeKind = ChargeKind::income,
                                   .chargeMoney = money("3.5"),
                                   .chargeUTCTime = local});
    EXPECT_EQ(item.chargeUTCTime().timeSpec(), Qt::UTC);
    // QDateTime compares instants and not time specs, so this line proves the moment is unchanged
    // while the line above proves it was converted to UTC.
    EXPECT_EQ(item.chargeUTCTime(), local);
    EXPECT_EQ(item.chargeLocationEnabled(), false);
    EXPECT_EQ(item.chargeImages()->size(), 1);
    // The record's own map uses the field name chargeUTCTime, where the server map says itemDate.
    // The two forms are not interchangeable.
    EXPECT_NE(item.toMap().dump().find("\"chargeUTCTime\""), std::string::npos);

    // Kind and time are given and only the amount is missing, so the error can name just one
    // field. FAIL covers the case where nothing is thrown.
    try {
        ChargeExt::create({.chargeKind = ChargeKind::income, .chargeUTCTime = local});
        FAIL() << "made a charge without money";
    } catch (const NullFieldError& error) {
        EXPECT_STREQ(error.what(),
                     R"(Tried to construct class "ChatMessageChargeItem" with null for non-nullable field "chargeMoney".)");
    }

    const auto blank = defaultChatMessageChargeItem();
    EXPECT_EQ(blank.chargeKind(), ChargeKind::expense);
    EXPECT_EQ(blank.chargeMoney(), Money(0));
    EXPECT_EQ(blank.chargeUTCTime(), clock.now());
    // The time of day is taken from the charge, but the date is fixed, so the fixture's clock must
    // stand on 1 May 2024 in UTC. The record's map leaves unset fields out and writes the kind by
    // name, while the server map writes nulls and a number.
    EXPECT_EQ(blank.toMap().dump(), R"({"chargeUTCTime":"2024-05-01T)" +
                                        blank.chargeUTCTime().toString(QStringLiteral("HH:mm:ss.zzz")).toStdString() +
                                        R"(Z","chargeKind":"expense","chargeMoney":0.0})");
}

TEST_F(ChargeItemTest, TextsUseTheLedgersCategoriesAndCurrency) {
    TestRoom room(12);
    room.categories = sampleCategories();
    room.detail = sampleDetail(false, "USD");
    const auto item = breakfast();
    // The stored name and the tree's name differ on purpose of the check: without a room the
    // stored one is shown, with a room the tree is searched by key and its name wins.
    EXPECT_EQ(ChargeExt::getCategoryName(item, nullptr), QStringLiteral("早饭"));
    EXPECT_EQ(ChargeExt::getCategoryName(item, &room), QStringLiteral("早餐"));
    EXPECT_EQ(ChargeExt::getShortText(item, &room), QStringLiteral("支出早餐$15.00"));
    // Without a room there is no ledger currency to look up, so the amount has no symbol.
    EXPECT_EQ(ChargeExt::getShortText(item, nullptr), QStringLiteral("支出早饭15.00"));
    EXPECT_EQ(ChargeExt::getChargeMoneyText(item, &room), QStringLiteral("-15.00"));
    // The two flags add the currency's symbol in front and its name behind. The minus sign comes
    // from the expense kind, since the stored amount is a positive 15.
    EXPECT_EQ(ChargeExt::getChargeMoneyFullText(item, &room, true, true), QStringLiteral("$ -15.00 美元"));
    EXPECT_EQ(ChargeExt::getCategoryName(item.rebuild([](auto& b) { b.categoryName() = std::nullopt; }), nullptr), QString());

    // An amount entered in another currency is shown as entered; unset it shows "-".
    const auto foreign = item.rebuild([](ChatMessageChargeItemBuilder& b) {
        // The ledger is in USD, yet the text carries the symbol of the entered currency, and the
        // amount is the entered 100 and not the 15 stored for the ledger.
        b.foreignCurrency().code() = QStringLiteral("CNY");
        b.foreignCurrency().money() = money("100");
    });
    EXPECT_EQ(ChargeExt::getChargeMoneyText(foreign, &room), QStringLiteral("¥ -100.00"));
    EXPECT_EQ(ChargeExt::getShortText(foreign.rebuild([](auto& b) { b.foreignCurrency().money() = std::nullopt; }), &room),
              QStringLiteral("支出早餐-"));

    useLanguage("en");
    EXPECT_EQ(ChargeExt::getShortText(item, &room), QStringLiteral("Expense breakfast $15.00"));
}

// One rule names a category whether or not the ledger's tree is at hand (a room not opened yet
// knows only the name the charge carries): a system category in the interface language, a name a
// member typed as typed.
TEST_F(ChargeItemTest, ACategoryHasOneNameWithOrWithoutTheLedgersTree) {
    TestRoom room(12);
    room.categories = sampleCategories();
    const struct {
        const char* language;
        bool tree;
        std::optional<QString> key;
        std::optional<QString> name;
        // An empty string stands for no name. Qt treats a null and an empty QString as equal, so
        // the comparison accepts either.
        QString shown;
    } cases[] = {
        {"zh", false, QStringLiteral("expense_food_breakfast"), QStringLiteral("早饭"), QStringLiteral("早饭")},
        {"zh", true, QStringLiteral("expense_food_breakfast"), QStringLiteral("早饭"), QStringLiteral("早餐")},
        // Without the ledger's tree the stored name, as it was stored.
        {"en", false, QStringLiteral("expense_food_breakfast"), QStringLiteral("早饭"), QStringLiteral("早饭")},
        {"en", false, QStringLiteral("expense_food_breakfast"), QStringLiteral("Breakfast"), QStringLiteral("Breakfast")},
        {"en", true, QStringLiteral("expense_food_breakfast"), QStringLiteral("早饭"), QStringLiteral("breakfast")},
        // Categories a member made carry no English word in their keys.
        {"en", false, QStringLiteral("expense_food_c31"), QStringLiteral("宠物"), QStringLiteral("宠物")},
        {"en", false, QStringLiteral("expense_food_c31"), QStringLiteral("Coffee"), QStringLiteral("Coffee")},
        {"en", false, QStringLiteral("income_7"), QStringLiteral("奖金"), QStringLiteral("奖金")},
        {"en", false, std::nullopt, QStringLiteral("早饭"), QStringLiteral("早饭")},
        // Nothing stored and nothing found: no name.
        {"en", false, QStringLiteral("expense_food_breakfast"), std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        // The language stays set until the next call, so each case sets its own and the order of
        // the cases doesn't matter.
        useLanguage(c.language);
        const auto item = breakfast([&](auto& b) {
            b.categoryKey() = c.key;
            b.categoryName() = c.name;
        });
        EXPECT_EQ(ChargeExt::getCategoryName(item, c.tree ? &room : nullptr), c.shown)
            << c.language << " " << c.tree << " " << c.key.value_or(QStringLiteral("<null>")).toStdString();
    }
    useLanguage("en");
    // This room has categories but no detail, and the amount still gets the yuan sign. A missing
    // room gives no symbol, a room without detail gives this default.
    EXPECT_EQ(ChargeExt::getShortText(breakfast(), &room), QStringLiteral("Expense breakfast ¥15.00"));
}

TEST_F(ChargeItemTest, MemberTextWithAndWithoutTheMemberList) {
    // The charge lists 3 before 7 and the member list below has 7 before 3, so the result shows
    // which order wins. Eve is in the list but not in the charge and must be skipped.
    const auto item = breakfast([](auto& b) { b.chargeMembers() = ImmutableList<qint64>{3, 7}; });
    EXPECT_EQ(ChargeExt::getChargeMemberText(item, std::nullopt), QStringLiteral("3, 7"));
    const QList<ChatMember> members{
        ChatMember([](auto& b) { b.memberId() = 7; b.name() = QStringLiteral("Alice"); }),
        ChatMember([](auto& b) { b.memberId() = 5; b.name() = QStringLiteral("Eve"); }),
        ChatMember([](auto& b) { b.memberId() = 3; }),
    };
    EXPECT_EQ(ChargeExt::getChargeMemberText(item, members), QStringLiteral("Alice, 3"));  // list order; no name: the id
    // A charge without members gives no value at all, not an empty text.
    EXPECT_FALSE(ChargeExt::getChargeMemberText(breakfast(), members));
}

TEST_F(ChargeItemTest, TextLinesForExpressionMemoMembersAndPlace) {
    struct Case {
        const char* name;
        ChatMessageChargeItem::Updates updates;
        const char* zh;
    };
    // An expression gets its own line only if it says more than the amount: "15" is dropped,
    // "10+5" is shown with its result to two decimals. The main line writes the amount as -15,
    // extra lines are joined with CR LF, and the place is city and street without the country.
    const std::vector<Case> cases = {
        {"plain", {}, "2024/05/02 00:30支出早饭-15"},
        {"expression equal to the amount", [](auto& b) { b.chargeEquation() = QStringLiteral("15"); },
         "2024/05/02 00:30支出早饭-15"},
        {"expression", [](auto& b) { b.chargeEquation() = QStringLiteral("10+5"); },
         "2024/05/02 00:30支出早饭-15\r\n#算式: 10+5 = 15.00"},
        {"memo already shown", [](auto& b) {
             b.chargeShop() = QStringLiteral("麦当劳");
             // The memo adds a full-width exclamation mark to the shop's name and is still taken
             // as already shown, so the check is looser than searching the line for the memo.
             b.chargeDesc() = QStringLiteral("麦当劳！");
         },
         "2024/05/02 00:30在麦当劳支出早饭-15"},
        {"memo", [](auto& b) { b.chargeDesc() = QStringLiteral("和同事"); }, "2024/05/02 00:30支出早饭-15\r\n和同事"},
        {"members and project", [](auto& b) {
             b.chargeMembers() = ImmutableList<qint64>{7, 8};
             b.chargeProject() = QStringLiteral("出差");
         },
         "2024/05/02 00:30为出差支出早饭-15\r\n#成员: 7, 8"},
        {"place", [](auto& b) { b.chargeLocation() = location(true); }, "2024/05/02 00:30支出早饭-15，杭州文三路"},
    };
    clock.setNow(QDateTime(QDate(2024, 5, 1), QTime(12, 0)));
    for (const Case& c : cases) {
        const auto item = breakfast(c.updates);
        const QString expected = QString::fromUtf8(c.zh);
        // The time is the device's local time; compare from the part after it.
        const QString time = ChargeExt::chargeTimeValueText(item);
        QString text = ChargeExt::toText(item, std::nullopt, nullptr);
        // The cut below relies on this prefix, so a mismatch ends the test here instead of
        // comparing a wrongly cut text.
        ASSERT_TRUE(text.startsWith(time)) << c.name;
        // On a device running in UTC the text starts with "2024/05/01 16:30". Swapping that prefix
        // lets one table of expected texts serve every time zone.
        text = QStringLiteral("2024/05/02 00:30") + text.mid(time.size());
        EXPECT_EQ(text, expected) << c.name;
    }
    // The first flag removes the time and the second the minus sign. The English case below passes
    // only the first, so its amount keeps the sign.
    EXPECT_EQ(ChargeExt::toText(breakfast(), std::nullopt, nullptr, false, false), QStringLiteral("支出早饭15"));

    useLanguage("en");
    const auto english = breakfast([](auto& b) {
        b.chargeShop() = QStringLiteral("KFC");
        b.chargeProject() = QStringLiteral("trip");
        b.chargeEquation() = QStringLiteral("10+5");
    });
    // Without the ledger's tree the category keeps the name the charge stores.
    EXPECT_EQ(ChargeExt::toText(english, std::nullopt, nullptr, false), QStringLiteral("at KFC for trip expense 早饭-15\r\n#Expression: 10+5 = 15.00"));
}

TEST_F(ChargeItemTest, TimeValueTextDropsMidnight) {
    const auto atMidnight = breakfast([](auto& b) {
        // Midnight is set in the device's zone and then stored as UTC, because the text is made
        // from local time. A fixed UTC midnight would pass only on devices running at UTC.
        b.chargeUTCTime() = QDateTime(QDate(2024, 5, 2), QTime(0, 0), Qt::LocalTime).toUTC();
    });
    EXPECT_EQ(ChargeExt::chargeTimeValueText(atMidnight), QStringLiteral("2024/05/02"));
    const auto atNoon = breakfast([](auto& b) {
        b.chargeUTCTime() = QDateTime(QDate(2024, 5, 2), QTime(12, 5, 30), Qt::LocalTime).toUTC();
    });
    // Seconds are cut off and not rounded: 12:05:30 reads 12:05.
    EXPECT_EQ(ChargeExt::chargeTimeValueText(atNoon), QStringLiteral("2024/05/02 12:05"));
}

TEST_F(ChargeItemTest, CsvHeaderAndRowCellsStandInTheSameOrder) {
    TestRoom room(12);
    room.categories = sampleCategories();
    room.detail = sampleDetail(false, "CNY");
    // The amounts have different numbers of decimals to show the rule of each cell: 12.5 becomes
    // 12.50, the foreign 100 becomes 100.0, and the rate 7.1234 becomes 7.123.
    const auto item = breakfast([](ChatMessageChargeItemBuilder& b) {
        b.chargeMoney() = money("12.5");
        b.chargeEquation() = QStringLiteral("10+2.5");
        b.chargeMembers() = ImmutableList<qint64>{7};
        b.chargeShop() = QStringLiteral("shop");
        b.chargeDesc() = QStringLiteral("memo");
        b.chargeLocation() = location(true);
        b.foreignCurrency().code() = QStringLiteral("USD");
        b.foreignCurrency().money() = money("100");
        b.foreignCurrency().rate() = money("7.1234");
        b.foreignCurrency().equation() = QStringLiteral("50*2");
    });
    // Column 6 is the ledger's currency, column 7 the expression.
    EXPECT_EQ(ChargeExt::getCsvNames(), (QStringList{"交易类型", "收支时间", "一级分类", "记账分类", "金额", "货币", "算式", "成员",
                                               "商家", "项目", "备注", "位置", "货币", "货币金额", "货币汇率", "货币算式"}));
    const QList<ChatMember> members{ChatMember([](auto& b) { b.memberId() = 7; b.name() = QStringLiteral("Alice"); })};
    // The currency texts come from the currency table.
    const QString ledgerCurrency = ChatCurrencyExtension::toText(ChargeCurrencyExtension::create(QStringLiteral("CNY")));
    const QString foreignName = ChatCurrencyExtension::toName(ChargeCurrencyExtension::create(QStringLiteral("USD")));
    // Header and row are matched by position only, so a column must be added to both at the same
    // place. The amount has no minus sign here because the kind has its own cell, the unset
    // project leaves an empty cell, and the location includes the country.
    EXPECT_EQ(ChargeExt::toCsvRow(item, room, members),
              (QStringList{"支出", "2024/05/02 00:30:00", "餐饮", "早餐", "12.50", ledgerCurrency, "10+2.5", "Alice", "shop",
                           "", "memo", "中国杭州文三路", foreignName, "100.0", "7.123", "50*2"}));

    const auto plain = charge(utc(2024, 5, 1), ChargeKind::income, "-3.456");
    const QStringList row = ChargeExt::toCsvRow(plain, room, std::nullopt);
    EXPECT_EQ(row[2], QString());  // no category, so no parent
    // The amount is rounded to two decimals, and a sign stored with the charge is kept even for an
    // income.
    EXPECT_EQ(row[4], QStringLiteral("-3.46"));
    // Without a foreign currency its four cells are still written, empty, so the row keeps its
    // sixteen cells.
    EXPECT_EQ(row.mid(12), (QStringList{"", "", "", ""}));

    useLanguage("en");
    EXPECT_EQ(ChargeExt::getCsvNames(),
              (QStringList{"Charge Kind", "Charge Time", "1stCategory", "Category", "Money", "Currency", "Expression",
                           "Member", "Shop", "Project", "Memo", "Location", "Currency", "Currency Money",
                           "Currency Exchange rate", "Currency Expression"}));
    // The category cells hold the names the ledger stores, in either language.
    const QStringList english = ChargeExt::toCsvRow(item, room, members);
    EXPECT_EQ(english.mid(0, 4), (QStringList{"Expense", "2024/05/02 00:30:00", "餐饮", "早餐"}));
    // A category the tree does not hold: the name the charge carries, and no parent.
    const QStringList unknown =
        ChargeExt::toCsvRow(item.rebuild([](auto& b) { b.categoryKey() = QStringLiteral("expense_gone_x"); }), room, members);
    EXPECT_EQ(unknown.mid(2, 2), (QStringList{"", "早饭"}));
}

// At least one decimal is kept, so 100 gains a zero, while the trailing zero of 12.50 is dropped.
// The foreign amount in the CSV row has the same form.
TEST_F(ChargeItemTest, DecimalNumberTextKeepsOneDecimal) {
    EXPECT_EQ(decimalNumberText(money("100")), QStringLiteral("100.0"));
    EXPECT_EQ(decimalNumberText(money("12.50")), QStringLiteral("12.5"));
    EXPECT_EQ(decimalNumberText(money("-0.1")), QStringLiteral("-0.1"));
}

}  // namespace
