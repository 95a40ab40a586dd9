#pragma once

#include "app/core/network_api/charge/charge_response_category_add.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/charge_response_category_template_list.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/common/api_call.h"
#include "common/utils/data_model/immutable_list.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The server's category calls: a ledger's tree, the system tree and its templates, and adding,
// changing, deleting and sorting a ledger's categories. Holds no state; never throws.
class ChargeCategoryApi {
public:
    // The ledger's tree (roots per charge kind). No loading overlay.
    QCoro::Task<ApiResponse<ImmutableList<ChargeResponseCategoryItem>>> getFamilyCategories(qint64 familyId) const;
    // The system tree: the same path without a ledger, and no query at all. No loading overlay.
    QCoro::Task<ApiResponse<ImmutableList<ChargeResponseCategoryItem>>> getSystemCategories() const;
    // No loading overlay.
    QCoro::Task<ApiResponse<ImmutableList<ChargeResponseCategoryTemplateList>>> getAccountTemplateList() const;
    // A big category without `parentId`, a small one below its parent with it. Without a short name
    // null is sent.
    QCoro::Task<ApiResponse<ChargeResponseCategoryAdd>> addCategory(QString categoryName,
                                                                    std::optional<QString> categoryShortName,
                                                                    qint64 familyId, qint64 iconId,
                                                                    std::optional<qint64> parentId,
                                                                    ChargeKind type) const;
    QCoro::Task<RawApiResponse> addSystemCategory(QList<qint64> categoryIds, qint64 familyId) const;
    // Without a short name the empty text is sent, which clears it.
    QCoro::Task<RawApiResponse> updateCategory(qint64 categoryId, QString categoryName,
                                               std::optional<QString> categoryShortName, qint64 familyId,
                                               qint64 iconId) const;
    QCoro::Task<RawApiResponse> deleteCategory(qint64 categoryId, qint64 familyId) const;
    QCoro::Task<RawApiResponse> sortCategory(QList<qint64> categoryIds, qint64 familyId) const;
};
