#pragma once

#include "app/core/room/chat_room.h"
#include "app/page/home/home_ledger.h"

#include <QAbstractListModel>
#include <QSet>

class HomeState;

// The home list's rows: one listed room each, in the ledger list's order. The rows are the rooms
// themselves; the model reads them when asked and keeps nothing of them beside. What a room
// announces (its counter, last message, detail, categories, totals, view settings or draft) is
// `dataChanged` for its row alone, with the roles it touches; a change of the list (the home
// state's `changed`) inserts, removes and moves rows to the new order, and a row whose ledger has a
// new room object is replaced in place.
class HomeLedgerModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        // What the card shows: the last message line, the red dot, the cover, the totals.
        CardRole,
        // The figures summed across ledgers: the stored statistics and the currency.
        FiguresRole,
    };

    explicit HomeLedgerModel(HomeState& state, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    const HomeLedgerList& ledgers() const { return _rows; }
    const std::shared_ptr<ChatRoom>& at(int row) const { return _rows.at(row); }
    // The row of the ledger; -1 when it is not listed.
    int rowOf(qint64 familyId) const;

    // Brings the rows to the state's ledger list: rows of ledgers gone leave, new ones come in at
    // their place, the rest move to their new order, and rows with a new room are replaced.
    void sync();

private Q_SLOTS:
    // What the announcing room (the sender) changed.
    void _roomAspectsChanged(ChatRoom::Aspects what);

private:
    // Follows what the rooms of the rows announce, and no other room.
    void _followRows();
    void _roomChanged(const ChatRoom* room, const QList<int>& roles);

    HomeState& _state;
    HomeLedgerList _rows;
    QSet<const ChatRoom*> _followed;
};
