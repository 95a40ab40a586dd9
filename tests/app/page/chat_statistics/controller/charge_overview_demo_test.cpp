// The demo a person runs the application against: for each of Alice's ledgers, the totals the
// controller loads equal, to the cent, the sums of the ledger's charges in the server's state, and
// the sums of the charge list it loaded, day group by day group.

#include "tests/app/page/chat_statistics/controller/overview_world.h"
#include "common/utils/datetime/date_time_helper.h"
#include "tests/support/registry_context.h"
#include "app/core/room/chat_room.h"
#include "app/page/chat_statistics/export/chatroom_export_items_page.h"
#include "app/page/chat_statistics/tables/charge_overview_csv.h"
#include "tests/common/utils/media/fake_file_dialogs.h"
#include "tests/server/demo_data.h"

#include <QProcess>
#include <QTemporaryDir>

// Readable in a failed expectation.
inline void PrintTo(const ListShortfall& shortfall, std::ostream* out) {
    *out << shortfall.text().toStdString();
}

namespace {

// Income and expense stay apart and the rows are counted too, so the server's state, the loaded
// list and the exported file can be compared field by field; a charge booked under the wrong kind
// shows even when the grand total would still match.
struct KindSums {
    Money expense;
    Money income;
    qint64 count = 0;
};

// Members are built in declaration order and destroyed in reverse. The server therefore stands
// first and outlives the client, the profile and the opened ledgers; moving a member changes that
// order.
class OverviewDemoTest : public ::testing::Test {
protected:
    // The steps depend on each other: the server runs before its URL goes into the environment,
    // and the data is seeded before Alice is looked up by phone and signed in. The checks here are
    // EXPECT because a constructor cannot contain googletest's ASSERT macros.
    OverviewDemoTest() {
        overviewLanguage();
        api_test::ApiWorld::installSerializers();
        EXPECT_TRUE(server.start());
        const QString root = api_test::q(server.rootUrl());
        env.emplace(std::make_shared<AppEnv>(AppEnvSettings{QStringLiteral("test"), QString(), root, root, root}));
        server.edit([&](qbtest::ServerState& s) {
            qbtest::DemoData::seed(s, QDateTime::currentDateTimeUtc());
            alice = s.userByPhone(qbtest::DemoData::accounts()[0].phone)->userId;
            profile.emplace(std::make_shared<TestProfile>(alice, api_test::q(s.signIn(alice))));
            // Ids are kept rather than the ledger pointers, so the tests hold on to nothing inside
            // the server's state once the edit is over.
            for (const auto* ledger : s.ledgersOf(alice)) {
                ledgers.push_back(ledger->familyId);
            }
        });
        // This comes after the edit because alice is still 0 until the seeding has found her.
        opened.emplace(alice);
    }

    // The ledger's charges as the server keeps them, each amount read as the decimal it was sent as.
    KindSums stateSums(qint64 familyId) {
        // The sums are built inside the read callback and returned by value, so no reference into
        // the state leaves it.
        return server.read([&](qbtest::ServerState& s) {
            KindSums sums;
            for (const auto& m : s.ledger(familyId)->messages) {
                // Messages that are not charges, and charges whose status is not normal, stay out
                // of both the sums and the count.
                if (!m.isCharge() || m.status() != qbtest::message_status::normal) {
                    continue;
                }
                // The type in this item picks the sum below: 1 adds to income, and any other value
                // adds to expense.
                const auto& item = m.send["loadData"]["accountingItem"];
                // The amount arrives as a JSON number, hence as a double. It is turned into a
                // decimal and rounded to two places before it is added, so binary remainders
                // cannot pile up over many charges.
                const Money money = Decimal::fromDouble(item["money"].get<double>())->rounded(2);
                (item["type"].get<int>() == 1 ? sums.income : sums.expense) += money;
                ++sums.count;
            }
            return sums;
        });
    }

    // The loaded list walked in day groups with the controller's own day sums.
    static KindSums listSums(const ChargeOverviewController& controller) {
        KindSums sums;
        const auto& list = *controller.chargeList;
        // No calendar date has the number 0, so the first row is sure to open a group.
        int day = 0;
        for (std::size_t i = 0; i < list.size(); ++i) {
            const int next =
                DateTimeHelper::intDate(ChatMessageChargeItemExtension::chargeLocalTime(*list[i].chargeItem()));
            ++sums.count;
            // A row of the day already open was summed when its group began, and summing it again
            // would count it twice. For days 20240306, 20240306, 20240305 the sums are taken at
            // rows 0 and 2, while the count, raised before this check, reaches 3.
            if (next == day) {
                continue;
            }
            day = next;
            const auto group = controller.sumByChargeKind(static_cast<int>(i), day);
            // The expense is read without asking because the day sums carry an expense entry even
            // for a day with income only; income may be missing, so it is looked up first.
            sums.expense += group.at(ChargeKind::expense);
            if (group.contains(ChargeKind::income)) {
                sums.income += group.at(ChargeKind::income);
            }
        }
        return sums;
    }

