#pragma once

#include <optional>
#include <string>

namespace qbtest {

// The static map picture of a place, as a map service's static-image endpoint gives it: streets,
// blocks, a park and a river around the centre, with a pin in the marker's colour at the marker.
// Drawn as SVG, the same streets for the same centre. The query is the service's: "center" and
// "markers" as "longitude,latitude", "width" and "height" in pixels, "zoom", and "markerStyles"
// as "l,,0x" and the pin's ARGB colour in hexadecimal. None for a query the service would refuse.
struct StaticMapQuery {
    std::string center;
    std::string width;
    std::string height;
    std::string zoom;
    std::string markers;
    std::string markerStyles;
};

std::optional<std::string> staticMapSvg(const StaticMapQuery& query);

}  // namespace qbtest
