/*
 * Decorates widgets by putting them in a holder or attaching an effect; callers go on with the
 * returned pointer, as it may be a new parent of their widget. A badge takes two classes:
 * BadgeHolder lays out the child with spare room at the top and right, and Mark, outside that
 * layout, paints over it. The badge's place is derived from the child's geometry, so it is set on
 * each resize.
 */
#include "common/ui/views/common_widget.h"

#include "common/ui/style/clock_animation.h"
#include "common/ui/style/rounded_clip_effect.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/platform_import/platform_util.h"

#include <QAbstractScrollArea>
#include <QGridLayout>
#include <QPainter>
#include <QScrollArea>

QWidget* wrapInkWell(QWidget* child, std::function<void()> onTap) {
    if (!onTap || child == nullptr) {
        return child;
    }
    return new TapArea(child, {.onTap = std::move(onTap), .feedback = true});
}

QWidget* wrapGestureDetector(QWidget* child, std::function<void()> onTap, std::function<void()> onLongPress) {
    // The tap action decides alone: without it a given long press is dropped too.
    if (!onTap || child == nullptr) {
        return child;
    }
    return new TapArea(child, {.onTap = std::move(onTap), .onLongPress = std::move(onLongPress), .feedback = false});
}

QAbstractScrollArea* wrapAlwayScrollbar(QAbstractScrollArea* list) {
    if (list != nullptr && PlatformUtil::isDesktop()) {
        list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    }
    return list;
}

// The child follows the width of the viewport and scrolls only vertically. The scroll area takes
// ownership of it.
QWidget* wrapSingleChildScrollView(QWidget* child, bool scroll) {
    if (!scroll || child == nullptr) {
        return child;
    }
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(child);
    area->viewport()->setAutoFillBackground(false);
    return area;
}

QWidget* wrapBadge(QWidget* icon, bool show, const QString& text) {
    // Either condition is enough: a text brings the badge even when show is false, and show
    // without a text gives a dot of 2 * 4 = 8 pixels.
    if (icon == nullptr || (!show && text.isEmpty())) {
        return icon;
    }
    return new BadgeHolder(icon, text, 4);
}

QWidget* wrapWidgetRedDot(QWidget* child, bool show) {
    if (!show || child == nullptr) {
        return child;
    }
    // The null text makes it a dot, 2 * 5 = 10 pixels across.
    return new BadgeHolder(child, QString(), 5);
}

QWidget* wrapClipRRect(QWidget* child) {
    if (child != nullptr) {
        // A widget holds one graphics effect at a time, so this replaces an effect set on the
        // child before.
        child->setGraphicsEffect(new RoundedClipEffect(8, child));
    }
    return child;
}

// The badge itself, drawn above the child.
class BadgeHolder::Mark : public QWidget {
public:
    Mark(const QString& text, QWidget* parent) : QWidget(parent), _text(text) {
        // The mark lies over the child's corner; letting the mouse through keeps that corner
        // tappable.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* slide = new ClockAnimation(this);
        slide->animate(0.0, 1.0, 200, [this](const QVariant& v) {
            _slide = v.toDouble();
            update();
        });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF badge = QRectF(rect());
        // Only the painting moves, not the widget. At _slide 0.5 a badge 20 high is drawn 5 pixels
        // above its place at half opacity; at 1 it rests there.
        badge.translate(0, -(1.0 - _slide) * badge.height() * 0.5);
        painter.setOpacity(_slide);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0xF4, 0x43, 0x36));
        painter.drawRoundedRect(badge, badge.height() / 2, badge.height() / 2);
        // Tests for null, not for empty, as badgeRect does, so the drawing and the measured size
        // follow the same rule.
        if (!_text.isNull()) {
            painter.setFont(badgeFont(font()));
            painter.setPen(Qt::white);
            painter.drawText(badge, Qt::AlignCenter, _text);
        }
    }

public:
    // Shared by the painting and by badgeRect: the text must be measured in the font it is drawn
    // in, or it would not fit its badge.
    static QFont badgeFont(QFont font) {
        font.setPixelSize(10);
        return font;
    }

private:
    QString _text;
    double _slide = 0;
};

BadgeHolder::BadgeHolder(QWidget* child, QString text, int margin, QWidget* parent)
    : QWidget(parent), _child(child), _text(std::move(text)), _margin(margin) {
    auto* layout = new QGridLayout(this);
    // Room is kept only above and at the right, the sides the badge sticks out on.
    layout->setContentsMargins(0, kUp, kOut, 0);
    layout->addWidget(child, 0, 0);
    _mark = new Mark(_text, this);
    _mark->raise();
}

QRect BadgeHolder::badgeRect() const {
    const QFontMetrics metrics(Mark::badgeFont(font()));
    const int content = _text.isNull() ? 0 : metrics.height();
    const int height = content + 2 * _margin;
    // Never narrower than high, so a short text gives a circle and a longer one a pill.
    const int width = std::max(height, (_text.isNull() ? 0 : metrics.horizontalAdvance(_text)) + 2 * _margin);
    // Top end corner of the child, 8 up and 10 outward.
    const QRect childRect = _child->geometry();
    // QRect::right() is the last pixel inside, hence the + 1. A 24 x 24 child at (0, 8) gives
    // right 23 + 1 + 10 = 34 and top 0, so an 8-pixel dot lies at x 26.
    const int right = childRect.right() + 1 + kOut;
    const int top = childRect.top() - kUp;
    return QRect(right - width, top, width, height);
}

void BadgeHolder::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The layout has placed the child by the time this handler runs, so badgeRect reads its new
    // geometry.
    _mark->setGeometry(badgeRect());
    _mark->raise();
}
