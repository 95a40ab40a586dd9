/*
 * Shows one ledger member with avatar, name, phone, role, birthday and status, and offers editing,
 * unbinding and inviting to those whose rights allow it. The page keeps only the ids, the route's
 * fallback texts and the invitation records; the member and the ledger are looked up in the
 * controller again for each drawing and each action. _rebuild() replaces the whole content, and it
 * runs at opening, when the controller reports changed families, when records arrive and after the
 * editor returns. The actions test the rights again through rules(), since what was drawn may be
 * out of date by the time of a tap.
 */
#include "app/page/family/member/view_family_role_page.h"

#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/family/invite/invitation_report.h"
#include "app/page/family/invite/share_util.h"
#include "app/page/family/kit/family_page_kit.h"
#include "app/page/family/kit/family_routes.h"
#include "app/page/widgets/member_icon_view.h"
#include "common/ui/dialog/comfirm_util.h"
#include "common/ui/medias/gallery/image_gallery_util.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/key_place.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/elided_label.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMemberViewAvatar = 72;

// An outlined button of the bottom bar; the page holds it to at least 30% of its width.
QPushButton* memberViewButton(const QString& text) {
    auto* button = new QPushButton(text);
    button->setCursor(Qt::PointingHandCursor);
    // The radius of 20 below is half this height, which makes the ends of the button round. A
    // different height needs a different radius.
    button->setMinimumHeight(40);
    const QColor line = KitStyle::color(PaletteColor::c_black60);
    const QColor text_ = KitStyle::color(PaletteColor::c_black80);
    WidgetStyle::setLook(button, {.text = text_,
                                  .background = QColor(Qt::transparent),
                                  .border = line,
                                  .radius = 20,
                                  .padding = QMargins(16, 0, 16, 0)});
    return button;
}

QLabel* memberViewCell(const QString& text, TextStyleName style) {
    auto* cell = FamilyPageKit::label(text, style);
    cell->setWordWrap(false);
    cell->setAlignment(Qt::AlignCenter);
    cell->setContentsMargins(2, 6, 2, 6);
    return cell;
}

// A record's name: centred on one line, cut with an ellipsis at whatever width its column gets.
ElidedLabel* memberViewNameCell(const QString& text) {
    auto* cell = new ElidedLabel(text, 1);
    cell->setObjectName(QStringLiteral("memberInviteRecordName"));
    WidgetStyle::setTextStyle(cell, TextStyleName::f_11_black80_table);
    cell->setAlignment(Qt::AlignCenter);
    cell->setContentsMargins(2, 6, 2, 6);
    // The name's own length is left out of the column's width, so a long name is cut to the column
    // instead of pushing the other columns aside.
    cell->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    return cell;
}

}  // namespace

ViewFamilyRolePage::ViewFamilyRolePage(FamilyController* families, QWidget* parent)
    : QWidget(parent), _families(families) {
    setObjectName(QStringLiteral("viewFamilyRolePage"));
    // The order matters here: member() needs _memId, _familyId is taken from the member it finds,
    // and both the drawing and the loading below use ledger(), which needs _familyId.
    _memId = routeIntParam(QStringLiteral("memId"));
    _nameParam = getParam(QStringLiteral("name"), ValueKind::text).toString();
    _birthdayParam = getParam(QStringLiteral("birthday"), ValueKind::text).toString();
    const std::optional<FamilyResponseMember> found = member();
    _familyId = found ? found->familyId() : routeIntParam(QStringLiteral("familyId"));
    _outer = new QVBoxLayout(this);
    _outer->setContentsMargins(0, 0, 0, 0);
    _outer->setSpacing(0);
    if (FamilyController* families = _families) {
        // With the page as the connection's context, Qt drops the connection when the page is
        // destroyed, so the handler cannot run on a dead page.
        connect(families, &FamilyController::familiesChanged, this, [this] { _rebuild(); });
    }
    // Drawn from the cache at once; the invitation records come later and cause a second drawing.
    _rebuild();
    startGuarded(loadRemote(false), QStringLiteral("memberViewRecords"));
}

// Looks the member up at each call and may find nothing, for instance after a removal, so callers
// have to handle the empty case.
std::optional<FamilyResponseMember> ViewFamilyRolePage::member() const {
    FamilyController* families = _families;
    return families != nullptr ? families->findMember(_memId) : std::nullopt;
}

std::optional<FamilyResponseDetail> ViewFamilyRolePage::ledger() const {
    FamilyController* families = _families;
    const auto room = families != nullptr ? listedOnly(families->roomDirectory().find(_familyId)) : nullptr;
    return room ? room->familyDetail() : std::nullopt;
}

