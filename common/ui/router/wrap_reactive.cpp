/*
 * Runs the builder under a tracker, connects to every value it read, and swaps the new content in
 * for the old. A change only queues the next build, which starts the cycle again.
 */
#include "common/ui/router/wrap_reactive.h"

#include "common/utils/runtime/rx.h"

#include <QVBoxLayout>

ReactiveView::ReactiveView(Builder builder, QWidget* parent) : QWidget(parent), _builder(std::move(builder)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    _build();
}

void ReactiveView::_scheduleBuild() {
    if (_pending) {
        return;
    }
    // Until the queued build clears the flag, further changes are absorbed: three in a row give
    // one build.
    _pending = true;
    QMetaObject::invokeMethod(this, [this] { _build(); }, Qt::QueuedConnection);
}

void ReactiveView::_build() {
    _pending = false;
    // The next run may read other values, so connections from the last run must not linger or
    // double up.
    for (const auto& c : _connections) {
        disconnect(c);
    }
    _connections.clear();

    QWidget* built = nullptr;
    std::vector<QPointer<const RxBase>> read;
    {
        ReactiveTracker tracker;
        built = _builder ? _builder() : nullptr;
        read = tracker.read();
    }
    for (const auto& rx : read) {
        if (rx != nullptr) {
            _connections.push_back(connect(rx.data(), &RxBase::changed, this, [this] { _scheduleBuild(); }));
        }
    }
    if (_content != nullptr) {
        layout()->removeWidget(_content);
        _content->hide();
        // Deletion waits for the event loop, so the old content is hidden now to keep it from
        // showing beside the new.
        _content->deleteLater();
    }
    _content = built;
    if (_content != nullptr) {
        layout()->addWidget(_content);
    }
    ++_builds;
}

ReactiveView* wrapReactive(ReactiveView::Builder builder, QWidget* parent) {
    return new ReactiveView(std::move(builder), parent);
}
