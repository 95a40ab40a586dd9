// The statistics list keeps the reader's place while the listed charges change: three pages loaded
// (more rows than the view lays out in one batch) and the list scrolled into the second page, a
// charge is edited, moved to another day or deleted above, below or at the row read. The charge read
// at the top of the list keeps its id and its distance from the top; when that charge itself goes,
// its nearest neighbour below keeps where it was. At the very top of the list the top stays the top.

#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include "tests/app/page/chat_statistics/screen/screen_world.h"
#include "common/ui/refresh_page/pull_to_refresh.h"
#include "common/ui/refresh_page/refresh_indicator.h"
#include "common/utils/datetime/date_time_helper.h"

#include <QApplication>
#include <QListView>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QTest>

#include <functional>
#include <map>

namespace screen_test {
namespace {

// Charges per day from 1 January 2024 on, the pattern repeated: days without a charge lie between
// days with one, two, three and four.
constexpr int kDayPattern[] = {2, 1, 0, 3, 1, 2, 0, 4, 1};
constexpr int kCharges = 130;

struct PlaceTest : ScreenWorld {
    std::unique_ptr<ChargeOverviewController> controller;
    std::unique_ptr<ChatRoomStatisticsList> list;
    // A page around the list, when one is needed (the list goes first).
    std::unique_ptr<QWidget> host;

    void SetUp() override {
        QDate day(2024, 1, 1);
        int added = 0;
        for (int i = 0; added < kCharges; ++i, day = day.addDays(1)) {
            const int count = kDayPattern[i % int(std::size(kDayPattern))];
            for (int n = 0; n < count && added < kCharges; ++n, ++added) {
                addCharge(2, 100 + added, QDateTime(day, QTime(8 + n, 0), QTimeZone::utc()), "expense_food_breakfast");
            }
        }
        controller = make();
        controller->initParams(std::nullopt, std::nullopt, StatisticsRangeType::all);
        list = std::make_unique<ChatRoomStatisticsList>(
            controller.get(), ChatRoomStatisticsList::Options{false, true, [](const ChatMessageItem&, OperationEnum) {}});
        list->resize(420, 650);
        list->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    }
    void TearDown() override {
        list.reset();
        host.reset();
        controller.reset();
    }

    // The three pages anew, as the server has them.
    void loadThreePages() {
        runTask(controller->loadRemote(true));
        runTask(controller->loadMoreData());
        runTask(controller->loadMoreData());
        overviewSettle([] { return true; });
        ASSERT_EQ(controller->chargeList->size(), std::size_t(kCharges));
    }

    QListView* view() const { return list->view(); }
    const ChatMessageItem& at(int row) const { return (*controller->chargeList)[std::size_t(row)]; }
    int rowOf(const QString& guid) const {
        for (int row = 0; row < int(controller->chargeList->size()); ++row) {
            if (at(row).guid() == guid) {
                return row;
            }
        }
        return -1;
    }
    int dayOf(int row) const { return DateTimeHelper::intDate(ChatMessageChargeItemExtension::chargeLocalTime(*at(row).chargeItem())); }
    bool firstOfDay(int row) const { return row == 0 || dayOf(row - 1) != dayOf(row); }
    bool onlyOfDay(int row) const {
        return firstOfDay(row) && (row + 1 == int(controller->chargeList->size()) || dayOf(row + 1) != dayOf(row));
    }
    // Where the charge of a row begins on the screen, below its day header.
    int chargeTop(const QString& guid) const {
        const int row = rowOf(guid);
        return view()->visualRect(list->model()->index(row)).top() + list->card()->headerHeight(row);
    }
    QString topGuid() const {
        const QModelIndex top = view()->indexAt(QPoint(20, 0));
        return top.isValid() ? at(top.row()).guid() : QString();
    }

    // `row`'s charge 12 px above the top of the view, its header and the rows before it out of sight.
    void readAt(int row) {
        QScrollBar* bar = view()->verticalScrollBar();
        bar->setValue(bar->value() + chargeTop(at(row).guid()) + 12);
        flushEvents();
        ASSERT_EQ(chargeTop(at(row).guid()), -12);
    }

