/*
 * Splits the children of a category tree's root items into an expense and an income side, each
 * with its names at the same indexes. The lists keep the last accepted tree: update checks its
 * input before it clears anything, so a null or empty tree leaves them as they were.
 */
#include "app/core/controller/charge_category_info.h"

namespace {

void appendChargeCategoryChildren(const ChargeResponseCategoryItem* root, QList<ChargeResponseCategoryItem>& list,
                                  QStringList& names) {
    if (root == nullptr || !root->children()) {
        return;
    }
    for (const ChargeResponseCategoryItem& big : *root->children()) {
        list.append(big);
        // A missing name still takes a place, otherwise the later names would shift against their
        // categories.
        names.append(big.categoryName().value_or(QString()));
    }
}

}  // namespace

bool ChargeCategoryInfo::update(const std::optional<ImmutableList<ChargeResponseCategoryItem>>& items) {
    if (!items || items->isEmpty()) {
        return false;
    }
    expenseList.clear();
    incomeList.clear();
    expenseNames.clear();
    incomeNames.clear();
    const ChargeResponseCategoryItem* expenseRoot = nullptr;
    const ChargeResponseCategoryItem* incomeRoot = nullptr;
    for (const ChargeResponseCategoryItem& item : *items) {
        const ChargeKind kind = ChargeResponseCategoryItemExtension::chargeKind(item);
        // The first root of a kind wins: for roots expense A, income B, expense C, the children of
        // C are left out.
        if (kind == ChargeKind::expense && expenseRoot == nullptr) {
            expenseRoot = &item;
        } else if (kind == ChargeKind::income && incomeRoot == nullptr) {
            incomeRoot = &item;
        }
    }
    appendChargeCategoryChildren(expenseRoot, expenseList, expenseNames);
    appendChargeCategoryChildren(incomeRoot, incomeList, incomeNames);
    return true;
}

QList<ChargeItem> ChargeItem::categoryTabs() {
    return {ChargeItem{ChargeKindExtension::toText(ChargeKind::expense), ChargeKind::expense},
            ChargeItem{ChargeKindExtension::toText(ChargeKind::income), ChargeKind::income}};
}
