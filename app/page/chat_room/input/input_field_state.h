#pragma once

#include <QObject>
#include <QString>

// The text and focus of one editable field, kept apart from the widget that shows it, so the input
// bar controller works (and is tested) without widgets. A widget binds itself to both: it mirrors
// the text, reports focus changes and follows focus requests.
class InputTextController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const QString& text() const { return _text; }
    // True while an input method composes text in the bound field.
    bool composing() const { return _composing; }
    // True when the bound field's selection is empty.
    bool selectionCollapsed() const { return _collapsed; }

    // A change made by the program; the bound field follows.
    void setText(const QString& text);
    void clear() { setText(QString()); }
    // A change typed in the bound field.
    void setFromField(const QString& text, bool composing, bool selectionCollapsed);

Q_SIGNALS:
    void textChanged();

private:
    QString _text;
    bool _composing = false;
    bool _collapsed = true;
};

class InputFocusNode : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    bool hasFocus() const { return _hasFocus; }
    // Asks the bound field for the focus; without a bound field the node takes it at once.
    void requestFocus();
    void unfocus();
    // The bound field reports its focus; `byKeys` when Tab or Backtab took it away.
    void setHasFocus(bool focus, bool byKeys = false);
    // Whether the field last lost the focus to Tab or Backtab: the user moved on by the keyboard.
    bool leftByKeys() const { return _leftByKeys; }
    void bind(bool bound) { _bound = bound; }

Q_SIGNALS:
    void focusChanged(bool hasFocus);
    void focusRequested();
    void unfocusRequested();

private:
    bool _hasFocus = false;
    bool _leftByKeys = false;
    bool _bound = false;
};
