#include "app/page/chat_room/input/input_text_edit.h"

#include "app/page/chat_room/input/input_field_state.h"
#include "common/ui/form/text_length_limit.h"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QFontInfo>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>
#include <cmath>
#include <utility>

InputTextEdit::InputTextEdit(InputTextController& text, InputFocusNode& focus, Options options, QWidget* parent)
    : QTextEdit(parent), _text(text), _focus(focus), _options(std::move(options)) {
    setAcceptRichText(false);
    setCursorWidth(2);
    setTabChangesFocus(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setPlainText(_text.text());
    _applyLineHeight();
    _limit = new PlainTextLengthLimit(this, _options.maxLength);
    _focus.bind(true);
    connect(this, &QTextEdit::textChanged, this, [this] { _onEdited(); });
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

double InputTextEdit::lineSpacing() const {
    if (_options.lineHeight) {
        return *_options.lineHeight * QFontInfo(font()).pixelSize();
    }
    return QFontMetricsF(font()).lineSpacing();
}

void InputTextEdit::_applyLineHeight() {
    if (!_options.lineHeight) {
        return;
    }
    const double height = lineSpacing();
    const QTextBlock first = document()->firstBlock();
    bool set = true;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        const QTextBlockFormat format = block.blockFormat();
        set = set && format.lineHeightType() == QTextBlockFormat::FixedHeight && format.lineHeight() == height;
    }
    if (set) {
        return;
    }
    // In the edit's own undo step, and without telling the controller of a change it did not make.
    const bool applying = std::exchange(_applying, true);
    QTextBlockFormat format;
    format.setLineHeight(height, QTextBlockFormat::FixedHeight);
    QTextCursor all(document());
    all.joinPreviousEditBlock();
    all.select(QTextCursor::Document);
    all.mergeBlockFormat(format);
    all.endEditBlock();
    _applying = applying;
}

void InputTextEdit::changeEvent(QEvent* event) {
    QTextEdit::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        _applyLineHeight();
        _fitHeight();
    }
}

void InputTextEdit::setHeightRange(int minHeight, int maxHeight) {
    _options.minHeight = minHeight;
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
    // The laid-out document (its lines at their height and its margins), the padding around the text
    // and the frame.
    const double laid = document()->documentLayout()->documentSize().height();
    const QMargins padding = viewportMargins();
    return int(std::ceil(laid)) + padding.top() + padding.bottom() + 2 * frameWidth();
}

QSize InputTextEdit::sizeHint() const {
    const int height = std::clamp(_contentHeight(), _options.minHeight, _options.maxHeight);
    return {QTextEdit::sizeHint().width(), height};
}

QSize InputTextEdit::minimumSizeHint() const {
    return {40, _options.minHeight};
}

void InputTextEdit::_onEdited() {
    if (_applying) {
        return;
    }
    // A text set as a whole (setPlainText) comes without the lines' height.
    _applyLineHeight();
    // An insertion beyond the cap loses its end; the edit that fits comes back through here.
    if (_limit->enforce()) {
        return;
    }
    _text.setFromField(toPlainText(), _composing, !textCursor().hasSelection());
}

void InputTextEdit::_followController() {
    if (_text.text() == toPlainText()) {
        return;
    }
    _applying = true;
    setPlainText(_text.text());
    _applyLineHeight();
    moveCursor(QTextCursor::End);
    _limit->sync();
    _applying = false;
}

void InputTextEdit::keyPressEvent(QKeyEvent* event) {
    if (_options.onKey && _options.onKey(event->key(), event->modifiers())) {
        event->accept();
        return;
    }
    QTextEdit::keyPressEvent(event);
}

void InputTextEdit::focusInEvent(QFocusEvent* event) {
    QTextEdit::focusInEvent(event);
    _focus.setHasFocus(true);
}

void InputTextEdit::focusOutEvent(QFocusEvent* event) {
    QTextEdit::focusOutEvent(event);
    _focus.setHasFocus(false, event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason);
}

void InputTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    _composing = !event->preeditString().isEmpty();
    QTextEdit::inputMethodEvent(event);
    if (!_composing) {
        // The composition ended: its text reaches the controller (and the cap) now.
        _onEdited();
    }
}
