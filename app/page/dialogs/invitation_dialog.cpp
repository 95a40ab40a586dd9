/*
 * Lists family invitations in a dialog and collects an agree or refuse for each. _answers holds
 * one observable bool per invitation at the same index; the chips of a block write to it and
 * answers() reads it beside the invitation's id. confirm() closes the dialog with those answers,
 * while the close button first asks whether to skip and then closes it with false. show() awaits
 * either result and gives a value only for real answers.
 */
#include "app/page/dialogs/invitation_dialog.h"

#include "app/generated/l10n.h"
#include "app/page/widgets/member_icon_view.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/common_widget.h"
#include "common/ui/views/image_close.h"
#include "common/ui/views/button_radio.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/ui/views/elided_label.h"
#include "common/ui/widget_style/widget_style.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// Stands in for an inviter without a picture.
const QString invitationDialogAvatar = QStringLiteral("assets/images/adult_icon.png");

// The inviter's name on one line, cut with an ellipsis when it does not fit.
ElidedLabel* invitationNameLabel(const QString& name, QWidget* parent) {
    auto* label = new ElidedLabel(name, 1, parent);
    WidgetStyle::setTextStyle(label, TextStyleName::f_b_14_black80);
    // Together with the expanding policy this makes the name give way in a narrow row: it can
    // shrink to 20 pixels and be cut, which leaves the width to the chips.
    label->setMinimumWidth(20);
    label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return label;
}

}  // namespace

InvitationDialog::InvitationDialog(QList<FamilyResponseMemberInvitingMessage> invitations, DialogCloser closer,
                                   QWidget* parent)
    : QWidget(parent), _invitations(std::move(invitations)), _closer(std::move(closer)) {
    setObjectName(QStringLiteral("invitationDialog"));
    const std::shared_ptr<const S> texts = S::current();

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new KitPanel(PaletteColor::c_white, 10, this);
    card->setObjectName(QStringLiteral("invitationCard"));
    outer->addWidget(card);
    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(15, 10, 15, 15);
    column->setSpacing(10);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    auto* title = new QLabel(texts->familyInvitationsTitle(), card);
    title->setObjectName(QStringLiteral("invitationTitle"));
    WidgetStyle::setTextStyle(title, TextStyleName::f_b_17_black80);
    header->addWidget(title, 1);
    // Does not close the dialog by itself; askSkip() puts a question first.
    auto* close = new TapArea(new ImageClose, {.onTap = [this] { askSkip(); }, .radius = 10}, card);
    close->setObjectName(QStringLiteral("invitationClose"));
    close->setFixedSize(32, 32);
    header->addWidget(close);
    column->addLayout(header);

    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("invitationList"));
    auto* blocks = new QVBoxLayout(list);
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(0);
    for (int i = 0; i < _invitations.size(); ++i) {
        // Each answer starts as agree, so confirming untouched agrees to all. Each bool has its
        // own allocation, so the reference handed to the block stays valid while _answers grows.
        _answers.push_back(std::make_unique<Rx<bool>>(true));
        blocks->addWidget(_block(_invitations.at(i), *_answers.back(), i == 0));
    }
    // Takes the spare height, so a few blocks stay together at the top.
    blocks->addStretch(1);
    QWidget* scroll = wrapSingleChildScrollView(list, true);
    // The scroll area fills its widget's background; the card shows through instead.
    list->setAutoFillBackground(false);
    scroll->setObjectName(QStringLiteral("invitationScroll"));
    column->addWidget(scroll, 1);

    auto* confirmButton =
        new UserFormSubmitButton(_confirmActive, texts->familyInvitationConfirm(), [this] { confirm(); }, 40,
                                 std::nullopt, card);
    confirmButton->setObjectName(QStringLiteral("invitationConfirm"));
    column->addWidget(confirmButton);
}

