#pragma once

#include "app/core/network_api/charge/chat_enums.h"
#include "common/utils/operation/operation_value.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QPoint>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ChatController;
class FamilyController;
class ChatRoom;
class ChatRoomController;
class QVBoxLayout;
class ReorderableList;
class UserFormSubmitButton;

// One of a ledger's short lists of charge texts (its shops or its projects), kept on this device:
// add, rename, delete and reorder, each stored at once. In selection mode a row's check picks a
// value and "确定" / "Confirm" hands it back as a submit.
class ChargeTextListEditorPage : public QWidget {
    Q_OBJECT
public:
    struct Args {
        qint64 familyId = 0;
        ChargePanelAboveOption field = ChargePanelAboveOption::shop;
        bool forSelect = false;
        QString selected;
    };

    // From the current route: familyId, field (name or position), forSelect, selected.
    static Args argsFromRoute();
    // The list's name given by name or position; shops for anything else.
    static ChargePanelAboveOption fieldOf(const QVariant& raw);
    // The list after the row at `from` was dropped into the gap before `to` (both counted before
    // the move); out of range leaves it as it is.
    static QStringList moved(QStringList values, int from, int to);

    ChargeTextListEditorPage(FamilyController* families, ChatController* chat, QWidget* parent = nullptr);
    ChargeTextListEditorPage(FamilyController* families, ChatController* chat, Args args, QString title,
                             QWidget* parent = nullptr);

    // The stored list, read afresh (empty for an unknown ledger).
    QStringList values() const;
    QString selected() const { return _selected.value(); }
    const Args& args() const { return _args; }
    ReorderableList* list() const { return _list; }
    QWidget* addButton() const { return _add; }
    // Null in editing mode.
    UserFormSubmitButton* confirmButton() const { return _confirm; }

    // What the controls do.
    QCoro::Task<void> add();
    QCoro::Task<void> rename(QString value);
    QCoro::Task<void> remove(int index);
    void reorder(int from, int to);
    void choose(const QString& value);
    QCoro::Task<void> confirm();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _store(const QStringList& values);
    void _redraw();
    QWidget* _row(const QString& value, int index, bool last);
    // The text editor sheet for a new entry (none) or `oldValue`; the room takes the saved text.
    QCoro::Task<std::optional<OperationValue<QString>>> _editInSheet(std::optional<QString> oldValue);

    Args _args;
    std::shared_ptr<ChatRoom> _room;
    std::shared_ptr<ChatRoomController> _roomController;
    Rx<QString> _selected;
    Rx<bool> _confirmActive{false};
    ReorderableList* _list = nullptr;
    QWidget* _add = nullptr;
    UserFormSubmitButton* _confirm = nullptr;
    QPoint _pressAt;
    Lifetime _life;
};

// The same list editor under the title "待办账目" / "Todo Charges".
class ChargeTodosPage : public ChargeTextListEditorPage {
    Q_OBJECT
public:
    ChargeTodosPage(FamilyController* families, ChatController* chat, QWidget* parent = nullptr);
};
