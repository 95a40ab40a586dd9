#include "app/core/controller/charge_category_controller.h"

#include "common/utils/logger/log.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

ChargeCategoryController* ChargeCategoryController::instance() {
    return ServiceRegistry::instance().find<ChargeCategoryController>();
}

ChargeCategoryApi& ChargeCategoryController::api() {
    static ChargeCategoryApi fallback;
    return ServiceRegistry::instance().findOr<ChargeCategoryApi>(fallback);
}

CommonApi& ChargeCategoryController::commonApi() {
    static CommonApi fallback;
    return ServiceRegistry::instance().findOr<CommonApi>(fallback);
}

QCoro::Task<ApiResponse<ImmutableList<ChargeResponseCategoryItem>>> ChargeCategoryController::getSystemCategories() {
    return api().getSystemCategories();
}

QCoro::Task<ApiResponse<ImmutableList<ChargeResponseCategoryTemplateList>>>
ChargeCategoryController::getAccountTemplateList() {
    return api().getAccountTemplateList();
}

QCoro::Task<ApiResponse<ImmutableList<CommonResponseIconKind>>> ChargeCategoryController::getAllIcon() {
    return commonApi().allIcons();
}

QCoro::Task<ApiResponse<ChargeResponseCategoryAdd>> ChargeCategoryController::addCategory(
    QString categoryName, qint64 familyId, qint64 iconId, ChargeKind type, std::optional<QString> categoryShortName,
    std::optional<qint64> parentId) {
    return _changeThenReload(
        api().addCategory(std::move(categoryName), std::move(categoryShortName), familyId, iconId, parentId, type),
        familyId);
}

QCoro::Task<RawApiResponse> ChargeCategoryController::addSystemCategory(QList<qint64> categoryIds, qint64 familyId) {
    return _changeThenReload(api().addSystemCategory(std::move(categoryIds), familyId), familyId);
}

QCoro::Task<RawApiResponse> ChargeCategoryController::updateCategory(qint64 categoryId, QString categoryName,
                                                                     qint64 familyId, qint64 iconId,
                                                                     std::optional<QString> categoryShortName) {
    return _changeThenReload(
        api().updateCategory(categoryId, std::move(categoryName), std::move(categoryShortName), familyId, iconId),
        familyId);
}

QCoro::Task<RawApiResponse> ChargeCategoryController::deleteCategory(qint64 categoryId, qint64 familyId) {
    return _changeThenReload(api().deleteCategory(categoryId, familyId), familyId);
}

QCoro::Task<RawApiResponse> ChargeCategoryController::sortCategory(QList<qint64> categoryIds, qint64 familyId) {
    return _changeThenReload(api().sortCategory(std::move(categoryIds), familyId), familyId);
}

QCoro::Task<std::optional<ImmutableList<ChargeResponseCategoryItem>>> ChargeCategoryController::loadFamilyCategories(
    qint64 familyId) {
    // Looked up at each call: the family controller is made after this one.
    const std::shared_ptr<FamilyCategoriesSource> source = ServiceRegistry::instance().findShared<FamilyCategoriesSource>();
    if (!source) {
        Log::w(QStringLiteral("loadFamilyCategories: no ledger categories source is registered"));
        co_return std::nullopt;
    }
    co_return co_await source->getFamilyCategories(familyId, true);
}

void ChargeCategoryController::_reloadAfter(const ApiResponseBase& response, qint64 familyId) {
    if (!response.status()) {
        return;
    }
    startGuarded(_life.guard(loadFamilyCategories(familyId)), QStringLiteral("ChargeCategoryController.reload"));
}
