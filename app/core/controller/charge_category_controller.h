#pragma once

#include "app/core/controller/family_categories_source.h"
#include "app/core/network_api/charge/charge_category_api.h"
#include "app/core/network_api/common/common_api.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

// Why a read of the server's category lists, or a change of a ledger's categories, has no value.
enum class CategoryError {
    requestFailed,  // the server said no (or was not reached); the call is in the failure
    notLoaded,      // the ledger's tree is not there (yet)
};
QB_ENUM_NAMES(CategoryError, requestFailed, notLoaded)

// What the category operations answer; the screen that started one tells the user.
template <typename T = Done>
using CategoryResult = Expected<T, Failure<CategoryError>>;

// Changes a ledger's categories through the server. Every change the server accepts starts a
// forced reload of the ledger's tree (not awaited: the answer comes back at once and the new tree
// reaches the ledger's views through the family controller); a refused change reloads nothing, the
// HTTP client having shown its error.
class ChargeCategoryController {
public:
    // Reloads a ledger's tree through `source` (none: a reload answers `notLoaded`); an API left
    // empty is the real one.
    explicit ChargeCategoryController(std::shared_ptr<FamilyCategoriesSource> source,
                                      std::shared_ptr<ChargeCategoryApi> api = nullptr,
                                      std::shared_ptr<CommonApi> commonApi = nullptr);
    ChargeCategoryController(const ChargeCategoryController&) = delete;
    ChargeCategoryController& operator=(const ChargeCategoryController&) = delete;

    // The server's lists (empty when the answer carries none), or the failed call.
    QCoro::Task<CategoryResult<ImmutableList<ChargeResponseCategoryItem>>> getSystemCategories();
    QCoro::Task<CategoryResult<ImmutableList<ChargeResponseCategoryTemplateList>>> getAccountTemplateList();
    QCoro::Task<CategoryResult<ImmutableList<CommonResponseIconKind>>> getAllIcon();

    // Done when the server took the change, or the failed call.
    QCoro::Task<CategoryResult<>> addCategory(QString categoryName, qint64 familyId, qint64 iconId, ChargeKind type,
                                              std::optional<QString> categoryShortName = {},
                                              std::optional<qint64> parentId = {});
    QCoro::Task<CategoryResult<>> addSystemCategory(QList<qint64> categoryIds, qint64 familyId);
    QCoro::Task<CategoryResult<>> updateCategory(qint64 categoryId, QString categoryName, qint64 familyId,
                                                 qint64 iconId, std::optional<QString> categoryShortName = {});
    QCoro::Task<CategoryResult<>> deleteCategory(qint64 categoryId, qint64 familyId);
    QCoro::Task<CategoryResult<>> sortCategory(QList<qint64> categoryIds, qint64 familyId);

    // The ledger's tree, reloaded through the family controller; `notLoaded` when it is not there yet.
    QCoro::Task<CategoryResult<ImmutableList<ChargeResponseCategoryItem>>> loadFamilyCategories(qint64 familyId);

    // The system categories chosen for the ledger being created: ids and names in the same order,
    // empty until a choice is saved, kept until the next one.
    QList<qint64>& newLedgerCategoryIds() { return _newLedgerCategoryIds; }
    QStringList& newLedgerCategoryNames() { return _newLedgerCategoryNames; }

private:
    ChargeCategoryApi& api() { return *_api; }
    CommonApi& commonApi() { return *_commonApi; }
    // Awaits the change and, when the server accepted it, starts a forced reload of the ledger's tree.
    template <typename T>
    QCoro::Task<CategoryResult<>> _changeThenReload(QCoro::Task<ApiResponse<T>> change, qint64 familyId) {
        const LifeToken life = _life.token();
        const ApiResponse<T> response = co_await life.guard(std::move(change));
        co_return _reloadAfter(response, familyId);
    }
    // Starts a forced reload of the ledger's tree when the answer is a success; the answer as a result.
    CategoryResult<> _reloadAfter(const ApiResponseBase& response, qint64 familyId);

    std::shared_ptr<FamilyCategoriesSource> _source;
    std::shared_ptr<ChargeCategoryApi> _api;
    std::shared_ptr<CommonApi> _commonApi;
    QList<qint64> _newLedgerCategoryIds;
    QStringList _newLedgerCategoryNames;
    Lifetime _life;
};