// Combines the ledger, the member and the current user as they are now. After a wait the result
// can differ, which is why disBindMember() calls it twice.
FamilyMemberRules ViewFamilyRolePage::rules() const {
    return FamilyMemberRules::of(ledger(), member(), UserProfileBase::currentUserId());
}

QCoro::Task<void> ViewFamilyRolePage::loadRemote(bool forced) {
    FamilyController* families = _families;
    // Records already loaded are not requested again unless forced. An empty list counts as
    // loaded, because _records then holds a value; only a request that gave no response leaves it
    // as it was.
    if (families == nullptr || !rules().showRecords() || (_records && !forced)) {
        co_return;
    }
    const LifeToken life = _life.token();
    const auto response = co_await life.guard(ErrorReport::reported(families->familyInvitedRecord(_familyId)));
    if (!response) {
        co_return;
    }
    // Stored before the redraw, because _rebuild() reads _records to decide whether to add the
    // table.
    _records = QList<FamilyResponseMemberInvitedRecord>(response->begin(), response->end());
    _rebuild();
}

QWidget* ViewFamilyRolePage::buildMemberInvitingRecordList(const QList<FamilyResponseMemberInvitedRecord>& records,
                                                           const std::optional<FamilyResponseMember>& member) {
    // The records passed in cover the whole ledger, so they are narrowed to the given member
    // first. When none remain the result is null, and the caller must then add nothing.
    const QList<FamilyResponseMemberInvitedRecord> shown = FamilyMemberLists::recordsOf(records, member);
    if (shown.isEmpty()) {
        return nullptr;
    }
    const auto s = S::current();
    auto* table = new KitPanel(std::nullopt, 4);
    table->setObjectName(QStringLiteral("memberInviteRecords"));
    table->setBorder(PaletteColor::c_grayDE);
    auto* grid = new QGridLayout(table);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(0);
    // The order of these heads is also the order of the stretch factors and of each record's
    // values below; a new column has to be added in all three.
    const QStringList heads{s->family_manage_invite_record_name(), s->phoneNumber(), s->family_manage_invite_record_time(),
                            s->family_manage_invite_record_join_time(), s->family_manage_invite_record_status()};
    for (int column = 0; column < heads.size(); ++column) {
        grid->addWidget(memberViewCell(heads.at(column), TextStyleName::f_12_black40_table), 0, column);
    }
    // Relative widths 2, 3, 3, 3 and 1.4.
    const QList<int> stretch{20, 30, 30, 30, 14};
    for (int column = 0; column < stretch.size(); ++column) {
        // The factors add up to 124. In a grid 620 wide, and where the cells' minimum widths allow
        // it, the columns get 100, 150, 150, 150 and 70.
        grid->setColumnStretch(column, stretch.at(column));
    }
    // Row 0 holds the heads, so the records start at 1.
    int row = 1;
    for (const FamilyResponseMemberInvitedRecord& record : shown) {
        // A missing join time shows as "-", while the other missing values leave their cells
        // blank.
        const QStringList values{record.name().value_or(QString()), record.targetPhone().value_or(QString()),
                                 record.inviteTime().value_or(QString()), record.joinTime().value_or(QStringLiteral("-")),
                                 record.status().value_or(QString())};
        grid->addWidget(memberViewNameCell(values.at(0)), row, 0);
        // Starts at 1 because the name in column 0 was added above as a cell that can be cut
        // short.
        for (int column = 1; column < values.size(); ++column) {
            grid->addWidget(memberViewCell(values.at(column), TextStyleName::f_11_black80_table), row, column);
        }
        ++row;
    }
    return table;
}

