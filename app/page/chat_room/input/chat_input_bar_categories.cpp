// The category grid's navigation: the big category in view, the quick bar's jumps, and the ways to
// the category editor.

#include "app/core/controller/family_controller.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/room/chat_room.h"
#include "app/page/chat_room/input/charge_category_routes.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "common/ui/toast/error_report.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/service_registry.h"

// ---- category navigation ----

std::optional<ChargeResponseCategoryItem> ChatInputBarController::getChargeKindCategories(ChargeKind kind) const {
    const auto room = chatRoom();
    const auto tree = room ? room->categories() : std::nullopt;
    // Without a room or a loaded tree there is no answer; checkNeedShowCategoryBar() then skips
    // the kind, and _preparePanel() leaves the selected group as it was.
    if (!tree) {
        return std::nullopt;
    }
    return ChargeResponseCategoryListExtension::getChargeKindCategories(*tree, kind);
}

std::optional<ChargeResponseCategoryItem> ChatInputBarController::getDefaultCategory(ChargeKind kind) const {
    const auto room = chatRoom();
    return room ? room->getDefaultCategory(kind, std::nullopt) : std::nullopt;
}

std::optional<ChargeResponseCategoryItem> ChatInputBarController::findCategory(const std::optional<QString>& key) const {
    const auto room = chatRoom();
    return room ? room->findCategory(key) : std::nullopt;
}

QCoro::Task<std::optional<ChargeResponseCategoryItem>> ChatInputBarController::getCategories(ChargeKind kind) {
    // Taken before the fetch is awaited, because the controller may be destroyed meanwhile; after
    // the await the token is tested before any member is touched again. Without a family service
    // there is no fetch, and the cached tree answers at once.
    const LifeToken life = _life.token();
    if (FamilyController* family = _options.services.families) {
        // A failed fetch is told; the cached tree answers all the same.
        ErrorReport::show(co_await family->getFamilyCategories(_familyId, chatRoom(), false, 60));
    }
    if (!life.alive()) {
        co_return std::nullopt;
    }
    co_return getChargeKindCategories(kind);
}

// Decides from the number of grid rows whether the quick bar is worth showing. One kind with more
// than kCategoryRowsForBar rows is enough, and the count starts again for the second kind, so
// expense and income rows are not added together.
bool ChatInputBarController::checkNeedShowCategoryBar(int columns) const {
    if (ChargeGlobalOptionExtension::isHideCategoryQuickBar(chargeOption()) || columns < 1) {
        return false;
    }
    // Where members may edit the settings, each big category carries one more cell, which can push
    // it onto a further row.
    const int addCell = optionForbidMemberEditSetting() ? 0 : 1;
    for (const ChargeKind kind : {ChargeKind::expense, ChargeKind::income}) {
        const auto root = getChargeKindCategories(kind);
        if (!root || !root->children()) {
            continue;
        }
        int rows = 0;
        for (const ChargeResponseCategoryItem& big : *root->children()) {
            const int cells = int(big.children() ? big.children()->size() : 0) + addCell;
            // Division rounded up, as each big category starts on a new row: with 5 columns, 11
            // children and the add cell make 12 cells, and (12 + 4) / 5 gives 3 rows.
            rows += (cells + columns - 1) / columns;
            if (rows > kCategoryRowsForBar) {
                return true;
            }
        }
    }
    return false;
}

// Updates the group's entry or appends it, so each index occurs once and the entries stand in the
// order of their first report. A group scrolled out of view stays listed with whatever fraction
// was last reported.
void ChatInputBarController::setCategoryVisibility(int index, double fraction) {
    categoryBigVisibility.update([&](std::vector<std::pair<int, double>>& entries) {
        for (auto& entry : entries) {
            if (entry.first == index) {
                entry.second = fraction;
                return;
            }
        }
        entries.emplace_back(index, fraction);
    });
}

std::optional<int> ChatInputBarController::calcFirstVisibleCategory() const {
    const int selected = categoryBigIndex.value();
    const auto& entries = categoryBigVisibility.value();
    double selectedFraction = 0;
    for (const auto& [index, fraction] : entries) {
        if (index == selected) {
            selectedFraction = fraction;
        }
    }
    // A selected group that is wholly in view keeps the selection, whatever else is visible.
    if (selectedFraction >= 1.0) {
        return selected;
    }
    std::optional<std::pair<int, double>> candidate;
    for (const auto& entry : entries) {
        if (!candidate) {
            // The search starts from the first stored entry that is visible at all; if none is,
            // the result is empty.
            if (entry.second > 0) {
                candidate = entry;
            }
            continue;
        }
        if (!categoryScrollBackward || entry.second < candidate->second) {
            continue;
        }
        if ((*categoryScrollBackward && entry.first > candidate->first) ||
            (!*categoryScrollBackward && entry.first < candidate->first)) {
            candidate = entry;
        }
    }
    if (!candidate) {
        return std::nullopt;
    }
    return candidate->first;
}

void ChatInputBarController::onCategoryScrolled() {
    if (!_categoryScroll) {
        return;
    }
    const double offset = _categoryScroll->offset();
    // The first report after a reset only records where the scroll began. Later ones compare with
    // that start, not with the previous report, so small movements back and forth do not flip the
    // direction until they cross it.
    if (!categoryScrollStartOffset) {
        categoryScrollStartOffset = offset;
        return;
    }
    categoryScrollBackward = offset < *categoryScrollStartOffset;
}

void ChatInputBarController::onCategoryBarTap(std::optional<int> index) {
    if (!index) {
        return;
    }
    Log::d(QStringLiteral("categories scrollToIndex: %1").arg(*index));
    categoryBigIndex.set(*index);
    categoryScrollBackward.reset();
    if (_categoryScroll) {
        _categoryScroll->scrollToGroup(*index);
    }
    // The jump's own scroll reports may have moved both; the tapped group wins.
    Clock::singleShot(0, this, [this, group = *index] {
        categoryBigIndex.set(group);
        categoryScrollBackward.reset();
    });
}

void ChatInputBarController::onGotoEditCategory(const std::optional<QString>& key) {
    const auto category = findCategory(key);
    const auto room = chatRoom();
    const auto parent = room ? room->getCategoryParentBig(key) : std::nullopt;
    // A key that is its own parent names a big category, and the editor route needs a child
    // together with its parent, so such a key goes nowhere.
    if (!category || !parent || category->categoryKey() == parent->categoryKey()) {
        return;
    }
    ChargeCategoryRoutes::instance().gotoEditCategory(*category, _familyId, *parent);
}

void ChatInputBarController::onGotoAddCategory(const std::optional<QString>& key) {
    const auto category = findCategory(key);
    if (!category) {
        return;
    }
    // All three are dereferenced or needed for the route below, so a big category lacking one is
    // logged and left alone.
    if (!category->categoryId() || !category->categoryName() || !category->iconUrl()) {
        Log::d(logTag() + QStringLiteral(": onGotoAddCategory: the big category lacks id, name or icon"));
        return;
    }
    const ChargeKind kind = ChargeResponseCategoryItemExtension::chargeKind(*category) == ChargeKind::expense
                                ? ChargeKind::expense
                                : ChargeKind::income;
    ChargeCategoryRoutes::instance().gotoAddCategory(kind, _familyId, *category->iconUrl(), *category->categoryId(),
                                                     ChargeResponseCategoryItemExtension::getCategoryName(*category));
}
