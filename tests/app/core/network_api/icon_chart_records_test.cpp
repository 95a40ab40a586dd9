/*
 * Checks the icon catalogue, the upload answers and the chart records as they are read from JSON
 * and written back. A recurring theme is the difference between an absent value and an empty one,
 * which some records keep apart and others merge. The icon tests share one catalogue, parsed once
 * and never changed. The chart part also covers splitting a location text into its parts and the
 * error raised for a badly typed field.
 */
#include "app/core/network_api/charge_overview_response_charts.h"
#include "app/core/network_api/common_response_icon_list.h"
#include "app/core/network_api/common_response_image_upload.h"

#include <gtest/gtest.h>

namespace {

using Json = nlohmann::ordered_json;
using Icons = CommonResponseIconListExtension;

// Parsed on first use and shared by the tests through a const reference. The data holds the
// awkward cases on purpose: an icon without an id, the id 2 in two kinds, and a kind without any
// icon list.
const CommonResponseIconList& catalogue() {
    static const auto icons = CommonResponseIconList::fromJson(R"({"list":[
        {"kindName":"food","iconDetailVOList":[{"iconUrl":"https://i/no-id.png"},
                                               {"iconId":1,"iconUrl":"https://i/1.png"},
                                               {"iconId":2,"iconUrl":"https://i/2a.png"}]},
        {"kindName":"empty"},
        {"kindName":"car","iconDetailVOList":[{"iconId":2,"iconUrl":"https://i/2b.png"},
                                              {"iconId":3,"iconUrl":"https://i/3.png"}]}]})");
    return icons;
}

// Looks an icon up across all kinds. The absent id must find nothing even though the first icon
// has no id either: two absent ids do not count as a match.
TEST(CommonResponseIconList, FindById) {
    const struct {
        std::optional<qint64> id;
        std::optional<QString> url;
    } cases[] = {
        {std::nullopt, std::nullopt},
        {0, std::nullopt},
        {-1, std::nullopt},
        {1, QStringLiteral("https://i/1.png")},
        {2, QStringLiteral("https://i/2a.png")},  // shared id: first kind wins
        {3, QStringLiteral("https://i/3.png")},
        {4, std::nullopt},
    };
    for (const auto& c : cases) {
        // The -99 only labels the absent id in a failure message; it is not among the ids tried,
        // so it cannot be confused with 0 or -1.
        EXPECT_EQ(Icons::findById(catalogue(), c.id), c.url) << c.id.value_or(-99);
    }
    // A catalogue without any list is searched like an empty one and does not fail.
    EXPECT_EQ(Icons::findById(CommonResponseIconList(), 1), std::nullopt);
    // A kind without icons reads with an empty list.
    EXPECT_TRUE(catalogue().list()->at(1).iconDetailVOList().isEmpty());
}

TEST(CommonResponseIconList, CreateEmptinessAndRequiredFields) {
    const auto absent = Icons::create(std::nullopt);
    EXPECT_FALSE(absent.list().has_value());
    // An absent list stays out of the JSON altogether.
    EXPECT_EQ(absent.toJson(), QStringLiteral("{}"));
    EXPECT_TRUE(Icons::isEmpty(absent));
    EXPECT_TRUE(Icons::isEmpty(Icons::create(ImmutableList<CommonResponseIconKind>())));
    EXPECT_TRUE(Icons::isNotEmpty(Icons::create(*catalogue().list())));

    // An icon needs its iconUrl, and a kind, in the next check, its kindName.
    EXPECT_THROW(CommonResponseIconItem::fromJson(R"({"iconId":1})"), DeserializationError);
    EXPECT_THROW(CommonResponseIconKind::fromJson(R"({"iconDetailVOList":[]})"), DeserializationError);
    // Unlike the outer list, a missing iconDetailVOList is not kept as absent: it becomes an empty
    // list and is written out as one.
    EXPECT_EQ(CommonResponseIconKind::fromJson(R"({"kindName":"k"})").toJson(),
              QStringLiteral(R"({"kindName":"k","iconDetailVOList":[]})"));

    // Stored and read back in the same shape.
    EXPECT_EQ(CommonResponseIconList::fromCache(catalogue().toJson()), catalogue());
    // A stored value of the wrong shape gives no catalogue instead of throwing, unlike fromJson
    // above.
    EXPECT_EQ(CommonResponseIconList::fromCache(Json(5)), std::nullopt);
}

