#include "common/utils/runtime/loading_indicator.h"

#include "common/utils/runtime/service_registry.h"

#include <QHash>

LoadingIndicator* LoadingIndicator::current() {
    return ServiceRegistry::instance().find<LoadingIndicator>();
}

namespace {
// How many Shown live for each indicator, and which indicator each Shown told; an indicator's overlay
// is up while any of its holders lives. Counted per indicator: a holder left from an indicator that
// has since been replaced (a test's, a window's) never keeps the new one from showing.
QHash<LoadingIndicator*, int>& loadingIndicatorHolders() {
    static QHash<LoadingIndicator*, int> holders;
    return holders;
}
QHash<const LoadingIndicator::Shown*, LoadingIndicator*>& loadingIndicatorTold() {
    static QHash<const LoadingIndicator::Shown*, LoadingIndicator*> told;
    return told;
}
}  // namespace

LoadingIndicator::Shown::Shown() {
    LoadingIndicator* indicator = current();
    if (indicator == nullptr) {
        return;
    }
    loadingIndicatorTold().insert(this, indicator);
    if (loadingIndicatorHolders()[indicator]++ == 0) {
        indicator->showLoading();
    }
}

LoadingIndicator::Shown::~Shown() {
    LoadingIndicator* indicator = loadingIndicatorTold().take(this);
    if (indicator == nullptr) {
        return;
    }
    auto holders = loadingIndicatorHolders().find(indicator);
    if (holders != loadingIndicatorHolders().end() && --holders.value() == 0) {
        loadingIndicatorHolders().erase(holders);
        // Only an indicator still registered is told: one replaced meanwhile may be gone.
        if (current() == indicator) {
            indicator->hideLoading();
        }
    }
}
