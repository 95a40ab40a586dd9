#include "tests/server/static_map.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <sstream>

namespace qbtest {

namespace {

// "longitude,latitude" within the earth's ranges.
bool readPlace(const std::string& text, double& longitude, double& latitude) {
    // The extra %c catches anything after the second number: "116.4,39.9" converts 2 values and
    // passes, "116.4,39.9x" converts 3 and is refused.
    char tail = 0;
    if (std::sscanf(text.c_str(), "%lf,%lf%c", &longitude, &latitude, &tail) != 2) {
        return false;
    }
    // sscanf also accepts "nan" and "inf" as numbers, hence the finite test beside the ranges.
    return std::isfinite(longitude) && std::isfinite(latitude) && std::abs(longitude) <= 180 &&
           std::abs(latitude) <= 90;
}

std::optional<int> readWhole(const std::string& text, int low, int high) {
    // Digits alone, and at most five of them, mean that stoi can neither throw nor overflow. Signs
    // and spaces are refused, but leading zeros pass: "0512" is 512.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    const int value = std::stoi(text);
    return value >= low && value <= high ? std::optional<int>(value) : std::nullopt;
}

// "l,,0x" and up to eight hexadecimal digits of ARGB: the pin's colour as "#rrggbb".
std::optional<std::string> readMarkerColour(const std::string& text) {
    const std::string prefix = "l,,0x";
    if (text.rfind(prefix, 0) != 0) {
        return std::nullopt;
    }
    const std::string digits = text.substr(prefix.size());
    // Eight hexadecimal digits just fill 32 bits. Fewer count as the low digits, so "l,,0xFF"
    // gives "#0000ff".
    if (digits.empty() || digits.size() > 8 || digits.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos) {
        return std::nullopt;
    }
    const auto argb = static_cast<std::uint32_t>(std::stoul(digits, nullptr, 16));
    char colour[8];
    // The mask drops the alpha byte: "l,,0xFFFF0000" gives "#ff0000". The seven characters and the
    // terminator exactly fill the buffer.
    std::snprintf(colour, sizeof colour, "#%06x", static_cast<unsigned>(argb & 0xFFFFFFu));
    return std::string(colour);
}

// A small generator seeded by the centre, so the same place has the same streets.
class MapDice {
public:
    // Setting the lowest bit keeps the state from being zero, which the shifts and xors below
    // could never leave. std::hash may differ between standard libraries, so the same streets are
    // assured only within one build.
    explicit MapDice(const std::string& seed) : _state(std::hash<std::string>{}(seed) | 1u) {}
    // One xorshift step, cut down to a multiple of 0.0001 from 0 to 0.9999; 1 is never reached.
    double next() {
        _state ^= _state << 13;
        _state ^= _state >> 7;
        _state ^= _state << 17;
        return double(_state % 10000) / 10000.0;
    }

private:
    std::uint64_t _state;
};

}  // namespace

std::optional<std::string> staticMapSvg(const StaticMapQuery& query) {
    double longitude = 0;
    double latitude = 0;
    double markerLongitude = 0;
    double markerLatitude = 0;
    const auto width = readWhole(query.width, 16, 1024);
    const auto height = readWhole(query.height, 16, 1024);
    const auto zoom = readWhole(query.zoom, 3, 19);
    const auto pin = readMarkerColour(query.markerStyles);
    if (!readPlace(query.center, longitude, latitude) || !width || !height || !zoom || !pin ||
        (!query.markers.empty() && !readPlace(query.markers, markerLongitude, markerLatitude))) {
        return std::nullopt;
    }
    const int w = *width;
    const int h = *height;
    // The zoom is part of the seed, so the same centre at another zoom gets another layout. Width
    // and height are not, so a resized picture keeps its proportions for the park, river and main
    // road.
    MapDice dice(query.center + "/" + query.zoom);
    std::ostringstream svg;
    svg << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << w << "\" height=\"" << h << "\" viewBox=\"0 0 "
        << w << ' ' << h << "\">";
    // Land, then a park and a river.
    svg << "<rect width=\"" << w << "\" height=\"" << h << "\" fill=\"#f2efe9\"/>";
    // The left edge lies from 0.05 to just under 0.55 of the width, so the park, 0.28 wide, ends
    // before 0.83 and stays inside the picture.
    const double parkX = w * (0.05 + 0.5 * dice.next());
    const double parkY = h * (0.05 + 0.4 * dice.next());
    svg << "<rect x=\"" << parkX << "\" y=\"" << parkY << "\" width=\"" << w * 0.28 << "\" height=\"" << h * 0.36
        << "\" rx=\"10\" fill=\"#cfe8c4\"/>";
    const double riverY = h * (0.6 + 0.3 * dice.next());
    svg << "<path d=\"M -10 " << riverY << " C " << w * 0.3 << ' ' << riverY - h * 0.25 << ", " << w * 0.6 << ' '
        << riverY + h * 0.2 << ", " << w + 10 << ' ' << riverY - h * 0.1
        << "\" fill=\"none\" stroke=\"#aad3f0\" stroke-width=\"" << h * 0.09 << "\"/>";
    // Blocks between the streets.
    const int columns = 5;
    const int rows = 3;
    const double cellW = double(w) / columns;
    const double cellH = double(h) / rows;
    for (int c = 0; c < columns; ++c) {
        for (int r = 0; r < rows; ++r) {
            // About 35 in 100 cells stay open ground. A number is drawn for each cell either way,
            // so the main road further down always gets the same draw.
            if (dice.next() < 0.35) {
                continue;
            }
            // The margin of 10 on each side leaves room for the streets: at width 500 a cell is
            // 100 wide, its block 80, and neighbouring blocks stand 20 apart.
            svg << "<rect x=\"" << c * cellW + 10 << "\" y=\"" << r * cellH + 10 << "\" width=\"" << cellW - 20
                << "\" height=\"" << cellH - 20 << "\" rx=\"3\" fill=\"#e3ded6\"/>";
        }
    }
    // Side streets: white on a grey casing.
    for (const char* layer : {"#d6d0c6\" stroke-width=\"9", "#ffffff\" stroke-width=\"6"}) {
        // The layer text closes the stroke attribute and opens stroke-width, whose quote is closed
        // here. Drawing the whole grey layer before the white one keeps grey edges from cutting
        // across the crossings.
        svg << "<g fill=\"none\" stroke=\"" << layer << "\">";
        for (int c = 1; c < columns; ++c) {
            svg << "<line x1=\"" << c * cellW << "\" y1=\"0\" x2=\"" << c * cellW + 8 << "\" y2=\"" << h << "\"/>";
        }
        for (int r = 1; r < rows; ++r) {
            svg << "<line x1=\"0\" y1=\"" << r * cellH << "\" x2=\"" << w << "\" y2=\"" << r * cellH - 6 << "\"/>";
        }
        svg << "</g>";
    }
    // One main road across, in the map's yellow.
    const double roadY = h * (0.25 + 0.5 * dice.next());
    svg << "<path d=\"M 0 " << roadY << " L " << w << ' ' << roadY + h * 0.12
        << "\" stroke=\"#e8c46a\" stroke-width=\"13\" fill=\"none\"/>"
        << "<path d=\"M 0 " << roadY << " L " << w << ' ' << roadY + h * 0.12
        << "\" stroke=\"#f9dd8f\" stroke-width=\"10\" fill=\"none\"/>";
    // The pin at the marker: the map is centred on `center`, a degree of longitude spans 256 * 2^zoom / 360 pixels.
    double pinX = w / 2.0;
    double pinY = h / 2.0;
    if (!query.markers.empty()) {
        // At zoom 10 this is 256 * 1024 / 360, about 728 pixels a degree, so a marker 0.1 degrees
        // east of the centre moves the pin about 73 pixels right. Latitude is subtracted because y
        // grows downwards in SVG.
        const double scale = 256.0 * std::pow(2.0, *zoom) / 360.0;
        pinX += (markerLongitude - longitude) * scale;
        pinY -= (markerLatitude - latitude) * scale;
    }
    // The pin is drawn with its tip at the origin and its head 25 above, so the translation sets
    // the tip, not the middle, on the marker.
    svg << "<g transform=\"translate(" << pinX << ',' << pinY << ")\">"
        << "<ellipse cx=\"0\" cy=\"0\" rx=\"7\" ry=\"3\" fill=\"#000000\" fill-opacity=\"0.25\"/>"
        << "<path d=\"M 0 0 C -4 -10, -13 -16, -13 -25 A 13 13 0 1 1 13 -25 C 13 -16, 4 -10, 0 0 Z\" fill=\"" << *pin
        << "\" stroke=\"#ffffff\" stroke-width=\"2\"/>"
        << "<circle cx=\"0\" cy=\"-25\" r=\"5\" fill=\"#ffffff\"/></g>";
    // The service's copyright line.
    svg << "<text x=\"" << w - 6 << "\" y=\"" << h - 6
        << "\" font-size=\"10\" text-anchor=\"end\" font-family=\"sans-serif\" fill=\"#6b6b6b\">© loopback maps</text>";
    svg << "</svg>";
    return svg.str();
}

}  // namespace qbtest
