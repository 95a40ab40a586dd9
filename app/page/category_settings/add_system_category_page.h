#pragma once

#include "app/page/category_settings/category_access.h"
#include "app/core/controller/charge_category_info.h"
#include "app/core/network_api/charge/chat_enums.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class QVBoxLayout;

// Adds one big category of the system's list (with its small ones) to a ledger that has no big
// category of that name yet; "自定义新增" switches to making a custom one instead.
class AddLedgerClassificationPage : public QWidget {
    Q_OBJECT
public:
    // From the route's `familyId` and `type`.
    explicit AddLedgerClassificationPage(CategoryServices services, QWidget* parent = nullptr);
    AddLedgerClassificationPage(CategoryServices services, qint64 familyId, ChargeKind kind, QWidget* parent);

    // Whether the system list has something to add for a kind: the names that occur exactly once
    // in the system's and the ledger's names together and are not the ledger's.
    static bool hasAddable(const QStringList& systemNames, const QStringList& ledgerNames);

    ChargeKind kind() const { return _kind; }
    void setKind(ChargeKind kind);
    qint64 chosen() const { return _chosen; }
    void choose(qint64 categoryId);
    bool addable(ChargeKind kind) const { return kind == ChargeKind::income ? _incomeAddable : _expenseAddable; }
    // The system big categories offered under the current kind (ids in order).
    QList<qint64> offered() const;

    // The two loads of the opening, one after the other.
    QCoro::Task<void> load();
    QCoro::Task<void> save();
    void addCustom();

private:
    // The offered categories themselves, in order: the ledger lacks a big category of that name.
    QList<const ChargeResponseCategoryItem*> _offeredItems() const;
    void _rebuild();

    CategoryServices _services;
    qint64 _familyId = 0;
    ChargeKind _kind = ChargeKind::expense;
    ChargeCategoryInfo _ledger;
    ChargeCategoryInfo _system;
    bool _expenseAddable = true;
    bool _incomeAddable = true;
    qint64 _chosen = -1;
    bool _saving = false;
    QWidget* _tabs = nullptr;
    QVBoxLayout* _cards = nullptr;
};
