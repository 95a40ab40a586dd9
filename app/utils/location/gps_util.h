#pragma once

#include <array>

class GpsUtil {
public:
    // BD-09 to GCJ-02 (the inverse transform): {latitude, longitude}.
    static std::array<double, 2> bd09_To_Gcj02(double latitude, double longitude);
};
