#include "common/utils/runtime/loading_indicator.h"

#include "common/utils/runtime/service_registry.h"

LoadingIndicator* LoadingIndicator::current() {
    return ServiceRegistry::instance().find<LoadingIndicator>();
}

namespace {
// How many Shown live; the overlay is up while any does.
int loadingIndicatorHolders = 0;
}  // namespace

LoadingIndicator::Shown::Shown() {
    if (loadingIndicatorHolders++ == 0) {
        if (LoadingIndicator* indicator = current()) {
            indicator->showLoading();
        }
    }
}

LoadingIndicator::Shown::~Shown() {
    if (--loadingIndicatorHolders == 0) {
        if (LoadingIndicator* indicator = current()) {
            indicator->hideLoading();
        }
    }
}
