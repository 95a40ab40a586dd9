#pragma once

#include "common/utils/theme/color_palette_base.h"

#include <QWidget>

#include <optional>

// A box filled with a palette colour (read when painted, so it follows the theme), with rounded
// corners, an optional one-pixel border and an optional soft shadow: the background of the kit's
// dialogs, chips and input boxes.
class KitPanel : public QWidget {
    Q_OBJECT
public:
    explicit KitPanel(std::optional<PaletteColor> fill, double radius = 0, QWidget* parent = nullptr);

    void setFill(std::optional<PaletteColor> fill);
    // A colour of its own instead of a palette colour.
    void setFillColor(std::optional<QColor> colour);
    void setRadius(double radius);
    void setBorder(std::optional<PaletteColor> border);
    // Lines of one pixel at the bottom only (list rows).
    void setBottomLine(std::optional<PaletteColor> line);

    QColor fillColor() const;
    double radius() const { return _radius; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::optional<PaletteColor> _fill;
    std::optional<QColor> _fillColor;
    double _radius;
    std::optional<PaletteColor> _border;
    std::optional<PaletteColor> _bottomLine;
};
