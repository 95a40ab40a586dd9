#pragma once

#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "common/utils/data_model/immutable_list.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The big categories of one tree split by kind, for the category screens.
class ChargeCategoryInfo {
public:
    QList<ChargeResponseCategoryItem> expenseList;
    QList<ChargeResponseCategoryItem> incomeList;
    QStringList expenseNames;
    QStringList incomeNames;

    // Refills the four lists from a tree's root items: the children of the first expense root and
    // of the first income root, and their names (empty for none). A null or empty tree changes
    // nothing and gives false.
    bool update(const std::optional<ImmutableList<ChargeResponseCategoryItem>>& items);
};

// One tab of the category screens.
struct ChargeItem {
    QString title;
    ChargeKind chargeKind = ChargeKind::none;

    bool operator==(const ChargeItem&) const = default;

    // The two tabs the category screens show, expense first, each titled with its kind's text.
    static QList<ChargeItem> categoryTabs();
};
