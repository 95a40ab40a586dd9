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
        auto ledger = std::make_shared<HomeLedger>();
        ledger->id = id;
        list.append(ledger);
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

// Every change of the list leaves the rows in the list's order, each kept ledger in the row object
// it had (nothing read again), with signals a view can follow.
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
            const auto kept = std::find_if(before.begin(), before.end(), [&](const auto& l) { return l->id == id; });
            next.append(kept != before.end() ? *kept : modelLedgers({id}).front());
        }
        state.list = next;
        state.announce();

        EXPECT_EQ(modelIds(model), change.to);
        EXPECT_EQ(model.ledgers(), next);
        EXPECT_EQ(changed.size(), 0);
    }
}

// A ledger's own change replaces its row alone; a ledger the rows do not hold yet brings the list.
TEST(HomeLedgerModelTest, ALedgersChangeReplacesItsRowAlone) {
    FakeHomeState state;
    state.list = modelLedgers({1, 2, 3});
    HomeLedgerModel model(state);
    const HomeLedgerList before = model.ledgers();
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);

    state.list[2] = modelLedgers({3}).front();
    Q_EMIT state.ledgerChanged(3);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed.front().at(0).toModelIndex().row(), 2);
    EXPECT_EQ(changed.front().at(1).toModelIndex().row(), 2);
    EXPECT_EQ(model.at(2), state.list[2]);
    EXPECT_EQ(model.at(0), before[0]);
    EXPECT_EQ(model.at(1), before[1]);

    // The same ledger again: nothing to tell.
    Q_EMIT state.ledgerChanged(3);
    EXPECT_EQ(changed.size(), 1);

    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    state.list.append(modelLedgers({4}).front());
    Q_EMIT state.ledgerChanged(4);
    EXPECT_EQ(inserted.size(), 1);
    EXPECT_EQ(modelIds(model), (QList<qint64>{1, 2, 3, 4}));
}
