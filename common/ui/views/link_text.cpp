/*
 * Draws wrapped rich text from a QTextDocument and makes the anchors in it reachable by mouse and
 * Tab. setHtml loads the document and derives the links as ranges of document positions; painting,
 * hit testing and focus work on indices into that list, with -1 for none. Whatever needs geometry
 * first calls _layOut, since the one document holds the layout of a single width at a time. Enter,
 * Space and a click all end in linkActivated, which carries the href; opening it is left to the
 * receiver.
 */
#include "common/ui/views/link_text.h"

#include "common/ui/style/focus_ring.h"

#include <QAbstractTextDocumentLayout>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// The anchors of `document`, adjacent fragments of one anchor joined.
QList<LinkText::Link> anchorsOf(const QTextDocument& document) {
    QList<LinkText::Link> links;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat format = fragment.charFormat();
            if (!fragment.isValid() || !format.isAnchor()) {
                continue;
            }
            const QString href = format.anchorHref();
            const int start = fragment.position();
            const int end = start + fragment.length();
            // Bold text inside an anchor splits it into fragments: 4 to 7 and 7 to 12 with one
            // href become a single link 4 to 12. A paragraph break takes a position of its own, so
            // an anchor that runs over two paragraphs gives two links.
            if (!links.isEmpty() && links.last().href == href && links.last().end == start) {
                links.last().end = end;
            } else {
                links.append({href, start, end});
            }
        }
    }
    return links;
}

}  // namespace

LinkText::LinkText(QWidget* parent) : QWidget(parent), _document(new QTextDocument(this)) {
    _document->setDocumentMargin(0);
    _document->setUndoRedoEnabled(false);
    setFocusPolicy(Qt::NoFocus);
    // Without tracking, move events come only while a button is down, and the cursor would not
    // change on hover.
    setMouseTracking(true);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    FocusRing::setDrawnByItself(this);
}

LinkText::~LinkText() = default;

void LinkText::setHtml(const QString& html) {
    _html = html;
    _document->setDefaultFont(font());
    _document->setHtml(html);
    _links = anchorsOf(*_document);
    // The links are the stops; a text without one is none.
    setFocusPolicy(_links.isEmpty() ? Qt::NoFocus : Qt::TabFocus);
    // Indices into the old list mean nothing in the new one, and even an unchanged width must be
    // laid out again for the new text.
    _focused = -1;
    _pressed = -1;
    _laidOutWidth = -1;
    updateGeometry();
    update();
}

// Wraps the document to `width` less the side margins, and does nothing when that width is already
// laid out: 300 with margins of 10 on each side gives 280. heightForWidth may leave another width
// behind, so code that reads positions must call this with width() first.
void LinkText::_layOut(int width) const {
    const QMargins margins = contentsMargins();
    const int textWidth = std::max(1, width - margins.left() - margins.right());
    if (textWidth != _laidOutWidth) {
        _document->setTextWidth(textWidth);
        _laidOutWidth = textWidth;
    }
}

QPointF LinkText::_origin() const {
    return QPointF(contentsMargins().left(), contentsMargins().top());
}

int LinkText::heightForWidth(int width) const {
    _layOut(width);
    const QMargins margins = contentsMargins();
    return int(std::ceil(_document->size().height())) + margins.top() + margins.bottom();
}

QSize LinkText::sizeHint() const {
    const int width = this->width() > 0 ? this->width() : 300;
    return {width, heightForWidth(width)};
}

QSize LinkText::minimumSizeHint() const {
    return {0, 0};
}

QList<QRectF> LinkText::linkBoxes(int link) const {
    QList<QRectF> boxes;
    if (link < 0 || link >= _links.size()) {
        return boxes;
    }
    _layOut(width());
    const Link& target = _links.at(link);
    for (QTextBlock block = _document->findBlock(target.start); block.isValid() && block.position() < target.end;
         block = block.next()) {
        const QTextLayout* layout = block.layout();
        const QPointF at = layout->position() + _origin();
        // Positions in a layout count from the start of its block. With the block at 20 and a link
        // from 25 to 31, `from` is 5 and `to` is 11; if the first line holds 8 characters, the
        // loop gives 5 to 8 there and 8 to 11 on the next line.
        const int from = std::max(target.start, block.position()) - block.position();
        const int to = std::min(target.end, block.position() + block.length()) - block.position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const int lineFrom = std::max(from, line.textStart());
            const int lineTo = std::min(to, line.textStart() + line.textLength());
            if (lineFrom >= lineTo) {
                continue;
            }
            const double left = line.cursorToX(lineFrom);
            const double right = line.cursorToX(lineTo);
            // In right-to-left text the later cursor position lies further left, hence the smaller
            // x and the absolute width.
            boxes.append(QRectF(at.x() + std::min(left, right), at.y() + line.y(), std::abs(right - left), line.height()));
        }
    }
    return boxes;
}

