#include "app/page/home/home_ledger_model.h"
#include "tests/app/page/home/home_fixture.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

HomeLedgerList modelLedgers(const QList<qint64>& ids) {
    HomeLedgerList list;
    for (qint64 id : ids) {
        list.append(homeRoom(id));
    }
    return list;
}

QList<qint64> modelIds(const HomeLedgerModel& model) {
    QList<qint64> ids;
    for (int row = 0; row < model.rowCount(); ++row) {
        ids << model.data(model.index(row), HomeLedgerModel::IdRole).toLongLong();
    }
    return ids;
}

struct ListChange {
    const char* name;
    QList<qint64> from;
    QList<qint64> to;
};

}  // namespace

// Every change of the list leaves the rows in the list's order, each kept ledger with the room it
// had (no row told changed), with signals a view can follow.
TEST(HomeLedgerModelTest, FollowsTheLedgerListInOrder) {
    const ListChange changes[] = {
        {"first list", {}, {1, 2, 3}},
        {"appended", {1, 2, 3}, {1, 2, 3, 4}},
        {"inserted in the middle", {1, 2, 3}, {1, 9, 2, 3}},
        {"removed first and last", {1, 2, 3, 4}, {2, 3}},
        {"removed a run", {1, 2, 3, 4, 5}, {1, 5}},
        {"reversed", {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"moved down", {1, 2, 3, 4}, {2, 3, 4, 1}},
        {"everything at once", {1, 2, 3, 4, 5}, {5, 7, 3, 1, 8}},
        {"emptied", {1, 2}, {}},
        {"a ledger named twice", {1, 2}, {2, 2, 1}},
    };
    for (const ListChange& change : changes) {
        SCOPED_TRACE(change.name);
        FakeHomeState state;
        state.list = modelLedgers(change.from);
        HomeLedgerModel model(state);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        const HomeLedgerList before = model.ledgers();
        QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

        HomeLedgerList next;
        for (qint64 id : change.to) {
            const auto kept =
                std::find_if(before.begin(), before.end(), [&](const auto& l) { return l->familyId() == id; });
            next.append(kept != before.end() ? *kept : modelLedgers({id}).front());
        }
        state.list = next;
        state.announce();

        EXPECT_EQ(modelIds(model), change.to);
        EXPECT_EQ(model.ledgers(), next);
        EXPECT_EQ(changed.size(), 0);
    }
}

// What a room announces changes its row alone, with the roles it touches; a room that left the list
// tells the rows nothing more, and a ledger with a new room has its row replaced.
TEST(HomeLedgerModelTest, ARoomsChangeTellsItsRowAlone) {
    FakeHomeState state;
    state.list = modelLedgers({1, 2, 3});
    HomeLedgerModel model(state);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    const auto rowsOf = [&](int at) {
        const QList<QVariant>& signal = changed.at(at);
        return std::pair(signal.at(0).toModelIndex().row(), signal.at(1).toModelIndex().row());
    };
    const auto rolesOf = [&](int at) { return changed.at(at).at(2).value<QList<int>>(); };

    // A counter: the card only.
    homeUnread(*state.list[2], 4);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(rowsOf(0), std::pair(2, 2));
    EXPECT_EQ(rolesOf(0), QList<int>{HomeLedgerModel::CardRole});
    // Statistics: the card and the totals across ledgers.
    state.list[1]->setStatistics(homeStatistics("12", "0"));
    ASSERT_EQ(changed.size(), 2);
    EXPECT_EQ(rowsOf(1), std::pair(1, 1));
    EXPECT_TRUE(rolesOf(1).contains(HomeLedgerModel::FiguresRole));
    // A detail: the name as well.
    state.list[0]->setFamilyDetail(homeDetail(1, QStringLiteral("Renamed")));
    ASSERT_EQ(changed.size(), 3);
    EXPECT_EQ(rowsOf(2), std::pair(0, 0));
    EXPECT_TRUE(rolesOf(2).contains(Qt::DisplayRole));
    EXPECT_EQ(model.data(model.index(0)).toString(), QStringLiteral("Renamed"));

    // The third ledger leaves the list: its room tells the rows nothing more.
    const auto gone = state.list[2];
    state.list.removeLast();
    state.announce();
    changed.clear();
    homeUnread(*gone, 5);
    EXPECT_EQ(changed.size(), 0);

    // The second ledger comes with a new room: its row takes it and follows it alone.
    const auto old = state.list[1];
    state.list[1] = homeRoom(2);
    state.announce();
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(rowsOf(0), std::pair(1, 1));
    EXPECT_EQ(model.at(1), state.list[1]);
    homeUnread(*old, 9);
    EXPECT_EQ(changed.size(), 1);
    homeUnread(*state.list[1], 9);
    EXPECT_EQ(changed.size(), 2);

    // A ledger that joins comes in as a row of its own.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    state.list.append(homeRoom(4));
    state.announce();
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(modelIds(model), (QList<qint64>{1, 2, 4}));
}
