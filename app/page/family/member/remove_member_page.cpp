/*
 * Lets the manager tick several members of a ledger and unbind their users in one request. The
 * constructor takes the candidates from the cached ledger once and makes a row and a check image
 * for each. A tap changes _selection through toggle(), and _refresh() then redraws the action
 * text, its colour and the check images from that list. doSubmit() sends the selected ids, reloads
 * the ledger and goes back.
 */
#include "app/page/family/member/remove_member_page.h"

#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/family/kit/family_member_rules.h"
#include "app/page/family/kit/family_page_kit.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int kRemoveRowAvatar = 38;

UrlImage* removeCheck(bool checked) {
    UrlImageOptions options;
    options.url = checked ? QStringLiteral("assets/images/checked1.png") : QStringLiteral("assets/images/uncheck1.png");
    options.showProgress = false;
    options.width = 22;
    options.height = 22;
    auto* image = new UrlImage(options);
    image->setFixedSize(22, 22);
    return image;
}

}  // namespace

RemoveMemberPage::RemoveMemberPage(FamilyController* families, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("removeMemberPage"));
    _familyId = routeIntParam(QStringLiteral("familyId"));
    // The ledger the page was opened for, whichever room is open.
    _families = families;
    // The candidates are a snapshot: later changes of the ledger do not alter the rows. Without a
    // listed room or its detail the list stays empty, and the action can then only ask for a
    // selection.
    const auto room = _families != nullptr ? listedOnly(_families->roomDirectory().find(_familyId)) : nullptr;
    if (room && room->familyDetail()) {
        _candidates = FamilyMemberLists::unbindCandidates(*room->familyDetail());
    }

    _action = FamilyPageKit::label(QString(), TextStyleName::f_15_black80);
    // The text grows by a count such as "(12)", which must stay on the same line in the bar.
    _action->setWordWrap(false);
    auto* actionTap = new TapArea(_action, {.onTap = [this] { startGuarded(doSubmit(), QStringLiteral("disbindMany")); }});
    actionTap->setObjectName(QStringLiteral("removeMemberAction"));
    actionTap->setContentsMargins(8, 0, 16, 0);
    AppBarNormal::Options bar;
    bar.actions << actionTap;
    QVBoxLayout* column = FamilyPageKit::pageColumn(this, new AppBarNormal(S::current()->disBindUser(), bar, this));
    column->setSpacing(0);

    auto* list = new KitPanel(PaletteColor::c_white, 8);
    auto* rows = new QVBoxLayout(list);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (qsizetype i = 0; i < _candidates.size(); ++i) {
        const FamilyResponseMember& member = _candidates.at(i);
        auto* row = new KitPanel(std::nullopt, 0);
        // Each row but the last gets a separating line: with three candidates, rows 0 and 1 have
        // one and row 2 has none.
        if (i + 1 < _candidates.size()) {
            row->setBottomLine(PaletteColor::c_grayF0);
        }
        auto* line = new QHBoxLayout(row);
        line->setContentsMargins(14, 10, 14, 10);
        line->setSpacing(12);
        line->addWidget(FamilyPageKit::memberAvatar(member, kRemoveRowAvatar));
        line->addWidget(FamilyPageKit::label(member.name().value_or(QString()), TextStyleName::f_15_black80), 1);
        UrlImage* check = removeCheck(false);
        // Keyed by member id, the same key _selection holds, so _refresh() can match images to
        // selected members without knowing the row order.
        _checks.insert(member.memId(), check);
        line->addWidget(check);
        // Copied so that the tap handler holds the id itself and not a reference into the
        // candidate list.
        const qint64 memId = member.memId();
        auto* tap = new TapArea(row, {.onTap = [this, memId] { toggle(memId); }});
        tap->setObjectName(QStringLiteral("removeRow_%1").arg(memId));
        rows->addWidget(tap);
    }
    column->addWidget(list);
    column->addSpacing(12);
    column->addWidget(FamilyPageKit::label(S::current()->familyDisbindNote(), TextStyleName::f_12_black40));
    column->addStretch(1);
    // The action label was made empty; this gives it its first text and the colour for an empty
    // selection. It has to come after the label and the check images exist.
    _refresh();
}

// Reads the ledger at each call. It is more than a query, since it also informs a user who is not
// the manager, so it should run only where a message is wanted.
bool RemoveMemberPage::_checkIsAdmin() const {
    const auto room = _families != nullptr ? listedOnly(_families->roomDirectory().find(_familyId)) : nullptr;
    return FamilyPageKit::checkIsAdmin(room ? room->familyDetail() : std::nullopt);
}

void RemoveMemberPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reached by its route by someone who does not manage the ledger: told so and sent back.
    if (_leaving || _checkIsAdmin()) {
        return;
    }
    _leaving = true;
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        startGuarded(routes->back(), QStringLiteral("removeMemberBack"));
    }
}

QString RemoveMemberPage::actionText() const {
    const QString word = S::current()->familyDisbind();
    // The count follows the word directly: nothing for an empty selection, "(2)" after it for two
    // members.
    return _selection.isEmpty() ? word : word + QStringLiteral("(%1)").arg(_selection.size());
}

// Adds the id when it is absent and removes it when present, so an id appears at most once and the
// count equals the number of ticked members. The ids stay in the order of tapping.
void RemoveMemberPage::toggle(qint64 memId) {
    if (_selection.contains(memId)) {
        _selection.removeAll(memId);
    } else {
        _selection << memId;
    }
    _refresh();
}

void RemoveMemberPage::_refresh() {
    _action->setText(actionText());
    const QColor colour = KitStyle::color(_selection.isEmpty() ? PaletteColor::c_black40 : PaletteColor::c_blue1);
    QPalette palette = _action->palette();
    palette.setColor(QPalette::WindowText, colour);
    _action->setPalette(palette);
    WidgetStyle::setLook(_action, {.text = colour});
    for (auto it = _checks.cbegin(); it != _checks.cend(); ++it) {
        // The options are copied from the image and only the picture is replaced, so the 22 by 22
        // size and the hidden progress set in removeCheck() survive.
        UrlImageOptions options = it.value()->options();
        options.url = _selection.contains(it.key()) ? QStringLiteral("assets/images/checked1.png")
                                                    : QStringLiteral("assets/images/uncheck1.png");
        it.value()->setOptions(options);
    }
}

QCoro::Task<void> RemoveMemberPage::doSubmit() {
    // Tested before the manager check: an empty selection gets only the hint to choose a member,
    // and no request is sent.
    if (_selection.isEmpty()) {
        ToastUtils::toast(S::current()->familyChooseOneMember());
        co_return;
    }
    // Checked again as it runs: the ledger may have a new manager since the page opened. The server
    // refuses it for anyone else as well.
    FamilyController* families = _families;
    if (families == nullptr || !_checkIsAdmin()) {
        co_return;
    }
    const LifeToken life = _life.token();
    // The life token must be taken before this wait, as the page can close while the request runs.
    // A failure returns below with the selection intact, so the user can try again.
    const auto response = co_await life.guard(ErrorReport::reported(LoadingIndicator::during(families->memberDeleteMany(_selection))));
    if (!response) {
        co_return;
    }
    ToastUtils::toast(S::current()->familyDisbindDone());
    // The unbinding is already done at this point, so an error in reloading the ledger is shown
    // but does not keep the page open.
    ErrorReport::show(co_await families->updateFamilyDetailAsync(_familyId));
    // The reload above is not wrapped in the guard, so the token is checked here before the page
    // is navigated away from.
    life.check();
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        co_await life.guard(routes->back());
    }
}
