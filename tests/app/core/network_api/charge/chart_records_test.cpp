/*
 * Checks two separate things: how a location text joined with "||" is split into country, province
 * and city, and how the chart lists pass through JSON. The location cases go straight into the
 * parser, and one more reaches it through a response row. The JSON cases read a document, look at
 * the typed lists and compare the text written back.
 */
#include "app/core/network_api/charge/charge_overview_response_charts.h"

#include <gtest/gtest.h>

namespace {

TEST(ParseChartsLocationText, PartsInOrder) {
    // A text made only of separators counts as no location. Once one part has text the location is
    // present, and blank parts before or after it are empty strings, while parts past the end of
    // the text are nullopt. A fourth part is ignored and spaces are kept.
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
        ASSERT_EQ(location.has_value(), c.present) << label;
        // Rows without a location end here, since the reads below would dereference an empty
        // optional.
        if (!location) {
            continue;
        }
        EXPECT_EQ(location->country(), c.country) << label;
        EXPECT_EQ(location->province(), c.province) << label;
        EXPECT_EQ(location->city(), c.city) << label;
        EXPECT_FALSE(location->latitude() || location->district() || location->street() || location->nearby());
    }
    // The row holds the joined text, and locationResult splits it, so "A||B||C" yields city "C".
    const ChargeOverviewResponseChartsLocation row([](auto& b) { b.location() = QStringLiteral("A||B||C"); });
    EXPECT_EQ(ChargeOverviewResponseChartsLocationExtension::locationResult(row)->city(), QStringLiteral("C"));
}

TEST(ChargeOverviewResponseCharts, AbsentAndEmptyListsStayApart) {
    const auto empty = ChargeOverviewResponseCharts::fromJson("{}");
    EXPECT_EQ(empty.toJson(), QStringLiteral("{}"));
    EXPECT_FALSE(empty.byDayList() || empty.byCurrencyInList() || empty.byLocationOutList());

    // The unknown key "extra" is dropped, the empty list survives as [], and the integer ratio 1
    // is written as 1.0. Keys come out in the record's order, not the input's, so memId moves
    // behind totalMoney.
    const auto charts = ChargeOverviewResponseCharts::fromJson(
        R"({"byDayList":[],"extra":1,"byMemberInList":[{"memId":-1,"ratio":1,"totalMoney":12.5,"rowCount":2}]})");
    ASSERT_TRUE(charts.byDayList().has_value());
    EXPECT_TRUE(charts.byDayList()->isEmpty());
    EXPECT_EQ(charts.byMemberInList()->first().ratio(), Decimal(1));
    EXPECT_EQ(charts.toJson(),
              QStringLiteral(R"({"byDayList":[],"byMemberInList":[{"ratio":1.0,"totalMoney":12.5,"memId":-1,"rowCount":2}]})"));

    try {
        ChargeOverviewResponseCharts::fromJson(R"({"byMemberOutList":[{"memId":1.5}]})");
        FAIL() << "read a fractional member id";
    } catch (const DeserializationError& e) {
        // The fault sits in a nested member row, yet the message must name the outermost type
        // being read.
        EXPECT_TRUE(QString::fromUtf8(e.what()).startsWith(
            QStringLiteral("Deserializing to 'ChargeOverviewResponseCharts' failed due to: ")))
            << e.what();
    }
}

}  // namespace
