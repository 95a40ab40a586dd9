#pragma once

#include "common/utils/theme/text_style.h"

#include <QFont>
#include <QString>

class QWidget;

// A text style of the application's own set: the kit's text style with an optional strike-through
// line. Built anew at every read, so it always carries the palette and font scaling in force.
struct AppTextStyle : TextStyle {
    bool lineThrough = false;

    QFont font() const;
    // Gives `widget` this font and its text colour (the WindowText role), kept when the widget is
    // polished again; call again after a theme change.
    void applyTo(QWidget* widget) const;

    bool operator==(const AppTextStyle&) const = default;
};
