// The grouped chart tables and the CSV export of a statistics range, against ledger 12 of the state
// fixture (members Alice 7 and Bob 8, CNY, 餐饮 > 早餐).

#include "app/page/chat_statistics/tables/charge_overview_csv.h"

#include "app/core/model/chat/chat_message_item.h"
#include "common/utils/files/csv_writer.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/app/core/room/state_fixture.h"
#include "tests/common/utils/media/fake_file_dialogs.h"

#include <QFile>

namespace {

using Row = ChargeOverviewResponseChartsMember;
using TextRow = ChargeOverviewResponseChartsTextField;
using CategoryRow = ChargeOverviewResponseChartsCategory;

// Dereferences the parse result without a check, so the text must be a valid decimal literal such
// as "12.5".
Money m(const char* text) {
    return *Money::parse(std::string_view(text));
}

// Builds one chart row for a member. The ratio is a fraction, so "0.5" is expected in the table as
// 50.00%. A memId of 0 belongs to no single member: the tests below expect 所有人 for it in the
// member table and 无 in the payer table.
Row member(qint64 memId, const char* total, const char* ratio, qint64 count) {
    return Row([&](ChargeOverviewResponseChartsMemberBuilder& b) {
        b.memId() = memId;
        b.totalMoney() = m(total);
        b.ratio() = m(ratio);
        b.rowCount() = count;
    });
}

// One expense that fills the cells the tests look at; the memo varies because the CSV quoting and
// the formula case depend on it.
ChatMessageItem breakfastMessage(const QString& memo) {
    const ChatMessageChargeItem charge([&](ChatMessageChargeItemBuilder& b) {
        b.chargeKind() = ChargeKind::expense;
        // Given in UTC late in the day, so the exported local time falls on the next date: 16:30
        // on 1 May is expected as 2024/05/02 00:30:00, eight hours on.
        b.chargeUTCTime() = QDateTime(QDate(2024, 5, 1), QTime(16, 30), Qt::UTC);
        b.categoryKey() = QStringLiteral("expense_food_breakfast");
        b.chargeMoney() = m("12.5");
        b.chargeEquation() = QStringLiteral("10+2.5");
        b.chargeMembers() = ImmutableList<qint64>{7, 8};
        b.chargeShop() = QStringLiteral("便利店");
        b.chargeDesc() = memo;
    });
    return ChatMessageItem([&](ChatMessageItemBuilder& b) {
        b.guid() = QStringLiteral("g-1");
        b.messageType() = ChatMessageType::charge;
        b.chargeItem() = charge;
        // The name differs on purpose from the ledger's name for member 7. The export must end
        // with Alice, which shows that the name is looked up by member id and not taken from the
        // message.
        b.creator() = ChatMember([](ChatMemberBuilder& c) {
            c.memberId() = 7;
            c.name() = QStringLiteral("old name");
        });
    });
}

class ChargeOverviewCsvTest : public StateTest {
protected:
    // The base class is set up first because room() and the state helpers belong to its fixture.
    // The detail and the categories must be in the ledger before any table is built, since member
    // and category names are resolved through it.
    void SetUp() override {
        StateTest::SetUp();
        ledger = room(12);
        ledger->setFamilyDetail(stateDetail());
        ledger->setCategories(stateCategories());
        source.familyName = QStringLiteral("家");
        source.rangeText = QStringLiteral("2024/03");
        // The source holds only the bare pointer; the shared pointer in the fixture keeps the room
        // alive while a test uses it.
        source.room = ledger.get();
    }

    // The rows from the first one whose first cell is `title` up to the next section's empty row.
    static CsvRows section(const CsvRows& rows, const QString& title) {
        CsvRows out;
        bool inside = false;
        for (const QStringList& row : rows) {
            if (inside && row.isEmpty()) {
                break;
            }
            if (inside) {
                out.append(row);
            }
            // Checked after the append, so the title row itself stays out and index 0 of the
            // result is the table's header. Only a row consisting of the title alone matches, and
            // a title that never appears gives an empty result.
            if (!inside && row == QStringList{title}) {
                inside = true;
            }
        }
        return out;
    }

