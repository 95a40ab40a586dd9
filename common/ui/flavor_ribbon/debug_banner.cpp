/*
 * Draws a slanted DEBUG band inside a fixed square held in the parent's top corner, on the right
 * or, for right-to-left layouts, on the left. addTo creates the banner only when shown() agrees,
 * and the parent then owns it. From there an event filter on the parent keeps it in place, with no
 * further calls needed.
 */
#include "common/ui/flavor_ribbon/debug_banner.h"

#include "common/utils/config/app_env.h"

#include <QEvent>
#include <QPainter>

#include <cmath>

namespace {
constexpr double kDebugBandHeight = 12;
constexpr int kDebugTextPixels = 9;
const QColor debugBandColor(0xA0, 0x00, 0x00, 0x7F);
}  // namespace

DebugBanner::DebugBanner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("debugBanner"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(kSide, kSide);
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
    _place();
    raise();
}

bool DebugBanner::shown() {
#ifdef NDEBUG
    return false;
#else
    return !AppEnv::instance().hideDebugConfig();
#endif
}

void DebugBanner::addTo(QWidget* root) {
    if (root != nullptr && shown()) {
        new DebugBanner(root);
    }
}

bool DebugBanner::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        _place();
        // Qt stacks a new child above its siblings, so the banner has to be raised again after
        // each one.
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void DebugBanner::_place() {
    if (const QWidget* parent = parentWidget()) {
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        move(rtl ? 0 : parent->width() - kSide, 0);
    }
}

void DebugBanner::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The band's middle crosses the corner's diagonal at a third of the side.
    const double along = kSide / 3.0;
    // The origin moves to the band's centre: with a side of 56, along is about 18.7, so x is about
    // 37.3 in left-to-right layouts.
    painter.translate(rtl ? along : width() - along, along);
    painter.rotate(rtl ? -45 : 45);
    // Half the band's length, about 46.7, is more than the corner needs; the ends run past the
    // square and are clipped.
    const double reach = kSide / 1.2;
    const QRectF band(-reach, -kDebugBandHeight / 2, 2 * reach, kDebugBandHeight);
    painter.fillRect(band, debugBandColor);
    QFont font = this->font();
    font.setPixelSize(kDebugTextPixels);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, QStringLiteral("DEBUG"));
}
