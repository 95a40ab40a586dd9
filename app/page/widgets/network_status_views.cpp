/*
 * Draws the signs of network trouble and loading: a spinner, a failure bar and two small status
 * icons. The bar and the icons keep references to reactive values, which must outlive them, and
 * each has a _follow method that turns the current values into cached display state and requests a
 * repaint. The constructors call _follow once themselves, so the first state is right before any
 * change is reported. The icons leave the spinner to a child widget that they show or hide, and
 * paint only the error sign.
 */
#include "app/page/widgets/network_status_views.h"

#include "app/core/provider/remote_reload.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/generated/l10n.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/elided_label.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"

#include <QFontMetrics>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace {

constexpr int networkStatusIconSize = 20;
const QColor networkStatusErrorRed = QColor::fromRgba(0xFFF44336);

void paintNetworkErrorIcon(QPainter& painter, const QRect& box) {
    // Rendered for the pixel ratio of the device being painted on, so the icon stays sharp on
    // dense screens.
    const QPixmap icon =
        MaterialIcons::pixmap(QStringLiteral("error"), networkStatusIconSize, networkStatusErrorRed, painter.device()->devicePixelRatioF());
    if (!icon.isNull()) {
        painter.drawPixmap(box.topLeft(), icon);
        return;
    }
    // Without the icon font: a red disc with an exclamation mark.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(networkStatusErrorRed);
    painter.drawEllipse(QRectF(box).adjusted(1.5, 1.5, -1.5, -1.5));
    painter.setPen(Qt::white);
    painter.drawText(box, Qt::AlignCenter, QStringLiteral("!"));
    painter.restore();
}

}  // namespace

FadingCircleSpinner::FadingCircleSpinner(QColor color, int size, QWidget* parent)
    : QWidget(parent), _color(std::move(color)), _timer(new QTimer(this)) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Whole-number division gives 800 / 12 = 66 ms a step, so a full turn really takes 792 ms.
    _timer->setInterval(kTurnMs / kDots);
    connect(_timer, &QTimer::timeout, this, [this] {
        _step = (_step + 1) % kDots;
        update();
    });
}

// The timer runs only between show and hide, so a spinner hidden by its owner causes no repaints.
// The step is kept and the turn goes on from there.
void FadingCircleSpinner::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    _timer->start();
}

void FadingCircleSpinner::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    _timer->stop();
}

void FadingCircleSpinner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const double side = qMin(width(), height());
    const double dot = side * 0.15;
    const QPointF centre(width() / 2.0, height() / 2.0);
    for (int i = 0; i < kDots; ++i) {
        // The dot of the current step is full, the ones behind it fade.
        const int age = (_step - i + kDots) % kDots;
        QColor color = _color;
        // At step 0, dot 0 has age 0 and full strength, dot 11 has age 1 and 11/12 of it, and dot
        // 1 has age 11 and 1/12. Adding kDots above keeps the remainder from going negative.
        color.setAlphaF(_color.alphaF() * (1.0 - age / double(kDots)));
        painter.setBrush(color);
        painter.save();
        painter.translate(centre);
        painter.rotate(i * 360.0 / kDots);
        // Each dot is drawn straight above the centre of the rotated painter, with its outer edge
        // touching the square: at a side of 20 the dot is 3 across and its centre lies 8.5 out.
        painter.drawEllipse(QPointF(0, -(side / 2 - dot / 2)), dot / 2, dot / 2);
        painter.restore();
    }
}

NetworkStatusBar::NetworkStatusBar(Rx<NetworkStatus>& status, bool retries, QWidget* parent)
    : QWidget(parent), _status(status), _retries(retries) {
    setObjectName(QStringLiteral("networkStatusBar"));
    observeReactive(this, {&_status}, [this] { _follow(); });
    _follow();
}

// Height, cursor and the cached flag change together, because painting and the size hint go by the
// flag. Without a failure the bar folds to zero height, and updateGeometry tells the layout that
// the hint has changed.
void NetworkStatusBar::_follow() {
    _failed = _status.value() == NetworkStatus::failed;
    setFixedHeight(_failed ? kHeight : 0);
    setCursor(_failed && _retries ? Qt::PointingHandCursor : Qt::ArrowCursor);
    updateGeometry();
    update();
}

QSize NetworkStatusBar::sizeHint() const {
    // A width of 0 asks for nothing; the bar paints across whatever width it is given.
    return {0, _failed ? kHeight : 0};
}

void NetworkStatusBar::paintEvent(QPaintEvent*) {
    if (!_failed) {
        return;
    }
    const AppThemeExtension& ext = getAppThemeExt(this);
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgba(kBackground));
    painter.fillRect(QRectF(0, height() - 0.5, width(), 0.5), KitStyle::color(PaletteColor::c_grayDE));
    const int left = 16;
    paintNetworkErrorIcon(painter, QRect(left, (height() - networkStatusIconSize) / 2, networkStatusIconSize,
                                         networkStatusIconSize));
    QFont font = this->font();
    font.setPixelSize(13);
    painter.setFont(font);
    painter.setPen(ext.gray99);
    // The text starts after the margin, the icon and a gap of 10, and ends 16 before the right
    // edge: a bar 360 wide leaves 298 from x = 46.
    const QRect textBox(left + networkStatusIconSize + 10, 0, width() - left - networkStatusIconSize - 10 - 16, height());
    const QString text = QFontMetrics(font).elidedText(S::current()->networkFailed(), Qt::ElideRight, textBox.width());
    painter.drawText(textBox, Qt::AlignVCenter | Qt::AlignLeft, text);
}

