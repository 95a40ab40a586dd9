#pragma once

#include "app/page/home/home_ledger.h"

#include <QAbstractListModel>

class HomeState;

// The home list's rows: one ledger each, in the ledger list's order. It follows the home state: a
// ledger's own change replaces that row alone (`dataChanged` for it), a change of the list inserts,
// removes and moves rows to the new order, and a row whose ledger was read anew meanwhile is
// replaced in place. A row holds the ledger as it was read; rows the state hands back unchanged
// (the same snapshot) are left alone.
class HomeLedgerModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { IdRole = Qt::UserRole + 1 };

    explicit HomeLedgerModel(HomeState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const HomeLedgerList& ledgers() const { return _rows; }
    const std::shared_ptr<const HomeLedger>& at(int row) const { return _rows.at(row); }
    // The row of the ledger; -1 when it is not listed.
    int rowOf(qint64 familyId) const;

    // Brings the rows to the state's ledger list: rows of ledgers gone leave, new ones come in at
    // their place, the rest move to their new order, and rows read anew are replaced.
    void sync();
    // The ledger's row read again from the state; the whole list when the row is not where the
    // state has it.
    void refreshLedger(qint64 familyId);

private:
    HomeState& _state;
    HomeLedgerList _rows;
};
