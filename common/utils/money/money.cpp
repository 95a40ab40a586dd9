/*
 * Does exact decimal arithmetic on a signed 128-bit count of units and a scale, the value being
 * units / 10^scale: 12.50 is 1250 at scale 2. Operands of different scales are brought together by
 * scaleUp, which reports overflow instead of passing on a wrapped count, and surplus digits are
 * dropped by divideRounded. Malformed text, unrepresentable doubles and a zero divisor give
 * nullopt, while a result that cannot fit throws std::overflow_error. Trailing zeros show in the
 * text of a value but do not affect compare or hash.
 */
#include "common/utils/money/money.h"
#include "common/utils/money/money_range.h"

#include <QByteArray>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <stdexcept>

namespace {

using Int128 = Decimal::Int128;
__extension__ using UInt128 = unsigned __int128;

constexpr int kMaxDigits = 38;  // every 38-digit count fits the signed 128-bit range

constexpr std::array<Int128, kMaxDigits + 1> makePowers() {
    std::array<Int128, kMaxDigits + 1> powers{};
    Int128 p = 1;
    for (int i = 0; i <= kMaxDigits; ++i) {
        powers[std::size_t(i)] = p;
        // Stops at 10^38: one more multiplication would overflow Int128, which a constant
        // expression does not allow.
        if (i < kMaxDigits) {
            p *= 10;
        }
    }
    return powers;
}
constexpr auto kPow10 = makePowers();

// The exponent must lie in 0..kMaxDigits; nothing is checked here, so callers rule out larger and
// negative ones first.
Int128 pow10(int exponent) {
    return kPow10[std::size_t(exponent)];
}

// units x 10^by, or false when that leaves the range.
bool scaleUp(Int128 units, int by, Int128& out) {
    if (by == 0) {
        out = units;
        return true;
    }
    // The table has no such power. Zero is still zero at any scale, while any other count would
    // overflow.
    if (by > kMaxDigits) {
        if (units != 0) {
            return false;
        }
        out = 0;
        return true;
    }
    // The builtin stores the wrapped product even when it overflows, so `out` must not be used
    // after a false result.
    return !__builtin_mul_overflow(units, pow10(by), &out);
}

// n / d with d > 0, cut by `rounding`.
Int128 divideRounded(Int128 n, Int128 d, Rounding rounding) {
    Int128 q = n / d;
    const Int128 r = n % d;
    if (r != 0 && rounding == Rounding::halfAwayFromZero) {
        const Int128 magnitude = r < 0 ? -r : r;
        // Tests 2 x magnitude >= d without the doubling, which could overflow. For n = -25 and d =
        // 10, q is -2 and r is -5; 5 >= 5 holds, so q moves away from zero to -3. Without this
        // step the division truncates toward zero.
        if (magnitude >= d - magnitude) {
            q += n < 0 ? -1 : 1;
        }
    }
    return q;
}

// units / 10^by, cut by `rounding`.
Int128 scaleDown(Int128 units, int by, Rounding rounding) {
    if (by == 0) {
        return units;
    }
    if (by > kMaxDigits) {
        return 0;  // every count is below half of 10^39
    }
    return divideRounded(units, pow10(by), rounding);
}

// The digits of |units|, most significant first.
std::string digitsOf(Int128 units) {
    // Negating in unsigned arithmetic is defined even for the lowest Int128, whose magnitude has
    // no signed counterpart.
    UInt128 magnitude = units < 0 ? UInt128(0) - UInt128(units) : UInt128(units);
    char buffer[48];
    char* end = buffer + sizeof buffer;
    char* p = end;
    // The body runs at least once, so zero yields "0" and not an empty text.
    do {
        *--p = char('0' + int(magnitude % 10));
        magnitude /= 10;
    } while (magnitude != 0);
    return std::string(p, end);
}

std::string plainText(Int128 units, int scale) {
    std::string digits = digitsOf(units);
    if (scale > 0) {
        // Pads so that a digit is left before the point: 5 at scale 2 becomes "005", then "0.05".
        if (int(digits.size()) <= scale) {
            digits.insert(0, std::size_t(scale + 1 - int(digits.size())), '0');
        }
        digits.insert(digits.size() - std::size_t(scale), 1, '.');
    }
    if (units < 0) {
        digits.insert(0, 1, '-');
    }
    return digits;
}

[[noreturn]] void throwOverflow(const char* operation) {
    throw std::overflow_error(std::string("Decimal ") + operation + " out of range");
}

}  // namespace

