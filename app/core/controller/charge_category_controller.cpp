/*
 * Runs the category requests and turns each server answer into a value or a failure that carries
 * the response. The reads pass through categoryListOf; the changes hand their request to
 * _changeThenReload, which awaits it and passes the answer to _reloadAfter. An accepted change
 * then starts loadFamilyCategories in the background, so the caller gets Done before the new tree
 * has arrived. The result of a change therefore tells what the server said about it, not whether
 * the reload worked.
 */
#include "app/core/controller/charge_category_controller.h"

#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/guarded_task.h"

ChargeCategoryController::ChargeCategoryController(std::shared_ptr<FamilyCategoriesSource> source,
                                                   std::shared_ptr<ChargeCategoryApi> api,
                                                   std::shared_ptr<CommonApi> commonApi)
    : _source(std::move(source)),
      _api(api ? std::move(api) : std::make_shared<ChargeCategoryApi>()),
      _commonApi(commonApi ? std::move(commonApi) : std::make_shared<CommonApi>()) {}

namespace {

// A list the server answered with (empty when it carries none), or the failed call.
template <typename T>
CategoryResult<ImmutableList<T>> categoryListOf(const ApiResponse<ImmutableList<T>>& response) {
    // Tested before the data, so that a refused call (a failure) stays distinct from a successful
    // one without a list (an empty list).
    if (!response.status()) {
        return CategoryResult<ImmutableList<T>>::failure(
            Failure<CategoryError>(CategoryError::requestFailed, response));
    }
    return response.data().value_or(ImmutableList<T>());
}

}  // namespace

QCoro::Task<CategoryResult<ImmutableList<ChargeResponseCategoryItem>>> ChargeCategoryController::getSystemCategories() {
    co_return categoryListOf(co_await api().getSystemCategories());
}

QCoro::Task<CategoryResult<ImmutableList<ChargeResponseCategoryTemplateList>>>
ChargeCategoryController::getAccountTemplateList() {
    co_return categoryListOf(co_await api().getAccountTemplateList());
}

QCoro::Task<CategoryResult<ImmutableList<CommonResponseIconKind>>> ChargeCategoryController::getAllIcon() {
    co_return categoryListOf(co_await commonApi().allIcons());
}

QCoro::Task<CategoryResult<>> ChargeCategoryController::addCategory(QString categoryName, qint64 familyId,
                                                                    qint64 iconId, ChargeKind type,
                                                                    std::optional<QString> categoryShortName,
                                                                    std::optional<qint64> parentId) {
    // The API takes the short name second and the kind last, unlike this method's own parameters.
    // The ledger id is passed twice: once for the request, once for the reload that follows it.
    return _changeThenReload(
        api().addCategory(std::move(categoryName), std::move(categoryShortName), familyId, iconId, parentId, type),
        familyId);
}

QCoro::Task<CategoryResult<>> ChargeCategoryController::addSystemCategory(QList<qint64> categoryIds, qint64 familyId) {
    return _changeThenReload(api().addSystemCategory(std::move(categoryIds), familyId), familyId);
}

QCoro::Task<CategoryResult<>> ChargeCategoryController::updateCategory(qint64 categoryId, QString categoryName,
                                                                       qint64 familyId, qint64 iconId,
                                                                       std::optional<QString> categoryShortName) {
    return _changeThenReload(
        api().updateCategory(categoryId, std::move(categoryName), std::move(categoryShortName), familyId, iconId),
        familyId);
}

QCoro::Task<CategoryResult<>> ChargeCategoryController::deleteCategory(qint64 categoryId, qint64 familyId) {
    return _changeThenReload(api().deleteCategory(categoryId, familyId), familyId);
}

QCoro::Task<CategoryResult<>> ChargeCategoryController::sortCategory(QList<qint64> categoryIds, qint64 familyId) {
    return _changeThenReload(api().sortCategory(std::move(categoryIds), familyId), familyId);
}

QCoro::Task<CategoryResult<ImmutableList<ChargeResponseCategoryItem>>> ChargeCategoryController::loadFamilyCategories(
    qint64 familyId) {
    using Answer = CategoryResult<ImmutableList<ChargeResponseCategoryItem>>;
    // The copy in the coroutine's frame keeps the source alive across the co_await below, even if
    // the controller is destroyed meanwhile.
    const std::shared_ptr<FamilyCategoriesSource> source = _source;
    if (!source) {
        Log::w(QStringLiteral("loadFamilyCategories: no ledger categories source"));
        co_return Answer::failure(CategoryError::notLoaded);
    }
    std::optional<ImmutableList<ChargeResponseCategoryItem>> tree =
        co_await source->getFamilyCategories(familyId, true);
    // Only an absent tree is a failure; an empty one is a valid answer and is returned as it is.
    if (!tree) {
        co_return Answer::failure(CategoryError::notLoaded);
    }
    co_return std::move(*tree);
}

CategoryResult<> ChargeCategoryController::_reloadAfter(const ApiResponseBase& response, qint64 familyId) {
    if (!response.status()) {
        return CategoryResult<>::failure(Failure<CategoryError>(CategoryError::requestFailed, response));
    }
    // Nobody awaits this reload, so its failure can only go to the log; the guard ties it to the
    // controller's lifetime.
    startGuarded(loggedFailure(_life.guard(loadFamilyCategories(familyId)), QStringLiteral("reloading the categories")),
                 QStringLiteral("ChargeCategoryController.reload"));
    return Done{};
}
