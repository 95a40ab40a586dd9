#pragma once

#include "common/utils/theme/text_style.h"

#include <QColor>
#include <QMargins>
#include <QString>

#include <optional>

// The look of a rounded, borderless, filled input field: fill, corner radius, inner spacing, the
// hint and the label (FieldDecorator in the widget kit gives it to a field, with the controls shown
// before and after the text). The label never floats above the field and there is no character
// counter.
struct FieldDecoration {
    QColor fillColor;
    double borderRadius = 0;
    QMargins contentPadding;  // left, top, right, bottom
    TextStyle hintStyle;
    QString hintText;
    std::optional<TextStyle> labelStyle;
    QString labelText;
    // Colours laid over the field while focused or hovered; none when unset.
    std::optional<QColor> focusColor;
    std::optional<QColor> hoverColor;

    // The height of a one-line field with this look: the hint font's line, the line edit's own
    // margins and the inner spacing.
    int fieldHeight() const;
    // The corner radius as drawn: style sheets drop rounding altogether when a radius exceeds half
    // the height, so a large radius ("fully round") is capped there.
    double effectiveRadius() const;
    // Style-sheet rules for `selector` (a QLineEdit selector); the text uses the hint's font.
    QString styleSheet(const QString& selector = QStringLiteral("QLineEdit")) const;
};
