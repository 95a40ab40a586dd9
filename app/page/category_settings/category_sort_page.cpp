/*
 * Shows one level of the category tree for reordering, either the big categories of a kind or the
 * children of one of them. Opening it checks access and loads the level into the base list, with
 * each category's id as text for its key. Saving reads the keys back in their current order, sends
 * them as ids, and on success starts a reload of the tree and leaves the page.
 */
#include "app/page/category_settings/category_sort_page.h"

#include "app/core/controller/charge_category_controller.h"
#include "app/core/controller/charge_category_info.h"
#include "app/core/controller/family_controller.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/generated/l10n.h"
#include "app/page/category_settings/category_access.h"
#include "app/page/category_settings/category_page_parts.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

#include <QPointer>

namespace {

CategorySortPage::Args argsFromRoute() {
    CategorySortPage::Args args;
    args.familyId = routeIntParam(QStringLiteral("familyId"));
    args.type = routeChargeKind();
    args.parentName = getParam(QStringLiteral("parentName"), ValueKind::text).toString();
    // The index counts only together with a parent name; without one it keeps its default and
    // load() takes the top level.
    if (!args.parentName.isEmpty()) {
        args.parentIndex = static_cast<int>(routeIntParam(QStringLiteral("parentIndex")));
    }
    return args;
}

}  // namespace

CategorySortPage::CategorySortPage(CategoryServices services, QWidget* parent)
    : CategorySortPage(services, argsFromRoute(), parent) {}

CategorySortPage::CategorySortPage(CategoryServices services, Args args, QWidget* parent)
    : SortListPage(S::of(parent)->categorySortTitle(), true, parent), _services(services), _args(std::move(args)) {
    if (checkCategoryAccess(_services.families, _args.familyId, this, true)) {
        startGuarded(load(), QStringLiteral("category sort load"));
    }
}

QList<qint64> CategorySortPage::categoryIds() const {
    QList<qint64> ids;
    for (const QString& key : keys()) {
        ids.append(key.toLongLong());
    }
    return ids;
}

QCoro::Task<void> CategorySortPage::load() {
    // The page can be closed while the tree is fetched, so it is checked after the wait before any
    // member is touched.
    QPointer<CategorySortPage> alive(this);
    const std::optional<ChargeResponseCategoryList> tree =
        co_await getLergerTypeList(_services.families, _args.familyId, false, FamilyController::kCategoriesFreshMinutes);
    if (!alive) {
        co_return;
    }
    const std::optional<ImmutableList<ChargeResponseCategoryItem>> roots = tree ? tree->list() : std::nullopt;
    ChargeCategoryInfo info;
    if (!info.update(roots)) {
        co_return;
    }
    // `parentIndex` counts within the list of this kind alone. With three expense and two income
    // categories, index 2 is the third expense category but out of range for income, which leaves
    // the level empty.
    const QList<ChargeResponseCategoryItem>& bigs = _args.type == ChargeKind::income ? info.incomeList : info.expenseList;
    QList<ChargeResponseCategoryItem> level;
    if (_args.parentName.isEmpty()) {
        level = bigs;
    } else if (_args.parentIndex >= 0 && _args.parentIndex < bigs.size()) {
        if (const auto& children = bigs.at(_args.parentIndex).children()) {
            level = QList<ChargeResponseCategoryItem>(children->begin(), children->end());
        }
    }
    QList<Item> items;
    for (const ChargeResponseCategoryItem& category : level) {
        items.append({QString::number(category.categoryId().value_or(0)),
                      ChargeResponseCategoryItemExtension::getCategoryName(category),
                      category.iconUrl().value_or(QString())});
    }
    setItems(items);
}

QCoro::Task<void> CategorySortPage::save() {
    const QList<qint64> ids = categoryIds();
    // Nothing loaded, nothing to order: no request and no success to report.
    if (ids.isEmpty() || !checkCategoryAccess(_services.families, _args.familyId, this, false)) {
        co_return;
    }
    ChargeCategoryController* categories = _services.categories;
    if (categories == nullptr) {
        co_return;
    }
    QPointer<CategorySortPage> alive(this);
    // Copied out because the page, and `_args` with it, may be gone when the request returns,
    // while the reload below still needs the id.
    const qint64 familyId = _args.familyId;
    const CategoryResult<> sorted = co_await ErrorReport::reported(LoadingIndicator::during(categories->sortCategory(ids, familyId)));
    // A failed save ends here, with no reload and without leaving the page.
    if (!sorted) {
        co_return;
    }
    // The toast and the reload use no member of the page, so they happen even when it was closed
    // during the request; only going back depends on it.
    ToastUtils::toast(S::current()->categorySortDone());
    startCategoriesReload(categories, familyId);
    if (alive) {
        if (RouteMapBase* routes = RouteMapBase::instance()) {
            co_await routes->back();
        }
    }
}
