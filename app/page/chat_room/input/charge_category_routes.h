#pragma once

#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/chat_enums.h"

#include <QString>

// The category editor pages the charge panel opens. The route table sits above the chat room's
// screens, so the application shell registers the implementation that opens its routes; without one
// the request is logged and nothing opens.
class ChargeCategoryRoutes {
public:
    virtual ~ChargeCategoryRoutes() = default;

    virtual void gotoEditCategory(const ChargeResponseCategoryItem& category, qint64 familyId,
                                  const ChargeResponseCategoryItem& parent) = 0;
    virtual void gotoAddCategory(ChargeKind kind, qint64 familyId, const QString& parentIconUrl, qint64 parentId,
                                 const QString& parentName) = 0;

    // The registered routes, else the one that only logs.
    static ChargeCategoryRoutes& instance();
};
