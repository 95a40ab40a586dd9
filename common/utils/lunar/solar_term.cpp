/*
 * Finds when the sun reaches each 15° step of longitude and which calendar day in China that is. A
 * day lookup fills a per-year table of 24 dates; each date comes from an instant found by
 * repeatedly correcting a guess against the computed solar longitude. The search runs in
 * Terrestrial Time, and only its result is converted to UTC by subtracting delta T. The year table
 * is shared and has no lock, so day lookups must not overlap across threads.
 */
#include "common/utils/lunar/solar_term.h"

#include <QTimeZone>

#include <array>
#include <cmath>
#include <map>

namespace {

constexpr double kPi = 3.14159265358979323846;
// Multiply radians by this to get degrees; divide degrees by it to get radians.
constexpr double kDegPerRad = 180.0 / kPi;
constexpr double kJ2000 = 2451545.0;
// Ends in .5 because Julian days begin at noon while the Unix epoch is a midnight.
constexpr double kUnixEpochJd = 2440587.5;
constexpr double kMsPerDay = 86400000.0;

struct Term {
    double a;
    double b;
    double c;
};

// Earth's heliocentric longitude, VSOP87 (periodic terms A cos(B + C tau), units 1e-8 rad).
constexpr Term kL0[] = {
    {175347046, 0, 0},           {3341656, 4.6692568, 6283.0758500}, {34894, 4.62610, 12566.15170},
    {3497, 2.7441, 5753.3849},   {3418, 2.8289, 3.5231},             {3136, 3.6277, 77713.7715},
    {2676, 4.4181, 7860.4194},   {2343, 6.1352, 3930.2097},          {1324, 0.7425, 11506.7698},
    {1273, 2.0371, 529.6910},    {1199, 1.1096, 1577.3435},          {990, 5.233, 5884.927},
    {902, 2.045, 26.298},        {857, 3.508, 398.149},              {780, 1.179, 5223.694},
    {753, 2.533, 5507.553},      {505, 4.583, 18849.228},            {492, 4.205, 775.523},
    {357, 2.920, 0.067},         {317, 5.849, 11790.629},            {284, 1.899, 796.298},
    {271, 0.315, 10977.079},     {243, 0.345, 5486.778},             {206, 4.806, 2544.314},
    {205, 1.869, 5573.143},      {202, 2.458, 6069.777},             {156, 0.833, 213.299},
    {132, 3.411, 2942.463},      {126, 1.083, 20.775},               {115, 0.645, 0.980},
    {103, 0.636, 4694.003},      {102, 0.976, 15720.839},            {102, 4.267, 7.114},
    {99, 6.21, 2146.17},         {98, 0.68, 155.42},                 {86, 5.98, 161000.69},
    {85, 1.30, 6275.96},         {85, 3.67, 71430.70},               {80, 1.81, 17260.15},
    {79, 3.04, 12036.46},        {75, 1.76, 5088.63},                {74, 3.50, 3154.69},
    {74, 4.68, 801.82},          {70, 0.83, 9437.76},                {62, 3.98, 8827.39},
    {61, 1.82, 7084.90},         {57, 2.78, 6286.60},                {56, 4.39, 14143.50},
    {56, 3.47, 6279.55},         {52, 0.19, 12139.55},               {52, 1.33, 1748.02},
    {51, 0.28, 5856.48},         {49, 0.49, 1194.45},                {41, 5.37, 8429.24},
    {41, 2.40, 19651.05},        {39, 6.17, 10447.39},               {37, 6.04, 10213.29},
    {37, 2.57, 1059.38},         {36, 1.71, 2352.87},                {36, 1.78, 6812.77},
    {33, 0.59, 17789.85},        {30, 0.44, 83996.85},               {30, 2.74, 1349.87},
    {25, 3.16, 4690.48},
};
// Each of the tables kL1 to kL5 is multiplied by the matching power of tau, so a row moved to
// another table would change its weight over time.
constexpr Term kL1[] = {
    {628331966747.0, 0, 0}, {206059, 2.678235, 6283.075850}, {4303, 2.6351, 12566.1517},
    {425, 1.590, 3.523},    {119, 5.796, 26.298},            {109, 2.966, 1577.344},
    {93, 2.59, 18849.23},   {72, 1.14, 529.69},              {68, 1.87, 398.15},
    {67, 4.41, 5507.55},    {59, 2.89, 5223.69},             {56, 2.17, 155.42},
    {45, 0.40, 796.30},     {36, 0.47, 775.52},              {29, 2.65, 7.11},
    {21, 5.34, 0.98},       {19, 1.85, 5486.78},             {19, 4.97, 213.30},
    {17, 2.99, 6275.96},    {16, 0.03, 2544.31},             {16, 1.43, 2146.17},
    {15, 1.21, 10977.08},   {12, 2.83, 1748.02},             {12, 3.26, 5088.63},
    {12, 5.27, 1194.45},    {12, 2.08, 4694.00},             {11, 0.77, 553.57},
    {10, 1.30, 6286.60},    {10, 4.24, 1349.87},             {9, 2.70, 242.73},
    {9, 5.64, 951.72},      {8, 5.30, 2352.87},              {6, 2.65, 9437.76},
    {6, 4.67, 4690.48},
};
constexpr Term kL2[] = {
    {52919, 0, 0},       {8720, 1.0721, 6283.0758}, {309, 0.867, 12566.152}, {27, 0.05, 3.52},
    {16, 5.19, 26.30},   {16, 3.68, 155.42},        {10, 0.76, 18849.23},    {9, 2.06, 77713.77},
    {7, 0.83, 775.52},   {5, 4.66, 1577.34},        {4, 1.03, 7.11},         {4, 3.44, 5573.14},
    {3, 5.14, 796.30},   {3, 6.05, 5507.55},        {3, 1.19, 242.73},       {3, 6.12, 529.69},
    {3, 0.31, 398.15},   {3, 2.28, 553.57},         {2, 4.38, 5223.69},      {2, 3.75, 0.98},
};
constexpr Term kL3[] = {
    {289, 5.844, 6283.076}, {35, 0, 0},         {17, 5.49, 12566.15}, {3, 5.20, 155.42},
    {1, 4.72, 3.52},        {1, 5.30, 18849.23}, {1, 5.97, 242.73},
};
constexpr Term kL4[] = {{114, 3.142, 0}, {8, 4.13, 6283.08}, {1, 3.84, 12566.15}};
constexpr Term kL5[] = {{1, 3.14, 0}};

// Earth-sun distance, main terms only (it enters through the aberration, ~20" / R).
constexpr Term kR0[] = {
    {100013989, 0, 0}, {1670700, 3.0984635, 6283.0758500}, {13956, 3.05525, 12566.15170},
    {3084, 5.1985, 77713.7715}, {1628, 1.1739, 5753.3849}, {1576, 2.8469, 7860.4194},
};
constexpr Term kR1[] = {{103019, 1.107490, 6283.075850}, {1721, 1.0644, 12566.1517}};

// Sums one table at time tau, in Julian millennia from J2000. A row with c = 0 does not vary:
// {175347046, 0, 0} adds its full amplitude, while {114, 3.142, 0} adds about -114 because the
// cosine of pi is -1.
template <std::size_t N>
double series(const Term (&terms)[N], double tau) {
    double sum = 0;
    for (const Term& t : terms) {
        sum += t.a * std::cos(t.b + t.c * tau);
    }
    return sum;
}

double normalizeDegrees(double deg) {
    // fmod keeps the sign of its input, so a negative remainder needs one more turn: -30 becomes
    // 330, and 750 becomes 30.
    deg = std::fmod(deg, 360.0);
    return deg < 0 ? deg + 360.0 : deg;
}

// Nutation in longitude, arcseconds (the short form, good to about 0.5").
double nutationInLongitude(double t) {
    // Here t counts Julian centuries, not the millennia that the series take. The angles are
    // converted to radians because std::sin needs them so.
    const double omega = (125.04452 - 1934.136261 * t) / kDegPerRad;
    const double sunMean = (280.4665 + 36000.7698 * t) / kDegPerRad;
    const double moonMean = (218.3165 + 481267.8813 * t) / kDegPerRad;
    return -17.20 * std::sin(omega) - 1.32 * std::sin(2 * sunMean) - 0.23 * std::sin(2 * moonMean) +
           0.21 * std::sin(2 * omega);
}

double julianDayOf(const QDateTime& utc) {
    return kUnixEpochJd + static_cast<double>(utc.toMSecsSinceEpoch()) / kMsPerDay;
}

QDateTime utcOfJulianDay(double jd) {
    // Rounds to the nearest millisecond; a double of this size resolves a Julian day to some 40
    // microseconds, so plain truncation could land one millisecond early.
    const auto ms = static_cast<qint64>(std::llround((jd - kUnixEpochJd) * kMsPerDay));
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
}

// Position is the term's index, so the order must follow the longitudes: entry 0 belongs to 285°
// and entry 5, 春分, to 0°.
const char16_t* const kNames[SolarTerm::count] = {
    u"小寒", u"大寒", u"立春", u"雨水", u"惊蛰", u"春分", u"清明", u"谷雨", u"立夏", u"小满", u"芒种", u"夏至",
    u"小暑", u"大暑", u"立秋", u"处暑", u"白露", u"秋分", u"寒露", u"霜降", u"立冬", u"小雪", u"大雪", u"冬至",
};

}  // namespace

