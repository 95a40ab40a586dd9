#pragma once

// How `RouteMapBase::toNamed` opens a page.
enum class RouteMode {
    toNamed,        // push on top
    offNamed,       // replace the current page
    offAndToNamed,  // pop the current page, then push
};
