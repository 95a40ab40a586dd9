/*
 * Shows the members of several ledgers in a scrolling list and closes the sheet with the one
 * tapped. The constructor builds the fixed head and one block per ledger, marks the rows found in
 * `selected`, and remembers the block to scroll to. Rows end in `choose()` and the cross in
 * `closeWithoutChoice()`; both go through the same closer, and the operation they send tells the
 * opener which it was.
 */
#include "app/page/family/transfer/select_family_member_dialog.h"

#include "app/generated/l10n.h"
#include "app/page/family/kit/family_page_kit.h"
#include "app/page/widgets/member_icon_view.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/style/kit_icons.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/tap_area.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kSelectMemberAvatar = 28;

}  // namespace

// Compares whole pairs with the pair type's own equality, not just member ids.
bool SelectFamilyMemberDialog::isSelected(const QList<SelectedFamilyAndMember>& selected,
                                          const SelectedFamilyAndMember& pair) {
    return selected.contains(pair);
}

SelectFamilyMemberDialog::SelectFamilyMemberDialog(QList<FamilyResponseDetail> families,
                                                   QList<SelectedFamilyAndMember> selected, DialogCloser closer,
                                                   QWidget* parent)
    : QWidget(parent), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("familyAndMemberDialog"));
    QVBoxLayout* outer = FamilyPageKit::sheetColumn(this);
    outer->setContentsMargins(0, 8, 0, 16);
    outer->setSpacing(0);

    auto* head = new QHBoxLayout;
    head->setContentsMargins(12, 0, 12, 8);
    auto* cross = new QLabel;
    cross->setPixmap(KitIcons::pixmap(KitGlyph::close, 22, KitStyle::color(PaletteColor::c_black80), devicePixelRatioF()));
    auto* close = new TapArea(cross, {.onTap = [this] { closeWithoutChoice(); }});
    close->setObjectName(QStringLiteral("selectMemberClose"));
    head->addWidget(close);
    auto* title = FamilyPageKit::label(S::current()->familyChooseMember(), TextStyleName::f_17_black80);
    title->setAlignment(Qt::AlignCenter);
    head->addWidget(title, 1);
    // Balances the 22-pixel cross on the left, so the centred title sits in the middle of the
    // sheet and not of the space left over.
    head->addSpacing(22);
    outer->addLayout(head);

    _scroll = new QScrollArea;
    _scroll->setFrameShape(QFrame::NoFrame);
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget;
    _scroll->setWidget(body);
    // Has to follow `setWidget`, which switches the background filling of its widget on. Body and
    // viewport both stay unfilled so that the sheet's own background shows through.
    body->setAutoFillBackground(false);
    _scroll->viewport()->setAutoFillBackground(false);
    auto* blocks = new QVBoxLayout(body);
    blocks->setContentsMargins(16, 0, 16, 0);
    blocks->setSpacing(0);
    // Only the first selected pair decides where the list scrolls, though every selected pair is
    // highlighted. Without a selection there is no target and the list stays at the top.
    const std::optional<qint64> scrollTo =
        selected.isEmpty() ? std::nullopt : std::optional<qint64>(selected.first().familyId());
    for (qsizetype f = 0; f < families.size(); ++f) {
        const FamilyResponseDetail& family = families.at(f);
        auto* block = new KitPanel(std::nullopt, 0);
        block->setObjectName(QStringLiteral("familyBlock_%1").arg(family.familyId()));
        // A line separates neighbours only, so the last block has none: with three ledgers, blocks
        // 0 and 1 get it. The member rows below follow the same rule.
        if (f + 1 < families.size()) {
            block->setBottomLine(PaletteColor::c_grayDE);
        }
        auto* column = new QVBoxLayout(block);
        column->setContentsMargins(0, 10, 0, 10);
        column->setSpacing(0);
        column->addWidget(FamilyPageKit::label(family.familyName(), TextStyleName::f_b_15_black80));
        const auto& members = family.members();
        for (qsizetype m = 0; m < qsizetype(members.size()); ++m) {
            const FamilyResponseMember& member = members[m];
            // A row stands for ledger and member together; this pair is both what is compared with
            // the selection and what a tap returns.
            const SelectedFamilyAndMember pair(family.familyId(), member.memId());
            const bool chosen = isSelected(selected, pair);
            auto* row = new KitPanel(std::nullopt, 0);
            if (m + 1 < qsizetype(members.size())) {
                row->setBottomLine(PaletteColor::c_grayF0);
            }
            auto* line = new QHBoxLayout(row);
            line->setContentsMargins(0, 10, 0, 10);
            line->setSpacing(10);
            line->addWidget(getIconWidget(member, std::nullopt, kSelectMemberAvatar));
            QString name = member.name().value_or(QString());
            // A missing name and an empty one are treated alike: both fall back to the name the
            // pair works out from the ledger.
            if (name.isEmpty()) {
                name = pair.memberName(&family);
            }
            auto* text = FamilyPageKit::label(name, chosen ? TextStyleName::f_15_blue1 : TextStyleName::f_15_black80);
            line->addWidget(text, 1);
            UrlImageOptions check;
            check.url = QStringLiteral("assets/images/checked.png");
            // Every row carries the same check picture and only its tint tells the state, so the
            // names keep the same width whether chosen or not.
            check.color = KitStyle::color(chosen ? PaletteColor::c_yellow : PaletteColor::c_grayCC);
            check.showProgress = false;
            auto* mark = new UrlImage(check);
            mark->setFixedSize(14, 14);
            line->addWidget(mark);
            // The pair is captured by value because it lives for one turn of the loop, while the
            // tap comes much later.
            auto* tap = new TapArea(row, {.onTap = [this, pair] { choose(pair); }});
            tap->setObjectName(QStringLiteral("memberRow_%1").arg(member.memId()));
            tap->setProperty("selectedRow", chosen);
            column->addWidget(tap);
        }
        blocks->addWidget(block);
        // Matches on the ledger alone, so the block is found even when the selected pair names no
        // member. `_selectedBlock` stays null if the ledger is not in the list.
        if (scrollTo && *scrollTo == family.familyId()) {
            _selectedBlock = block;
        }
    }
    blocks->addStretch(1);
    // The list takes all the spare height, so the head stays in place while the blocks scroll.
    outer->addWidget(_scroll, 1);
    // After the first frame: the blocks have their places then.
    QTimer::singleShot(0, this, [this] {
        if (_selectedBlock != nullptr) {
            _scroll->ensureWidgetVisible(_selectedBlock, 0, 0);
        }
    });
}

// Ends the sheet with a submitted pair, the one outcome that `FamilyDialogUtil` takes as a new
// choice.
void SelectFamilyMemberDialog::choose(const SelectedFamilyAndMember& pair) {
    _closer.submit(pair);
}

// Sends `back` with no value, so the opener can tell this from a tap and keep the earlier choice.
void SelectFamilyMemberDialog::closeWithoutChoice() {
    _closer.close(QVariant::fromValue(OperationValue<SelectedFamilyAndMember>{OperationEnum::back, std::nullopt}));
}