TEST(CommonResponseUploads, EmptyAnswersReadWithEverythingAbsent) {
    EXPECT_EQ(CommonResponseImageUpload::fromJson("{}"), CommonResponseImageUpload());
    EXPECT_EQ(CommonResponseVideoUpload::fromJson("{}"), CommonResponseVideoUpload());
    const auto image = CommonResponseImageUpload::fromJson(R"({"imageUrl":"https://i/a.jpg","thumbKey240Url":"t"})");
    EXPECT_EQ(image.imageUrl(), QStringLiteral("https://i/a.jpg"));
    EXPECT_FALSE(image.thumbKey480Url().has_value());
}

// The text is split at each double bar into country, province and city in that order, and a fourth
// part is dropped. Parts are not trimmed. A text whose parts are all empty gives no location at
// all, so four bars in a row count as nothing.
TEST(ParseChartsLocationText, PartsInOrder) {
    const struct {
        std::optional<QString> text;
        bool present;
        std::optional<QString> country, province, city;
    } cases[] = {
        {std::nullopt, false, {}, {}, {}},
        {QString(), false, {}, {}, {}},
        {QStringLiteral("||||"), false, {}, {}, {}},
        {QStringLiteral("中国||浙江||杭州"), true, QStringLiteral("中国"), QStringLiteral("浙江"), QStringLiteral("杭州")},
        {QStringLiteral("中国||浙江||杭州||西湖"), true, QStringLiteral("中国"), QStringLiteral("浙江"),
         QStringLiteral("杭州")},
        {QStringLiteral("Japan"), true, QStringLiteral("Japan"), std::nullopt, std::nullopt},
        {QStringLiteral("||浙江||"), true, QString(""), QStringLiteral("浙江"), QString("")},
        {QStringLiteral(" a || b"), true, QStringLiteral(" a "), QStringLiteral(" b"), std::nullopt},
    };
    for (const auto& c : cases) {
        const auto location = parseChartsLocationText(c.text);
        const std::string label = c.text.value_or(QStringLiteral("<null>")).toStdString();
        // Has to stop the test on a mismatch, since the checks below look inside the location.
        ASSERT_EQ(location.has_value(), c.present) << label;
        if (!location) {
            continue;
        }
        // An absent part differs from an empty one: "Japan" has no province, while bars with
        // nothing before them give an empty country.
        EXPECT_EQ(location->country(), c.country) << label;
        EXPECT_EQ(location->province(), c.province) << label;
        EXPECT_EQ(location->city(), c.city) << label;
        // The text fills only the first three fields; the finer ones stay absent.
        EXPECT_FALSE(location->latitude() || location->district() || location->street() || location->nearby());
    }
    const ChargeOverviewResponseChartsLocation row([](auto& b) { b.location() = QStringLiteral("A||B||C"); });
    EXPECT_EQ(ChargeOverviewResponseChartsLocationExtension::locationResult(row)->city(), QStringLiteral("C"));
}

TEST(ChargeOverviewResponseCharts, AbsentAndEmptyListsStayApart) {
    const auto empty = ChargeOverviewResponseCharts::fromJson("{}");
    EXPECT_EQ(empty.toJson(), QStringLiteral("{}"));
    EXPECT_FALSE(empty.byDayList() || empty.byCurrencyInList() || empty.byLocationOutList());

    // The unknown key extra is dropped on reading, and a whole-number ratio is accepted as a
    // decimal. When written back, the ratio 1 becomes 1.0 and the keys follow the record's order,
    // with ratio ahead of memId.
    const auto charts = ChargeOverviewResponseCharts::fromJson(
        R"({"byDayList":[],"extra":1,"byMemberInList":[{"memId":-1,"ratio":1,"totalMoney":12.5,"rowCount":2}]})");
    ASSERT_TRUE(charts.byDayList().has_value());
    EXPECT_TRUE(charts.byDayList()->isEmpty());
    EXPECT_EQ(charts.byMemberInList()->first().ratio(), Decimal(1));
    EXPECT_EQ(charts.toJson(),
              QStringLiteral(R"({"byDayList":[],"byMemberInList":[{"ratio":1.0,"totalMoney":12.5,"memId":-1,"rowCount":2}]})"));

    // The message is checked too, so a plain throw assertion would not do. The bad memId sits in a
    // nested record, yet the error has to name the outer type being read.
    try {
        ChargeOverviewResponseCharts::fromJson(R"({"byMemberOutList":[{"memId":1.5}]})");
        FAIL() << "read a fractional member id";
    } catch (const DeserializationError& e) {
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("Deserializing to 'ChargeOverviewResponseCharts' failed due to: ")))
            << e.what();
    }
}

}  // namespace