QString SolarTerm::name(int index) {
    if (index < 0 || index >= count) {
        return {};
    }
    return QString::fromUtf16(kNames[index]);
}

double SolarTerm::longitude(int index) {
    // Wraps past the spring equinox: index 5 gives 285 + 75 = 360, hence 0, and index 23 gives
    // 630, hence 270.
    return normalizeDegrees(285.0 + 15.0 * index);
}

// Expects a Terrestrial Time day; passing a UTC day shifts the result by the sun's motion during
// delta T.
double SolarTerm::apparentLongitude(double jde) {
    const double tau = (jde - kJ2000) / 365250.0;
    const double t = tau * 10.0;
    // Nested form of L0 + L1 tau + L2 tau² and so on up to the fifth power. The final division
    // turns the tables' units into radians.
    const double l = (series(kL0, tau) + tau * (series(kL1, tau) +
                                                 tau * (series(kL2, tau) +
                                                        tau * (series(kL3, tau) +
                                                               tau * (series(kL4, tau) + tau * series(kL5, tau)))))) /
                     1e8;
    // Distance in astronomical units, close to 1; it is used only to scale the aberration below.
    const double r = (series(kR0, tau) + tau * series(kR1, tau)) / 1e8;
    // Geocentric sun = heliocentric earth + 180°; then FK5, nutation and aberration (arcseconds).
    double lambda = l * kDegPerRad + 180.0;
    // All three corrections are in arcseconds, so their sum is divided by 3600 before it joins the
    // degrees.
    lambda += (-0.09033 + nutationInLongitude(t) - 20.4898 / r) / 3600.0;
    return normalizeDegrees(lambda);
}