// A scale outside 0..kMaxScale is clamped and the units stay as given, so fromUnits(5, -2) is 5,
// not 500.
Decimal Decimal::fromUnits(qint64 units, int scale) {
    return Decimal(Int128(units), std::clamp(scale, 0, kMaxScale), 0);
}

// Accepts an optional sign, digits with at most one point, and an optional exponent, and must
// consume the whole text: spaces or trailing characters give nullopt. ".5" and "5." are both
// valid. The text "-12.50e1" is read as digits 1250 with two after the point and exponent 1, hence
// 1250 x 10^-1, negated.
std::optional<Decimal> Decimal::parse(std::string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    bool negative = false;
    if (i < n && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // Significant digits (leading zeros skipped), and how many of them follow the point.
    std::string digits;
    int fractionDigits = 0;
    bool anyDigit = false;
    bool point = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            anyDigit = true;
            if (!digits.empty() || c != '0') {
                digits.push_back(c);
            }
            // Zeros skipped above still count once the point is passed: "0.05" leaves digits "5"
            // with fractionDigits 2.
            if (point) {
                ++fractionDigits;
            }
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!anyDigit) {
        return std::nullopt;
    }
    long exponent = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            ++i;
        }
        const std::size_t start = i;
        for (; i < n && text[i] >= '0' && text[i] <= '9'; ++i) {
            // Stops the exponent from growing past 999999, so a long run of digits cannot overflow
            // it; the loop still consumes the rest for the end-of-text check.
            if (exponent < 100000) {
                exponent = exponent * 10 + (text[i] - '0');
            }
        }
        if (i == start) {
            return std::nullopt;
        }
        if (negativeExponent) {
            exponent = -exponent;
        }
    }
    if (i != n) {
        return std::nullopt;
    }
    // value = digits x 10^-scale
    const long scale = long(fractionDigits) - exponent;
    // Handled before the size check, which would otherwise refuse a zero with a large exponent
    // such as "0e99". The decimals written are kept, up to kMaxScale.
    if (digits.empty()) {
        return Decimal(Int128(0), int(std::clamp(scale, 0L, long(kMaxScale))), 0);
    }
    const long size = long(digits.size());
    // size - scale is the number of digits before the point: "1e37" needs 38 and passes, "1e38"
    // needs 39 and fails.
    if (size - scale > kMaxDigits) {
        return std::nullopt;  // the whole part alone needs more than 38 digits
    }
    // The check above bounds the digits plus the appended zeros to 38, so neither the loop nor the
    // product can overflow: "12e3" gives 12 x 1000 at scale 0.
    if (scale < 0) {
        UInt128 magnitude = 0;
        for (const char c : digits) {
            magnitude = magnitude * 10 + UInt128(c - '0');
        }
        const Int128 units = (negative ? -Int128(magnitude) : Int128(magnitude)) * pow10(int(-scale));
        return Decimal(units, 0, 0);
    }
    // Keep at most kMaxScale decimals and at most 38 digits; what is dropped rounds half away
    // from zero.
    const long target = std::min({scale, long(kMaxScale), scale - std::max(0L, size - kMaxDigits)});
    const long kept = size - (scale - target);
    UInt128 magnitude = 0;
    for (long k = 0; k < kept; ++k) {
        magnitude = magnitude * 10 + UInt128(digits[std::size_t(k)] - '0');
    }
    // The first dropped digit alone decides a half-away-from-zero rounding. A negative `kept`
    // means that zeros come before the first significant digit even in the dropped part, so the
    // result is zero. Rounding up 38 nines gives 10^38, which still fits.
    if (kept >= 0 && kept < size && digits[std::size_t(kept)] >= '5') {
        magnitude += 1;
    }
    const Int128 units = negative ? -Int128(magnitude) : Int128(magnitude);
    return Decimal(units, int(target), 0);
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    // Checked before the conversion, since toLatin1 does not preserve characters outside Latin-1;
    // digits of other scripts are refused here too.
    for (const QChar c : text) {
        if (c.unicode() >= 0x80) {
            return std::nullopt;
        }
    }
    const QByteArray latin = text.toLatin1();
    return parse(std::string_view(latin.constData(), std::size_t(latin.size())));
}

std::optional<Decimal> Decimal::fromDouble(double value) {
    if (!std::isfinite(value) || std::fabs(value) >= 1e38) {
        return std::nullopt;
    }
    // Whole numbers that a 64-bit count holds need no text.
    if (std::fabs(value) < 9.2e18 && std::trunc(value) == value) {
        return Decimal(static_cast<qint64>(value));
    }
    char buffer[64];
    // Writes the shortest text that reads back as the same double, so 0.1 becomes exactly 0.1 and
    // not its long binary expansion. The text may have an exponent, which parse accepts.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return parse(std::string_view(buffer, std::size_t(result.ptr - buffer)));
}

