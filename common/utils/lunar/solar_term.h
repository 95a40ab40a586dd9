#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The 24 solar terms, computed from the sun's apparent ecliptic longitude. ICU keeps its own term
// arithmetic private, so this is a small astronomical module: the Earth's heliocentric longitude from
// the main terms of VSOP87, corrected for FK5, nutation and aberration, then solved for the moment
// the longitude reaches 15° steps. Its error is well under a minute, so the day of a term in China
// (UTC+8) comes out right except for a term within seconds of midnight.
//
// Index 0 is 小寒 (285°), each next term 15° further, index 23 is 冬至 (270°): the order in which the
// terms fall in a Gregorian year.
class SolarTerm {
public:
    static constexpr int count = 24;

    // The Chinese name of a term; the empty text for an index out of range.
    static QString name(int index);
    // The ecliptic longitude, in degrees, that the sun reaches at the term.
    static double longitude(int index);

    // The sun's apparent geocentric longitude in degrees [0, 360) at a Julian ephemeris day (TT).
    static double apparentLongitude(double julianEphemerisDay);
    // TT - UT in seconds for a (fractional) year.
    static double deltaTSeconds(double year);

    // The instant (UTC) at which the term of `index` falls in the Gregorian `year`.
    static QDateTime moment(int year, int index);
    // The calendar day of that instant in China (UTC+8).
    static QDate date(int year, int index);
    // The index of the term that falls on `day` (China's calendar day), or -1.
    static int indexOn(const QDate& day);
};