void NetworkStatusBar::mouseReleaseEvent(QMouseEvent* event) {
    // Checks the live status, not the flag cached for painting, so a tap starts nothing once the
    // failure is over.
    if (!_retries || event->button() != Qt::LeftButton || _status.value() != NetworkStatus::failed) {
        return;
    }
    const auto* reload = ServiceRegistry::instance().find<RemoteReload>();
    // The service may be missing or its callback unset; either way the tap is logged and dropped.
    if (reload == nullptr || !reload->loadRemote) {
        Log::w(QStringLiteral("network bar: nothing reloads the user's data"));
        return;
    }
    reload->loadRemote(true);
}

QWidget* buildNetworkStatusWidget(NetworkStatus status) {
    // Static because the bar keeps a reference to its status, which has to outlast this call. All
    // bars made here share it, and it stays failed.
    static Rx<NetworkStatus> failed{NetworkStatus::failed};
    if (status == NetworkStatus::failed) {
        return new NetworkStatusBar(failed, false);
    }
    auto* empty = new QWidget;
    empty->setFixedSize(0, 0);
    return empty;
}

NetworkStatusBar* buildNetworkStatusBar(Rx<NetworkStatus>& status) {
    return new NetworkStatusBar(status);
}

// The widgets come back without parents, in the order they are to stand in the row; they belong to
// the caller until it places them in a layout.
QList<QWidget*> buildConnectingStatusWidgets(const AppThemeExtension& extension) {
    auto* spinner = new FadingCircleSpinner(extension.gray99, networkStatusIconSize);
    auto* gap = new QWidget;
    gap->setFixedWidth(10);
    // One line, cut with an ellipsis where the title has no room for it.
    auto* label = new ElidedLabel(S::current()->networkConnecting());
    label->setObjectName(QStringLiteral("networkConnecting"));
    extension.f_17_grey99().applyTo(label);
    return {spinner, gap, label};
}

NetworkStatusIcon::NetworkStatusIcon(Rx<bool>& busy, QColor color, QWidget* parent)
    : QWidget(parent), _busy(busy), _spinner(new FadingCircleSpinner(std::move(color), networkStatusIconSize, this)) {
    setFixedSize(networkStatusIconSize, networkStatusIconSize);
    // Both values are watched because either can change the choice: the network may fail while
    // nothing is busy, or work may start during a failure.
    observeReactive(this, {&_busy, &AppGlobalVarsBase::networkStatus()}, [this] { _follow(); });
    _follow();
}

void NetworkStatusIcon::_follow() {
    // Busy is tested first, so a retry during a failure shows the spinner in place of the error
    // icon.
    if (_busy.value()) {
        _shows = Shows::spinner;
    } else if (AppGlobalVarsBase::networkStatus().value() == NetworkStatus::failed) {
        _shows = Shows::error;
    } else {
        _shows = Shows::nothing;
    }
    _spinner->setVisible(_shows == Shows::spinner);
    update();
}

void NetworkStatusIcon::paintEvent(QPaintEvent*) {
    if (_shows == Shows::error) {
        QPainter painter(this);
        paintNetworkErrorIcon(painter, rect());
    }
}

NetworkStatusIcon* buildNetworkStatusIcon(Rx<bool>& busy, QColor color) {
    return new NetworkStatusIcon(busy, std::move(color));
}

RefreshResultIcon::RefreshResultIcon(Rx<RefreshResult>& result, QColor color, QWidget* parent)
    : QWidget(parent), _result(result), _spinner(new FadingCircleSpinner(std::move(color), networkStatusIconSize, this)) {
    setFixedSize(networkStatusIconSize, networkStatusIconSize);
    observeReactive(this, {&_result}, [this] { _follow(); });
    _follow();
}

void RefreshResultIcon::_follow() {
    switch (_result.value()) {
        case RefreshResult::loading:
            _shows = NetworkStatusIcon::Shows::spinner;
            break;
        case RefreshResult::failed:
            _shows = NetworkStatusIcon::Shows::error;
            break;
        // Any result other than loading or failed leaves the icon empty, though it still takes up
        // its fixed square.
        default:
            _shows = NetworkStatusIcon::Shows::nothing;
            break;
    }
    _spinner->setVisible(_shows == NetworkStatusIcon::Shows::spinner);
    update();
}

void RefreshResultIcon::paintEvent(QPaintEvent*) {
    if (_shows == NetworkStatusIcon::Shows::error) {
        QPainter painter(this);
        paintNetworkErrorIcon(painter, rect());
    }
}

RefreshResultIcon* buildRefreshResultIcon(Rx<RefreshResult>& result, QColor color) {
    return new RefreshResultIcon(result, std::move(color));
}
