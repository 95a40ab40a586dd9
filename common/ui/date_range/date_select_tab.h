#pragma once

#include "common/utils/convert/enum_lookup.h"

// The kinds of choice the date dialog offers, one tab each.
enum class DateSelectTab {
    dayPicker,    // a date (with the time shown, a date and time of day) on wheels
    calendar,     // a day, or a range of days, on a month calendar
    timePicker,   // a time of day; in range mode a time-of-day range with presets
    weekPicker,   // a week of a year, Monday to Sunday
    monthPicker,  // a month of a year
    yearPicker,   // a year
};
QB_ENUM_NAMES(DateSelectTab, dayPicker, calendar, timePicker, weekPicker, monthPicker, yearPicker)
