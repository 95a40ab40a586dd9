#include "common/ui/flavor_ribbon/flavor_ribbon.h"

#include "common/utils/config/app_env.h"
#include "common/utils/config/flavor_config_util.h"

#include <QEvent>
#include <QFontMetricsF>
#include <QPainter>
#include <QVBoxLayout>

#include <cmath>

namespace {
// A band as slim as its text allows, as near the corner as the name fits across it: it lies over
// the corner of whatever page is shown, so it takes no more of it than it must.
constexpr double kBandHeight = 12;
constexpr int kTextPixels = 9;
constexpr double kTextPadding = 3;
const QColor bandColor(0xB7, 0x1C, 0x1C, 0xA0);

QFont ribbonFont(const QWidget* widget) {
    QFont font = widget->font();
    font.setPixelSize(kTextPixels);
    font.setBold(true);
    return font;
}
}  // namespace

QWidget* FlavorRibbon::banner(QWidget* root) {
    if (!FlavorConfigUtil::showsBanner()) {
        return root;
    }
    auto* frame = new QWidget;
    frame->setObjectName(QStringLiteral("flavorBanner"));
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(root);
    const QString flavor = FlavorConfigUtil::flavorName();
    new FlavorRibbon(flavor.isEmpty() ? AppEnv::instance().appEnv() : flavor, frame);
    return frame;
}

FlavorRibbon::FlavorRibbon(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    const int side = int(std::ceil(cornerReach())) + 1;
    setFixedSize(side, side);
    setObjectName(QStringLiteral("flavorRibbon"));
    if (parent != nullptr) {
        parent->installEventFilter(this);
    }
    _place();
    raise();
}

bool FlavorRibbon::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded ||
                                      event->type() == QEvent::LayoutRequest)) {
        _place();
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void FlavorRibbon::_place() {
    if (QWidget* parent = parentWidget()) {
        // The bottom-start corner: bottom-left, or bottom-right for right-to-left layouts.
        const int x = layoutDirection() == Qt::RightToLeft ? parent->width() - width() : 0;
        move(x, parent->height() - height());
    }
}

double FlavorRibbon::centreLineDistance() const {
    // The band's chord across the corner is twice the line's distance from it: at the text's inner
    // edge it holds the text and its padding.
    const QFontMetricsF metrics(ribbonFont(this));
    return metrics.horizontalAdvance(_text) / 2 + kTextPadding + kBandHeight / 2;
}

double FlavorRibbon::cornerReach() const {
    return (centreLineDistance() + kBandHeight / 2) * std::sqrt(2.0);
}

void FlavorRibbon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The band's middle: on the corner's diagonal, at its distance from the corner.
    const double along = centreLineDistance() / std::sqrt(2.0);
    painter.translate(rtl ? width() - along : along, height() - along);
    painter.rotate(rtl ? -45 : 45);
    const double reach = cornerReach();
    const QRectF band(-reach, -kBandHeight / 2, 2 * reach, kBandHeight);
    painter.fillRect(band, bandColor);
    painter.setFont(ribbonFont(this));
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, _text);
}
