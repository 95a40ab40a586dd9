#pragma once

#include <QString>
#include <QWidget>

#include <functional>

class QLabel;
class QPlainTextEdit;
class TextController;
class UserText;

// The editor's text input. One line (maxLines 1): the kit's text field with a clear button in a
// c_bg_white box 40 pixels high, and under it the counter "length/maximum" at the right, in
// f_12_blue1 while the text is too long and f_12_black80 otherwise. More lines: a borderless field of
// exactly that many lines that takes at most `maxLength` characters, at least 88 pixels high, on
// c_white with 14 pixels below; no counter. Enter (the keyboard's go action) submits in both.
class ComplexTextInput : public QWidget {
    Q_OBJECT
public:
    struct Options {
        std::function<void()> onSubmit = {};
        int maxLines = 1;
        bool autofocus = false;
        QString hint = {};
        int maxLength = 0;
    };

    ComplexTextInput(TextController* controller, Options options, QWidget* parent = nullptr);

    // The counter ("7/20"); null for the multi-line input or without a maximum.
    QLabel* counter() const { return _counter; }
    // True while the counter shows the too-long colour.
    bool counterWarns() const { return _counterWarns; }
    UserText* singleLine() const { return _single; }
    QPlainTextEdit* multiLine() const { return _multi; }
    QWidget* editor() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _updateCounter();
    void _applyMultiLineLook();

    TextController* _controller;
    Options _options;
    UserText* _single = nullptr;
    QPlainTextEdit* _multi = nullptr;
    QLabel* _counter = nullptr;
    bool _counterWarns = false;
};