void ViewFamilyRolePage::_rebuild() {
    // Made anew (after the editor saved, a change of the ledger): the keys stay on the control in
    // the same place.
    const KeyPlace keys = KeyPlace::in(this);
    if (_content) {
        _content->hide();
        // Deletion waits for the event loop, since a control inside the old content may have
        // started this rebuild, as the edit action does. Hiding it first takes it out of the
        // layout at once, so old and new content do not share the space.
        _content->deleteLater();
    }
    const auto s = S::current();
    // Member and rights are read once, with no wait before the drawing ends, so all parts of the
    // page describe the same state.
    const std::optional<FamilyResponseMember> shown = member();
    const FamilyMemberRules can = rules();
    _content = new QWidget(this);
    _outer->addWidget(_content, 1);

    AppBarNormal::Options bar;
    if (can.showEdit()) {
        auto* edit = FamilyPageKit::barAction(QStringLiteral("assets/images/edit.png"), QStringLiteral("memberEditAction"),
                                              [this] { startGuarded(editMember(), QStringLiteral("memberEdit")); });
        bar.actions << edit;
    }
    QVBoxLayout* column = FamilyPageKit::pageColumn(_content, new AppBarNormal(s->viewFamilyRole(), bar, _content));

    // Header: avatar, name (with "me"), phone, role.
    auto* header = new QHBoxLayout;
    header->setSpacing(14);
    QWidget* avatar = getIconWidget(shown, std::nullopt, kMemberViewAvatar);
    const QString picture = shown ? shown->iconUrl().value_or(QString()) : QString();
    // Without a picture address there is nothing to enlarge, so the avatar is added without a tap
    // area.
    if (picture.isEmpty()) {
        header->addWidget(avatar, 0, Qt::AlignTop);
    } else {
        // The handler captures only a copy of the address and not the page, so it does not depend
        // on the member that was current at drawing.
        auto* avatarTap = new TapArea(avatar, {.onTap = [picture] {
                                                   startGuarded(ImageGalleryUtil::showGallery(picture),
                                                                QStringLiteral("memberAvatar"));
                                               },
                                               .feedback = false});
        avatarTap->setObjectName(QStringLiteral("memberAvatar"));
        header->addWidget(avatarTap, 0, Qt::AlignTop);
    }
    auto* lines = new QVBoxLayout;
    lines->setSpacing(4);
    auto* nameRow = new QHBoxLayout;
    // The route's name stands in both when the member is not cached and when it has no name. The
    // birthday below falls back the same way, while the phone simply stays empty.
    auto* name = FamilyPageKit::label(shown ? shown->name().value_or(_nameParam) : _nameParam, TextStyleName::f_b_17_black80);
    name->setObjectName(QStringLiteral("memberName"));
    nameRow->addWidget(name);
    if (can.isMe) {
        auto* badge = new KitPanel(std::nullopt, 4);
        badge->setObjectName(QStringLiteral("memberMeBadge"));
        badge->setBorder(PaletteColor::c_blue1);
        auto* inBadge = new QHBoxLayout(badge);
        inBadge->setContentsMargins(4, 0, 4, 0);
        inBadge->addWidget(FamilyPageKit::label(S::current()->familyMe(), TextStyleName::f_10_blue1));
        nameRow->addWidget(badge);
    }
    nameRow->addStretch(1);
    lines->addLayout(nameRow);
    lines->addWidget(FamilyPageKit::label(shown ? shown->userPhone().value_or(QString()) : QString(),
                                          TextStyleName::f_14_black60));
    const FamilyManageFlag flag =
        shown ? FamilyResponseMemberExtenstion::manageFlagEnum(*shown) : FamilyManageFlag::none;
    lines->addWidget(FamilyPageKit::label(getFamilyManageFlagNameLong(flag), TextStyleName::f_14_black60));
    lines->addStretch(1);
    header->addLayout(lines, 1);
    column->addLayout(header);

    const QString birthday = shown ? shown->birthday().value_or(_birthdayParam) : _birthdayParam;
    column->addWidget(FamilyPageKit::buildRowData(S::current()->familyBirthday(), birthday));
    column->addWidget(FamilyPageKit::buildRowData(
        S::current()->familyStatus(),
        shown ? std::optional<QString>(FamilyResponseMemberExtenstion::statusText(*shown)) : std::nullopt));
    // No value means the records were not loaded, and a null table means this member has none;
    // either way the page shows no table.
    if (_records) {
        if (QWidget* table = buildMemberInvitingRecordList(*_records, shown)) {
            column->addWidget(table);
        }
    }
    column->addStretch(1);

    // The bottom bar.
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(FamilyPageKit::kMargin, 8, FamilyPageKit::kMargin, 16);
    // This stretch and the one after the buttons share the free space equally, so one or two
    // buttons stay centred.
    buttons->addStretch(1);
    if (can.showDisBind()) {
        // The action is the same for both captions: members looking at their own entry leave the
        // ledger, and for anyone else the user is unbound.
        auto* unbind = memberViewButton(can.isMe ? S::current()->familyExitAccount() : s->disBindUser());
        unbind->setObjectName(QStringLiteral("memberDisBind"));
        connect(unbind, &QPushButton::clicked, this, [this] { startGuarded(disBindMember(), QStringLiteral("disBind")); });
        buttons->addWidget(unbind);
    }
    if (can.showInvite()) {
        auto* invite = memberViewButton(s->inviteNow());
        invite->setObjectName(QStringLiteral("memberInvite"));
        connect(invite, &QPushButton::clicked, this,
                [this] { startGuarded(callMemberInvite(), QStringLiteral("memberInvite")); });
        buttons->addWidget(invite);
    }
    buttons->addStretch(1);
    // The bar goes into the layout installed on _content and not through the column variable. The
    // cast relies on pageColumn() having installed a QVBoxLayout there.
    static_cast<QVBoxLayout*>(_content->layout())->addLayout(buttons);
    // A rebuild need not come with a resize of the page, so the new buttons get their minimum
    // width here.
    _sizeButtons();
    // A child widget created after its parent is visible stays hidden until it is shown, so later
    // rebuilds would leave the page blank without this.
    _content->show();
    keys.restore();
}

