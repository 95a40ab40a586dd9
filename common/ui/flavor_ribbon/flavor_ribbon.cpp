#include "common/ui/flavor_ribbon/flavor_ribbon.h"

#include "common/utils/config/app_env.h"
#include "common/utils/config/flavor_config_util.h"

#include <QEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace {
constexpr int cornerSize = 80;
constexpr int bandHeight = 16;
const QColor bandColor(0xB7, 0x1C, 0x1C, 0xA0);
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
    setFixedSize(cornerSize, cornerSize);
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

void FlavorRibbon::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // A band at 45 degrees across the corner, its centre line a third of the way in.
    painter.translate(rtl ? width() * 2 / 3.0 : width() / 3.0, height() * 2 / 3.0);
    painter.rotate(rtl ? -45 : 45);
    const QRectF band(-cornerSize, -bandHeight / 2.0, cornerSize * 2, bandHeight);
    painter.fillRect(band, bandColor);
    QFont font = painter.font();
    font.setPixelSize(10);
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, _text);
}