double Decimal::toDouble() const {
    // Both operands exact in binary and one division: correctly rounded.
    static constexpr double exactPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                             1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                             1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    // Doubles hold every integer up to 2^53 and every power of ten up to 10^22 exactly. Beyond
    // either limit the value goes through its text, so that rounding happens once, in from_chars.
    constexpr Int128 exactLimit = Int128(1) << 53;
    if (_units > -exactLimit && _units < exactLimit && _scale <= 22) {
        return double(static_cast<qint64>(_units)) / exactPowers[_scale];
    }
    const std::string text = toStdString();
    double out = 0;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

std::optional<qint64> Decimal::toWholeNumber() const {
    // Trailing zeros are removed first, so 5.00 counts as whole, while 5.50 keeps a scale of 1 and
    // gives nullopt.
    const Decimal n = normalized();
    if (n._scale != 0 || n._units > Int128(std::numeric_limits<qint64>::max()) ||
        n._units < Int128(std::numeric_limits<qint64>::min())) {
        return std::nullopt;
    }
    return static_cast<qint64>(n._units);
}

QString Decimal::toString() const {
    return QString::fromLatin1(toStdString());
}

std::string Decimal::toStdString() const {
    return plainText(_units, _scale);
}

QString Decimal::toFixed(int places, Rounding rounding) const {
    places = std::clamp(places, 0, kMaxScale);
    if (places < _scale) {
        return rounded(places, rounding).toString();
    }
    // More places only pad the text: no count is scaled, so no value is too large to show.
    std::string text = toStdString();
    if (places > _scale) {
        // A text of scale 0 has no point yet: 5 to two places becomes "5." and then "5.00".
        if (_scale == 0) {
            text += '.';
        }
        text.append(std::size_t(places - _scale), '0');
    }
    return QString::fromLatin1(text);
}

Decimal Decimal::rounded(int places, Rounding rounding) const {
    places = std::clamp(places, 0, kMaxScale);
    // Fewer places divide the count once: 12.345 to two places is 12345 / 10, or 1235 with halves
    // away from zero. More places multiply it, which can throw for large values.
    if (places < _scale) {
        return Decimal(scaleDown(_units, _scale - places, rounding), places, 0);
    }
    Int128 units;
    if (!scaleUp(_units, places - _scale, units)) {
        throwOverflow("rounding");
    }
    return Decimal(units, places, 0);
}

Decimal Decimal::normalized() const {
    Int128 units = _units;
    int scale = _scale;
    if (units == 0) {
        return Decimal();
    }
    // Stops at scale 0, so whole numbers keep their zeros: 1.500 becomes 1.5, but 100 stays 100.
    while (scale > 0 && units % 10 == 0) {
        units /= 10;
        --scale;
    }
    return Decimal(units, scale, 0);
}

Decimal Decimal::operator-() const {
    return Decimal(-_units, _scale, 0);  // |units| < 10^39 / 2, so the negation never overflows
}

Decimal Decimal::_add(const Decimal& a, const Decimal& b) {
    const Decimal& fine = a._scale >= b._scale ? a : b;
    const Decimal& coarse = a._scale >= b._scale ? b : a;
    // Tries the finer scale first and gives up one decimal at a time until the sum fits: 1.5 +
    // 0.25 is 150 + 25 at scale 2. Each pass starts again from the original counts, so the finer
    // operand is rounded only once. It throws when the sum does not fit even at the coarser scale.
    for (int target = fine._scale; target >= coarse._scale; --target) {
        Int128 x;
        if (!scaleUp(coarse._units, target - coarse._scale, x)) {
            continue;
        }
        const Int128 y = scaleDown(fine._units, fine._scale - target, Rounding::halfAwayFromZero);
        Int128 sum;
        if (!__builtin_add_overflow(x, y, &sum)) {
            return Decimal(sum, target, 0);
        }
    }
    throwOverflow("sum");
}

Decimal operator*(const Decimal& a, const Decimal& b) {
    using Int128 = Decimal::Int128;
    Decimal x = a;
    Decimal y = b;
    Int128 product;
    // Trailing zeros are stripped only when the plain product overflows; otherwise the scales
    // simply add up, so 1.50 x 2.0 is 150 x 20 at scale 3.
    if (__builtin_mul_overflow(x._units, y._units, &product)) {
        x = x.normalized();
        y = y.normalized();
        if (__builtin_mul_overflow(x._units, y._units, &product)) {
            throwOverflow("product");
        }
    }
    const int scale = x._scale + y._scale;
    if (scale > Decimal::kMaxScale) {
        return Decimal(scaleDown(product, scale - Decimal::kMaxScale, Rounding::halfAwayFromZero),
                       Decimal::kMaxScale, 0);
    }
    return Decimal(product, scale, 0);
}

std::optional<Decimal> Decimal::divided(const Decimal& divisor, int places, Rounding rounding) const {
    if (divisor._units == 0) {
        return std::nullopt;
    }
    places = std::clamp(places, 0, kMaxScale);
    // (u / 10^s) / (v / 10^t) to `places` decimals = u x 10^(places + t - s) / v
    Int128 n = _units;
    Int128 d = divisor._units;
    // For 2 / 3 to two places the shift is 2: 200 / 3 leaves 66 remainder 2, which rounds to 67,
    // or 0.67. A negative shift enlarges the divisor instead of cutting the dividend, which would
    // round twice.
    const int shift = places + divisor._scale - _scale;
    if (shift >= 0) {
        if (!scaleUp(n, shift, n)) {
            const Decimal a = normalized();
            const Decimal b = divisor.normalized();
            // Retries only if normalizing shortened an operand. The retried operands cannot shrink
            // again, so the recursion is at most one level deep before the throw.
            if (a._scale != _scale || b._scale != divisor._scale) {
                return a.divided(b, places, rounding);
            }
            throwOverflow("quotient");
        }
    } else if (!scaleUp(d, -shift, d)) {
        // The divisor outgrows every count: the quotient is below one unit of the last place and
        // rounds to zero (|n| < 10^39 / 2 <= |d| / 2).
        return Decimal(Int128(0), places, 0);
    }
    // divideRounded needs a positive divisor; flipping both signs leaves the quotient unchanged.
    if (d < 0) {
        n = -n;
        d = -d;
    }
    return Decimal(divideRounded(n, d, rounding), places, 0);
}

int Decimal::compare(const Decimal& a, const Decimal& b) {
    if (a._scale == b._scale) {
        return a._units < b._units ? -1 : a._units > b._units ? 1 : 0;
    }
    // Past this point both values have the same sign, which the out-of-range branch below relies
    // on when it answers with the sign of the coarse value alone.
    if (a.signum() != b.signum()) {
        return a.signum() < b.signum() ? -1 : 1;
    }
    const bool aCoarse = a._scale < b._scale;
    const Decimal& coarse = aCoarse ? a : b;
    const Decimal& fine = aCoarse ? b : a;
    Int128 lifted;
    int coarseVsFine;
    // Only the coarser count is scaled, so no digit is lost: 1.5 against 1.25 compares 150 with
    // 125.
    if (scaleUp(coarse._units, fine._scale - coarse._scale, lifted)) {
        coarseVsFine = lifted < fine._units ? -1 : lifted > fine._units ? 1 : 0;
    } else {
        // Out of range once lifted: the coarse value is the larger in magnitude.
        coarseVsFine = coarse.signum();
    }
    return aCoarse ? coarseVsFine : -coarseVsFine;
}

std::size_t Decimal::hash(std::size_t seed) const {
    // Values that compare as equal must hash alike, so 1.5 and 1.50 are reduced to the same count
    // and scale before mixing.
    const Decimal n = normalized();
    const auto bits = static_cast<UInt128>(n._units);
    const auto low = static_cast<std::uint64_t>(bits);
    const auto high = static_cast<std::uint64_t>(bits >> 64);
    std::size_t h = seed ^ 0x9e3779b97f4a7c15ULL;
    for (const std::uint64_t part : {low, high, std::uint64_t(n._scale)}) {
        h ^= std::hash<std::uint64_t>{}(part) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    }
    return h;
}

// Values with fewer than kMoneyPlaces decimals are padded to that scale, so this too can throw for
// very large ones.
Money roundMoney(const Money& value) {
    return value.rounded(kMoneyPlaces, Rounding::halfAwayFromZero);
}

bool inMoneyRange(const Decimal& value) {
    static_assert(kMoneyWholeDigits == 18, "the limit below is 10^18");
    constexpr qint64 limit = 1'000'000'000'000'000'000;
    // The bound is exclusive for both signs: 10^18 and -10^18 are outside, 999999999999999999.99
    // is inside.
    return value.abs() < Decimal(limit);
}
