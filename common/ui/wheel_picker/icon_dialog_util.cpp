/*
 * Puts a fixed tree of icon names into cascading wheels on a bottom sheet. showPickerIcons hands
 * the dialog a builder, which calls buildIconSheet to create the adapter, the wheels and the
 * header. Cancel and confirm both end the dialog through its closer; confirm first reads the
 * selection. The choice goes to the log only and is not returned to the caller.
 */
#include "common/ui/wheel_picker/icon_dialog_util.h"

#include "common/ui/dialog/show_dialog.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/centred_title_row.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/wheel_picker/wrapped_picker.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/logger/log.h"
#include "common/ui/widget_style/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QStringList>
#include <QVBoxLayout>

namespace {

constexpr int kIconHeaderHeight = 44;
// Five rows high, whatever the row height of WheelPicker is. Both heights also enter the sheet's
// initial size in showPickerIcons.
constexpr int kIconWheelHeight = 5 * WheelPicker::kItemHeight;

// One name serves as text, value and icon, so the values written to the log are the icon names.
// Without children the item is a leaf.
PickerTreeItem icon(const QString& name, QList<PickerTreeItem> children = {}) {
    return PickerTreeItem{name, name, std::move(children), name};
}

QList<PickerTreeItem> icons(std::initializer_list<const char*> names) {
    QList<PickerTreeItem> list;
    for (const char* name : names) {
        list << icon(QString::fromLatin1(name));
    }
    return list;
}

QWidget* headerAction(const QString& text, std::function<void()> onTap) {
    auto* label = new QLabel(text);
    WidgetStyle::setTextStyle(label, TextStyleName::f_15_blue1);
    // The padding belongs to the label, so the area that can be tapped is larger than the text.
    label->setContentsMargins(12, 6, 12, 6);
    auto* tap = new TapArea(label, {.onTap = std::move(onTap), .radius = 6});
    tap->setCursor(Qt::PointingHandCursor);
    return tap;
}

// The sheet: a header with cancel, the title and confirm, over the wheels of the tree.
QWidget* buildIconSheet(const DialogCloser& closer) {
    auto* sheet = new KitPanel(PaletteColor::c_white);
    auto* column = new QVBoxLayout(sheet);
    column->setContentsMargins(0, 0, 0, 20);
    column->setSpacing(0);

    // Shared because the confirm handler keeps its own reference and reads the adapter long after
    // this function has returned.
    auto adapter = std::make_shared<TreeDataPickerAdapter>(IconDialogUtil::iconTree());
    auto* wrapped = new WrappedPicker(adapter, PaletteColor::c_white, PaletteColor::c_white, PaletteColor::c_white,
                                      kIconWheelHeight, false, {}, TextStyleName::f_12_blue1,
                                      TextStyleName::f_15_black80);
    WheelPicker* picker = wrapped->makePicker();

    auto* title = new QLabel(KitText::iconPickerTitle.text());
    title->setObjectName(QStringLiteral("title"));
    title->setAlignment(Qt::AlignCenter);
    WidgetStyle::setTextStyle(title, TextStyleName::f_b_17_black80);
    // The closer is captured by value: the handlers run after this function has returned, when the
    // reference may no longer be valid.
    QWidget* cancel = headerAction(KitText::cancel.text(), [closer] { closer.close(); });
    cancel->setObjectName(QStringLiteral("cancel"));
    // The picker is a plain pointer here, which holds because it sits in the same sheet as this
    // button and goes away with it. The selection is read before closing for the same reason.
    QWidget* confirm = headerAction(KitText::confirm.text(), [closer, adapter, picker] {
        QStringList indices;
        for (int index : picker->selecteds()) {
            indices << QString::number(index);
        }
        QStringList values;
        // This list can be shorter than the one of indices, as it ends with the chosen branch:
        // "close" has no children and gives one value.
        for (const QVariant& value : adapter->selectedValues()) {
            values << value.toString();
        }
        Log::d(QStringLiteral("picker icons: [%1] [%2]").arg(indices.join(QStringLiteral(", ")),
                                                             values.join(QStringLiteral(", "))));
        closer.close();
    });
    confirm->setObjectName(QStringLiteral("confirm"));
    // The title centred, moved aside rather than under the actions on a narrow sheet.
    auto* header = new QWidget;
    header->setFixedHeight(kIconHeaderHeight);
    auto* margins = new QHBoxLayout(header);
    margins->setContentsMargins(4, 0, 4, 0);
    margins->addWidget(new CentredTitleRow(cancel, title, confirm));

    column->addWidget(header);
    column->addWidget(picker);
    return sheet;
}

}  // namespace

// The branches differ in depth: "add", "menu", "account_box" is three levels, "title" has two and
// "close" is a leaf that leaves the later columns empty. The name "account_balance" may occur
// under two parents because a choice is made by position, not by name.
QList<PickerTreeItem> IconDialogUtil::iconTree() {
    return {
        icon(QStringLiteral("add"), {icon(QStringLiteral("more")), icon(QStringLiteral("aspect_ratio")),
                                     icon(QStringLiteral("android")),
                                     icon(QStringLiteral("menu"), icons({"account_box", "analytics"}))}),
        icon(QStringLiteral("title"), icons({"more_vert", "ac_unit", "access_alarm", "account_balance"})),
        icon(QStringLiteral("face"), icons({"add_circle_outline", "add_a_photo", "access_time", "adjust"})),
        icon(QStringLiteral("linear_scale"), icons({"assistant_photo", "account_balance", "airline_seat_legroom_extra",
                                                    "airport_shuttle", "settings_bluetooth"})),
        icon(QStringLiteral("close")),
    };
}

QCoro::Task<void> IconDialogUtil::showPickerIcons() {
    BottomDialogOptions options;
    // Header, wheels and the 20 px bottom margin that buildIconSheet gives its column; the sum
    // must change with that layout.
    options.initialSize = kIconHeaderHeight + kIconWheelHeight + 20;
    // Captures nothing, so it stays valid however late the dialog runs it.
    DialogContentBuilder builder = [](const DialogContext& context) { return buildIconSheet(context.closer); };
    co_await showBottomDialog(std::move(builder), std::move(options));
}