    qbtest::LoopbackServer server;
    qint64 alice = 0;
    std::vector<qint64> ledgers;
    ScopedRecordingToast toasts;
    ScopedService<XHttpClient> client{std::make_shared<XHttpClient>()};
    // These three are optional because their values exist only once the constructor body has
    // started the server and seeded it. Being declared last, they are also taken down first, with
    // the opened ledgers ahead of the profile.
    std::optional<ScopedService<AppEnv>> env;
    std::optional<ScopedService<UserProfileBase>> profile;
    std::optional<OverviewLedgers> opened;
};

TEST_F(OverviewDemoTest, TotalsEqualTheSumsOfTheChargesToTheCent) {
    // With no ledgers the loop below would pass without checking anything, so the number is
    // asserted first.
    ASSERT_EQ(ledgers.size(), 3u);
    for (const qint64 familyId : ledgers) {
        SCOPED_TRACE(familyId);
        ChargeOverviewController::Options wholeRange;
        // The page is far larger than a demo ledger, so one load brings the whole range and the
        // list can be held against the full state.
        wholeRange.pageSize = 100000;
        ChargeOverviewController controller(registryContext().families, registryContext().chat, familyId,
                                        listedOnly(registryContext().families->roomDirectory().find(familyId)), {}, wholeRange);
        ASSERT_NE(controller.chatRoom, nullptr);
        controller.initParams(std::nullopt, std::nullopt, StatisticsRangeType::all);
        runTask(controller.loadRemote(true));
        ASSERT_TRUE(controller.statistics().has_value());
        const auto& totals = *controller.statistics();

        const KindSums state = stateSums(familyId);
        // Without this an empty ledger would pass, as zero equals zero in the comparisons that
        // follow.
        EXPECT_GT(state.count, 0);
        EXPECT_EQ(totals.outTotalMoney(), state.expense);
        EXPECT_EQ(totals.inTotalMoney(), state.income);
        EXPECT_EQ(*totals.outRowCount() + *totals.inRowCount(), state.count);

        // The third source: the totals come from the statistics answer, while these sums come from
        // the rows themselves, so a gap in either one shows.
        const KindSums listed = listSums(controller);
        EXPECT_EQ(listed.expense, state.expense);
        EXPECT_EQ(listed.income, state.income);
        EXPECT_EQ(listed.count, state.count);

        // This month alone: the totals are the sums of the month's list.
        controller.rangeType = StatisticsRangeType::month;
        // The operation none steps nowhere, but it works out start and end anew for the type just
        // set; it has to run before the load that uses them.
        controller.displayDate(StatisticsPageOperateType::none);
        runTask(controller.loadRemote(true));
        // The month is compared with its own list and not with stateSums, which takes no dates and
        // would add up the whole ledger.
        const KindSums month = listSums(controller);
        EXPECT_EQ(controller.statistics()->outTotalMoney(), month.expense);
        EXPECT_EQ(controller.statistics()->inTotalMoney(), month.income);
    }
}

// Python's csv module reads the file as a spreadsheet would: the BOM, quoting, CR LF.
std::vector<QStringList> readWithPython(const QString& path) {
    // An empty newline setting leaves line ends to the csv module, so a CR LF inside a quoted cell
    // survives. The utf-8-sig codec drops the BOM, which would otherwise stick to the first cell,
    // and ASCII-only JSON keeps the output independent of the console's encoding.
    static const char* script = R"(
import csv, json, sys
with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:
    print(json.dumps(list(csv.reader(f)), ensure_ascii=True))
)";
    QProcess python;
    // The path travels as an argument of its own and is read from sys.argv[1], so it needs no
    // quoting inside the script.
    python.start(QStringLiteral("python3"), {QStringLiteral("-c"), QString::fromLatin1(script), path});
    EXPECT_TRUE(python.waitForFinished(60000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    std::vector<QStringList> rows;
    // Cells stay text, as the csv module gives them. If Python printed nothing, the parse throws
    // here and the test fails instead of going on with no rows.
    for (const auto& row : nlohmann::json::parse(python.readAllStandardOutput().toStdString())) {
        QStringList cells;
        for (const auto& cell : row) {
            cells << QString::fromStdString(cell.get<std::string>());
        }
        rows.push_back(cells);
    }
    return rows;
}

TEST_F(OverviewDemoTest, TheCsvOfADemoRangeReadsBackWithPythonRowForRowAndCentForCent) {
    const qint64 familyId = ledgers.front();
    // Memos a spreadsheet must neither split nor run.
    const std::vector<std::string> memos{"=SUM(A1:A9)", "+86 10", "-5 off", "@home", "\ttab", "a, \"quoted\" b",
                                         "two\nlines", "cr\r\nlf"};
    server.edit([&](qbtest::ServerState& s) {
        const qint64 memId = s.ledger(familyId)->members.front().memId;
        for (std::size_t i = 0; i < memos.size(); ++i) {
            // The eight memos get the numbers 101 to 108 and times a minute apart, so each charge
            // differs from the others in more than its memo.
            auto seed = qbtest::ChargeSeed::of(2, 101 + qint64(i), "expense_food",
                                               QDateTime::currentDateTimeUtc().addDays(-3).addSecs(qint64(i) * 60));
            seed.desc = memos[i];
            s.addCharge(familyId, memId, seed);
        }
    });
    // Taken after the edit, so the added charges are part of the sums the file must reach.
    const KindSums state = stateSums(familyId);

    // Small pages, so that the export has to load the rest of the range itself.
    ChargeOverviewController::Options paged;
    paged.pageSize = 40;
    paged.descSorted = false;
    ChargeOverviewController controller(registryContext().families, registryContext().chat, familyId,
                                        listedOnly(registryContext().families->roomDirectory().find(familyId)), {}, paged);
    controller.initParams(std::nullopt, std::nullopt, StatisticsRangeType::all);
    runTask(controller.loadRemote(true));
    // More than 40 charges means that one page cannot hold them; otherwise the export would have
    // nothing left to load and the test would prove little.
    ASSERT_GT(state.count, 40);
    EXPECT_FALSE(controller.listComplete());

    auto dialogs = std::make_shared<FakeFileDialogs>();
    ScopedService<FileDialogs> dialogScope(dialogs);
    QTemporaryDir out;
    // The fake dialog answers with this path, so the export writes there without asking anyone.
    // The temporary directory is removed with its object, which must live until Python has read
    // the file.
    dialogs->saveAnswer = out.filePath(QStringLiteral("demo.csv"));
    EXPECT_TRUE(runTask(controller.loadForExport(true)).has_value());
    EXPECT_TRUE(controller.listComplete());
    ASSERT_TRUE(runTask(controller.exportCsv(true)).has_value());
    EXPECT_EQ(qint64(controller.chargeList->size()), state.count);

    const std::vector<QStringList> read = readWithPython(dialogs->saveAnswer);
    // The expected rows come from the controller after the export has completed its list; built
    // earlier, they would hold the first page alone.
    ChargeOverviewCsv::Source source{controller.familyName(), controller.dateRange(), std::nullopt, controller.charts(),
                                      *controller.chargeList, controller.chatRoom.get()};
    const CsvRows expected = ChargeOverviewCsv::rows(source, true);
    ASSERT_EQ(read.size(), std::size_t(expected.size()));
    // A cell that starts with one of these characters gets an apostrophe in front: "-5 off"
    // becomes "'-5 off", while "two\nlines" stays as it is because only the first character
    // counts.
    const auto guarded = [](const QString& cell) {
        const bool formula = !cell.isEmpty() && QStringLiteral("=+-@\t\r").contains(cell.front());
        return formula ? QLatin1Char('\'') + cell : cell;
    };
    for (qsizetype r = 0; r < expected.size(); ++r) {
        QStringList cells;
        for (const QString& cell : expected[r]) {
            cells << guarded(cell);
        }
        // Python reads an empty line as no cells at all.
        ASSERT_EQ(read[r], cells.size() == 1 && cells[0].isEmpty() ? QStringList() : cells) << "row " << r;
    }

    // The charge table: every charge once, the amounts exact, the memos whole and guarded.
    const QStringList header = ChatMessageChargeItemExtension::getCsvNames();
    // The charge table starts at its header, the fixed names plus the creator's column. From there
    // to the end of the file each row is taken as one charge.
    const auto at = std::find(read.begin(), read.end(), header + QStringList{S::current()->chargeCreator()});
    ASSERT_NE(at, read.end());
    KindSums fromFile;
    QStringList memoCells;
    for (auto row = at + 1; row != read.end(); ++row) {
        // Column 4 holds the amount, column 0 the kind and column 10 the memo; a change to the
        // column order has to be followed here.
        const Money money = *Money::parse(QStringView((*row)[4]));
        ((*row)[0] == S::current()->income() ? fromFile.income : fromFile.expense) += money;
        ++fromFile.count;
        memoCells << (*row)[10];
    }
    EXPECT_EQ(fromFile.count, state.count);
    EXPECT_EQ(fromFile.expense, state.expense);
    EXPECT_EQ(fromFile.income, state.income);
    for (const std::string& memo : memos) {
        EXPECT_TRUE(memoCells.contains(guarded(QString::fromStdString(memo)))) << memo;
    }
    // This spells out one guarded cell, so the check does not rest solely on the lambda above.
    EXPECT_TRUE(memoCells.contains(QStringLiteral("'=SUM(A1:A9)")));
}

TEST_F(OverviewDemoTest, AnIncompleteRangeSaysHowMuchItLacksAndIsExportedAsItIs) {
    const qint64 familyId = ledgers.front();
    const KindSums state = stateSums(familyId);
    ChargeOverviewController::Options paged;
    paged.pageSize = 40;
    ChargeOverviewController controller(registryContext().families, registryContext().chat, familyId,
                                        listedOnly(registryContext().families->roomDirectory().find(familyId)), {}, paged);
    controller.initParams(std::nullopt, std::nullopt, StatisticsRangeType::all);
    runTask(controller.loadRemote(true));
    ASSERT_GT(state.count, 40);
    // The total is known from the first page although only 40 rows are loaded; the shortfall below
    // is reported against it.
    ASSERT_EQ(controller.listTotal(), state.count);

    // The failure is set up after the first page has arrived, so it hits the loading of the rest
    // and leaves 40 rows in place.
    server.failWithEnvelope("/accounting/item/list", 50001, "busy");
    auto dialogs = std::make_shared<FakeFileDialogs>();
    ScopedService<FileDialogs> dialogScope(dialogs);
    QTemporaryDir out;
    dialogs->saveAnswer = out.filePath(QStringLiteral("part.csv"));
    // Earlier toasts are dropped, so the checks below see those of the export alone.
    toasts->shown.clear();
    const ListLoadResult whole = runTask(controller.loadForExport(false));
    ASSERT_FALSE(whole.has_value());
    EXPECT_EQ(whole.error(), (ListShortfall{ListShortfallReason::pageFailed, 40, state.count}));
    EXPECT_FALSE(controller.listComplete());
    EXPECT_TRUE(toasts->texts().empty());  // the export page tells it
    EXPECT_EQ(ChatroomExportItemsPage::incompleteText(whole.error()),
              QStringLiteral("该时段共有 %1 条记账，只加载了 40 条，导出不完整").arg(state.count));

    ASSERT_TRUE(runTask(controller.exportCsv(false)).has_value());
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("导出成功。")});
    // The file holds the 40 loaded charges and three further rows: a failed load neither blocks
    // the export nor empties the list.
    EXPECT_EQ(readWithPython(dialogs->saveAnswer).size(), 3u + 40u);
}