    // The row `row` changed by `change`, handed to the list as another member's edit.
    void edit(int row, const std::function<void(ChatMessageChargeItemBuilder&)>& change) {
        const ChatMessageItem& old = at(row);
        const ChatMessageChargeItem charge = old.chargeItem()->rebuild(change);
        controller->onMessagesUpdateEvent(
            ChatMessages{old.rebuild([&](ChatMessageItemBuilder& b) { b.chargeItem() = charge; })});
    }
    // The row `row` moved to local `day` at `hour`.
    void moveTo(int row, QDate day, int hour) {
        edit(row, [&](ChatMessageChargeItemBuilder& b) {
            b.chargeUTCTime() = QDateTime(day, QTime(hour, 0), QTimeZone::utc());
        });
    }
    void remove(int row) { controller->onMessagesDeleteEvent(QStringList{at(row).guid()}); }

    QDate localDate(int row) const { return ChatMessageChargeItemExtension::chargeLocalTime(*at(row).chargeItem()).date(); }
    // A day without charges between the rows `from` and `to` (list order, newest first), if any.
    std::optional<QDate> emptyDayBetween(int from, int to) const {
        for (int row = from; row < to; ++row) {
            if (localDate(row).addDays(-1) != localDate(row + 1) && localDate(row) != localDate(row + 1)) {
                return localDate(row).addDays(-1);
            }
        }
        return std::nullopt;
    }
};

// The first row at or after `from` that `fits`.
int readRow(int from, const std::function<bool(int)>& fits) {
    for (int row = from; row < from + 16; ++row) {
        if (fits(row)) {
            return row;
        }
    }
    return -1;
}

struct PlaceCase {
    const char* name;
    // The row read, chosen among the rows of the second page.
    std::function<bool(const PlaceTest&, int)> readable;
    // The change, given the row read; answers the row whose charge must keep its place (the row
    // read, or its neighbour below when the row read goes).
    std::function<int(PlaceTest&, int)> change;
    // The row read stays the one at the top of the view.
    bool readStaysOnTop = true;
};

TEST_F(PlaceTest, TheChargeReadKeepsItsPlaceWhateverChangesAroundIt) {
    const auto any = [](const PlaceTest&, int) { return true; };
    const auto notFirst = [](const PlaceTest& t, int row) { return !t.firstOfDay(row) && t.firstOfDay(row - 1); };
    const auto first = [](const PlaceTest& t, int row) { return t.firstOfDay(row) && !t.onlyOfDay(row); };
    const auto only = [](const PlaceTest& t, int row) { return t.onlyOfDay(row) && row + 1 < kCharges; };
    const auto memo = [](ChatMessageChargeItemBuilder& b) {
        b.chargeDesc() = QStringLiteral("路边摊，两个人，下雨");
        b.chargeMoney() = Money::fromUnits(123456, 2);
    };
    const PlaceCase cases[] = {
        {"an edit below the row read", any, [&](PlaceTest& t, int read) { t.edit(read + 3, memo); return read; }},
        {"an edit above the row read", any, [&](PlaceTest& t, int read) { t.edit(read - 3, memo); return read; }},
        {"an edit of the row read", any, [&](PlaceTest& t, int read) { t.edit(read, memo); return read; }},
        {"the only charge of a day above deleted", any,
         [](PlaceTest& t, int read) {
             int row = read - 1;
             while (!t.onlyOfDay(row)) {
                 --row;
             }
             t.remove(row);
             return read - 1;
         }},
        {"the only charge of a day below deleted", any,
         [](PlaceTest& t, int read) {
             int row = read + 1;
             while (!t.onlyOfDay(row)) {
                 ++row;
             }
             t.remove(row);
             return read;
         }},
        {"the first charge of the read row's day deleted: the row read takes its header", notFirst,
         [](PlaceTest& t, int read) { t.remove(read - 1); return read - 1; }},
        {"the row read deleted, the only charge of its day", only,
         [](PlaceTest& t, int read) { t.remove(read); return read; }, false},
        {"the row read deleted, the first of its day: the next takes its header", first,
         [](PlaceTest& t, int read) { t.remove(read); return read; }, false},
        {"a charge below moved to a new day above", any,
         [](PlaceTest& t, int read) {
             const std::optional<QDate> day = t.emptyDayBetween(read - 20, read - 2);
             EXPECT_TRUE(day);
             t.moveTo(read + 2, day.value_or(QDate()), 9);
             return read + 1;
         }},
        {"a charge above moved to a new day below", any,
         [](PlaceTest& t, int read) {
             const std::optional<QDate> day = t.emptyDayBetween(read + 2, read + 20);
             EXPECT_TRUE(day);
             t.moveTo(read - 2, day.value_or(QDate()), 9);
             return read - 1;
         }},
        {"the first charge of the read row's day moved below", notFirst,
         [](PlaceTest& t, int read) {
             t.moveTo(read - 1, t.localDate(read + 12), 20);
             return read - 1;
         }},
        {"the row read moved to another day above", any,
         [](PlaceTest& t, int read) {
             t.moveTo(read, t.localDate(read - 15), 20);
             return read + 1;
         }, false},
    };
    const auto check = [this](const PlaceCase& c, int from) {
        ASSERT_NO_FATAL_FAILURE(loadThreePages());
        const int read = readRow(from, [&](int row) { return c.readable(*this, row); });
        ASSERT_GE(read, 0);
        ASSERT_NO_FATAL_FAILURE(readAt(read));
        const QString readGuid = at(read).guid();
        ASSERT_EQ(topGuid().toStdString(), readGuid.toStdString());
        // The charges in sight, and where each begins.
        std::map<QString, int> tops;
        for (int row = read; row < read + 8; ++row) {
            tops[at(row).guid()] = chargeTop(at(row).guid());
        }

        const int keptRow = c.change(*this, read);
        const QString kept = tops.count(at(keptRow).guid()) != 0 ? at(keptRow).guid() : QString();
        flushEvents();
        QApplication::processEvents();
        ASSERT_FALSE(kept.isEmpty()) << "the row kept is one that was in sight";
        ASSERT_GE(rowOf(kept), 0);
        EXPECT_EQ(chargeTop(kept), tops[kept]) << "the charge kept moved";
        if (c.readStaysOnTop) {
            EXPECT_EQ(topGuid().toStdString(), readGuid.toStdString());
            EXPECT_EQ(chargeTop(readGuid), -12);
        }
        // And it stays there once the rows are all laid out again.
        overviewSettle([] { return true; });
        EXPECT_EQ(chargeTop(kept), tops[kept]) << "after the layout";
    };
    // Read in the second page: in the middle of the rows the view lays out first, and near their end.
    for (const int from : {60, 94}) {
        for (const PlaceCase& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(from);
            check(c, from);
        }
    }
}

// At the very top of the list a charge moved to the newest day shows above the rows that were at the
// top: the top stays the top. Deleting the first row there shows the next one at the top.
TEST_F(PlaceTest, AtTheTopTheTopStaysTheTop) {
    ASSERT_NO_FATAL_FAILURE(loadThreePages());
    QScrollBar* bar = view()->verticalScrollBar();
    ASSERT_EQ(bar->value(), 0);
    const QString moved = at(5).guid();
    moveTo(5, localDate(0).addDays(2), 9);
    flushEvents();
    overviewSettle([] { return true; });
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(at(0).guid().toStdString(), moved.toStdString());
    EXPECT_EQ(topGuid().toStdString(), moved.toStdString());

    const QString next = at(1).guid();
    remove(0);
    flushEvents();
    overviewSettle([] { return true; });
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(topGuid().toStdString(), next.toStdString());
}

// Scrolled to the end of the first page, the next page comes in below the rows read: they stay
// where they were, while the footer that said "loading" gives its place back.
TEST_F(PlaceTest, APageTakenInAtTheEndMovesNothingRead) {
    list.reset();
    host = std::make_unique<QWidget>();
    QWidget& page = *host;
    page.resize(420, 650);
    auto* column = new QVBoxLayout(&page);
    column->setContentsMargins(0, 0, 0, 0);
    list = std::make_unique<ChatRoomStatisticsList>(
        controller.get(), ChatRoomStatisticsList::Options{false, true, [](const ChatMessageItem&, OperationEnum) {}});
    auto* refresher = new PullToRefresh(&page);
    refresher->setContent(list.get());
    column->addWidget(refresher);
    list->attachPaging(refresher);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(controller->chargeList->size(), 50u);

    QScrollBar* bar = view()->verticalScrollBar();
    bar->setValue(bar->maximum());
    const QString read = topGuid();
    const int top = chargeTop(read);
    overviewSettle([&] { return controller->chargeList->size() == 100u && list->footerMode() != RefreshIndicatorMode::processing; });
    ASSERT_EQ(controller->chargeList->size(), 100u);
    overviewSettle([] { return true; });
    EXPECT_EQ(topGuid().toStdString(), read.toStdString());
    EXPECT_EQ(chargeTop(read), top);
    EXPECT_EQ(controller->currentPage, 2) << "no page more than the one asked for";
}

}  // namespace
}  // namespace screen_test
