/*
 * Turns mouse drags and wheel turns at the top of a scroll view into a pull distance, and a long
 * enough pull into a refresh. Viewport events arrive through the event filter, which changes the
 * distance; the distance drives both the header's mode and the geometry. Letting go, or a resting
 * wheel, either starts the refresh or closes the header. The refresh stays open until the owner
 * reports a result, whose text may linger before the header closes. Delayed steps carry a
 * generation number and do nothing once it has moved on.
 */
#include "common/ui/refresh_page/pull_to_refresh.h"

#include "common/ui/refresh_page/refresh_indicator.h"
#include "common/utils/runtime/clock.h"

#include <QAbstractScrollArea>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

#include <cstdlib>

namespace {
// The property naming the pull view that watches a scroll area.
constexpr const char* kPullWatchedBy = "qbPullWatchedBy";
}  // namespace

PullToRefresh::PullToRefresh(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pullToRefresh"));
    _header = new RefreshHeader(this);
    _header->hide();
    _scroll = new QScrollArea(this);
    _scroll->setObjectName(QStringLiteral("pullToRefreshScroll"));
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    _scroll->viewport()->setAutoFillBackground(false);
    _scroll->viewport()->installEventFilter(this);
}

void PullToRefresh::setContent(QWidget* content) {
    // Read before the old content leaves, because removing it changes the scroll range and would
    // lose the position.
    const int position = _scroll->verticalScrollBar()->value();
    // takeWidget gives up ownership, so the old content has to be deleted here. It is done later
    // because the replacement may be triggered from one of its own event handlers.
    if (QWidget* old = _scroll->takeWidget()) {
        old->deleteLater();
    }
    if (content != nullptr) {
        _scroll->setWidget(content);
        // setWidget fills the content with the window colour; the page's own background shows instead.
        content->setAutoFillBackground(false);
        // The scroll bar clamps the value, so shorter content ends up at its own last position.
        _scroll->verticalScrollBar()->setValue(position);
    }
}

QWidget* PullToRefresh::content() const {
    return _scroll->widget();
}

bool PullToRefresh::_atTop() const {
    const QScrollBar* bar = _scroll->verticalScrollBar();
    return bar->value() <= bar->minimum();
}

void PullToRefresh::watch(QAbstractScrollArea* area) {
    if (area == nullptr || area == _scroll || area->property(kPullWatchedBy).value<QObject*>() == this) {
        return;
    }
    // The mark names one pull view. If another one watches the same area later, it overwrites the
    // mark and this view then ignores the area's events.
    area->setProperty(kPullWatchedBy, QVariant::fromValue<QObject*>(this));
    area->viewport()->installEventFilter(this);
}

QAbstractScrollArea* PullToRefresh::_areaOf(QObject* watched) const {
    if (watched == _scroll->viewport()) {
        return _scroll;
    }
    // The filter sees viewports, whose parent is the scroll area. Comparing the viewport rules out
    // other children of that area.
    auto* area = qobject_cast<QAbstractScrollArea*>(watched->parent());
    return area != nullptr && area->viewport() == watched && area->property(kPullWatchedBy).value<QObject*>() == this
               ? area
               : nullptr;
}

void PullToRefresh::callRefresh() {
    if (_refreshing) {
        return;
    }
    // Invalidates a pending wheel release or result timer, which could otherwise act on the
    // refresh starting here.
    ++_generation;
    // Set before _setPull, which leaves the header's mode alone during a refresh, and before the
    // action, so that an action finishing at once is accepted by finishRefresh.
    _refreshing = true;
    _dragging = false;
    _wheelPulling = false;
    _setPull(_header->settings().triggerDistance);
    _header->setMode(RefreshIndicatorMode::processing);
    if (_onRefresh) {
        // A copy: the refresh may replace the action.
        const auto onRefresh = _onRefresh;
        onRefresh();
    }
}

void PullToRefresh::finishRefresh(IndicatorResult result) {
    if (!_refreshing) {
        return;
    }
    _refreshing = false;
    RefreshIndicatorMode ending = RefreshIndicatorMode::inactive;
    switch (result) {
    case IndicatorResult::success:
        ending = RefreshIndicatorMode::processed;
        break;
    case IndicatorResult::fail:
        ending = RefreshIndicatorMode::failed;
        break;
    case IndicatorResult::noMore:
        ending = RefreshIndicatorMode::noMore;
        break;
    case IndicatorResult::none:
        break;
    }
    // A failed or silent ending keeps the earlier load time.
    if (ending == RefreshIndicatorMode::processed || ending == RefreshIndicatorMode::noMore) {
        _header->setLastLoaded(Clock::instance().now());
    }
    const int duration = _header->settings().resultDurationMs;
    if (ending == RefreshIndicatorMode::inactive || duration <= 0) {
        _collapse();
        return;
    }
    // The pull distance is left as it is, so the header stays open to show the result until the
    // timer collapses it.
    _header->setMode(ending);
    const int generation = ++_generation;
    Clock::singleShot(duration, this, [this, generation] {
        // A wheel turn or a new refresh in the meantime raises the generation, and the header is
        // then no longer this timer's to close.
        if (generation == _generation && !_refreshing) {
            _collapse();
        }
    });
}

