#pragma once

#include "app/page/category_settings/category_access.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/page/sort_list/sort_list_page.h"

// One level of a ledger's category tree put into a new order: the big categories of a kind, or,
// with a parent's name, the small categories of the big category at `parentIndex` of that kind.
// Saving sends the ids of that level only.
class CategorySortPage : public SortListPage {
    Q_OBJECT
public:
    struct Args {
        qint64 familyId = 0;
        ChargeKind type = ChargeKind::expense;
        QString parentName;
        int parentIndex = 0;
    };

    // From the route's parameters.
    explicit CategorySortPage(CategoryServices services, QWidget* parent = nullptr);
    CategorySortPage(CategoryServices services, Args args, QWidget* parent);

    const Args& args() const { return _args; }
    // The shown ids in order (0 for a missing one).
    QList<qint64> categoryIds() const;
    // Fills the list from the ledger's tree (from the room, or the server when it is old).
    QCoro::Task<void> load();

protected:
    QCoro::Task<void> save() override;

private:
    CategoryServices _services;
    Args _args;
};
