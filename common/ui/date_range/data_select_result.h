#pragma once

#include "common/ui/date_range/date_select_tab.h"
#include "common/utils/data_model/record.h"

#include <QDateTime>

// What a confirmed date dialog answers: the tab that was selected and the chosen range in local
// time (the end equals the start outside range mode). "Clear" answers the empty record.
#define DATA_SELECT_RESULT_FIELDS(F)    \
    F(DateSelectTab, tab, optional)     \
    F(QDateTime, start, optional)       \
    F(QDateTime, end, optional)
QB_RECORD(DataSelectResult, DATA_SELECT_RESULT_FIELDS)
