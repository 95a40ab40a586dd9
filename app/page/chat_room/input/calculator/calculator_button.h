#pragma once

#include "common/ui/views/tap_area.h"

#include <QColor>
#include <QString>

#include <functional>

// One key of the keypad: a rounded box 4 px below the top of its cell, its label centred at 24 px
// (weight 500, shrunk to fit), a right margin of 4 px except in the last column. Taps and long
// presses go to the handlers, without an ink over the key.
class CalcButton : public TapArea {
    Q_OBJECT
public:
    static constexpr int kTopMargin = 4;
    static constexpr double kLabelSize = 24;
    static constexpr double kRadius = 2;

    CalcButton(const QString& label, std::function<void()> onTap, std::function<void()> onLongPressed = {},
               QWidget* parent = nullptr);

    void setColors(const QColor& background, const QColor& text);
    void setRightMargin(int margin);

    const QString& label() const { return _label; }
    int rightMargin() const { return _rightMargin; }
    const QColor& background() const { return _background; }
    const QColor& textColor() const { return _text; }
    // The painted box inside the cell.
    QRect keyRect() const;

private:
    QString _label;
    QColor _background;
    QColor _text;
    int _rightMargin = 4;
};
