/*
 * Ties a plain text editor to a text controller and a focus node. Typed text passes through
 * _onEdited and the length limit to the controller; a program's change comes back through
 * _followController. The _applying flag and the comparison of texts keep the two paths from
 * feeding each other. A change of the document's size, the height range or the padding sets the
 * fixed height anew from the laid-out lines. The controller and the node are held by reference, so
 * they must outlive the field.
 */
#include "app/page/chat_room/input/input_text_edit.h"

#include "app/page/chat_room/input/input_field_state.h"
#include "common/ui/form/text_length_limit.h"

#include <QAbstractTextDocumentLayout>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>

#include <algorithm>
#include <cmath>

InputTextEdit::InputTextEdit(InputTextController& text, InputFocusNode& focus, Options options, QWidget* parent)
    : QPlainTextEdit(parent), _text(text), _focus(focus), _options(std::move(options)) {
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Set before textChanged is connected, so the first text is not reported back to the
    // controller.
    setPlainText(_text.text());
    _limit = new PlainTextLengthLimit(this, _options.maxLength);
    _focus.bind(true);
    connect(this, &QPlainTextEdit::textChanged, this, [this] { _onEdited(); });
    connect(&_text, &InputTextController::textChanged, this, [this] { _followController(); });
    connect(&_focus, &InputFocusNode::focusRequested, this, [this] { setFocus(Qt::OtherFocusReason); });
    connect(&_focus, &InputFocusNode::unfocusRequested, this, [this] { clearFocus(); });
    connect(document()->documentLayout(), &QAbstractTextDocumentLayout::documentSizeChanged, this,
            [this] { _fitHeight(); });
    _fitHeight();
}

InputTextEdit::~InputTextEdit() {
    _focus.bind(false);
}

void InputTextEdit::setHeightRange(int minHeight, int maxHeight) {
    _options.minHeight = minHeight;
    // std::clamp in sizeHint needs a low bound that does not exceed the high one, so 60 and 40
    // become 60 and 60.
    _options.maxHeight = std::max(minHeight, maxHeight);
    _fitHeight();
}

void InputTextEdit::setVerticalPadding(int padding) {
    if (viewportMargins().top() == padding && viewportMargins().bottom() == padding) {
        return;
    }
    // Around the viewport: a frame keeps the widget's own contents margins for its border.
    setViewportMargins(0, padding, 0, padding);
    _fitHeight();
}

void InputTextEdit::_fitHeight() {
    updateGeometry();
    setFixedHeight(sizeHint().height());
}

int InputTextEdit::_contentHeight() const {
    // The lines as the field lays them out (a laid-out line is taller than the font's line spacing),
    // the document's margins, the padding around the text and the frame.
    qreal lines = 0;
    // A plain text document gives its height in lines, not pixels, so the blocks are summed here.
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        lines += blockBoundingRect(block).height();
    }
    const QMargins padding = viewportMargins();
    // Lines of 20 in all, a document margin of 4 and a padding of 6 on both sides give 28 + 12 =
    // 40, as the frame is 0 wide.
    return int(std::ceil(lines + 2 * document()->documentMargin())) + padding.top() + padding.bottom() +
           2 * frameWidth();
}

QSize InputTextEdit::sizeHint() const {
    const int height = std::clamp(_contentHeight(), _options.minHeight, _options.maxHeight);
    return {QPlainTextEdit::sizeHint().width(), height};
}

QSize InputTextEdit::minimumSizeHint() const {
    return {40, _options.minHeight};
}

void InputTextEdit::_onEdited() {
    if (_applying) {
        return;
    }
    // An insertion beyond the cap loses its end; the edit that fits comes back through here.
    if (_limit->enforce()) {
        return;
    }
    _text.setFromField(toPlainText(), _composing, !textCursor().hasSelection());
}

void InputTextEdit::_followController() {
    // The controller also signals after the field's own edits; returning here keeps the cursor
    // where the user typed.
    if (_text.text() == toPlainText()) {
        return;
    }
    _applying = true;
    setPlainText(_text.text());
    moveCursor(QTextCursor::End);
    _limit->sync();
    _applying = false;
}

void InputTextEdit::keyPressEvent(QKeyEvent* event) {
    if (_options.onKey && _options.onKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void InputTextEdit::focusInEvent(QFocusEvent* event) {
    QPlainTextEdit::focusInEvent(event);
    _focus.setHasFocus(true);
}

void InputTextEdit::focusOutEvent(QFocusEvent* event) {
    QPlainTextEdit::focusOutEvent(event);
    _focus.setHasFocus(false);
}

void InputTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    // Set first, because the base call can change the text and _onEdited passes this flag on.
    _composing = !event->preeditString().isEmpty();
    QPlainTextEdit::inputMethodEvent(event);
    if (!_composing) {
        // The composition ended: its text reaches the controller (and the cap) now.
        _onEdited();
    }
}
