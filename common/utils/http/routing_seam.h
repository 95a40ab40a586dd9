#pragma once

#include <memory>

// The modal loading overlay that the HTTP client shows around a call. The routing base provides it
// at start-up; until then nothing is shown.
class RoutingSeam {
public:
    virtual ~RoutingSeam() = default;
    virtual void showLoading() = 0;
    virtual void hideLoading() = 0;

    static void install(std::shared_ptr<RoutingSeam> seam);
    // The installed seam, or nullptr.
    static RoutingSeam* current();
};