void ViewFamilyRolePage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _sizeButtons();
}

void ViewFamilyRolePage::_sizeButtons() {
    // The page can be resized before the first content exists.
    if (_content == nullptr) {
        return;
    }
    // Each at least 30% of the page, however the window is resized.
    for (const char* name : {"memberDisBind", "memberInvite"}) {
        // Finds the buttons by the object names given in _rebuild(); the names must match there
        // and here. A button the rights left out is simply not found.
        if (auto* button = _content->findChild<QPushButton*>(QLatin1String(name))) {
            // The fraction is dropped: a page 375 wide gives 112.
            button->setMinimumWidth(int(width() * 0.3));
        }
    }
}

QCoro::Task<void> ViewFamilyRolePage::disBindMember() {
    FamilyController* families = _families;
    const std::optional<FamilyResponseMember> shown = member();
    // Checked again: the manager may have changed since the page was drawn.
    if (families == nullptr || !shown || !rules().showDisBind()) {
        ToastUtils::error(S::current()->family_manage_privilege());
        co_return;
    }
    const std::optional<FamilyResponseDetail> detail = ledger();
    // A missing phone or ledger leaves its place in the sentence empty and does not stop the
    // question.
    const QString question = S::current()->familyDisbindAskOpening() + shown->userPhone().value_or(QString()) +
                             S::current()->familyDisbindAskMiddle() + (detail ? detail->familyName() : QString()) +
                             S::current()->familyDisbindAskClosing();
    const LifeToken life = _life.token();
    const auto answer = co_await life.guard(ComfirmUtil::showComfirmDialog(question, S::current()->familyConfirm()));
    // Any answer but submit, including closing the dialog, leaves the member bound.
    if (answer != OperationEnum::submit) {
        co_return;
    }
    // And once more before the request: the ledger may have changed while the question was open.
    if (!rules().showDisBind()) {
        ToastUtils::error(S::current()->family_manage_privilege());
        co_return;
    }
    const auto response = co_await life.guard(ErrorReport::reported(LoadingIndicator::during(families->familyMemberDisbind(_familyId, _memId))));
    // After a failure the page stays open, so the action can be tried again.
    if (response) {
        if (RouteMapBase* routes = RouteMapBase::instance()) {
            co_await life.guard(routes->back());
        }
    }
}

QCoro::Task<void> ViewFamilyRolePage::callMemberInvite() {
    FamilyController* families = _families;
    if (families == nullptr || !rules().showInvite()) {
        co_return;
    }
    const LifeToken life = _life.token();
    const std::optional<ShareTypeEnum> type = co_await life.guard(ShareUtil::showInviteType());
    // An empty optional also differs from toLocalApp, so dismissing the sheet ends here just as
    // another choice does.
    if (type != ShareTypeEnum::toLocalApp) {
        co_return;
    }
    // The member and the ledger are read after the sheet has closed, so the invitation carries
    // their current values and not those from the time of the tap.
    auto invite = ShareUtil::inviteByLocalApp(*families, _familyId, member(), ledger());
    const bool invited = InvitationReport::show(co_await life.guard(std::move(invite)));
    if (invited) {
        // Forced, because records loaded earlier would otherwise make loadRemote() return at once
        // and the new invitation would be absent from the table.
        co_await life.guard(loadRemote(true));
    }
}

QCoro::Task<void> ViewFamilyRolePage::editMember() {
    const std::optional<FamilyResponseMember> shown = member();
    if (!shown || !rules().showEdit()) {
        co_return;
    }
    const LifeToken life = _life.token();
    // The wait lasts until the navigation call finishes; the guard is needed because the redraw
    // after it uses the page.
    co_await life.guard(FamilyRoutes::gotoMemberEdit(*shown));
    // Redrawn whatever the editor did, saved or not, since its result is not examined.
    _rebuild();
}
