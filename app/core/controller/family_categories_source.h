#pragma once

#include "app/core/network_api/charge/charge_response_category_item.h"
#include "common/utils/data_model/immutable_list.h"

#include <qcoro/qcorotask.h>

#include <optional>

// Where a ledger's category tree is loaded and kept: the family controller, which start-up hands to
// the category controller. The category controller asks it for a forced reload after every
// change; the family controller tells the ledger's views.
class FamilyCategoriesSource {
public:
    virtual ~FamilyCategoriesSource() = default;
    // The ledger's tree (root items), fetched when `forced` or when the cached one is stale; none
    // when there is none.
    virtual QCoro::Task<std::optional<ImmutableList<ChargeResponseCategoryItem>>> getFamilyCategories(qint64 familyId,
                                                                                                     bool forced) = 0;
};
