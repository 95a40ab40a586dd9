/*
 * Answers lookups on a ledger's tree of roots, big categories and small categories. findCategory
 * fills the caller's key map on first use, and getDefaultCategory asks it before falling back on a
 * walk of the tree; getChargeKindCategories and getCategoryParent walk the tree and do not touch
 * the map. The map is not compared with the tree, so a caller that replaces the tree must empty
 * the map, or findCategory goes on answering from the old one.
 */
#include "app/core/network_api/charge/charge_response_category_list.h"

QB_RECORD_IMPL(ChargeResponseCategoryList, CHARGE_RESPONSE_CATEGORY_LIST_FIELDS)

namespace {

using Item = ChargeResponseCategoryItem;
using ItemExtension = ChargeResponseCategoryItemExtension;

// Returns a reference, so the empty list is static in order to outlive the call. A non-empty
// result belongs to `item` and must not be kept longer than it.
const ImmutableList<Item>& childrenOf(const Item& item) {
    static const ImmutableList<Item> none;
    return item.children() ? *item.children() : none;
}

void enter(ChargeCategoryKeyMap& keyMap, const Item& item) {
    // A category without a key cannot be asked for by key.
    if (item.categoryKey()) {
        // QHash::insert replaces an earlier value, so of two categories with the same key the
        // later in the walk is found. getCategoryParent stops at the first instead.
        keyMap.insert(*item.categoryKey(), item);
    }
}

}  // namespace

std::optional<Item> ChargeResponseCategoryListExtension::getChargeKindCategories(
    const ChargeResponseCategoryList& tree, std::optional<ChargeKind> kind) {
    if (!kind || !tree.list()) {
        return std::nullopt;
    }
    for (const auto& root : *tree.list()) {
        if (ItemExtension::chargeKind(root) == *kind) {
            return root;
        }
    }
    return std::nullopt;
}

std::optional<Item> ChargeResponseCategoryListExtension::findCategory(const ChargeResponseCategoryList& tree,
                                                                      ChargeCategoryKeyMap& keyMap,
                                                                      const std::optional<QString>& key) {
    if (!tree.list() || !key) {
        return std::nullopt;
    }
    // Emptiness is the only sign that the map is unfilled, so a tree without any keyed category is
    // walked again on each call.
    if (keyMap.isEmpty()) {
        for (const auto& root : *tree.list()) {
            for (const auto& big : childrenOf(root)) {
                enter(keyMap, big);
                for (const auto& small : childrenOf(big)) {
                    enter(keyMap, small);
                }
            }
        }
    }
    const auto found = keyMap.constFind(*key);
    if (found == keyMap.cend()) {
        return std::nullopt;
    }
    return *found;
}

std::optional<Item> ChargeResponseCategoryListExtension::getDefaultCategory(const ChargeResponseCategoryList& tree,
                                                                            ChargeCategoryKeyMap& keyMap,
                                                                            ChargeKind kind,
                                                                            const std::optional<QString>& key) {
    if (!tree.list() || tree.list()->isEmpty()) {
        return std::nullopt;
    }
    if (key) {
        // The found node's own type is tested, not its root's. An expense key asked for with
        // income falls through to the first small category of income.
        if (auto found = findCategory(tree, keyMap, key); found && ItemExtension::chargeKind(*found) == kind) {
            return found;
        }
    }
    for (const auto& root : *tree.list()) {
        if (ItemExtension::chargeKind(root) != kind) {
            continue;
        }
        for (const auto& big : childrenOf(root)) {
            // Big categories without children are passed over, so the fallback never returns a big
            // category.
            if (!childrenOf(big).isEmpty()) {
                return childrenOf(big).first();
            }
        }
    }
    return std::nullopt;
}

std::optional<Item> ChargeResponseCategoryListExtension::getCategoryParent(const ChargeResponseCategoryList& tree,
                                                                           const std::optional<QString>& key) {
    if (!tree.list() || !key) {
        return std::nullopt;
    }
    for (const auto& root : *tree.list()) {
        for (const auto& big : childrenOf(root)) {
            for (const auto& small : childrenOf(big)) {
                // Both sides are optionals, but `key` is known to be set here, so a category
                // without a key cannot match.
                if (small.categoryKey() == key) {
                    return big;
                }
            }
        }
    }
    return std::nullopt;
}
