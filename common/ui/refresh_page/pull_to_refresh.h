#pragma once

#include "common/utils/paged_loading/refresh_result.h"

#include <QPointer>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;
class QScrollArea;
class RefreshHeader;

// A vertical scroll view whose top can be pulled down to reload: dragged with the mouse, or turned
// with the wheel, while the view is scrolled to its top. The header fills the uncovered space and
// says what releasing would do; released past its trigger distance (56 pixels) a refresh starts.
//
// The owner finishes every refresh itself (`finishRefresh`); until then the header keeps showing
// that it is refreshing. A pull moves half as far as the pointer.
class PullToRefresh : public QWidget {
    Q_OBJECT
public:
    explicit PullToRefresh(QWidget* parent = nullptr);

    // Shows `content` (taking it over), replacing the earlier one, at the same scroll position.
    void setContent(QWidget* content);
    QWidget* content() const;
    QScrollArea* scrollArea() const { return _scroll; }
    RefreshHeader* header() const { return _header; }

    // A scroll view inside the content that scrolls by itself (a list, a chart column): a drag or a
    // wheel turn at its top pulls as at the view's own top. Watching one again changes nothing.
    void watch(QAbstractScrollArea* area);

    // What a refresh does; without it, pulls still show but load nothing.
    void setOnRefresh(std::function<void()> onRefresh) { _onRefresh = std::move(onRefresh); }
    // Off: the top cannot be pulled (the view only scrolls).
    void setPullEnabled(bool enabled) { _pullEnabled = enabled; }
    bool isPullEnabled() const { return _pullEnabled; }

    // Starts a refresh as a pull would: the header shows that it is refreshing and the refresh runs.
    // Nothing while one is under way.
    void callRefresh();
    // Ends the refresh under way: success, failure and no-more show their text for the header's time
    // (one second) before it closes; none closes it at once.
    void finishRefresh(IndicatorResult result);
    bool isRefreshing() const { return _refreshing; }
    // How far the top is pulled down (the header's visible height).
    int pullDistance() const { return _pull; }

    // A pull with the mouse moves this much for each pixel of the pointer; a wheel notch this far.
    static constexpr double kDragResistance = 0.5;
    static constexpr int kWheelStep = 24;
    // A wheel pull is released when the wheel has rested this long.
    static constexpr int kWheelSettleMs = 250;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    bool _atTop() const;
    // The scroll area whose viewport `watched` is, when it is the view's own or a watched one.
    QAbstractScrollArea* _areaOf(QObject* watched) const;
    void _setPull(int distance);
    void _release();
    void _collapse();
    void _layout();

    QScrollArea* _scroll;
    RefreshHeader* _header;
    std::function<void()> _onRefresh;
    bool _pullEnabled = true;
    bool _refreshing = false;
    bool _dragging = false;
    // The pull is a wheel turn's own, still turning.
    bool _wheelPulling = false;
    int _dragStartX = 0;
    int _dragStartY = 0;
    int _pull = 0;
    // Counts wheel turns and endings, so a late timer of an earlier one does nothing.
    int _generation = 0;
};
