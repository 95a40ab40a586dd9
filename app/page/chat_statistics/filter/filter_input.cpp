/*
 * Paints a line edit's hint by hand so that it can look different from the typed text. The base
 * class still holds the hint as its placeholder, but with a transparent colour, and the paint
 * handler draws it visibly over the finished line edit.
 */
#include "app/page/chat_statistics/filter/filter_input.h"

#include <QEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// The room Qt keeps between a line edit's contents rectangle and its text.
constexpr int kFilterInputTextMargin = 2;

}  // namespace

FilterInput::FilterInput(const QString& text, const QString& hint, QFont hintFont, QColor hintColour, QWidget* parent)
    : QLineEdit(text, parent), _hintFont(std::move(hintFont)), _hintColour(std::move(hintColour)) {
    setPlaceholderText(hint);
    _hideOwnHint();
}

void FilterInput::_hideOwnHint() {
    // Qt's own hint is drawn in the clear; paintEvent draws it in the hint's look.
    QPalette shown = palette();
    // Setting the palette raises another PaletteChange, which leads back here through changeEvent;
    // the comparison ends that loop.
    if (shown.color(QPalette::PlaceholderText) != QColor(Qt::transparent)) {
        shown.setColor(QPalette::PlaceholderText, Qt::transparent);
        setPalette(shown);
    }
}

void FilterInput::changeEvent(QEvent* event) {
    QLineEdit::changeEvent(event);
    if (event->type() == QEvent::PaletteChange) {
        _hideOwnHint();
    }
}

void FilterInput::paintEvent(QPaintEvent* event) {
    QLineEdit::paintEvent(event);
    if (!text().isEmpty() || placeholderText().isEmpty()) {
        return;
    }
    QStyleOptionFrame option;
    initStyleOption(&option);
    // Starts from the rectangle the style gives the text, so the hint lines up with what is typed
    // later.
    QRect box = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).marginsRemoved(textMargins());
    box.adjust(kFilterInputTextMargin, 0, -kFilterInputTextMargin, 0);
    QPainter painter(this);
    painter.setFont(_hintFont);
    painter.setPen(_hintColour);
    const QString shown = QFontMetrics(_hintFont).elidedText(placeholderText(), Qt::ElideRight, box.width());
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter, shown);
}
