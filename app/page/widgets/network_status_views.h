#pragma once

#include "common/utils/config/network_status.h"
#include "common/utils/paged_loading/refresh_result.h"
#include "common/utils/runtime/rx.h"

#include <QColor>
#include <QList>
#include <QWidget>

#include <functional>

class QLabel;
class QTimer;
class AppThemeExtension;

// A circle of twelve fading dots turning once in 800 ms.
class FadingCircleSpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTurnMs = 800;
    static constexpr int kDots = 12;

    explicit FadingCircleSpinner(QColor color, int size = 20, QWidget* parent = nullptr);
    int step() const { return _step; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QColor _color;
    int _step = 0;
    QTimer* _timer;
};

// The bar under the home screen's app bar: 44 high while the network status is failed ("当前无法连接网络，
// 请检查网络设置是否正常。"), nothing otherwise. A tap while failed starts a forced reload, unless it is
// only shown (`retries` false).
class NetworkStatusBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 44;
    static constexpr QRgb kBackground = 0xFFFDEDEF;

    explicit NetworkStatusBar(Rx<NetworkStatus>& status, bool retries = true, QWidget* parent = nullptr);

    bool isShowingFailure() const { return _failed; }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void _follow();

    Rx<NetworkStatus>& _status;
    bool _retries;
    bool _failed = false;
};

// The failed bar for `failed` (a tap on it does nothing); an empty box of no size for the other states.
QWidget* buildNetworkStatusWidget(NetworkStatus status);
// A bar that follows `status` and retries on a tap while it is failed.
NetworkStatusBar* buildNetworkStatusBar(Rx<NetworkStatus>& status);
// The three pieces of the "connecting" line: the spinner (20), a gap of 10 and "网络连接中……"
// / "Connecting..." at 17 in grey; the caller lays them out in a centred row.
QList<QWidget*> buildConnectingStatusWidgets(const AppThemeExtension& extension);

// A 20-wide icon: the spinner while `busy`, else the red error icon while the shared network status
// is failed, else empty. It follows both.
class NetworkStatusIcon : public QWidget {
    Q_OBJECT
public:
    enum class Shows { nothing, spinner, error };
    NetworkStatusIcon(Rx<bool>& busy, QColor color, QWidget* parent = nullptr);
    Shows shows() const { return _shows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _follow();
    Rx<bool>& _busy;
    FadingCircleSpinner* _spinner;
    Shows _shows = Shows::nothing;
};
NetworkStatusIcon* buildNetworkStatusIcon(Rx<bool>& busy, QColor color);

// A 20-wide reload icon: the spinner while loading, the red error icon after a failure, else empty.
class RefreshResultIcon : public QWidget {
    Q_OBJECT
public:
    RefreshResultIcon(Rx<RefreshResult>& result, QColor color, QWidget* parent = nullptr);
    NetworkStatusIcon::Shows shows() const { return _shows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void _follow();
    Rx<RefreshResult>& _result;
    FadingCircleSpinner* _spinner;
    NetworkStatusIcon::Shows _shows = NetworkStatusIcon::Shows::nothing;
};
RefreshResultIcon* buildRefreshResultIcon(Rx<RefreshResult>& result, QColor color);
