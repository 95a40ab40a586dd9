#pragma once

#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

class ChargeCategoryController;
class QScrollArea;
class QVBoxLayout;

// Which big categories of the system's list a ledger about to be created starts with, at least one
// of expense and one of income. Saving hands the choice to the category controller and tells the
// add-ledger page through the `addLedger` event; leaving without saving changes nothing.
class SelectLedgerClassificationPage : public QWidget {
    Q_OBJECT
public:
    explicit SelectLedgerClassificationPage(ChargeCategoryController* categories, QWidget* parent = nullptr);

    // The system tree: awaited at opening, then drawn.
    QCoro::Task<void> loadSystemCategories();
    // Chooses the big category, or unchooses it when chosen.
    void toggle(ChargeKind kind, const ChargeResponseCategoryItem& item);
    void setKind(ChargeKind kind);
    // The save button: refused (toast) without one category of each kind.
    void save();

    ChargeKind kind() const { return _kind; }
    const QList<qint64>& chosenIds() const { return _ids; }
    const QStringList& chosenNames() const { return _names; }
    const QList<ChargeResponseCategoryItem>& expenses() const { return _expenses; }
    const QList<ChargeResponseCategoryItem>& incomes() const { return _incomes; }

private:
    ChargeCategoryController* _categories;
    void _rebuild();

    ChargeKind _kind = ChargeKind::expense;
    QList<ChargeResponseCategoryItem> _expenses;
    QList<ChargeResponseCategoryItem> _incomes;
    QList<qint64> _ids;
    QStringList _names;
    QList<qint64> _expenseIds;
    QList<qint64> _incomeIds;
    QWidget* _tabs = nullptr;
    QScrollArea* _scroll = nullptr;
    QVBoxLayout* _cards = nullptr;
    Lifetime _life;
};
