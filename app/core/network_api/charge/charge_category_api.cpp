/*
 * Sends the category calls of a ledger to the server: the reads go through ApiCall::getList, the
 * changes are posts through XHttp with a JSON body. No method is a coroutine itself; each builds
 * its parameters and returns the task of the helper it calls, so the caller awaits that task for
 * the answer.
 */
#include "app/core/network_api/charge/charge_category_api.h"

using Json = nlohmann::ordered_json;

namespace {
// Shared by both tree reads; only the presence of a familyId parameter tells the server which tree
// is meant.
const QString kCategoryListPath = QStringLiteral("/accounting/category/list");
}

QCoro::Task<ApiResponse<ImmutableList<ChargeResponseCategoryItem>>> ChargeCategoryApi::getFamilyCategories(
    qint64 familyId) const {
    return ApiCall::getList<ChargeResponseCategoryItem>(kCategoryListPath, Json{{"familyId", familyId}},
                                                        XHttpOptions{false});
}

// Passes no parameters at all rather than a null familyId.
QCoro::Task<ApiResponse<ImmutableList<ChargeResponseCategoryItem>>> ChargeCategoryApi::getSystemCategories() const {
    return ApiCall::getList<ChargeResponseCategoryItem>(kCategoryListPath, std::nullopt,
                                                        XHttpOptions{false});
}

QCoro::Task<ApiResponse<ImmutableList<ChargeResponseCategoryTemplateList>>> ChargeCategoryApi::getAccountTemplateList()
    const {
    return ApiCall::getList<ChargeResponseCategoryTemplateList>(QStringLiteral("/accounting/category/template/list"),
                                                                std::nullopt, XHttpOptions{false});
}

// The kind goes out as the enum's number, so renumbering ChargeKind would change what the server
// receives. A missing parent is sent as null, not left out.
QCoro::Task<ApiResponse<ChargeResponseCategoryAdd>> ChargeCategoryApi::addCategory(
    QString categoryName, std::optional<QString> categoryShortName, qint64 familyId, qint64 iconId,
    std::optional<qint64> parentId, ChargeKind type) const {
    return XHttp::post<ChargeResponseCategoryAdd>(QStringLiteral("/accounting/category/add"),
                                                  Json{{"categoryName", ApiCall::text(categoryName)},
                                                       {"categoryShortName", ApiCall::orNull(categoryShortName)},
                                                       {"iconId", iconId},
                                                       {"type", static_cast<int>(type)},
                                                       {"familyId", familyId},
                                                       {"parentId", ApiCall::orNull(parentId)}});
}

// The body names only the ledger and the chosen ids; names and icons are not sent.
QCoro::Task<RawApiResponse> ChargeCategoryApi::addSystemCategory(QList<qint64> categoryIds, qint64 familyId) const {
    return XHttp::post<Json>(QStringLiteral("/accounting/category/addFromSystem"),
                             Json{{"familyId", familyId}, {"categoryIds", ApiCall::ids(categoryIds)}});
}

// The body carries neither kind nor parent, so this call offers no way to move a category. Name,
// short name and icon are all sent each time, so a caller changing one must pass the current
// values of the others.
QCoro::Task<RawApiResponse> ChargeCategoryApi::updateCategory(qint64 categoryId, QString categoryName,
                                                              std::optional<QString> categoryShortName,
                                                              qint64 familyId, qint64 iconId) const {
    return XHttp::post<Json>(QStringLiteral("/accounting/category/update"),
                             Json{{"categoryId", categoryId},
                                  {"categoryName", ApiCall::text(categoryName)},
                                  {"categoryShortName", ApiCall::text(categoryShortName.value_or(QString()))},
                                  {"iconId", iconId},
                                  {"familyId", familyId}});
}

QCoro::Task<RawApiResponse> ChargeCategoryApi::deleteCategory(qint64 categoryId, qint64 familyId) const {
    return XHttp::post<Json>(QStringLiteral("/accounting/category/delete"),
                             Json{{"categoryId", categoryId}, {"familyId", familyId}});
}

// The body has no separate positions: the sequence of the ids is all that can express the order,
// so callers must pass them already arranged.
QCoro::Task<RawApiResponse> ChargeCategoryApi::sortCategory(QList<qint64> categoryIds, qint64 familyId) const {
    return XHttp::post<Json>(QStringLiteral("/accounting/category/sort"),
                             Json{{"familyId", familyId}, {"categoryIds", ApiCall::ids(categoryIds)}});
}
