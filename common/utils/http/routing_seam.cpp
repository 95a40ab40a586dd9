/*
 * Holds one process-wide RoutingSeam, which `install` replaces and `current` lends out as a raw
 * pointer.
 */
#include "common/utils/http/routing_seam.h"

namespace {
std::shared_ptr<RoutingSeam>& routingSeam() {
    static std::shared_ptr<RoutingSeam> seam;
    return seam;
}
}  // namespace

void RoutingSeam::install(std::shared_ptr<RoutingSeam> seam) {
    routingSeam() = std::move(seam);
}

RoutingSeam* RoutingSeam::current() {
    return routingSeam().get();
}