void PullToRefresh::_collapse() {
    ++_generation;
    _wheelPulling = false;
    _dragging = false;
    _setPull(0);
    // Set separately because _setPull(0) hides the header without touching its mode.
    _header->setMode(RefreshIndicatorMode::inactive);
}

void PullToRefresh::_setPull(int distance) {
    _pull = std::max(0, distance);
    if (!_refreshing && _pull > 0) {
        // With a trigger distance of 56, a pull of 55 shows drag and 56 shows armed, the same
        // limit that _release applies.
        _header->setMode(_pull >= _header->settings().triggerDistance ? RefreshIndicatorMode::armed
                                                                      : RefreshIndicatorMode::drag);
    }
    _layout();
}

void PullToRefresh::_release() {
    _wheelPulling = false;
    if (_refreshing) {
        return;
    }
    if (_pull >= _header->settings().triggerDistance) {
        callRefresh();
    } else {
        _collapse();
    }
}

void PullToRefresh::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layout();
}

void PullToRefresh::_layout() {
    _header->setVisible(_pull > 0);
    _header->setGeometry(0, 0, width(), _pull);
    // The view moves down and shrinks by the pull: at height 600, a pull of 56 leaves it 544
    // pixels starting at y 56.
    _scroll->setGeometry(0, _pull, width(), std::max(0, height() - _pull));
}

bool PullToRefresh::eventFilter(QObject* watched, QEvent* event) {
    QAbstractScrollArea* area = _areaOf(watched);
    if (area == nullptr || !_pullEnabled) {
        return QWidget::eventFilter(watched, event);
    }
    // The own view or a watched one inside it, each at the top of its own scrolling.
    const QScrollBar* bar = area->verticalScrollBar();
    // Both must be at the top, so an inner list at its start does not pull while the outer view is
    // scrolled down.
    const bool atTop = _atTop() && bar->value() <= bar->minimum();
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* press = static_cast<QMouseEvent*>(event);
        if (press->button() == Qt::LeftButton && !_refreshing && atTop) {
            // The press is remembered but not consumed, so the content still receives it and plain
            // clicks work.
            _dragging = true;
            _dragStartX = qRound(press->position().x());
            _dragStartY = qRound(press->position().y());
        }
        break;
    }
    case QEvent::MouseMove: {
        auto* move = static_cast<QMouseEvent*>(event);
        if (_dragging && (move->buttons() & Qt::LeftButton)) {
            const int dx = qRound(move->position().x()) - _dragStartX;
            const int dy = qRound(move->position().y()) - _dragStartY;
            // A sideways drag (a row swiped open) is the view's, not a pull.
            if (_pull > 0 || (dy > 0 && dy > std::abs(dx))) {
                // A dy of 112 gives a pull of 56. Once pulled, moving back up shrinks it, and a
                // negative dy is clamped to zero.
                _setPull(static_cast<int>(dy * kDragResistance));
                return true;
            }
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        auto* release = static_cast<QMouseEvent*>(event);
        if (_dragging && release->button() == Qt::LeftButton) {
            _dragging = false;
            // Without a pull the release passes on, completing an ordinary click; after a pull it
            // is swallowed.
            if (_pull > 0) {
                _release();
                return true;
            }
        }
        break;
    }
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const int delta = wheel->angleDelta().y();
        // A finished refresh's header, still in sight, is no pull: a turn pulls from nothing, or
        // its last notches would take the header past the trigger again and reload a second time.
        const int from = _wheelPulling || _dragging ? _pull : 0;
        // From zero, a downward turn or one away from the top is left to normal scrolling.
        if (_refreshing || delta == 0 || (from == 0 && (delta < 0 || !atTop))) {
            break;
        }
        // Turning up at the top pulls; turning down while pulled gives back.
        _wheelPulling = true;
        // One notch is 120 units, hence 24 pixels: two notches give 48, below a trigger of 56, and
        // a third gives 72, past it.
        _setPull(from + delta * kWheelStep / 120);
        // A wheel has no release event, so each turn outdates the previous timer and the last one,
        // after 250 ms of rest, releases the pull.
        const int generation = ++_generation;
        Clock::singleShot(kWheelSettleMs, this, [this, generation] {
            if (generation == _generation) {
                _release();
            }
        });
        return true;
    }
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}
