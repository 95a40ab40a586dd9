/*
 * Queues events and errors in one deque and drains it from the application's event loop. listen,
 * add and addError each end in _scheduleDelivery, which posts a single _deliver call when there is
 * both a listener and something to hand over. cancel is final: it empties the queue, and later
 * additions are dropped.
 */
#include "app/utils/sse_client/sse_stream.h"

#include "common/utils/runtime/guarded_task.h"

#include <QCoreApplication>
#include <QMetaObject>

SSEStream::~SSEStream() {
    if (_source != nullptr) {
        _source->deleteLater();
    }
}

void SSEStream::listen(Listener listener, ErrorListener onError) {
    _listener = std::move(listener);
    _onError = std::move(onError);
    _scheduleDelivery();
}

void SSEStream::cancel() {
    _cancelled = true;
    _pending.clear();
    _listener = nullptr;
    _onError = nullptr;
    // Emptying _source first keeps the destructor from deleting the source a second time.
    if (QObject* source = std::exchange(_source, nullptr)) {
        source->deleteLater();
    }
}

void SSEStream::add(SSEModel event) {
    if (_cancelled) {
        return;
    }
    _pending.push_back(Entry{std::move(event), std::nullopt});
    _scheduleDelivery();
}

void SSEStream::addError(QString error) {
    if (_cancelled) {
        return;
    }
    _pending.push_back(Entry{SSEModel{}, std::move(error)});
    _scheduleDelivery();
}

void SSEStream::setSource(QObject* source) {
    // A source that arrives after cancel has nothing left to feed, so it goes at once.
    if (_cancelled) {
        source->deleteLater();
        return;
    }
    if (_source != nullptr && _source != source) {
        _source->deleteLater();
    }
    _source = source;
}

void SSEStream::_scheduleDelivery() {
    if (_deliveryScheduled || !_listener || _pending.empty()) {
        return;
    }
    _deliveryScheduled = true;
    // The posted call holds only a weak reference, so a waiting delivery does not keep an
    // abandoned stream alive.
    std::weak_ptr<SSEStream> weak = weak_from_this();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [weak] {
            if (const auto stream = weak.lock()) {
                stream->_deliver();
            }
        },
        Qt::QueuedConnection);
}

void SSEStream::_deliver() {
    // Cleared before the loop, so an entry added by a listener can post a new delivery; if this
    // loop takes that entry first, the later call finds the queue empty.
    _deliveryScheduled = false;
    // Held for the loop: the listener may drop the last other reference.
    const std::shared_ptr<SSEStream> self = shared_from_this();
    while (!_cancelled && _listener && !_pending.empty()) {
        Entry entry = std::move(_pending.front());
        _pending.pop_front();
        if (entry.error) {
            // Copies: the listener may replace itself.
            if (const ErrorListener onError = _onError) {
                onError(*entry.error);
            } else {
                GuardedZone::report(std::make_exception_ptr(SSEStreamError(*entry.error)),
                                    QStringLiteral("SSEClient.subscribeToSSE"));
            }
            continue;
        }
        const Listener listener = _listener;
        listener(entry.event);
    }
}
