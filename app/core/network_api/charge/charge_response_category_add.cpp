/*
 * Expands the record implementation for the category-add answer from its field list.
 */
#include "app/core/network_api/charge/charge_response_category_add.h"

QB_RECORD_IMPL(ChargeResponseCategoryAdd, CHARGE_RESPONSE_CATEGORY_ADD_FIELDS)