    std::shared_ptr<ChatRoom> ledger;
    ChargeOverviewCsv::Source source;
};

TEST_F(ChargeOverviewCsvTest, SubjectAndFileName) {
    EXPECT_EQ(ChargeOverviewCsv::subjectList(source), QStringList({"家", "2024/03", "无过滤选项"}));
    const QDateTime at(QDate(2024, 3, 5), QTime(12, 30));
    // The three subject parts and the time are joined with underscores. The slash of 2024/03 is
    // dropped, giving 202403, and 5 March 2024 12:30 becomes 202403051230.
    EXPECT_EQ(ChargeOverviewCsv::subjectFileName(source, at), QStringLiteral("家_202403_无过滤选项_202403051230"));
    // The subject without a filter reads the same in English.
    useLanguage("en");
    EXPECT_EQ(ChargeOverviewCsv::subjectList(source), QStringList({"家", "2024/03", "无过滤选项"}));
    useLanguage("zh");
    source.filterText = QStringLiteral("成员: Alice");
    // A leading tab and a 300-character tail test both limits of the stem: the whitespace in front
    // has to go, and the whole must be cut to at most 120 characters.
    source.familyName = QStringLiteral("\ttrip ") + QString(300, QLatin1Char('x'));
    const QString stem = ChargeOverviewCsv::subjectFileName(source, at);
    EXPECT_LE(stem.size(), 120);
    EXPECT_TRUE(stem.startsWith(QStringLiteral("trip xxx")));
}

TEST_F(ChargeOverviewCsvTest, WithoutChartsTheChargesFollowTheSubject) {
    // The second message carries no charge, so it must not produce a row; that is why four rows
    // are expected and not five.
    source.chargeList = {breakfastMessage(QStringLiteral("he said \"hi\", ok")),
                         ChatMessageItem([](ChatMessageItemBuilder& b) { b.guid() = QStringLiteral("text"); })};
    const CsvRows rows = ChargeOverviewCsv::rows(source, false);
    ASSERT_EQ(rows.size(), 4);  // subject, empty line, header, the one charge
    EXPECT_TRUE(rows[1].isEmpty());
    EXPECT_EQ(rows[2].size(), 17);
    EXPECT_EQ(rows[2].last(), QStringLiteral("记账人"));
    // Compared as written text rather than as cells, so that the quoting is covered too.
    const QString line = CsvWriter::text({rows[3]});
    // The ledger's currency in column 6, the expression in column 7, as the header says.
    const QString currency = ChatCurrencyExtension::toText(ChargeCurrencyExtension::create(QStringLiteral("CNY")));
    // Counted from zero, so mid(4, 3) covers columns 5 to 7 of the header.
    EXPECT_EQ(rows[2].mid(4, 3), (QStringList{QStringLiteral("金额"), QStringLiteral("货币"), QStringLiteral("算式")}));
    EXPECT_TRUE(line.startsWith(QStringLiteral("支出,2024/05/02 00:30:00,餐饮,早餐,12.50,") + currency +
                                QStringLiteral(",10+2.5,")))
        << line.toStdString();
    // Cells holding a comma or a quote are quoted and inner quotes doubled. Members 7 and 8 become
    // "Alice, Bob" in one cell, and the empty cells between the memo and the recorder keep the row
    // at the header's 17 columns.
    EXPECT_TRUE(line.endsWith(QStringLiteral(",\"Alice, Bob\",便利店,,\"he said \"\"hi\"\", ok\",,,,,,Alice")))
        << line.toStdString();
}

TEST_F(ChargeOverviewCsvTest, ChartSectionsAndTheirTables) {
    // Each list holds the smallest row that shows one rule, and the income lists stay unset so
    // that their placeholder rows appear.
    source.charts = ChargeOverviewResponseCharts([](ChargeOverviewResponseChartsBuilder& b) {
        b.byDayList() = ImmutableList<ChargeOverviewResponseChartsDay>(
            {ChargeOverviewResponseChartsDay([](auto& d) {
                d.date() = QStringLiteral("2024-03-05");
                d.outTotalMoney() = m("1234.5");
                // Halves must round up on the decimal value: 1.005 becomes 1.01 and, below, 2.675
                // becomes 2.68. A binary double lies slightly under both and would give 1.00 and
                // 2.67.
                d.inTotalMoney() = m("1.005");
            })});
        b.byCategoryOutList() = ImmutableList<CategoryRow>({CategoryRow([](auto& c) {
            c.categoryKey() = QStringLiteral("expense_food_breakfast");
            // Must not reach the table: the ledger knows this key, so its own name 早餐 is expected.
            c.categoryName() = QStringLiteral("server name");
            c.totalMoney() = m("2.675");
            c.ratio() = m("0.1234");
            c.rowCount() = 3;
        })});
        b.byMemberOutList() = ImmutableList<Row>({member(0, "10", "0.5", 1), member(8, "10", "0.5", 2)});
        b.byCashierOutList() = ImmutableList<Row>({member(0, "4", "1", 1)});
        // An empty currency field stands for the ledger's own currency, so the table is expected
        // to show the CNY symbol.
        b.byCurrencyOutList() = ImmutableList<TextRow>({TextRow([](auto& t) {
            t.field() = QStringLiteral("");
            t.totalMoney() = m("7");
            t.rowCount() = 1;
        })});
        // Neither field nor ratio is set: the name falls back to 未设置 and the ratio to 0.00%.
        b.byStoreOutList() = ImmutableList<TextRow>({TextRow([](auto& t) {
            t.totalMoney() = m("7");
            t.rowCount() = 1;
        })});
        // The amount 99 occurs nowhere else, so a cell reading 99.00 would prove that this list
        // leaked into the export.
        b.byMemberByCashierOutList() = ImmutableList<Row>({member(8, "99", "1", 9)});
    });
    const CsvRows rows = ChargeOverviewCsv::rows(source, true);

    QStringList titles;
    // A title is a single cell right after an empty row. The placeholder 暂无内容 is a single cell
    // too, but it follows a header and so is not counted. Starting at 1 keeps i - 1 valid and
    // skips the subject row.
    for (qsizetype i = 1; i + 1 < rows.size(); ++i) {
        if (rows[i - 1].isEmpty() && rows[i].size() == 1) {
            titles << rows[i].first();
        }
    }
    // Sections without any data, such as 项目统计 and 位置统计, still have to appear, in this fixed order.
    EXPECT_EQ(titles, QStringList({"时段统计", "大类统计", "小类统计", "成员统计", "商家统计", "项目统计", "位置统计",
                                   "货币统计", "收付款人", "记账人统计"}));

    EXPECT_EQ(section(rows, "时段统计"),
              CsvRows({{"日期", "支出", "收入"}, {"2024-03-05", "1234.50", "1.01"}}));
    // Expense and income tables follow each other in one section with no empty row between them,
    // so section() returns both: rows 0 and 1 are the expense table, rows 2 and 3 the income one.
    const CsvRows categories = section(rows, "大类统计");
    EXPECT_EQ(categories[0], QStringList({"交易类型", "名称", "次数", "金额", "比例"}));
    EXPECT_EQ(categories[1], QStringList({"支出", "早餐", "3", "2.68", "12.34%"}));
    EXPECT_EQ(categories[2], QStringList({"交易类型", "名称", "次数", "金额", "比例"}));  // no income list
    EXPECT_EQ(categories[3], QStringList({"暂无内容"}));
    EXPECT_EQ(section(rows, "成员统计")[1], QStringList({"支出", "所有人", "1", "10.00", "50.00%"}));
    EXPECT_EQ(section(rows, "成员统计")[2], QStringList({"支出", "Bob", "2", "10.00", "50.00%"}));
    EXPECT_EQ(section(rows, "收付款人")[1], QStringList({"支出", "无", "1", "4.00", "100.00%"}));
    EXPECT_EQ(section(rows, "商家统计")[1], QStringList({"支出", "未设置", "1", "7.00", "0.00%"}));
    EXPECT_EQ(section(rows, "货币统计")[1][1],
              ChatCurrencyExtension::toTextSymbol(ChargeCurrencyExtension::create(QStringLiteral("CNY"))));
    for (const QStringList& row : rows) {
        EXPECT_FALSE(row.contains(QStringLiteral("99.00"))) << "the member-by-cashier lists are not exported";
    }

    // Titles and headers take the language at the time of the call, so the rows are built again
    // after the switch.
    useLanguage("en");
    EXPECT_EQ(section(ChargeOverviewCsv::rows(source, true), "Time Statistics")[0],
              QStringList({"Date", "Expense", "Income"}));
    EXPECT_EQ(chargeOverviewChartsLocationCsvTable(ChargeKind::income, std::nullopt)[1], QStringList({"empty view"}));
}

// A category has one name per language wherever it shows: the charge card and list row, the chart
// rows, the grouped tables (with its big category) and the CSV all take the ledger's name in the
// language shown; a key the ledger does not know keeps the server's name for it.
TEST_F(ChargeOverviewCsvTest, EveryPlaceNamesACategoryAsTheLedgerInTheLanguageShown) {
    struct Case {
        const char* language;
        QString big;
        QString small;
    };
    const std::vector<Case> cases{
        {"zh", QStringLiteral("餐饮"), QStringLiteral("早餐")},
        {"en", QStringLiteral("food"), QStringLiteral("breakfast")},
    };
    // The key and the server's name are given separately, so each case can show which of the two
    // decides the text.
    const auto categoryRow = [](const char* key, const char* serverName) {
        return CategoryRow([&](auto& c) {
            c.categoryKey() = QString::fromLatin1(key);
            c.categoryName() = QString::fromUtf8(serverName);
            c.totalMoney() = m("1");
            c.ratio() = m("1");
            c.rowCount() = 1;
        });
    };
    // The server's name here matches no expected text, so falling back to it by mistake would fail
    // in both languages.
    const CategoryRow known = categoryRow("expense_food_breakfast", "服务器名");
    // A system category outside the ledger's tree follows the language too; a name a member typed
    // (a custom key carries no word) stays as typed.
    const CategoryRow outside = categoryRow("expense_home_rent", "房租");
    const CategoryRow unknown = categoryRow("expense_home_c31", "房租");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        useLanguage(c.language);
        const ChatMessageItem message = breakfastMessage(QString());
        // The charge card, the statistics list and the export list.
        EXPECT_EQ(ChatMessageChargeItemExtension::getCategoryName(*message.chargeItem(), ledger.get()), c.small);
        // The pie, its legend and the charts' tables.
        const ChartRowMap row = known.toMap();
        EXPECT_EQ(chargeOverviewChartsCategoryFieldFormatter(ledger.get(), nullptr, false, row,
                                                             QStringLiteral("categoryName"), row["categoryName"]),
                  c.small);
        // With the flag true the big category is put in front, for example "food - breakfast".
        EXPECT_EQ(chargeOverviewChartsCategoryFieldFormatter(ledger.get(), nullptr, true, row,
                                                             QStringLiteral("categoryName"), row["categoryName"]),
                  c.big + QStringLiteral(" - ") + c.small);
        const ChartRowMap system = outside.toMap();
        // Only the English pass tells the sources apart: "rent" can come only from the key, while
        // in Chinese the expected text equals the server's name.
        EXPECT_EQ(chargeOverviewChartsCategoryFieldFormatter(ledger.get(), nullptr, false, system,
                                                             QStringLiteral("categoryName"), system["categoryName"]),
                  c.language == std::string("en") ? QStringLiteral("rent") : QStringLiteral("房租"));
        const ChartRowMap other = unknown.toMap();
        EXPECT_EQ(chargeOverviewChartsCategoryFieldFormatter(ledger.get(), nullptr, false, other,
                                                             QStringLiteral("categoryName"), other["categoryName"]),
                  QStringLiteral("房租"));
        // The CSV's charge table holds the names the ledger stores, in either language; its grouped
        // tables name them as the screens do.
        const QStringList cells = ChatMessageChargeItemExtension::toCsvRow(*message.chargeItem(), *ledger, std::nullopt);
        EXPECT_EQ(cells.mid(2, 2), (QStringList{QStringLiteral("餐饮"), QStringLiteral("早餐")}));
        const CsvRows table = chargeOverviewChartsCategoryCsvTable({}, ChargeKind::expense,
                                                                   ImmutableList<CategoryRow>({known}), ledger.get());
        // Stops the test before table[1] is read if the row is absent.
        ASSERT_GE(table.size(), 2);
        EXPECT_EQ(table[1][1], c.small);
    }
}

