/*
 * Keeps the text and focus state of one field and signals when it changes, whether a caller or the
 * bound field changed it.
 */
#include "app/page/chat_room/input/input_field_state.h"

void InputTextController::setText(const QString& text) {
    // These flags reset even for the same text, and then no signal follows.
    _composing = false;
    _collapsed = true;
    if (_text == text) {
        return;
    }
    _text = text;
    Q_EMIT textChanged();
}

void InputTextController::setFromField(const QString& text, bool composing, bool selectionCollapsed) {
    // A change of the selection alone is stored silently.
    const bool changed = _text != text || _composing != composing;
    _text = text;
    _composing = composing;
    _collapsed = selectionCollapsed;
    if (changed) {
        Q_EMIT textChanged();
    }
}

void InputFocusNode::requestFocus() {
    if (_bound) {
        Q_EMIT focusRequested();
    } else {
        setHasFocus(true);
    }
}

void InputFocusNode::unfocus() {
    if (_bound) {
        Q_EMIT unfocusRequested();
    }
    // The field may keep the keyboard focus of a window that is not active; the node lets go anyway.
    setHasFocus(false);
}

void InputFocusNode::setHasFocus(bool focus, bool byKeys) {
    if (_hasFocus == focus) {
        return;
    }
    // Written before the signal, so its listeners read the new value.
    _leftByKeys = !focus && byKeys;
    _hasFocus = focus;
    Q_EMIT focusChanged(focus);
}
