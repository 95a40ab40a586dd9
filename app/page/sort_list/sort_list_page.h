#pragma once

#include <QList>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

class FamilyController;
class QAbstractButton;
class ReorderableList;

// The frame both sort pages share: an app bar with the page's title and "保存" / "Save", and a
// reorderable list of rows (an optional icon, the name, a drag handle at the right; a thin line under
// every row but the last). The list is the page's working copy: a move changes only it until saved.
class SortListPage : public QWidget {
    Q_OBJECT
public:
    struct Item {
        QString key;
        QString name;
        // Shown in a rounded square before the name; none when empty and `withIcon` is false.
        QString iconUrl;
    };

    SortListPage(const QString& title, bool withIcons, QWidget* parent = nullptr);

    void setItems(const QList<Item>& items);
    // The keys in the order shown.
    QStringList keys() const;
    ReorderableList* list() const { return _list; }
    QAbstractButton* saveButton() const { return _save; }

protected:
    // Runs on "保存" / "Save"; one save at a time.
    virtual QCoro::Task<void> save() = 0;

private:
    QWidget* _makeRow(const Item& item, bool last);
    void _markLast();

    bool _withIcons;
    bool _saving = false;
    ReorderableList* _list;
    QAbstractButton* _save;
};

// The user's ledgers in the order of the room list when the page opened; saving sends the new order
// and reloads the ledger list.
class LedgerSortPage : public SortListPage {
    Q_OBJECT
public:
    explicit LedgerSortPage(FamilyController* families, QWidget* parent = nullptr);

    // The ledger ids in the order shown.
    QList<qint64> familyIds() const;

protected:
    QCoro::Task<void> save() override;

private:
    FamilyController* _families;
};