TEST_F(ChargeOverviewCsvTest, TheFileIsWrittenWhereTheUserChose) {
    auto dialogs = std::make_shared<FakeFileDialogs>();
    ScopedService<FileDialogs> scope(dialogs);
    // A memo that a spreadsheet would run as a formula; the file is expected to hold it as '=1+1,
    // where the apostrophe makes it plain text.
    source.chargeList = {breakfastMessage(QStringLiteral("=1+1"))};

    // No answer is set on the fake dialog yet, which counts as the user cancelling: an error is
    // returned, but no toast is shown.
    const auto cancelled = runTask(ChargeOverviewCsv::exportCsv(source, false));
    // Asserted before error() is read, because error() may only be called when there is no value.
    ASSERT_FALSE(cancelled.has_value());
    EXPECT_EQ(cancelled.error(), CsvExportError::cancelled);
    EXPECT_TRUE(toasts->shown.empty());
    ASSERT_EQ(dialogs->saveSuggestions.size(), 1U);
    EXPECT_TRUE(dialogs->saveSuggestions[0].endsWith(QStringLiteral(".csv")));
    EXPECT_TRUE(QFileInfo(dialogs->saveSuggestions[0]).fileName().startsWith(QStringLiteral("export_家_202403_无过滤选项_")));
    // Proposed where the user keeps documents, not in the application's hidden data folder.
    EXPECT_EQ(QFileInfo(dialogs->saveSuggestions[0]).absolutePath(),
              FileDialogs::userFolder(QStandardPaths::DocumentsLocation));

    // Declared before the file that is opened in it, so the file is closed before the folder is
    // removed.
    QTemporaryDir out;
    dialogs->saveAnswer = out.filePath(QStringLiteral("mine.csv"));
    EXPECT_TRUE(runTask(ChargeOverviewCsv::exportCsv(source, false)));
    QFile file(dialogs->saveAnswer);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // The UTF-8 byte order mark lets spreadsheet programs such as Excel recognise the encoding of
    // the Chinese text.
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF"));
    // Line breaks separate the rows and do not end the last one.
    EXPECT_FALSE(bytes.endsWith("\n"));
    EXPECT_TRUE(bytes.contains(",'=1+1,"));
    EXPECT_EQ(toasts->texts(), std::vector<QString>({QStringLiteral("导出成功。")}));

    // The parent folders do not exist, so the file cannot be created. Unlike a cancelled dialog,
    // this failure must also be shown to the user.
    dialogs->saveAnswer = out.filePath(QStringLiteral("missing/folder/x.csv"));
    const auto failed = runTask(ChargeOverviewCsv::exportCsv(source, false));
    ASSERT_FALSE(failed.has_value());
    EXPECT_EQ(failed.error(), CsvExportError::notWritten);
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("导出失败"));
}

}  // namespace
