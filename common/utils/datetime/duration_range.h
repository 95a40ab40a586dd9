#pragma once

#include "common/utils/datetime/duration_helper.h"

#include <QString>

// A range within a day (durations from midnight), as the quick time ranges of the range dialog use it.
class DurationRange {
public:
    DurationRange() = default;
    DurationRange(Duration begin, Duration end) : begin(begin), end(end) {}

    Duration begin{0};
    Duration end{0};

    // "[0:00:00.000000, 24:00:00.000000]".
    QString toString() const;

    bool operator==(const DurationRange& other) const = default;
};
