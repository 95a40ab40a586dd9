/*
 * Expands QB_RECORD_IMPL over the same field list that declares DataSelectResult.
 */
#include "common/ui/date_range/data_select_result.h"

QB_RECORD_IMPL(DataSelectResult, DATA_SELECT_RESULT_FIELDS)
