#pragma once

#include "common/utils/theme/text_styles.h"

#include <QColor>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class TapArea;

// A check circle and a text, tappable with a rectangular press highlight: the filled check circle in
// `color` while selected, else an empty circle outline in the default icon colour; a 4-pixel gap;
// the text in its style. Inner margin 4, corner radius 8.5.
class CheckedCircleLabel : public QWidget {
    Q_OBJECT
public:
    // `textColor`, when given, colours the text in place of its style's colour.
    CheckedCircleLabel(QColor color, bool selected, std::function<void()> onTap, TextStyleName style, QString text,
                       QWidget* parent = nullptr, std::optional<QColor> textColor = std::nullopt);

    bool isSelected() const { return _selected; }
    const QString& text() const { return _text; }
    TapArea* tapArea() const { return _tap; }

private:
    bool _selected;
    QString _text;
    TapArea* _tap;
};
