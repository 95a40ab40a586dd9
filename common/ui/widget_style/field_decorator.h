#pragma once

#include "common/utils/theme/field_decoration.h"

class QLineEdit;
class QWidget;

// Gives line edits a field look of the theme.
class FieldDecorator {
public:
    // Gives `field` the look `decoration`: style sheet, placeholder (the label when there is one,
    // else the hint) in its style's colour, and `leading` and `trailing` (either may be null) laid
    // inside the field before and after the text.
    static void apply(QLineEdit* field, const FieldDecoration& decoration, QWidget* leading = nullptr,
                      QWidget* trailing = nullptr);
};
