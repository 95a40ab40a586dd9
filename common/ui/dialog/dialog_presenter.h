#pragma once

#include "common/ui/dialog/dialog_route.h"
#include "common/ui/dialog/sheet_sizing.h"
#include "common/ui/style/kit_icons.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/theme/text_styles.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <variant>

// The row of a list chooser for item `index`; `selected` is true for the chosen row.
using SelectRowBuilder = std::function<QWidget*(int index, bool selected)>;

// An icon of the icon-and-text chooser, drawn in the row's colour: a glyph, a one-colour picture or
// an asset path ("assets/...").
using SelectIcon = std::variant<KitGlyph, QPixmap, QString>;

struct IconTextSelectOptions {
    QStringList texts = {};
    QString title = {};
    // Absent: no icon column. A row beyond the end of the list gets an empty column.
    std::optional<QList<SelectIcon>> icons = std::nullopt;
    std::optional<int> selectedIndex = std::nullopt;
    // The chosen row's colour (c_blue1 by default) and the others' (c_black80 by default).
    std::optional<QColor> selectedColor = std::nullopt;
    std::optional<QColor> otherColor = std::nullopt;
};

// A two-button message dialog. The buttons run their callbacks with the dialog's closer; it does not
// close by itself, and what a callback closes it with is the result.
struct CustomDialogOptions {
    QString mainText = {};
    std::function<void(const DialogCloser&)> onConfirm = {};
    std::optional<TextStyleName> mainTextStyle = std::nullopt;      // f_14_black80
    std::function<void(const DialogCloser&)> leftBtnCallback = {};  // closes without a value
    std::optional<TextStyleName> leftBtnTextStyle = std::nullopt;   // f_17_black60
    QString rightBtnText = {};                                      // "确定" / "Confirm"
    std::optional<TextStyleName> rightBtnTextStyle = std::nullopt;  // f_17_blue1
};

// Everything the kit's dialogs ask the user, as one replaceable service: the facades (ShowDialog,
// showBottomDialog, ComfirmUtil, MessageDialogUtil, BrightnessPickerUtil) call the presenter
// registered in the ServiceRegistry, else the kit's widgets. Headless tests of controllers register a
// scripted one.
class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;

    static DialogPresenter& current();

    // The value the content closed its route with; null when closed by a tap outside.
    virtual QCoro::Task<QVariant> showBottomDialog(DialogContentBuilder builder, BottomDialogOptions options) = 0;
    virtual QCoro::Task<QVariant> showCenterDialog(DialogContentBuilder builder, CenterDialogOptions options) = 0;
    // The tapped row's index, or the index given at the start when closed otherwise (null when none
    // was given).
    virtual QCoro::Task<std::optional<int>> showSelectDialog(SelectRowBuilder rowBuilder, int count,
                                                             std::optional<int> selectedIndex, QString title) = 0;
    virtual QCoro::Task<std::optional<int>> showIconTextSelectDialog(IconTextSelectOptions options) = 0;
    // What a button closed it with; null when closed by a tap outside.
    virtual QCoro::Task<QVariant> showCustomDialog(CustomDialogOptions options) = 0;
    // The fixed warning before saving a very long picture: true to go on.
    virtual QCoro::Task<bool> showWarningDialog() = 0;
    // `submit` when the red confirming button was pressed, else null.
    virtual QCoro::Task<std::optional<OperationEnum>> showComfirmDialog(QString text, QString confirmText) = 0;
    // The success message that closes itself after five seconds; completes when it has closed.
    virtual QCoro::Task<void> showSuccessDialog(QString text) = 0;
    // The chooser of the theme mode; completes once the choice is applied.
    virtual QCoro::Task<void> showBrightnessPicker() = 0;
};
