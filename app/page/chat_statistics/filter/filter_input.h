#pragma once

#include <QColor>
#include <QFont>
#include <QLineEdit>

// A filter form's input: its hint has a font and colour of its own (Qt draws a line edit's hint in
// the text's font). The hint stays the line edit's placeholder text for readers and tests.
class FilterInput : public QLineEdit {
public:
    FilterInput(const QString& text, const QString& hint, QFont hintFont, QColor hintColour, QWidget* parent = nullptr);

    const QFont& hintFont() const { return _hintFont; }
    const QColor& hintColour() const { return _hintColour; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void _hideOwnHint();

    QFont _hintFont;
    QColor _hintColour;
};
