/*
 * Presents a message store, ordered from oldest to newest, as list rows ordered from newest to
 * oldest. Each store signal becomes the matching Qt row notification, and views see _count, not
 * the store's length, so the row count moves only with the announcements. Position and row convert
 * both ways by the same formula, _count - 1 - x.
 */
#include "app/page/chat_room/chat_timeline_model.h"

ChatTimelineModel::ChatTimelineModel(QObject* parent) : QAbstractListModel(parent) {}

// The store is shared and may outlive the model, so its signals are cut while the model is still
// whole.
ChatTimelineModel::~ChatTimelineModel() {
    for (const QMetaObject::Connection& connection : _connections) {
        disconnect(connection);
    }
}

void ChatTimelineModel::setStore(std::shared_ptr<ChatMessageList> store) {
    beginResetModel();
    // Signals of the old store must not reach the slots any more, as they would shift _count for
    // rows of the new one.
    for (const QMetaObject::Connection& connection : _connections) {
        disconnect(connection);
    }
    _store = std::move(store);
    _count = _store ? int(_store->length()) : 0;
    if (_store) {
        ChatMessageList* list = _store.get();
        _connections[0] = connect(list, &ChatMessageList::rowsInserted, this, &ChatTimelineModel::_inserted);
        _connections[1] = connect(list, &ChatMessageList::rowsChanged, this, &ChatTimelineModel::_changed);
        _connections[2] = connect(list, &ChatMessageList::rowsRemoved, this, &ChatTimelineModel::_removed);
    }
    endResetModel();
}

int ChatTimelineModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : _count;
}

const ChatMessageItem* ChatTimelineModel::messageAt(int row) const {
    if (!_store || row < 0 || row >= _count) {
        return nullptr;
    }
    // Counted from the newest end of the store as announced.
    const qsizetype position = _count - 1 - row;
    // The store may already be shorter than _count while a removal is being announced; such a row
    // gives null instead of a read past the end.
    return position < _store->length() ? &(*_store)[position] : nullptr;
}

QVariant ChatTimelineModel::data(const QModelIndex& index, int role) const {
    const ChatMessageItem* message = index.isValid() ? messageAt(index.row()) : nullptr;
    if (message == nullptr) {
        return {};
    }
    switch (role) {
    case GuidRole:
        return message->guid();
    case Qt::DisplayRole:
        return message->text().value_or(QString());
    default:
        return {};
    }
}

// The store's positions [first, last] run from the oldest; the rows of the model from the newest.

void ChatTimelineModel::_inserted(int first, int last) {
    const int added = last - first + 1;
    const int after = _count + added;
    // With 10 rows, an older page at positions 0 to 2 becomes rows 10 to 12 at the end, and one
    // new message at position 10 becomes row 0. _count changes between begin and end, as Qt
    // requires.
    beginInsertRows(QModelIndex(), after - 1 - last, after - 1 - first);
    _count = after;
    endInsertRows();
}

void ChatTimelineModel::_changed(int first, int last) {
    // The ends swap: with 10 rows, positions 2 to 4 are rows 5 to 7.
    Q_EMIT dataChanged(index(_count - 1 - last), index(_count - 1 - first));
}

void ChatTimelineModel::_removed(int first, int last, const ChatMessages& removed) {
    Q_EMIT messagesRemoved(removed);
    beginRemoveRows(QModelIndex(), _count - 1 - last, _count - 1 - first);
    _count -= last - first + 1;
    endRemoveRows();
}