// The chips and their handlers keep a reference to agree, so it must live as long as the block
// does.
QWidget* InvitationDialog::_block(const FamilyResponseMemberInvitingMessage& invitation, Rx<bool>& agree, bool first) {
    const std::shared_ptr<const S> texts = S::current();
    auto* block = new QWidget;
    block->setObjectName(QStringLiteral("invitationBlock"));
    auto* column = new QVBoxLayout(block);
    // The first block has neither the top margin nor the separator, as nothing stands above it to
    // be parted from.
    column->setContentsMargins(0, first ? 0 : 10, 0, 10);
    column->setSpacing(8);
    if (!first) {
        auto* line = new KitPanel(PaletteColor::c_grayDE, 0, block);
        line->setObjectName(QStringLiteral("invitationSeparator"));
        line->setFixedHeight(1);
        column->addWidget(line);
    }

    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    // A missing address and an empty one are treated alike: both lead to the default picture.
    const QString icon = invitation.masterIconUrl().value_or(QString());
    row->addWidget(new MemberIconView(icon.isEmpty() ? invitationDialogAvatar : icon, std::nullopt, 28, block));
    row->addWidget(invitationNameLabel(invitation.masterName().value_or(QString()), block), 1);
    // Two chips on the answer: agree is active while it holds, refuse (inverted) while it does not.
    auto* agreeChoice = new ButtonRadio(agree, texts->familyInvitationAgree(), [&agree] { agree.set(true); }, false, block);
    agreeChoice->setObjectName(QStringLiteral("invitationAgree"));
    agreeChoice->setAccessibleName(agreeChoice->label());
    auto* refuseChoice = new ButtonRadio(agree, texts->familyInvitationRefuse(), [&agree] { agree.set(false); }, true, block);
    refuseChoice->setObjectName(QStringLiteral("invitationRefuse"));
    refuseChoice->setAccessibleName(refuseChoice->label());
    row->addWidget(agreeChoice);
    row->addWidget(refuseChoice);
    column->addLayout(row);

    auto* title = new QLabel(invitation.title().value_or(QString()), block);
    title->setObjectName(QStringLiteral("invitationBlockTitle"));
    title->setWordWrap(true);
    WidgetStyle::setTextStyle(title, TextStyleName::f_14_black80);
    column->addWidget(title);

    auto* frame = new KitPanel(PaletteColor::c_grayF2, 4, block);
    frame->setObjectName(QStringLiteral("invitationMessage"));
    frame->setBorder(PaletteColor::c_grayDE);
    // A short or missing message still gets a box of 70; a longer one wraps and makes it taller.
    frame->setMinimumHeight(70);
    auto* inFrame = new QVBoxLayout(frame);
    inFrame->setContentsMargins(10, 8, 10, 8);
    auto* message = new QLabel(invitation.message().value_or(QString()), frame);
    message->setWordWrap(true);
    message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    WidgetStyle::setTextStyle(message, TextStyleName::f_14_black60);
    inFrame->addWidget(message);
    // Keeps the message at the top of a box taller than its text.
    inFrame->addStretch(1);
    column->addWidget(frame);
    return block;
}

QCoro::Task<std::optional<InvitationAnswers>> InvitationDialog::show(
    QList<FamilyResponseMemberInvitingMessage> invitations) {
    CenterDialogOptions options;
    options.name = QStringLiteral("InvitationDialog");
    options.fitContent = true;
    DialogContentBuilder builder = [invitations = std::move(invitations)](const DialogContext& context) -> QWidget* {
        // Copies the captured list rather than moving it out, so the builder still holds the
        // invitations after a call.
        return new InvitationDialog(invitations, context.closer);
    };
    const QVariant result = co_await showCenterDialog(std::move(builder), std::move(options));
    // Compares the exact type because skipping closes with false, which is a valid QVariant too.
    // No value therefore means that nothing was answered, which differs from a list in which all
    // were refused.
    if (result.metaType() != QMetaType::fromType<InvitationAnswers>()) {
        co_return std::nullopt;
    }
    co_return result.value<InvitationAnswers>();
}

InvitationAnswers InvitationDialog::answers() const {
    InvitationAnswers out;
    for (int i = 0; i < _invitations.size(); ++i) {
        // Pairs by index: with two invitations and the second refused, the list is the first id
        // with true, then the second id with false. This relies on _answers having one entry per
        // invitation, which the constructor ensures.
        out.append({_invitations.at(i).inviteId(), _answers.at(std::size_t(i))->value()});
    }
    return out;
}

void InvitationDialog::confirm() {
    // Wrapped under its own type, which is what show() tests for.
    _closer.close(QVariant::fromValue(answers()));
}

void InvitationDialog::askSkip() {
    CustomDialogOptions options;
    options.mainText = S::current()->inviteMessageSkip();
    // A copy of the closer, so the handler does not need this widget when the question is answered
    // later.
    const DialogCloser invitation = _closer;
    options.onConfirm = [invitation](const DialogCloser& question) {
        // The question closes first, then the invitation dialog beneath it. Its false makes show()
        // return no value.
        question.close(false);
        invitation.close(false);
    };
    // A tap handler cannot await, so the question runs as a task of its own under this name.
    startGuarded(ShowDialog::showCustomDialog(std::move(options)), QStringLiteral("InvitationDialog.askSkip"));
}

QSize InvitationDialog::sizeHint() const {
    // One invitation asks for 310 and two for 500. Three would need 690 and are held to 600, where
    // the list scrolls.
    return {360, std::min(600, 120 + 190 * int(_invitations.size()))};
}
