/*
 * Gives a line edit its themed look in one pass: the native frame goes, the style sheet and
 * placeholder are set, and optional side widgets are laid inside the field itself with text
 * margins keeping room for them.
 */
#include "common/ui/widget_style/field_decorator.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPalette>

void FieldDecorator::apply(QLineEdit* field, const FieldDecoration& decoration, QWidget* leading, QWidget* trailing) {
    if (!field) {
        return;
    }
    field->setFrame(false);
    field->setStyleSheet(decoration.styleSheet());
    const bool showLabel = !decoration.labelText.isEmpty();
    field->setPlaceholderText(showLabel ? decoration.labelText : decoration.hintText);
    const TextStyle& placeholderStyle =
        showLabel && decoration.labelStyle ? *decoration.labelStyle : decoration.hintStyle;
    QPalette palette = field->palette();
    palette.setColor(QPalette::PlaceholderText, placeholderStyle.color);
    field->setPalette(palette);
    if (!leading && !trailing) {
        return;
    }
    // A widget holds a single layout, so side widgets can be given to a field once. They become
    // children of the field.
    auto* layout = new QHBoxLayout(field);
    layout->setContentsMargins(decoration.contentPadding.left(), 0, decoration.contentPadding.right(), 0);
    layout->setSpacing(0);
    int leftRoom = 0;
    int rightRoom = 0;
    if (leading) {
        layout->addWidget(leading);
        leftRoom = leading->sizeHint().width();
    }
    layout->addStretch(1);
    if (trailing) {
        layout->addWidget(trailing);
        rightRoom = trailing->sizeHint().width();
    }
    // The line edit ignores the layout when it draws text; without these margins, typed text would
    // run under the side widgets.
    field->setTextMargins(leftRoom, 0, rightRoom, 0);
}
