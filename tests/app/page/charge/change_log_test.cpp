/*
 * Checks how a charge's change log is built, from the server's updates to what a reader sees.
 * Updates become entries, two neighbouring versions of a charge are compared into rows of
 * differing keys, and each row's raw JSON is turned into a typed value with a label. The JSON type
 * keeps insertion order, which the checks on row order depend on. Display texts are expected in
 * Chinese unless a test switches the language.
 */
#include "app/page/charge/change_log/charge_change_log_diff.h"
#include "tests/app/core/network_api/family_fixture.h"

#include <gtest/gtest.h>

namespace {

using LogJson = nlohmann::ordered_json;

class ChangeLogDiffTest : public FamilyFixture {};

// This helper and the two below fill only the part that belongs to their kind and leave the others
// empty, so comparing with them also shows that no stray part was set.
ChangeLogValue textValue(const char* text) {
    return ChangeLogValue{ChangeLogValue::Kind::text, QString::fromUtf8(text), {}, {}};
}
ChangeLogValue membersValue(QList<qint64> ids) {
    return ChangeLogValue{ChangeLogValue::Kind::members, {}, std::move(ids), {}};
}
ChangeLogValue imagesValue(QStringList urls) {
    return ChangeLogValue{ChangeLogValue::Kind::images, {}, {}, std::move(urls)};
}
// The default value, expected wherever a field is empty or cannot be read as its kind.
const ChangeLogValue nothing{};

// Keeps the order of the rows, so comparing the result checks the sequence as well as the set of
// keys.
QStringList rowKeys(const QList<ChangeLogRow>& rows) {
    QStringList keys;
    for (const ChangeLogRow& row : rows) {
        keys << row.key;
    }
    return keys;
}

TEST_F(ChangeLogDiffTest, RowsKeepOnlyTheFieldsThatDiffer) {
    struct Case {
        const char* name;
        LogJson item;
        LogJson next;
        QStringList keys;
    };
    // Values are compared by their text, so "12.5" equals 12.5. In the order case type and desc
    // come first, as in this version, although the next one lists them the other way round;
    // weather, found only there, follows.
    const Case cases[] = {
        {"money as number and as text", {{"money", 12.5}, {"desc", "lunch"}}, {{"money", "13"}, {"desc", "lunch"}},
         {"money"}},
        {"equal texts of different JSON kinds", {{"money", "12.5"}}, {{"money", 12.5}}, {}},
        {"category key and icon alone", {{"categoryKey", "a"}, {"iconId", 1}}, {{"categoryKey", "b"}, {"iconId", 2}},
         {}},
        {"a key only in the next version", {{"desc", "x"}}, {{"desc", "x"}, {"store", "Shop"}}, {"store"}},
        {"a key only in this version", {{"project", "P"}}, LogJson::object(), {"project"}},
        {"this version's order, then the next's", {{"type", 2}, {"desc", "a"}}, {{"weather", "晴"}, {"desc", "b"}, {"type", 1}},
         {"type", "desc", "weather"}},
        {"an entry without a charge", LogJson::object(), {{"desc", "x"}}, {"desc"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(rowKeys(ChargeChangeLog::rows(c.item, c.next)), c.keys) << c.name;
    }
}

// The row carries the key imageKeyList, but its two values are the picture records from
// imageVOList, which is why they resolve to addresses and not to k1 and k2.
TEST_F(ChangeLogDiffTest, PictureChangesCompareTheRecordsNotTheKeys) {
    const LogJson item = {{"imageKeyList", {"k1"}}, {"imageVOList", {{{"mediaUrl", "https://cdn/a.png"}}}}};
    // Holds both a small and a full picture; the small one, b240.png, is expected to win, while
    // the record above has only mediaUrl to fall back on.
    const LogJson next = {{"imageKeyList", {"k2"}}, {"imageVOList", {{{"image240Url", "https://cdn/b240.png"},
                                                                       {"mediaUrl", "https://cdn/b.png"}}}}};
    const auto rows = ChargeChangeLog::rows(item, next);
    // Stops here unless there is exactly one row, as rows[0] is read below.
    ASSERT_EQ(rowKeys(rows), QStringList{QStringLiteral("imageKeyList")});
    EXPECT_EQ(ChargeChangeLog::value(rows[0].key, rows[0].value), imagesValue({QStringLiteral("https://cdn/a.png")}));
    EXPECT_EQ(ChargeChangeLog::value(rows[0].key, rows[0].next), imagesValue({QStringLiteral("https://cdn/b240.png")}));
}

TEST_F(ChangeLogDiffTest, EachFieldKindShowsItsOwnWay) {
    struct Case {
        const char* key;
        LogJson value;
        ChangeLogValue shown;
    };
    // Amounts get two decimals whether they arrive as number or text. Member id 0 means nobody:
    // alone it gives nothing, and 7, 0, 9 shrinks to 7, 9. A location may be an object or JSON
    // text, and its coordinates are not shown. An object under a key without special handling,
    // such as weather, appears as compact JSON.
    const Case cases[] = {
        {"money", 12.5, textValue("12.50")},
        {"money", "13", textValue("13.00")},
        {"money", "a lot", nothing},
        {"type", 1, textValue("收入")},
        {"type", "2", textValue("支出")},
        {"type", "expense", textValue("支出")},
        {"type", 7, nothing},
        {"cashierId", 8, membersValue({8})},
        {"cashierId", 0, nothing},
        {"cashierId", nullptr, nothing},
        {"memIds", {7, 0, 9}, membersValue({7, 9})},
        {"memIds", LogJson::array(), nothing},
        {"imageKeyList", LogJson::array(), nothing},
        {"imageKeyList", {{{"image960Url", "https://cdn/960.png"}, {"image480Url", "https://cdn/480.png"}}},
         imagesValue({QStringLiteral("https://cdn/480.png")})},
        {"location", {{"country", "中国"}, {"city", "北京市"}, {"latitude", 39.9}, {"longitude", 116.4}},
         textValue("中国北京市")},
        {"location", R"({"city":"上海市"})", textValue("上海市")},
        {"location", 5, nothing},
        {"foreignCurrency", "not a currency", nothing},
        {"weather", {{"text", "晴"}}, textValue(R"({"text":"晴"})")},
        {"desc", "早餐", textValue("早餐")},
        {"desc", nullptr, nothing},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChargeChangeLog::value(QString::fromLatin1(c.key), c.value), c.shown)
            << c.key << " " << c.value.dump();
    }
}

TEST_F(ChangeLogDiffTest, LabelsInBothLanguages) {
    struct Case {
        const char* key;
        std::optional<ChargeKind> kind;
        const char* zh;
        const char* en;
    };
    // Only cashierId is tried with a kind, since its label depends on it: payer for an expense,
    // receiver for income. A key without a label, like weather, is shown as it is in both
    // languages.
    const Case cases[] = {
        {"itemDate", std::nullopt, "收支时间", "Charge Time"},
        {"money", std::nullopt, "金额", "Money"},
        {"foreignCurrency", std::nullopt, "账本币种", "Account Currency"},
        {"cashierId", ChargeKind::expense, "付款人", "Payer"},
        {"cashierId", ChargeKind::income, "收款人", "Receiver"},
        {"store", std::nullopt, "商家", "Shop"},
        {"weather", std::nullopt, "weather", "weather"},
    };
    for (const Case& c : cases) {
        // Set again on each pass, because the previous one ended in English.
        useLanguage("zh");
        EXPECT_EQ(ChargeChangeLog::label(QString::fromLatin1(c.key), c.kind), QString::fromUtf8(c.zh)) << c.key;
        useLanguage("en");
        EXPECT_EQ(ChargeChangeLog::label(QString::fromLatin1(c.key), c.kind), QString::fromUtf8(c.en)) << c.key;
    }
}

TEST_F(ChangeLogDiffTest, EntriesReadTheChangedChargeAndTheServerTime) {
    // The charge sits several levels down, under loadData, updateMessage, loadData and
    // accountingItem. The second update has neither an id nor a charge.
    const auto logs = ChatResponseSend::fromMap(LogJson::parse(R"({"updates":[
        {"msgId":31,"memId":7,"serverDate":"2024/07/01 20:30:05","loadData":{"updateMessage":{"loadData":
          {"accountingItem":{"type":2,"money":13,"imageKeyList":[]}}}}},
        {"memId":8,"serverDate":"2024/06/30 08:00:00"}]})")).updates().value();
    const auto entries = ChargeChangeLog::entries(logs);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].msgId, 31);
    EXPECT_EQ(entries[0].memId, 7);
    // The server's 20:30:05 is read as eight hours ahead of UTC, giving 12:30:05; converting
    // before comparing keeps the check independent of the machine's time zone.
    EXPECT_EQ(entries[0].localTime.toUTC(), QDateTime(QDate(2024, 7, 1), QTime(12, 30, 5), Qt::UTC));
    // The integer 13 is written in floating form, unlike the two decimals used for display.
    EXPECT_EQ(ChargeChangeLog::textOf(entries[0].item["money"]), QStringLiteral("13.0"));
    // An incomplete update still yields an entry, with no id and an empty item, so the entries
    // stay in step with the updates.
    EXPECT_FALSE(entries[1].msgId.has_value());
    EXPECT_TRUE(entries[1].item.empty());
}

}  // namespace