// Each fit has its own base year, so t must be formed inside its branch. The ranges are half-open
// and do not overlap. For 2024, t = 24 gives 62.92 + 7.73 + 3.22, about 73.9 seconds.
double SolarTerm::deltaTSeconds(double y) {
    // Polynomial fits of Espenak and Meeus.
    if (y >= 2005 && y < 2050) {
        const double t = y - 2000;
        return 62.92 + 0.32217 * t + 0.005589 * t * t;
    }
    if (y >= 1986 && y < 2005) {
        const double t = y - 2000;
        return 63.86 + 0.3345 * t - 0.060374 * t * t + 0.0017275 * std::pow(t, 3) + 0.000651814 * std::pow(t, 4) +
               0.00002373599 * std::pow(t, 5);
    }
    if (y >= 1961 && y < 1986) {
        const double t = y - 1975;
        return 45.45 + 1.067 * t - t * t / 260 - std::pow(t, 3) / 718;
    }
    if (y >= 1941 && y < 1961) {
        const double t = y - 1950;
        return 29.07 + 0.407 * t - t * t / 233 + std::pow(t, 3) / 2547;
    }
    if (y >= 1920 && y < 1941) {
        const double t = y - 1920;
        return 21.20 + 0.84493 * t - 0.076100 * t * t + 0.0020936 * std::pow(t, 3);
    }
    if (y >= 1900 && y < 1920) {
        const double t = y - 1900;
        return -2.79 + 1.494119 * t - 0.0598939 * t * t + 0.0061966 * std::pow(t, 3) - 0.000197 * std::pow(t, 4);
    }
    // Long-range parabola for years before 1900 and from 2150 on; 2050 to 2150 subtracts a
    // correction that shrinks to zero at 2150, so the two join without a jump. For 2100, u = 2.8
    // gives 230.88 - 28.14 = 202.74 seconds.
    const double u = (y - 1820) / 100;
    if (y >= 2050 && y < 2150) {
        return -20 + 32 * u * u - 0.5628 * (2150 - y);
    }
    return -20 + 32 * u * u;
}

