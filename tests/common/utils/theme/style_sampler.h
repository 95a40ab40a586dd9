#pragma once

#include <QHash>
#include <QString>
#include <QWidget>

class QLabel;
class QLineEdit;

// A page showing every text style, palette colour, gradient and field look of the installed theme,
// with Chinese and English text. Its widgets take their looks from the application style sheet
// through the theme's properties, so one instance re-styles in place when the theme changes.
class StyleSampler : public QWidget {
public:
    explicit StyleSampler(QWidget* parent = nullptr);

    QLabel* textRow(const QString& styleName) const { return _textRows.value(styleName); }
    QWidget* swatch(const QString& colourName) const { return _swatches.value(colourName); }
    QLineEdit* pillField() const { return _pillField; }

private:
    QHash<QString, QLabel*> _textRows;
    QHash<QString, QWidget*> _swatches;
    QLineEdit* _pillField = nullptr;
};
