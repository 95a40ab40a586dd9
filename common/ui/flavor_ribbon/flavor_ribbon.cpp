#include "common/ui/flavor_ribbon/flavor_ribbon.h"

#include "common/utils/config/app_env.h"
#include "common/utils/config/flavor_config_util.h"

#include <QApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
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
    // The pointer's moves reach the application's filters even over widgets that do not track the
    // mouse; the ribbon itself takes none.
    qApp->installEventFilter(this);
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { _followFocus(now); });
    _place();
    raise();
}

bool FlavorRibbon::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::MouseMove:
        _followPointer(static_cast<QMouseEvent*>(event)->globalPosition());
        break;
    case QEvent::Leave:
        // The pointer left the window: nothing of it is over the corner.
        if (watched == window() && _pointerOver) {
            _pointerOver = false;
            update();
        }
        break;
    case QEvent::Resize:
    case QEvent::ChildAdded:
    case QEvent::LayoutRequest:
        if (watched == parentWidget()) {
            _place();
            raise();
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

bool FlavorRibbon::_inCorner(const QPointF& point) const {
    const QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return false;
    }
    // Distances from the corner along its two edges; the band's outer edge is where they add up to
    // the corner's reach (a little room beyond it, for the pointer's aim).
    const double fromSide = layoutDirection() == Qt::RightToLeft ? parent->width() - point.x() : point.x();
    const double fromBottom = parent->height() - point.y();
    return fromSide >= -1 && fromBottom >= -1 && fromSide + fromBottom <= cornerReach() + 4;
}

void FlavorRibbon::_followPointer(const QPointF& global) {
    const QWidget* parent = parentWidget();
    if (parent == nullptr || !parent->isVisible()) {
        return;
    }
    const bool over = _inCorner(parent->mapFromGlobal(global));
    if (over != _pointerOver) {
        _pointerOver = over;
        update();
    }
}

void FlavorRibbon::_followFocus(QWidget* focus) {
    QWidget* parent = parentWidget();
    bool under = false;
    if (parent != nullptr && focus != nullptr && focus != this && _isControl(focus) && parent->isAncestorOf(focus)) {
        // The point of the focused control nearest to the corner.
        const QRect box(focus->mapTo(parent, QPoint(0, 0)), focus->size());
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        const QPointF nearest(rtl ? std::min(box.right() + 1, parent->width()) : std::max(box.left(), 0),
                              std::min(box.bottom() + 1, parent->height()));
        under = _inCorner(nearest);
    }
    if (under != _focusUnder) {
        _focusUnder = under;
        update();
    }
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
    if (isAside()) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    // The band's middle: on the corner's diagonal, at its distance from the corner.
    const double along = centreLineDistance() / std::sqrt(2.0);
    painter.translate(rtl ? width() - along : along, height() - along);
    painter.rotate(rtl ? -45 : 45);
    const double reach = cornerReach();
    const QRectF band(-reach, -kBandHeight / 2, 2 * reach, kBandHeight);
    if (_controlBeneath()) {
        // Nothing of it over a control: even the band's edges crossed the control and its ring.
        return;
    }
    painter.fillRect(band, bandColor);
    painter.setFont(ribbonFont(this));
    painter.setPen(Qt::white);
    painter.drawText(band, Qt::AlignCenter, _text);
}

bool FlavorRibbon::_isControl(const QWidget* widget) const {
    if (widget == nullptr || !widget->isVisible()) {
        return false;
    }
    // A button, or a tap target that says so with its pointer, of any size (a wide card that opens
    // or chooses something).
    const bool pointing = widget->testAttribute(Qt::WA_SetCursor) && widget->cursor().shape() == Qt::PointingHandCursor;
    if (widget->inherits("QAbstractButton") || pointing) {
        return true;
    }
    // A Tab stop of its own, of any size (a wide card the keys choose, with its ring): not a page or
    // a list, which holds the stops or scrolls what it shows.
    if ((widget->focusPolicy() & Qt::TabFocus) != 0 && !widget->inherits("QAbstractScrollArea")) {
        const auto inside = widget->findChildren<QWidget*>();
        const bool holdsStops = std::any_of(inside.cbegin(), inside.cend(), [](const QWidget* child) {
            return (child->focusPolicy() & Qt::TabFocus) != 0 && !child->isWindow() && child->isVisible();
        });
        if (!holdsStops) {
            return true;
        }
    }
    // Taken by keys: a control, not a page or list that merely reaches into the corner.
    const QSize size = widget->size();
    return widget->focusPolicy() != Qt::NoFocus && std::max(size.width(), size.height()) <= 4 * cornerReach();
}

bool FlavorRibbon::_controlBeneath() const {
    QWidget* parent = parentWidget();
    if (parent == nullptr) {
        return false;
    }
    // Points across the whole band, along its middle line and just inside both its edges, in the
    // parent: a control that only reaches into the band's edge (a card's corner) is crossed too.
    // childAt passes over the ribbon itself (it lets the mouse through).
    const bool rtl = layoutDirection() == Qt::RightToLeft;
    const double halfBand = (kBandHeight / 2 - 1) * std::sqrt(2.0);
    const double middle = centreLineDistance() * std::sqrt(2.0);
    for (const double chord : {middle - halfBand, middle, middle + halfBand}) {
        for (int step = 0; step <= 24; ++step) {
            const double fromSide = chord * step / 24.0;
            const QPoint point(int(rtl ? parent->width() - 1 - fromSide : fromSide),
                               int(parent->height() - 1 - (chord - fromSide)));
            for (const QWidget* widget = parent->childAt(point); widget != nullptr && widget != parent;
                 widget = widget->parentWidget()) {
                if (_isControl(widget)) {
                    return true;
                }
            }
        }
    }
    return false;
}