void LinkText::paintEvent(QPaintEvent*) {
    _layOut(width());
    QPainter painter(this);
    painter.translate(_origin());
    QAbstractTextDocumentLayout::PaintContext context;
    context.palette = palette();
    _document->documentLayout()->draw(&painter, context);
    // linkBoxes already adds the origin; with the translation still on, the rings would be shifted
    // by the margins twice.
    painter.resetTransform();
    if (hasFocus() && FocusRing::byKeyboard()) {
        // A ring round each line of the focused link, a little outside its text.
        constexpr double kPad = 3;
        for (const QRectF& box : linkBoxes(_focused)) {
            FocusRing::paint(painter, box.adjusted(-kPad, -1, kPad, 1), 4, palette());
        }
    }
}

void LinkText::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layOut(width());
}

void LinkText::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::FontChange && !_html.isEmpty()) {
        // The text style came (a style sheet's font): the text takes it.
        const int focused = _focused;
        // setHtml drops the focused link; the same html gives the same links, so the index can be
        // put back.
        setHtml(_html);
        _focused = focused;
    }
}

void LinkText::_setFocused(int link) {
    if (link != _focused) {
        _focused = link;
        update();
    }
}

// Reasons other than Tab and Backtab, such as the window becoming active again, keep the link that
// focusOutEvent left in place; only without one do they start at the first.
void LinkText::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    // Tab comes in on the first link, Backtab on the last: the text itself is no stop.
    if (event->reason() == Qt::BacktabFocusReason) {
        _setFocused(int(_links.size()) - 1);
    } else if (event->reason() == Qt::TabFocusReason || _focused < 0) {
        _setFocused(_links.isEmpty() ? -1 : 0);
    }
    update();
}

void LinkText::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason) {
        _focused = -1;
    }
    update();
}

// Moves within the text while a link lies in that direction. With three links and the focus on
// index 2, Tab gives 3, and the base class takes the focus onward.
bool LinkText::focusNextPrevChild(bool next) {
    const int to = _focused + (next ? 1 : -1);
    if (hasFocus() && _focused >= 0 && to >= 0 && to < _links.size()) {
        _setFocused(to);
        return true;
    }
    return QWidget::focusNextPrevChild(next);
}

void LinkText::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    // The Enter of the number pad carries KeypadModifier, so that one is masked out; with Ctrl,
    // Alt or Shift the key goes to the base class.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && _focused >= 0 &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        event->accept();
        Q_EMIT linkActivated(_links.at(_focused).href);
        return;
    }
    QWidget::keyPressEvent(event);
}

int LinkText::_linkAt(const QPointF& at) const {
    _layOut(width());
    const int position = _document->documentLayout()->hitTest(at - _origin(), Qt::ExactHit);
    if (position < 0) {
        return -1;
    }
    for (int i = 0; i < _links.size(); ++i) {
        if (position >= _links.at(i).start && position < _links.at(i).end) {
            return i;
        }
    }
    return -1;
}

void LinkText::mouseMoveEvent(QMouseEvent* event) {
    setCursor(_linkAt(event->position()) >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(event);
}

void LinkText::mousePressEvent(QMouseEvent* event) {
    _pressed = event->button() == Qt::LeftButton ? _linkAt(event->position()) : -1;
    if (_pressed < 0) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
}

void LinkText::mouseReleaseEvent(QMouseEvent* event) {
    // A click counts only when press and release hit the same link; `_pressed` is cleared here
    // whatever the outcome.
    const int pressed = std::exchange(_pressed, -1);
    if (pressed < 0 || event->button() != Qt::LeftButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    if (_linkAt(event->position()) == pressed) {
        Q_EMIT linkActivated(_links.at(pressed).href);
    }
}

void LinkText::leaveEvent(QEvent* event) {
    unsetCursor();
    QWidget::leaveEvent(event);
}
