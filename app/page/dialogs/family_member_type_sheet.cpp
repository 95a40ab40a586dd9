/*
 * Lets the user pick a member type in a bottom sheet and returns it as an awaited value. show()
 * opens the dialog with this widget as its content, a tap leads to choose(), and the type travels
 * back through the dialog's closer as a number that show() matches to a type again. types() feeds
 * the rows, the height and that match, so the three agree.
 */
#include "app/page/dialogs/family_member_type_sheet.h"

#include "common/ui/dialog/show_dialog.h"
#include "common/ui/style/key_place.h"
#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/arrow_keys.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/ui/widget_style/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Used for the rows and again in sizeHint(), so the two stay in step.
constexpr int memberTypeSheetRowHeight = 50;

}  // namespace

FamilyMemberTypeSheet::FamilyMemberTypeSheet(FamilyMemberType current, DialogCloser closer, QWidget* parent)
    : QWidget(parent), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("familyMemberTypeSheet"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* panel = new KitPanel(PaletteColor::c_white, 0, this);
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QList<QWidget*> rows;
    // Stays null when the current type is not in types(); then no box is ticked either.
    QWidget* tickedRow = nullptr;
    for (const FamilyMemberType type : types()) {
        auto* row = new KitPanel(std::nullopt, 0);
        row->setBottomLine(PaletteColor::c_grayF0);
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(20, 0, 20, 0);
        auto* name = new QLabel(getFamilyMemberTypeName(type), row);
        WidgetStyle::setTextStyle(name, TextStyleName::f_15_black80);
        line->addWidget(name, 1);
        // A check box, ticked for the current type.
        const bool ticked = type == current;
        auto* box = new QLabel(row);
        box->setObjectName(ticked ? QStringLiteral("memberTypeTicked") : QStringLiteral("memberTypeUnticked"));
        // Drawn at the screen's pixel ratio, so the box stays sharp on a scaled display.
        box->setPixmap(KitIcons::pixmap(ticked ? KitGlyph::check_box : KitGlyph::check_box_outline_blank, 22,
                                        KitStyle::color(ticked ? PaletteColor::c_blue1 : PaletteColor::c_black40),
                                        devicePixelRatioF()));
        line->addWidget(box);
        auto* tap = new TapArea(row, {.onTap = [this, type] { choose(type); }}, panel);
        tap->setObjectName(QStringLiteral("memberTypeRow_") + enumName(type));
        // The tap area has no text of its own, so a screen reader gets the name from the label.
        tap->setAccessibleName(name->text());
        tap->setFixedHeight(memberTypeSheetRowHeight);
        column->addWidget(tap);
        rows << tap;
        if (ticked) {
            tickedRow = tap;
        }
    }
    _rowKeys = new ArrowKeys(this);
    _rowKeys->setMembers(rows, tickedRow);
    // sizeHint() adds the same 80 under the same condition; change both together.
    if (PlatformUtil::isNativeMobile()) {
        auto* strip = new QWidget(panel);
        strip->setFixedHeight(80);
        column->addWidget(strip);
    }
    column->addStretch(1);
}

void FamilyMemberTypeSheet::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    const QWidget* focus = window()->focusWidget();
    // Takes the keys only when the focus is outside the sheet, so showing it again does not move a
    // focus already within it.
    if ((focus == nullptr || !isAncestorOf(focus)) && _rowKeys->stop() != nullptr) {
        KeyPlace::giveKeysTo(_rowKeys->stop());
    }
}

QCoro::Task<FamilyMemberType> FamilyMemberTypeSheet::show(FamilyMemberType current) {
    BottomDialogOptions options;
    options.name = QStringLiteral("FamilyMemberTypeDialog");
    options.fitContent = true;
    // The builder keeps its own copy of current for when the dialog calls it.
    DialogContentBuilder builder = [current](const DialogContext& context) -> QWidget* {
        return new FamilyMemberTypeSheet(current, context.closer);
    };
    const QVariant result = co_await showBottomDialog(std::move(builder), std::move(options));
    bool ok = false;
    const int chosen = result.toInt(&ok);
    if (result.isValid() && ok) {
        // The number is looked up in types() rather than cast, so a number outside the list falls
        // through to current and never becomes a type.
        for (const FamilyMemberType type : types()) {
            if (int(type) == chosen) {
                co_return type;
            }
        }
    }
    co_return current;
}

const QList<FamilyMemberType>& FamilyMemberTypeSheet::types() {
    // Built once, on the first call. The order here is the order of the rows, and a type added
    // here gets a row and counts as a valid result.
    static const QList<FamilyMemberType> list{FamilyMemberType::family, FamilyMemberType::friend_};
    return list;
}

void FamilyMemberTypeSheet::choose(FamilyMemberType type) {
    // Goes as a plain int, which show() reads back with toInt().
    _closer.close(int(type));
}

QSize FamilyMemberTypeSheet::sizeHint() const {
    // Two rows of 50 give 100, or 180 with the strip on a phone.
    return {360, int(types().size()) * memberTypeSheetRowHeight + (PlatformUtil::isNativeMobile() ? 80 : 0)};
}
