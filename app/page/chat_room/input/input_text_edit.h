#pragma once

#include <QPlainTextEdit>

#include <functional>

class InputFocusNode;
class InputTextController;
class PlainTextLengthLimit;

// A multi-line field bound to a text controller and a focus node: it mirrors the controller's text
// both ways, reports its focus and follows focus requests. It holds at most `maxLength` UTF-16 units:
// what an edit inserts beyond them is dropped, between whole characters, and the cursor stays (a
// composition in progress is not text yet). It grows with its text between `minHeight` and
// `maxHeight`, then scrolls.
class InputTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    struct Options {
        int maxLength = 1000;
        int minHeight = 40;
        int maxHeight = 200;
        // A key press the owner takes (true) before the field sees it.
        std::function<bool(int key, Qt::KeyboardModifiers modifiers)> onKey = {};
    };

    InputTextEdit(InputTextController& text, InputFocusNode& focus, Options options, QWidget* parent = nullptr);
    ~InputTextEdit() override;

    // The height the field grows between from now on; it takes its height in the new range at once.
    void setHeightRange(int minHeight, int maxHeight);
    // The room above and below the text, inside the field's height.
    void setVerticalPadding(int padding);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void _onEdited();
    void _followController();
    int _contentHeight() const;
    void _fitHeight();

    InputTextController& _text;
    InputFocusNode& _focus;
    Options _options;
    PlainTextLengthLimit* _limit = nullptr;
    bool _composing = false;
    bool _applying = false;
};
