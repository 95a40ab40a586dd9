#include "app/page/home/home_ledger_model.h"

#include "app/core/room/chat_room.h"
#include "app/page/home/home_state.h"

#include <QMetaMethod>

namespace {

// The room's one change signal and the model's slot for it, as method indexes: connecting by index
// makes no functor per connection (a list of hundreds of ledgers connects to each).
std::pair<int, int> homeModelFollowed() {
    static const std::pair<int, int> followed{
        QMetaMethod::fromSignal(&ChatRoom::changed).methodIndex(),
        HomeLedgerModel::staticMetaObject.indexOfSlot("_roomAspectsChanged(ChatRoom::Aspects)"),
    };
    return followed;
}

}  // namespace

HomeLedgerModel::HomeLedgerModel(HomeState& state, QObject* parent) : QAbstractListModel(parent), _state(state) {
    _rows = _state.ledgers();
    _followRows();
    connect(&state, &HomeState::changed, this, &HomeLedgerModel::sync);
}

int HomeLedgerModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant HomeLedgerModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= _rows.size()) {
        return {};
    }
    const ChatRoom& room = *_rows.at(index.row());
    switch (role) {
        case Qt::DisplayRole:
            return room.familyName();
        case IdRole:
            return room.familyId();
        default:
            return {};
    }
}

QHash<int, QByteArray> HomeLedgerModel::roleNames() const {
    return {{Qt::DisplayRole, "name"}, {IdRole, "familyId"}};
}

int HomeLedgerModel::rowOf(qint64 familyId) const {
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (_rows.at(i)->familyId() == familyId) {
            return int(i);
        }
    }
    return -1;
}

void HomeLedgerModel::_followRows() {
    QSet<const ChatRoom*> now;
    now.reserve(_rows.size());
    for (const auto& room : std::as_const(_rows)) {
        const ChatRoom* followed = room.get();
        now.insert(followed);
        if (_followed.contains(followed)) {
            continue;
        }
        const auto [signal, slot] = homeModelFollowed();
        QMetaObject::connect(followed, signal, this, slot);
    }
    // Rooms that left the rows tell the list nothing more.
    for (const ChatRoom* gone : std::as_const(_followed)) {
        if (!now.contains(gone)) {
            disconnect(gone, nullptr, this, nullptr);
        }
    }
    _followed = std::move(now);
}

void HomeLedgerModel::_roomAspectsChanged(ChatRoom::Aspects what) {
    // Every change shows on the card; the totals feed the figures across ledgers, and a detail
    // (name, currency) touches all.
    QList<int> roles;
    if (what.testFlag(ChatRoom::Detail)) {
        roles << Qt::DisplayRole;
    }
    roles << CardRole;
    if (what & (ChatRoom::Detail | ChatRoom::Statistics)) {
        roles << FiguresRole;
    }
    _roomChanged(qobject_cast<const ChatRoom*>(sender()), roles);
}

void HomeLedgerModel::_roomChanged(const ChatRoom* room, const QList<int>& roles) {
    for (qsizetype i = 0; i < _rows.size(); ++i) {
        if (_rows.at(i).get() == room) {
            Q_EMIT dataChanged(index(int(i)), index(int(i)), roles);
        }
    }
}

void HomeLedgerModel::sync() {
    // The rooms of the rows so far stay until they are no longer followed.
    const HomeLedgerList before = _rows;
    const HomeLedgerList now = _state.ledgers();
    QSet<qint64> wanted;
    for (const auto& room : now) {
        wanted.insert(room->familyId());
    }
    // Rows of ledgers that left the list, from the end so that the rows before keep their place.
    for (int i = int(_rows.size()) - 1; i >= 0; --i) {
        if (wanted.contains(_rows.at(i)->familyId())) {
            continue;
        }
        int first = i;
        while (first > 0 && !wanted.contains(_rows.at(first - 1)->familyId())) {
            --first;
        }
        beginRemoveRows({}, first, i);
        _rows.remove(first, i - first + 1);
        endRemoveRows();
        i = first;
    }
    // Each place in turn takes its ledger: moved up from further down, or new.
    for (int i = 0; i < now.size(); ++i) {
        const auto& room = now.at(i);
        const qint64 id = room->familyId();
        if (i >= _rows.size() || _rows.at(i)->familyId() != id) {
            int from = -1;
            for (qsizetype j = i + 1; j < _rows.size(); ++j) {
                if (_rows.at(j)->familyId() == id) {
                    from = int(j);
                    break;
                }
            }
            if (from < 0) {
                beginInsertRows({}, i, i);
                _rows.insert(i, room);
                endInsertRows();
                continue;
            }
            beginMoveRows({}, from, from, {}, i);
            _rows.move(from, i);
            endMoveRows();
        }
        if (_rows.at(i) != room) {
            _rows[i] = room;
            Q_EMIT dataChanged(index(i), index(i));
        }
    }
    // Only a list that named a ledger twice leaves rows behind.
    if (_rows.size() > now.size()) {
        beginRemoveRows({}, int(now.size()), int(_rows.size()) - 1);
        _rows.resize(now.size());
        endRemoveRows();
    }
    _followRows();
}
