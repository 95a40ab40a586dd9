#pragma once

#include "app/core/model/chat/chat_message_list.h"

#include <QAbstractListModel>
#include <QMetaObject>

#include <memory>

// The room's messages as its list shows them, newest first: row 0 is the newest message of the
// room's message store. The model follows the store range by range (inserted, changed, removed), so
// a view of it updates only the rows that changed; it announces its rows as Qt's models do.
class ChatTimelineModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { GuidRole = Qt::UserRole + 1 };

    explicit ChatTimelineModel(QObject* parent = nullptr);
    ~ChatTimelineModel() override;

    // The store followed (none: no rows). The rows start over.
    void setStore(std::shared_ptr<ChatMessageList> store);
    const std::shared_ptr<ChatMessageList>& store() const { return _store; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    // The message's text for display, its guid for GuidRole.
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    // The message of `row`; null out of range.
    const ChatMessageItem* messageAt(int row) const;

Q_SIGNALS:
    // The messages of rows about to be removed, before the rows go (the store no longer holds them).
    void messagesRemoved(const ChatMessages& messages);

private:
    void _inserted(int first, int last);
    void _changed(int first, int last);
    void _removed(int first, int last, const ChatMessages& removed);

    std::shared_ptr<ChatMessageList> _store;
    // The rows announced so far; the store may hold more while it announces a merge range by range.
    int _count = 0;
    QMetaObject::Connection _connections[3];
};
