/*
 * Records which reactive values are read, and connects callbacks to their changes. A read reports
 * itself to the thread's current tracker, if there is one.
 */
#include "common/utils/runtime/rx.h"

#include <algorithm>

namespace {
thread_local ReactiveTracker* currentTracker = nullptr;
}

void RxBase::noteRead() const {
    ReactiveTracker::noteRead(this);
}

// Trackers nest like a stack: reads go to the innermost alone, and the outer one resumes when it
// is destroyed, so they must end in reverse order.
ReactiveTracker::ReactiveTracker() : _outer(currentTracker) {
    currentTracker = this;
}

ReactiveTracker::~ReactiveTracker() {
    currentTracker = _outer;
}

void ReactiveTracker::noteRead(const RxBase* rx) {
    if (currentTracker == nullptr) {
        return;
    }
    auto& read = currentTracker->_read;
    // A value read several times is listed once.
    if (std::none_of(read.begin(), read.end(), [rx](const auto& p) { return p.data() == rx; })) {
        read.emplace_back(rx);
    }
}

void observeReactive(QObject* context, std::initializer_list<const RxBase*> values,
                     std::function<void()> onChange) {
    for (const RxBase* rx : values) {
        QObject::connect(rx, &RxBase::changed, context, onChange);
    }
}
