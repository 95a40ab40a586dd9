#pragma once

#include <QColor>
#include <QString>

#include <optional>

class ColorPaletteBase;
class ElidedLabel;
class QWidget;

// The small description column of a time zone (settings and add-ledger pages).
class TimeZoneDesc {
public:
    // A right-aligned column of up to three small lines: the UTC text, the zone name and the
    // places; empty lines take no room. Drawn in `color`, else in a fixed colour of `theme`
    // (callers pass a highlight colour when the ledger's zone is not the device's).
    static QWidget* build(const ColorPaletteBase& theme, std::optional<int> minutes,
                          std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
    // One line of that column: 12-pixel text cut with an ellipsis when it does not fit.
    static ElidedLabel* buildLine(const ColorPaletteBase& theme, const QString& text,
                                  std::optional<QColor> color = std::nullopt, QWidget* parent = nullptr);
};
