#pragma once

#include "common/ui/widget_style/widget_style.h"

#include <QWidget>

#include <map>

class QLabel;
class QLineEdit;

// A page showing every text style, palette colour, gradient and field look of the installed theme,
// with Chinese and English text. Its widgets take their looks from the application style sheet
// by compiled name, so one instance re-styles in place when the theme changes.
class StyleSampler : public QWidget {
public:
    explicit StyleSampler(QWidget* parent = nullptr);

    QLabel* textRow(TextStyleName style) const { return _textRows.at(style); }
    QWidget* swatch(PaletteColor colour) const { return _swatches.at(colour); }
    QLineEdit* pillField() const { return _pillField; }

private:
    std::map<TextStyleName, QLabel*> _textRows;
    std::map<PaletteColor, QWidget*> _swatches;
    QLineEdit* _pillField = nullptr;
};
