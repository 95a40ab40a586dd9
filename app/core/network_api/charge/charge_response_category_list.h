#pragma once

#include "app/core/network_api/charge/charge_response_category_item.h"

// A ledger's stored category tree: the roots in the server's order.
#define CHARGE_RESPONSE_CATEGORY_LIST_FIELDS(F) F(ImmutableList<ChargeResponseCategoryItem>, list, optional)
QB_RECORD(ChargeResponseCategoryList, CHARGE_RESPONSE_CATEGORY_LIST_FIELDS)

// Lookups on the stored tree. The key map belongs to the caller: `findCategory` fills it on first
// use with one walk over the tree and from then on answers from it alone.
class ChargeResponseCategoryListExtension {
public:
    // The first root of `kind`.
    static std::optional<ChargeResponseCategoryItem> getChargeKindCategories(const ChargeResponseCategoryList& tree,
                                                                             std::optional<ChargeKind> kind);
    // The big or small category with `key` (roots are not looked up).
    static std::optional<ChargeResponseCategoryItem> findCategory(const ChargeResponseCategoryList& tree,
                                                                  ChargeCategoryKeyMap& keyMap,
                                                                  const std::optional<QString>& key);
    // The category with `key` while it is of `kind`; otherwise the first small category of the
    // kind's first big category that has any.
    static std::optional<ChargeResponseCategoryItem> getDefaultCategory(const ChargeResponseCategoryList& tree,
                                                                        ChargeCategoryKeyMap& keyMap, ChargeKind kind,
                                                                        const std::optional<QString>& key);
    // The big category that holds the small category with `key`; absent for a big category's key.
    static std::optional<ChargeResponseCategoryItem> getCategoryParent(const ChargeResponseCategoryList& tree,
                                                                       const std::optional<QString>& key);
};
