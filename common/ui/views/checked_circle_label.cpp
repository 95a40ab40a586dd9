/*
 * Builds a tappable row of a circle and a label, nested as label widget, TapArea, row, then the
 * two parts. The selection is fixed at construction: a tap only runs the callback, and showing
 * another state takes a new widget. The layout around the TapArea has no margins, so the whole
 * widget responds to a tap, including the inner margin of the row.
 */
#include "common/ui/views/checked_circle_label.h"

#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace {

// The circle, drawn at paint time so it follows the theme.
class CircleMark : public QWidget {
public:
    // The fixed 18 pixels, with the row's margins of 4 above and below, make the row at least 26
    // high.
    CircleMark(QColor color, bool selected, QWidget* parent) : QWidget(parent), _color(color), _selected(selected) {
        setFixedSize(18, 18);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        // The outline's colour is looked up at each paint, while the filled circle keeps the
        // colour it was given.
        KitIcons::paint(painter, _selected ? KitGlyph::check_circle : KitGlyph::radio_button_unchecked, rect(), 18,
                        _selected ? _color : KitStyle::color(PaletteColor::c_black80));
    }

private:
    QColor _color;
    bool _selected;
};

}  // namespace

CheckedCircleLabel::CheckedCircleLabel(QColor color, bool selected, std::function<void()> onTap, TextStyleName style,
                                       QString text, QWidget* parent, std::optional<QColor> textColor)
    : QWidget(parent), _selected(selected), _text(std::move(text)) {
    auto* row = new QWidget;
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(4, 4, 4, 4);
    rowLayout->setSpacing(4);
    rowLayout->addWidget(new CircleMark(color, selected, row));
    auto* label = new QLabel(_text, row);
    WidgetStyle::setTextStyle(label, style);
    // Set after the text style, so that the given colour takes the place of the style's.
    if (textColor) {
        WidgetStyle::setLook(label, {.text = *textColor});
    }
    rowLayout->addWidget(label);
    // The row was made without a parent, as the TapArea receives it as its child.
    _tap = new TapArea(row, {.onTap = std::move(onTap), .feedback = true, .radius = 8.5}, this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(_tap);
}
