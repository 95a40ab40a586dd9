#include "app/page/home/home_ledger_model.h"

#include "app/page/home/home_state.h"

#include <QSet>

HomeLedgerModel::HomeLedgerModel(HomeState& state, QObject* parent) : QAbstractListModel(parent), _state(state) {
    _rows = _state.ledgers();
    connect(&state, &HomeState::changed, this, &HomeLedgerModel::sync);
    connect(&state, &HomeState::ledgerChanged, this, &HomeLedgerModel::refreshLedger);
}

int HomeLedgerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant HomeLedgerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) {
        return {};
    }
    const HomeLedger& ledger = *_rows.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return ledger.familyName();
        case IdRole:
            return ledger.id;
        default:
            return {};
    }
}

QHash<int, QByteArray> HomeLedgerModel::roleNames() const {
    return {{Qt::DisplayRole, "name"}, {IdRole, "familyId"}};
}

int HomeLedgerModel::rowOf(qint64 familyId) const {
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (_rows.at(i)->id == familyId) {
            return int(i);
        }
    }
    return -1;
}

void HomeLedgerModel::sync() {
    const HomeLedgerList now = _state.ledgers();
    QSet<qint64> wanted;
    for (const auto& ledger : now) {
        wanted.insert(ledger->id);
    }
    // Rows of ledgers that left the list, from the end so that the rows before keep their place.
    for (int i = int(_rows.size()) - 1; i >= 0; --i) {
        if (wanted.contains(_rows.at(i)->id)) {
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(_rows.at(first - 1)->id)) {
            --first;
        }
        beginRemoveRows({}, first, i);
        _rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }
    // Each place in turn takes its ledger: moved up from further down, or new.
    for (int i = 0; i < now.size(); ++i) {
        const auto& ledger = now.at(i);
        if (i >= _rows.size() || _rows.at(i)->id != ledger->id) {
            int from = -1;
            for (qsizetype j = i + 1; j < _rows.size(); ++j) {
                if (_rows.at(j)->id == ledger->id) {
                    from = int(j);
                    break;
                }
            }
            if (from < 0) {
                beginInsertRows({}, i, i);
                _rows.insert(i, ledger);
                endInsertRows();
                continue;
            }
            beginMoveRows({}, from, from, {}, i);
            _rows.move(from, i);
            endMoveRows();
        }
        if (_rows.at(i) != ledger) {
            _rows[i] = ledger;
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    // Only a list that named a ledger twice leaves rows behind.
    if (_rows.size() > now.size()) {
        beginRemoveRows({}, int(now.size()), int(_rows.size()) - 1);
        _rows.resize(now.size());
        endRemoveRows();
    }
}

void HomeLedgerModel::refreshLedger(qint64 familyId) {
    const int row = rowOf(familyId);
    auto ledger = row >= 0 ? _state.ledger(familyId) : nullptr;
    if (ledger == nullptr) {
        sync();  // a ledger the rows do not hold yet, or one the list lost
        return;
    }
    if (_rows.at(row) != ledger) {
        _rows[row] = std::move(ledger);
        Q_EMIT dataChanged(index(row), index(row));
    }
}