QDateTime SolarTerm::moment(int year, int index) {
    const double target = longitude(index);
    // Start near the usual day (小寒 about 6 January, then every 15.2 days) and refine by the
    // longitude still missing at the sun's mean motion.
    const double start = julianDayOf(QDateTime(QDate(year, 1, 1), QTime(0, 0), QTimeZone::utc()));
    // Index 0 starts at 6 January and index 23 about 355 days after 1 January. The start is a UTC
    // day used as Terrestrial Time, which is harmless because the loop corrects the guess.
    double jde = start + 5.0 + 15.2184 * index;
    for (int i = 0; i < 30; ++i) {
        double diff = normalizeDegrees(target - apparentLongitude(jde));
        // Picks the shorter way round the circle. With target 0° and the sun at 359° the
        // difference is +1°; with target 285° and the sun at 286° it is 359°, which becomes -1°.
        // Without this the search could run off to the neighbouring year.
        if (diff > 180.0) {
            diff -= 360.0;
        }
        // Converts degrees into days at the mean rate, about 1.015 days per degree. The sun's true
        // speed varies a little, so several passes are needed.
        const double step = diff * 365.242189 / 360.0;
        jde += step;
        // 1e-7 day is about 9 milliseconds. The limit of 30 passes ends the loop in any case, and
        // the last estimate is then used.
        if (std::abs(step) < 1e-7) {
            break;
        }
    }
    // Delta T changes slowly, so a fractional year counted from 1 January is precise enough to
    // look it up.
    const double deltaT = deltaTSeconds(year + (jde - start) / 365.25);
    return utcOfJulianDay(jde - deltaT / 86400.0);
}

QDate SolarTerm::date(int year, int index) {
    // The instant is in UTC, so adding eight hours makes its date part read as China's: 20:30 UTC
    // on 4 February counts as 5 February.
    return moment(year, index).addSecs(8 * 3600).date();
}

int SolarTerm::indexOn(const QDate& day) {
    if (!day.isValid()) {
        return -1;
    }
    // A year's terms are asked for again and again while a calendar is shown; keep the years seen.
    static std::map<int, std::array<QDate, count>> years;
    auto it = years.find(day.year());
    // A miss computes all 24 dates of the year, each with its own search, so the first lookup in a
    // year costs far more than later ones. Years are not evicted.
    if (it == years.end()) {
        std::array<QDate, count> dates;
        for (int i = 0; i < count; ++i) {
            dates[i] = date(day.year(), i);
        }
        it = years.emplace(day.year(), dates).first;
    }
    // Two terms a month: the first in days 3-9, the second in days 18-24.
    const int first = (day.month() - 1) * 2;
    // Only the two terms of the day's month are compared: March looks at indices 4 and 5, 惊蛰 and
    // 春分.
    for (int i = first; i < first + 2; ++i) {
        if (it->second[i] == day) {
            return i;
        }
    }
    return -1;
}
