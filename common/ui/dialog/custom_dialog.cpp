/*
 * Builds the two-button message box from a panel, a label and two tap areas, with texts and styles
 * taken from the options. Each tap callback holds its own copy of the closer, so a press acts on
 * the route without going through this widget. The button and divider helpers return widgets
 * without a parent; the layouts they are added to give them one.
 */
#include "common/ui/dialog/custom_dialog.h"

#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/locale/kit_texts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QWidget* CustomDialog::button(const QString& text, TextStyleName style, std::function<void()> onTap) {
    auto* label = new QLabel(text);
    label->setAlignment(Qt::AlignCenter);
    WidgetStyle::setTextStyle(label, style);
    auto* area = new TapArea(label, {.onTap = std::move(onTap)});
    area->setFixedHeight(CustomDialog::kButtonHeight);
    area->setAccessibleName(text);
    return area;
}

// Only the thickness is fixed; the length follows the layout the line is put in.
QWidget* CustomDialog::divider(bool vertical) {
    auto* line = new KitPanel(PaletteColor::c_grayDE);
    if (vertical) {
        line->setFixedWidth(1);
    } else {
        line->setFixedHeight(1);
    }
    return line;
}

CustomDialog::CustomDialog(const CustomDialogOptions& options, const DialogCloser& closer, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("customDialog"));
    auto* box = new KitPanel(PaletteColor::c_white, 10, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _main = new QLabel(options.mainText);
    _main->setAlignment(Qt::AlignCenter);
    _main->setWordWrap(true);
    _main->setContentsMargins(28, 0, 28, 0);
    // The area keeps this height however long the text is; at the hinted width of 320 the text
    // wraps within 320 - 2 * 28 = 264 pixels.
    _main->setFixedHeight(kTextAreaHeight);
    WidgetStyle::setTextStyle(_main, options.mainTextStyle.value_or(TextStyleName::f_14_black80));
    column->addWidget(_main);
    column->addWidget(divider(false));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    // Copied because `options` is only a reference, while the tap runs long after the constructor
    // has returned.
    auto leftBtnCallback = options.leftBtnCallback;
    _left = button(KitText::cancelLower.text(),
                   options.leftBtnTextStyle.value_or(TextStyleName::f_17_black60), [leftBtnCallback, closer] {
                       // A callback given here replaces the closing, so it has to close the dialog
                       // itself if it should go away.
                       if (leftBtnCallback) {
                           leftBtnCallback(closer);
                       } else {
                           closer.close();
                       }
                   });
    auto onConfirm = options.onConfirm;
    _right = button(options.rightBtnText.isEmpty() ? KitText::confirm.text()
                                                   : options.rightBtnText,
                    options.rightBtnTextStyle.value_or(TextStyleName::f_17_blue1), [onConfirm, closer] {
                        // There is no fallback as on the left: without onConfirm a press leaves
                        // the dialog open.
                        if (onConfirm) {
                            onConfirm(closer);
                        }
                    });
    buttons->addWidget(_left, 1);
    buttons->addWidget(divider(true));
    buttons->addWidget(_right, 1);
    column->addLayout(buttons);
}
