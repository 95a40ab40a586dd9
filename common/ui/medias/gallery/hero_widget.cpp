/*
 * Flies a picture between two pages of the main page stack. Each HeroWidget wraps a child view and
 * enters itself in a shared list; sideBelow() searches that list for a tag on the nearest page
 * below and grabs pictures of the element and its page. HeroFlight takes the result as one of its
 * ends. After start(), each tick of the animation moves its progress and repaints the picture at
 * currentRect(), until finished() is emitted.
 */
#include "common/ui/medias/gallery/hero_widget.h"

#include "common/ui/router/page_route.h"
#include "common/ui/style/clock_animation.h"
#include "common/ui/router/page_stack.h"

#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>

#include <utility>

namespace {

// Every element alive, in the order they were made.
QList<HeroWidget*>& heroElements() {
    // Built at first use, so it does not depend on the order in which other files set up their
    // statics.
    static QList<HeroWidget*> elements;
    return elements;
}

// `picture` drawn to cover `target`, cut to it.
void drawCovering(QPainter& painter, const QRectF& target, const QImage& picture) {
    if (picture.isNull() || target.isEmpty()) {
        return;
    }
    // Scales until both sides cover the target, then centres: a 400x300 picture on a 100x100
    // target becomes about 133x100, and the clip cuts some 17 pixels off the left and the right.
    const QSizeF size = QSizeF(picture.size()).scaled(target.size(), Qt::KeepAspectRatioByExpanding);
    const QRectF drawn(target.center() - QPointF(size.width() / 2, size.height() / 2), size);
    painter.save();
    painter.setClipRect(target, Qt::IntersectClip);
    painter.drawImage(drawn, picture);
    painter.restore();
}

}  // namespace

HeroWidget::HeroWidget(QWidget* child, QString tag, QWidget* parent)
    : QWidget(parent), _tag(std::move(tag)), _child(child) {
    _child->setParent(this);
    // The size is taken from the child once, here; a later resize of the child is not followed,
    // while resizeEvent() makes the child fill the element.
    setFixedSize(_child->size().isEmpty() ? _child->sizeHint() : _child->size());
    heroElements().append(this);
}

HeroWidget::~HeroWidget() {
    // sideBelow() dereferences every entry of the list, so an element must leave it before it is
    // gone.
    heroElements().removeAll(this);
}

QString HeroWidget::imageTag(int index) {
    return QStringLiteral("image:%1").arg(index);
}

void HeroWidget::resizeEvent(QResizeEvent* event) {
    _child->setGeometry(QRect(QPoint(0, 0), event->size()));
}

std::optional<HeroWidget::Side> HeroWidget::sideBelow(const QWidget* page, const QString& tag) {
    const PageStack* stack = PageStack::main();
    if (stack == nullptr || tag.isEmpty()) {
        return std::nullopt;
    }
    const QList<PageRoute*> routes = stack->routes();
    qsizetype own = -1;
    // There is no break: when several routes match, the highest one counts.
    for (qsizetype i = 0; i < routes.size(); ++i) {
        const QWidget* shown = routes.at(i)->widget();
        if (page != nullptr && shown != nullptr && (shown == page || shown->isAncestorOf(page))) {
            own = i;
        }
    }
    // Without a page (or one not on the stack yet), the one about to be opened: every page is below it.
    const qsizetype top = own < 0 ? routes.size() : own;
    // With three routes and the page on route 2 the search starts at route 1; without a page it
    // starts at route 2.
    for (qsizetype i = top - 1; i >= 0; --i) {
        QWidget* below = routes.at(i)->widget();
        if (below == nullptr) {
            continue;
        }
        for (HeroWidget* element : heroElements()) {
            // isHidden() asks for the element's own state, not its ancestors', so an element on a
            // page that is itself out of sight still counts. Of several with the same tag, the one
            // made first wins.
            if (element->tag() != tag || !below->isAncestorOf(element) || element->isHidden()) {
                continue;
            }
            Side side;
            side.child = element->grab();
            side.backdrop = below->grab();
            // Pages fill the stack, so the place in the page below is the place in `page` too.
            side.rect = QRectF(QPointF(element->mapTo(below, QPoint(0, 0))), QSizeF(element->size()));
            return side;
        }
        // Only the nearest page below counts.
        return std::nullopt;
    }
    return std::nullopt;
}

HeroFlight::HeroFlight(Ends ends, QWidget* page)
    : QWidget(page), _ends(std::move(ends)), _animation(new ClockAnimation(this)) {
    setObjectName(QStringLiteral("heroFlight"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(page->rect());
    // Gives value() and the painting the right end before the first tick: a closing flight starts
    // under a full veil.
    _t = _ends.closing ? 1.0 : 0.0;
}

void HeroFlight::start() {
    raise();
    show();
    _animation->animate(0.0, 1.0, durationMs, [this](const QVariant& value) {
        // Ticks after the end are dropped, so finished() is emitted only once.
        if (_done) {
            return;
        }
        _progress = value.toReal();
        // Closing at progress 0.25 gives t = 0.75; the rectangle still moves by the progress, from
        // `from` to `to`.
        _t = _ends.closing ? 1.0 - _progress : _progress;
        update();
        if (_progress >= 1.0) {
            _done = true;
            Q_EMIT finished();
        }
    }, QEasingCurve::InOutCubic);
}

// A straight blend, as the easing is already in the progress: halfway, an x from 100 to 0 is 50
// and a width from 50 to 400 is 225.
QRectF HeroFlight::currentRect() const {
    const QRectF& a = _ends.from;
    const QRectF& b = _ends.to;
    const qreal p = _progress;
    return QRectF(a.x() + (b.x() - a.x()) * p, a.y() + (b.y() - a.y()) * p, a.width() + (b.width() - a.width()) * p,
                  a.height() + (b.height() - a.height()) * p);
}

void HeroFlight::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF at = currentRect();
    const QImage other = _ends.other.child.toImage();
    const QImage& gallery = _ends.gallery.isNull() ? other : _ends.gallery;
    // Opening paints neither backdrop nor veil, so the rising gallery stays visible around the
    // picture.
    if (!_ends.closing) {
        drawCovering(painter, at, gallery);
        return;
    }
    if (!_ends.other.backdrop.isNull()) {
        painter.drawPixmap(rect(), _ends.other.backdrop);
    }
    painter.fillRect(rect(), QColor(0, 0, 0, qRound(255 * _t)));
    // Both pictures cut to where the picture is now, with smooth edges.
    QPainterPath shape;
    shape.addRect(at);
    painter.setClipPath(shape);
    // Keeps the size of `from` while its centre follows the flight, so the shrinking clip uncovers
    // less and less of it.
    QRectF otherAt(QPointF(0, 0), _ends.from.size());
    otherAt.moveCenter(at.center());
    painter.setOpacity(1.0 - _t);
    drawCovering(painter, otherAt, other);
    painter.setOpacity(_t);
    drawCovering(painter, at, gallery);
}
