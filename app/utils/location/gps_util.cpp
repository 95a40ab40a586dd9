/*
 * Turns a BD-09 point into GCJ-02 by removing fixed offsets, correcting radius and angle with
 * small sine and cosine terms, and converting back.
 */
#include "app/utils/location/gps_util.h"

#include <cmath>
#include <numbers>

std::array<double, 2> GpsUtil::bd09_To_Gcj02(double latitude, double longitude) {
    constexpr double xPi = std::numbers::pi * 3000.0 / 180.0;
    const double x = longitude - 0.0065;
    const double y = latitude - 0.006;
    const double z = std::sqrt(x * x + y * y) - 0.00002 * std::sin(y * xPi);
    const double theta = std::atan2(y, x) - 0.000003 * std::cos(x * xPi);
    return {z * std::sin(theta), z * std::cos(theta)};
}
