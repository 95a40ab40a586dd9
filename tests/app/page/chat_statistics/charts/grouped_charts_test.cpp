// The grouped sections over ledger 12 of the state fixture (Alice 7, Bob 8, Carl 9 removed; USD
// here): when a section shows, its pie's shares, colours and names, its table, and what a tap
// reports.

#include "app/page/chat_statistics/charts/chart_section_frame.h"
#include "app/page/chat_statistics/charts/chat_room_charts_grouped.h"

#include "app/core/network_api/charge/charge_currency.h"
#include "common/ui/views/empty_view.h"
#include "tests/app/page/chat_statistics/charts/charts_fixture.h"

#include <QTest>

namespace {

// The optional is the form in which a chart spec takes the rows of each kind, so the result can be
// passed as either side; the tests pass std::nullopt for a kind that has no rows.
template <typename Row>
std::optional<ImmutableList<Row>> someRows(std::initializer_list<Row> rows) {
    return chartRows(rows);
}

// Reads the names from a finished spec, in row order. They have been worked out from the ledger or
// a formatter by then, so they can differ from the names given to the row helpers.
QStringList namesOf(const GroupedChartRows& rows) {
    QStringList names;
    for (const GroupedChartRow& row : *rows) {
        names << row.name;
    }
    return names;
}

class GroupedChartsTest : public StateTest {
protected:
    // The ledger has its currency and category tree before a test builds a spec, since the specs
    // read names, pictures and the currency title from it.
    void SetUp() override {
        StateTest::SetUp();
        ledger = room(12);
        ledger->setFamilyDetail(stateDetail(12, Json{{"currency", "USD"}}));
        ledger->setCategories(stateCategories());
    }
    // Handed to the specs as a shared pointer; some tests pass nullptr in its place to check the
    // names when there is no ledger.
    std::shared_ptr<ChatRoom> ledger;
};

// The rows are counted for each kind apart: two rows of income alone are enough to show a section,
// while one row of each kind is not.
TEST_F(GroupedChartsTest, ShownOnlyWithTwoRowsOfOneKind) {
    const auto one = someRows({chartCategory("expense_food", "餐饮", "1", "10", 1)});
    const auto two = someRows({chartCategory("expense_food", "餐饮", "0.5", "10", 1), chartCategory("expense_x", "X", "0.5", "10", 1)});
    EXPECT_FALSE(ChatRoomChartsGrouped::isShown(categoryChartSpec("t", one, std::nullopt, ledger)));
    // One expense row and one income row make two in all, yet the section stays hidden.
    EXPECT_FALSE(ChatRoomChartsGrouped::isShown(categoryChartSpec("t", one, one, ledger)));
    EXPECT_TRUE(ChatRoomChartsGrouped::isShown(categoryChartSpec("t", std::nullopt, two, ledger)));

    // A hidden section builds no frame and takes no height, so frame() must be checked for null
    // before it is used.
    ChatRoomChartsGrouped hidden(categoryChartSpec("t", one, std::nullopt, ledger), {});
    EXPECT_EQ(hidden.frame(), nullptr);
    EXPECT_EQ(hidden.height(), 0);

    // Switching to a kind without rows: the large placeholder in category sections, the pie's
    // small one elsewhere.
    ChatRoomChartsCategory categories("t", two, std::nullopt, ledger, std::nullopt, {});
    ASSERT_NE(categories.frame(), nullptr);
    // The cast tells which view the frame holds at the moment: a pie first, since the expense rows
    // are there.
    EXPECT_NE(dynamic_cast<DataChartPieView*>(categories.frame()->body()), nullptr);
    categories.setKind(ChargeKind::income);
    // The body is fetched again after each change of kind or mode, because the view in the frame
    // is then another one.
    auto* large = dynamic_cast<EmptyView*>(categories.frame()->body());
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(large->imageSize(), QSize(160, 164));

    // Two expense rows are needed here for the section to have a frame at all; the income side is
    // left out, so switching to it leads to the placeholder.
    const auto members = someRows({chartMember(7, "0.5", "1"), chartMember(8, "0.5", "1")});
    ChatRoomChartsMember byMember("m", members, std::nullopt, ledger, true, {}, {});
    byMember.setKind(ChargeKind::income);
    auto* small = dynamic_cast<EmptyView*>(byMember.frame()->body());
    ASSERT_NE(small, nullptr);
    EXPECT_EQ(small->imageSize(), QSize(145, 124));
    // The table mode has a placeholder of its own for a kind without rows: still an EmptyView, but
    // with text only.
    byMember.frame()->toggleMode();
    auto* text = dynamic_cast<EmptyView*>(byMember.frame()->body());
    ASSERT_NE(text, nullptr);
    EXPECT_FALSE(text->showsImage());
}

TEST_F(GroupedChartsTest, PieSharesColoursAndPictures) {
    // With money the shares are the server's ratios; the colours follow the rows' places.
    const GroupedChartSpec spec = categoryChartSpec(
        "t",
        someRows({chartCategory("expense_food_breakfast", "早餐x", "0.25", "25", 1), chartCategory("expense_other", "", "0.75", "75", 3),
                chartCategory("", "", "0", "0", 0)}),
        std::nullopt, ledger);
    // The third row has neither money nor share and still gets an item, so the items match the
    // rows one to one and an index means the same in both.
    QList<DataChartPieItem> items = ChatRoomChartsGrouped::pieItems(*spec.expense);
    ASSERT_EQ(items.size(), 3);
    EXPECT_DOUBLE_EQ(items[0].share, 0.25);
    EXPECT_DOUBLE_EQ(items[1].share, 0.75);
    EXPECT_DOUBLE_EQ(items[0].money, 25);
    EXPECT_EQ(items[0].colour, QColor(0xFF8C00));
    EXPECT_EQ(items[1].colour, QColor(0x00CED1));
    // A row of share 0 uses up a colour too: the colour goes by index, not by the rows that can be
    // seen in the pie.
    EXPECT_EQ(items[2].colour, QColor(0xFFFAF0));
    // Names: the ledger's tree, else the row's, else read from the key; pictures: the tree's, else the bag.
    EXPECT_EQ(namesOf(spec.expense), QStringList({"早餐", "other", ""}));
    // The tree knows the breakfast key, so its name replaces the row's "早餐x" and its picture is
    // used. The key expense_other with an empty name gives "other" and the bag.
    EXPECT_EQ(items[0].icon, QStringLiteral("https://127.0.0.1:9/breakfast.png"));
    EXPECT_EQ(items[1].icon, QStringLiteral("assets/charge_icons/money_bag.png"));

    // Without money in the range the shares are the counts over all counts.
    const GroupedChartSpec counted = categoryChartSpec(
        "t", someRows({chartCategory("a", "A", "0", "0", 1), chartCategory("b", "B", "0", "0", 3)}), std::nullopt, nullptr);
    items = ChatRoomChartsGrouped::pieItems(*counted.expense);
    // Both ratios and both sums are 0 here, so the counts 1 and 3 out of 4 give 0.25 and 0.75.
    EXPECT_DOUBLE_EQ(items[0].share, 0.25);
    EXPECT_DOUBLE_EQ(items[1].share, 0.75);
    EXPECT_EQ(namesOf(counted.expense), QStringList({"A", "B"}));  // no ledger: the rows' names
}

// The four rows cover the cases of a member id: 0, one the ledger knows, none at all, and 42,
// which the ledger lacks and which is shown as its number.
TEST_F(GroupedChartsTest, MemberNamesByShowAllFlag) {
    const auto rows = someRows({chartMember(0, "0.5", "1"), chartMember(8, "0.25", "1"), chartMember(std::nullopt, "0.25", "1"),
                              chartMember(42, "0", "0")});
    const GroupedChartSpec all = memberChartSpec("m", rows, std::nullopt, ledger, true);
    // The flag chooses the word for id 0 and for a missing id alike: everyone when true, none when
    // false. Bob and 42 are the same under both.
    EXPECT_EQ(namesOf(all.expense), QStringList({"所有人", "Bob", "所有人", "42"}));
    const GroupedChartSpec none = memberChartSpec("m", rows, std::nullopt, ledger, false);
    EXPECT_EQ(namesOf(none.expense), QStringList({"无", "Bob", "无", "42"}));
    const QList<DataChartPieItem> items = ChatRoomChartsGrouped::pieItems(*all.expense);
    EXPECT_EQ(items[0].icon, QStringLiteral("assets/images/adult_icon.png"));  // no member 0
    // Id 0 and a missing id share a name but not a picture, so the two cases must be kept apart
    // when icons are chosen.
    EXPECT_EQ(items[2].icon, QStringLiteral("assets/images/family_members.png"));
    EXPECT_EQ(namesOf(memberChartSpec("m", rows, std::nullopt, nullptr, true).expense),
              QStringList({"", "", "", ""}));  // no ledger: no names

    useLanguage("en");
    // The spec is built anew after the language changes, and its first name is then the English
    // word.
    EXPECT_EQ(namesOf(memberChartSpec("m", rows, std::nullopt, ledger, false).expense).first(), QStringLiteral("none"));
}

TEST_F(GroupedChartsTest, TextFieldAndLocationNamesInChartAndTable) {
    const auto currencies = someRows({chartField(QString(), "3"), chartField(QStringLiteral("eur"), "4")});
    // A lambda cannot capture a member by its plain name, so a local copy is made; captured by
    // value, it keeps the ledger alive as long as the formatter.
    std::shared_ptr<ChatRoom> room = ledger;
    const GroupedChartSpec currency = textFieldChartSpec(
        "c", currencies, std::nullopt, [room](const ChartRowMap& row, const QString& f, const ChartRowMap& value) {
            return currencyTitleFormatter(room.get(), row, f, value);
        });
    const QStringList names = namesOf(currency.expense);
    EXPECT_EQ(names[0], ChatCurrencyExtension::toTextSymbol(ledger->currency()));  // an empty code: the ledger's
    EXPECT_TRUE(names[0].contains(QStringLiteral("$"))) << names[0].toStdString();
    // The row holds "eur" in small letters and must get the same title as the code "EUR".
    EXPECT_EQ(names[1], ChatCurrencyExtension::toTextSymbol(ChargeCurrencyExtension::create(QStringLiteral("EUR"))));

    const GroupedChartSpec shops = textFieldChartSpec("s", someRows({chartField(std::nullopt, "1"), chartField(QStringLiteral("便利店"), "1")}),
                                                      std::nullopt);
    // No formatter is passed, so a missing shop gets the default "not set" text and a given one is
    // shown as it is.
    EXPECT_EQ(namesOf(shops.expense), QStringList({"未设置", "便利店"}));

    const GroupedChartSpec places = locationChartSpec(
        "l", someRows({chartPlace(std::nullopt), chartPlace(QStringLiteral("中国||广东省||深圳市")), chartPlace(QStringLiteral("||||"))}),
        std::nullopt);
    const QStringList placeNames = namesOf(places.expense);
    // A place is one text with its parts joined by "||". The text "||||" has three empty parts and
    // is named like a missing place.
    EXPECT_EQ(placeNames[0], QStringLiteral("无位置"));
    EXPECT_EQ(placeNames[2], QStringLiteral("无位置"));
    EXPECT_TRUE(placeNames[1].contains(QStringLiteral("深圳"))) << placeNames[1].toStdString();
    EXPECT_FALSE(placeNames[1].contains(QStringLiteral("中国")));
    ChatRoomChartsGrouped section(places, {});
    section.frame()->toggleMode();
    auto* table = dynamic_cast<DataTableView*>(section.frame()->body());
    ASSERT_NE(table, nullptr);
    // The row name worked out for the chart appears in the table too, followed by the count, the
    // money and the share as a percentage.
    EXPECT_EQ(table->cells(0), QStringList({"无位置", "1", "5.00", "50.00%"}));
    EXPECT_EQ(table->columns().titles.first(), QStringLiteral("位置"));
}

TEST_F(GroupedChartsTest, TapsReportTheShownKindAndTheRow) {
    // Collects the reports of the pie and the table in one list, in the order of the clicks.
    QList<std::pair<QList<ChargeKind>, int>> taps;
    const auto rows = someRows({chartMember(7, "0.5", "1"), chartMember(8, "0.5", "1")});
    // Only the income side has rows, so the section must be switched to income before its body is
    // a pie that can be clicked.
    ChatRoomChartsGrouped section(memberChartSpec("m", std::nullopt, rows, ledger, true),
                                  [&](const QList<ChargeKind>& kinds, int index) { taps.append({kinds, index}); });
    section.resize(700, 600);
    section.setKind(ChargeKind::income);
    auto* pie = dynamic_cast<DataChartPieView*>(section.frame()->body());
    ASSERT_NE(pie, nullptr);
    // The section is not shown in this test, so the width is set by hand before the legend's place
    // is read.
    pie->resize(700, pie->height());
    const QRectF legend = pie->legendRect();
    // One and a half row heights below the legend's top is the middle of its second row, which
    // should report index 1.
    QTest::mouseClick(pie, Qt::LeftButton, Qt::NoModifier,
                      QPoint(static_cast<int>(legend.center().x()),
                             static_cast<int>(legend.top() + DataChartPieView::kLegendRowHeight * 1.5)));
    section.frame()->toggleMode();
    auto* table = dynamic_cast<DataTableView*>(section.frame()->body());
    ASSERT_NE(table, nullptr);
    table->resize(600, table->height());
    EXPECT_EQ(table->cells(1).first(), QStringLiteral("Bob"));
    // The first table row is clicked this time, so its index 0 differs from the pie's 1 and the
    // two reports cannot be mixed up.
    QTest::mouseClick(table, Qt::LeftButton, Qt::NoModifier, table->cellRect(0, 0).center().toPoint());
    ASSERT_EQ(taps.size(), 2);
    EXPECT_EQ(taps[0].first, QList<ChargeKind>({ChargeKind::income}));
    EXPECT_EQ(taps[0].second, 1);
    EXPECT_EQ(taps[1].second, 0);

    // Without a callback nothing is a link.
    ChatRoomChartsGrouped inert(memberChartSpec("m", rows, std::nullopt, ledger, true), {});
    inert.frame()->toggleMode();
    auto* plain = dynamic_cast<DataTableView*>(inert.frame()->body());
    ASSERT_NE(plain, nullptr);
    plain->resize(600, plain->height());
    QTest::mouseClick(plain, Qt::LeftButton, Qt::NoModifier, plain->cellRect(0, 0).center().toPoint());
    // The count is still the two from the section above, so the click on this table reported
    // nothing.
    EXPECT_EQ(taps.size(), 2);
}

}  // namespace
