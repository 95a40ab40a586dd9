#pragma once

// Exact decimal numbers for money, exchange rates and shares.
//
//     Money price = *Money::parse("12.30");          // 12.30 (keeps its two decimals)
//     Money total;                                    // 0
//     total += price * 3;                             // 36.90, exactly
//     total.toFixed(2);                               // "36.90"
//     total.divided(7, 2);                            // 5.27 (half away from zero)
//     Decimal::fromDouble(0.1);                       // 0.1 exactly: the shortest text of the double
//
// Binary floating point never holds a sum, a share or a converted amount: 0.1 added ten thousand
// times is 1000.0 here, not 1000.0000000001588. A value is an integer count of units of 10^-scale
// (a 128-bit count, so about 38 significant digits), which keeps sums of many amounts as cheap as
// integer additions.

#include <QString>
#include <QStringView>

#include <compare>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// How a value is cut to fewer decimals.
enum class Rounding {
    halfAwayFromZero,  // 2.345 -> 2.35, -2.345 -> -2.35, 2.344 -> 2.34
    towardZero,        // 2.349 -> 2.34, -2.349 -> -2.34
};

class Decimal {
public:
    __extension__ using Int128 = __int128;

    // Decimals a value can hold. Readers round longer fractions to this many (far below any
    // amount's precision: a stray 1.4210854715202004e-14 of a server's binary sum still reads).
    static constexpr int kMaxScale = 28;

    constexpr Decimal() = default;
    template <std::integral I>
        requires(!std::same_as<I, bool>)
    constexpr Decimal(I value) : _units(value) {}
    // A double converts only through fromDouble, so that a binary fraction is never taken unawares.
    Decimal(double) = delete;
    Decimal(float) = delete;

    // units x 10^-scale: fromUnits(1234, 2) is 12.34. The scale is clamped to 0..kMaxScale.
    static Decimal fromUnits(qint64 units, int scale);
    // Decimal text: an optional sign, digits with an optional fraction, an optional exponent
    // ("12.30", "-0.5", ".5", "1e3", "2.5E-2"). The value keeps the text's decimals ("12.30" has
    // two). None for anything else (blanks, NaN, hexadecimal, an empty text) and for more than
    // 38 significant digits before the decimal point.
    static std::optional<Decimal> parse(std::string_view text);
    static std::optional<Decimal> parse(QStringView text);
    // The decimal of the shortest text that reads back as `value`: 0.1 is 0.1, 12.3 is 12.3, 12.0
    // is 12. None for NaN, the infinities and magnitudes of 1e38 and more.
    static std::optional<Decimal> fromDouble(double value);

    int scale() const { return _scale; }
    // -1, 0 or 1.
    int signum() const { return _units < 0 ? -1 : _units > 0 ? 1 : 0; }
    bool isZero() const { return _units == 0; }
    bool isNegative() const { return _units < 0; }

    // The nearest double, for charts and the JSON number form. Any decimal of up to 15
    // significant digits, and any decimal read by fromDouble from a magnitude of 1e-11 or more,
    // gives a double whose shortest text is that decimal again (12.3 stays 12.3).
    double toDouble() const;
    // The value as a 64-bit integer when it is a whole number in that range.
    std::optional<qint64> toWholeNumber() const;
    // Plain text with exactly scale() decimals and no exponent: "12.30", "-0.5", "1000".
    QString toString() const;
    std::string toStdString() const;
    // Rounded to `places` decimals and written with exactly that many: toFixed(2) of 2.345 is "2.35".
    QString toFixed(int places, Rounding rounding = Rounding::halfAwayFromZero) const;

    // The value with `places` decimals (clamped to 0..kMaxScale): fewer decimals round, more pad.
    Decimal rounded(int places, Rounding rounding = Rounding::halfAwayFromZero) const;
    // The same value without trailing zeros in its fraction: 12.30 becomes 12.3, 5.00 becomes 5.
    Decimal normalized() const;

    Decimal operator-() const;
    Decimal abs() const { return _units < 0 ? -*this : *this; }

    // Sums and differences are exact and take the larger scale of the two. Only when that would
    // need more than about 38 digits is the finer operand rounded first; a sum beyond the range
    // throws std::overflow_error.
    Decimal& operator+=(const Decimal& other) {
        Int128 sum;
        if (_scale == other._scale && !__builtin_add_overflow(_units, other._units, &sum)) {
            _units = sum;
            return *this;
        }
        return *this = _add(*this, other);
    }
    Decimal& operator-=(const Decimal& other) { return *this += -other; }
    // Exact while the product's scale (the sum of both) stays within kMaxScale; a longer fraction
    // is rounded half away from zero. A product beyond the range throws std::overflow_error.
    Decimal& operator*=(const Decimal& other) { return *this = *this * other; }

    friend Decimal operator+(Decimal a, const Decimal& b) { return a += b; }
    friend Decimal operator-(Decimal a, const Decimal& b) { return a -= b; }
    friend Decimal operator*(const Decimal& a, const Decimal& b);

    // This value divided by `divisor`, with `places` decimals cut by `rounding`; none for a zero
    // divisor. The quotient is exact before the one rounding: 10 / 3 to two places is 3.33.
    std::optional<Decimal> divided(const Decimal& divisor, int places,
                                   Rounding rounding = Rounding::halfAwayFromZero) const;

    // By value: 12.3 == 12.30.
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend std::strong_ordering operator<=>(const Decimal& a, const Decimal& b) { return compare(a, b) <=> 0; }
    // -1, 0 or 1.
    static int compare(const Decimal& a, const Decimal& b);

    // Consistent with ==: equal values of different scales hash alike.
    std::size_t hash(std::size_t seed = 0) const;

private:
    constexpr Decimal(Int128 units, int scale, int) : _units(units), _scale(static_cast<std::int8_t>(scale)) {}
    static Decimal _add(const Decimal& a, const Decimal& b);

    Int128 _units = 0;
    std::int8_t _scale = 0;
};

// Amounts of money; exchange rates and ratios are Decimal by name.
using Money = Decimal;

// Decimals of an amount as it is stored, sent and compared: cents.
inline constexpr int kMoneyPlaces = 2;

// The amount in cents, half away from zero, exactly: 0.125 -> 0.13, 2.675 -> 2.68, -0.005 -> -0.01.
// (A double 2.675 read with fromDouble is 2.675 too, so it rounds up as written, never down as its
// binary neighbour 2.67499... would.)
Money roundMoney(const Money& value);

inline std::size_t qHash(const Decimal& value, std::size_t seed = 0) noexcept {
    return value.hash(seed);
}