// A newer first page (a reload, another range) takes the list over while the rest of the range
// loads: the rest stops and says so, with what the list held then.
TEST_F(OverviewDemoTest, LoadingTheRestStopsWhenANewerFirstPageTakesTheListOver) {
    const qint64 familyId = ledgers.front();
    ChargeOverviewController::Options paged;
    paged.pageSize = 40;
    ChargeOverviewController controller(registryContext().families, registryContext().chat, familyId,
                                        listedOnly(registryContext().families->roomDirectory().find(familyId)), {}, paged);
    controller.initParams(std::nullopt, std::nullopt, StatisticsRangeType::all);
    runTask(controller.loadRemote(true));
    const std::optional<qint64> total = controller.listTotal();
    ASSERT_GT(total.value_or(0), 40);

    // One answer is held for 300 ms. It is the one for the rest, started first, which leaves time
    // for the newer first page to overtake it.
    server.delayAnswers("/accounting/item/list", std::chrono::milliseconds(300), 1);
    auto rest = StartedTask<ListLoadResult>::start(controller.loadRemainingPages());
    // If the rest had already finished there would be nothing to overtake, and the test would
    // check the wrong case.
    ASSERT_FALSE(rest.done());
    auto first = StartedTask<RefreshResult>::start(controller.loadListFirstPage(familyId, StatisticsRangeType::all));
    overviewSettle([&] { return rest.done() && first.done(); });
    ASSERT_TRUE(rest.done());
    ASSERT_FALSE(rest.value().has_value());
    const ListShortfall& lacks = rest.value().error();
    EXPECT_EQ(lacks.reason, ListShortfallReason::overtaken);
    // What the list held when the rest stopped: the newer first page emptied it and, unless its
    // answer came after the held one (the server answers in turn), had taken in its 40 charges.
    EXPECT_TRUE((lacks.loaded == 0 && !lacks.total) || (lacks.loaded == 40 && lacks.total == total))
        << lacks.text().toStdString();
    // Whichever answer came first, the list ends as the newer first page; a late page of the
    // overtaken run must not be appended to it.
    EXPECT_EQ(controller.chargeList->size(), 40u);
}

}  // namespace
