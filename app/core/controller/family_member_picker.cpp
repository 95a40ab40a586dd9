/*
 * Lets the user pick one member out of one or several ledgers by laying them all out as a single
 * text list. A picker registered in the ServiceRegistry takes precedence over the default one,
 * whose dialog maps the chosen index back to a ledger and member.
 */
#include "app/core/controller/family_member_picker.h"

#include "common/ui/dialog/show_dialog.h"
#include "common/ui/style/kit_icons.h"
#include "common/utils/runtime/service_registry.h"

#include <QPixmap>

FamilyMemberPicker& FamilyMemberPicker::current() {
    // Static, so the returned reference outlives the call.
    static DefaultFamilyMemberPicker fallback;
    return ServiceRegistry::instance().findOr<FamilyMemberPicker>(fallback);
}

QCoro::Task<std::optional<SelectedFamilyAndMember>> DefaultFamilyMemberPicker::showSelectFamilyAndMemberDialog2(
    QList<FamilyResponseDetail> families, QList<SelectedFamilyAndMember> selected) {
    QList<SelectedFamilyAndMember> rows;
    IconTextSelectOptions options;
    QList<SelectIcon> icons;
    for (const FamilyResponseDetail& family : families) {
        for (const FamilyResponseMember& member : family.members()) {
            const SelectedFamilyAndMember row(family.familyId(), member.memId());
            const QString name = member.name().value_or(QString());
            // Two ledgers give "Home · Ann", a single one just "Ann".
            options.texts << (families.size() > 1 ? family.familyName() + QStringLiteral(" · ") + name : name);
            // The current choice carries the tick; no row is preselected, so closing the chooser
            // answers none rather than the current choice.
            icons << (selected.contains(row) ? SelectIcon(KitGlyph::check) : SelectIcon(QPixmap()));
            // Texts, icons and rows must grow together, since the chooser's index is looked up in
            // rows.
            rows << row;
        }
    }
    // Without members no dialog opens.
    if (rows.isEmpty()) {
        co_return std::nullopt;
    }
    options.icons = icons;
    const std::optional<int> index = co_await ShowDialog::showIconTextSelectDialog(std::move(options));
    if (!index || *index < 0 || *index >= rows.size()) {
        co_return std::nullopt;
    }
    co_return rows.at(*index);
}
