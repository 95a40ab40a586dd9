// The ledger settings page's edits: the names, the currency, the statistics range, the time zone,
// the permissions, leaving, the hidden totals and the member, hand-over and delete actions.

#include "app/page/ledger/settings/chatroom_settings_page.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/charge/statistics_range_type.h"
#include "app/generated/l10n.h"
#include "app/page/family/invite/invitation_report.h"
#include "app/page/family/kit/family_page_kit.h"
#include "app/page/family/kit/family_routes.h"
#include "app/page/family/invite/share_util.h"
#include "app/page/ledger/pickers/currency_exchange_rates_page.h"
#include "app/page/ledger/pickers/dialog_util.h"
#include "app/page/ledger/pickers/time_zone_select_page.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/router/route_params.h"
#include "common/ui/social_share/share_task_type_dialog.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/locale/locale_texts.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"

namespace {

constexpr int kSettingsNameLength = 18;

// May the ledger's currency change? A refusal is told here.
QCoro::Task<FamilyResult<>> settingsCurrencyCheck(FamilyController& families, qint64 familyId) {
    // The result is handed back even when refused, so the caller needs only to stop: it must not
    // show the error again.
    FamilyResult<> may = co_await families.canChangeCurrencyType(familyId);
    if (may) {
        co_return may;
    }
    ErrorReport::show(may.error());
    switch (may.error().reason()) {
        case FamilyError::statisticsUnavailable:
            // The request's own failure was told above; then that the totals did not load, as on
            // the statistics screens, and what it means here.
            ToastUtils::error(S::current()->networkError());
            ToastUtils::toast(S::current()->familyStatisticsLoadFailed());
            break;
        case FamilyError::currencyLocked:
            ToastUtils::toast(S::current()->familyCurrencyLocked());
            break;
        default:
            break;
    }
    co_return may;
}

}  // namespace

// ---- the edits ----

QCoro::Task<void> ChatroomSettingsPage::_editText(QString title, QString* shown, SendText send) {
    // Opens the editor on the text behind shown and saves through send. The pointer leads into the
    // page, so it may be used only while the page lives; the token is taken before the first wait
    // and copied into the save, which can still be running when the page is gone.
    const LifeToken life = _life.token();
    const qint64 familyId = _familyId;
    auto save = [this, life, familyId, shown, families = _families, send = std::move(send)](QString text) -> QCoro::Task<bool> {
        if (families == nullptr) {
            co_return false;
        }
        const bool saved = co_await send(*families, text);
        // A saved name counts as saved even when the page has gone: only the update of the page is
        // skipped, and true is still returned.
        if (saved && life.alive()) {
            *shown = text;
            ErrorReport::show(co_await families->updateFamilyDetailAsync(familyId, true));
            // Asked again because the reload was another wait. A failed reload is shown but does
            // not undo the save.
            if (life.alive()) {
                _afterOwnChange();
            }
        }
        co_return saved;
    };
    co_await life.guard(
        DialogUtil::singleTextEditorPage(kSettingsNameLength, std::move(save), std::move(title), *shown, {.minLength = 1}));
}

QCoro::Task<void> ChatroomSettingsPage::clickChangeAccountName() {
    if (!isAdminUser()) {
        co_return;
    }
    const qint64 familyId = _familyId;
    co_await _editText(S::current()->settingsRenameTitle(), &_ledgerName,
                       [this, familyId](FamilyController& families, QString name) -> QCoro::Task<bool> {
                           // updateFamily takes the animation and the cover together with the
                           // name, so both are read when the save runs, not when the editor
                           // opened; a change made meanwhile is sent along, not overwritten.
                           // Without a detail nothing is sent.
                           const auto detail = currentFamily();
                           if (!detail) {
                               co_return false;
                           }
                           co_return (co_await ErrorReport::reported(
                                          LoadingIndicator::during(families.updateFamily(
                                              detail->animation(), detail->coverImage(), familyId, std::move(name))),
                                          S::current()->familyInfoSaved()))
                               .has_value();
                       });
}

QCoro::Task<void> ChatroomSettingsPage::changeNickname() {
    if (!roles().nicknameUsable()) {
        co_return;
    }
    const qint64 familyId = _familyId;
    const qint64 memId = _memId;
    if (memId == 0) {
        // The user's member is not in the stored detail: there is nobody to rename.
        co_return;
    }
    // A type that can't be parsed is sent as none. The type and birthday go with the new name
    // because memberUpdate takes all three; they are copied here, so the save needs nothing of the
    // page.
    const FamilyMemberType type = enumParse<FamilyMemberType>(QVariant(_memberType)).value_or(FamilyMemberType::none);
    const QString birthday = _birthday;
    co_await _editText(S::current()->settingsNicknameTitle(), &_nickname,
                       [familyId, memId, type, birthday](FamilyController& families, QString name) -> QCoro::Task<bool> {
                           co_return (co_await ErrorReport::reported(
                                          LoadingIndicator::during(
                                              families.memberUpdate(familyId, memId, std::move(name), type, birthday)),
                                          S::current()->familyMemberUpdateSuccess()))
                               .has_value();
                       });
}

// Two conditions stand before the request: the check whether the currency may change at all, made
// before the picker opens, and the role, read before and after it. Each wait is followed by a look
// at the life token before the page is used again.
QCoro::Task<void> ChatroomSettingsPage::clickChangeCurrency() {
    FamilyController* families = _families;
    if (families == nullptr || !isAdminUser()) {
        co_return;
    }
    const LifeToken life = _life.token();
    const FamilyResult<> may = co_await settingsCurrencyCheck(*families, _familyId);
    if (!may || !life.alive()) {
        co_return;
    }
    // Gives the code in upper case, so that a stored usd equals a picked USD, and CNY when the
    // detail or its currency is absent. It reads the ledger anew at each call.
    const auto ledgerCode = [this] {
        const auto detail = currentFamily();
        return detail && detail->currency() ? detail->currency()->toUpper() : QStringLiteral("CNY");
    };
    const QString current = ledgerCode();
    const auto chosen = co_await life.guard(showCurrencyExchangeRatesDialog(current, current, false));
    // The role is read again: the ledger may have changed while the picker was open.
    if (!life.alive() || !chosen || chosen->operation != OperationEnum::submit || !isAdminUser()) {
        co_return;
    }
    const QString code = chosen->value && !chosen->value->isEmpty() ? *chosen->value : current;
    // Compared with the ledger as it is now: a refresh may have changed it while the picker was open.
    if (code == ledgerCode()) {
        // Example: the picker opened on CNY and a refresh made the ledger USD meanwhile. Picking
        // USD sends nothing; picking CNY is a real change and goes on.
        co_return;
    }
    if (co_await life.guard(ErrorReport::reported(LoadingIndicator::during(families->updateFamilyOption(_familyId, {.currency = code})),
                                                  S::current()->familyInfoSaved())) &&
        life.alive()) {
        _afterOwnChange();
    }
}

QCoro::Task<void> ChatroomSettingsPage::changeStatisticsRange() {
    FamilyController* families = _families;
    if (families == nullptr || !isAdminUser()) {
        co_return;
    }
    const std::shared_ptr<ChatRoom> room = listedOnly(_room);
    if (!room) {
        co_return;
    }
    const std::optional<FamilyResponseDetail> detail = room->familyDetail();
    const StatisticsRangeType current =
        detail ? FamilyResponseDetailExtension::rangeType(*detail) : StatisticsRangeType::month;
    const QList<StatisticsRangeType>& ranges = FamilyController::statisticsRanges();
    // The dialog answers with an index, so its texts must keep the order of ranges; the same list
    // turns the index back into a range below. A current range not in it gives -1, and then no row
    // is preselected.
    const qsizetype position = ranges.indexOf(current);
    IconTextSelectOptions options;
    for (StatisticsRangeType range : ranges) {
        options.texts << StatisticsRangeTypeExtension::toFullText(range);
    }
    options.title = S::current()->accountStatisticsRangeType();
    options.selectedIndex = position >= 0 ? std::optional<int>(int(position)) : std::nullopt;
    const LifeToken life = _life.token();
    const std::optional<int> chosen = co_await life.guard(ShowDialog::showIconTextSelectDialog(std::move(options)));
    // No choice and an index outside the list both end the edit: with four ranges only 0 to 3
    // would go on.
    if (!chosen || *chosen < 0 || *chosen >= ranges.size() || families == nullptr || !life.alive()) {
        co_return;
    }
    co_await life.guard(
        _saveThenReload(LoadingIndicator::during(families->changeStatisticsRangeType(_familyId, ranges.at(*chosen)))));
}

QCoro::Task<void> ChatroomSettingsPage::clickChangeTimeZone() {
    FamilyController* families = _families;
    if (families == nullptr || !isAdminUser()) {
        co_return;
    }
    const LifeToken life = _life.token();
    // Called once for the picker's favourite and again after it, so the choice is compared with
    // the ledger's zone of that moment. No room gives no zone.
    const auto ledgerZone = [this]() -> std::optional<int> {
        const auto room = listedOnly(_room);
        return room ? room->timeZone() : std::nullopt;
    };
    const auto chosen = co_await life.guard(showTimeZoneSelectDialog(ledgerZone()));
    // Compared with the ledger as it is now: a refresh may have changed it while the picker was open.
    if (!life.alive() || !chosen || chosen->operation != OperationEnum::submit || !chosen->value ||
        chosen->value == ledgerZone() || !isAdminUser()) {
        // The presence of a value is tested, not its size: offset 0 is a valid choice. With no
        // zone stored, any offset differs from it and is saved.
        co_return;
    }
    co_await life.guard(_saveThenReload(LoadingIndicator::during(families->updateFamilyOption(_familyId, {.timeZone = *chosen->value}))));
}

// Shared by the range and time-zone edits. A failed change is reported and ends here, so the
// messages are loaded and the page refreshed only after a success.
QCoro::Task<void> ChatroomSettingsPage::_saveThenReload(QCoro::Task<FamilyResult<>> change) {
    const LifeToken life = _life.token();
    if (!co_await life.guard(ErrorReport::reported(std::move(change), S::current()->familyInfoSaved())) ||
        !life.alive()) {
        co_return;
    }
    // The change is a message of the room: its newest page shows it.
    if (const auto controller = roomController()) {
        // A failed load is shown but does not stop the refresh below, as the change itself is
        // saved. Without a room controller the load is skipped.
        ErrorReport::show(co_await life.guard(controller->loadNewestPage()));
    }
    if (life.alive()) {
        _afterOwnChange();
    }
}

QCoro::Task<void> ChatroomSettingsPage::setPermission(Permission permission, bool on) {
    FamilyController* families = _families;
    // The section shows to managers only, but the page may be older than a change of manager.
    if (families == nullptr || !isAdminUser()) {
        // The tap is refused without a message; only the page is rebuilt.
        _rebuild();
        co_return;
    }
    FamilyController::FamilyOptions options;
    // Exactly one option is filled in for each call; the others stay unset, so one switch does not
    // send the state of its neighbours.
    switch (permission) {
        case Permission::onlyManagersInvite:
            options.optionOnlyCreatorInvite = on;
            break;
        case Permission::forbidEditCategories:
            options.optionForbidMemberEditSetting = on;
            break;
        case Permission::forbidEditOthersCharges:
            options.optionForbidEditOthersChargeItem = on;
            break;
    }
    const LifeToken life = _life.token();
    // A switch tells only a failure.
    co_await life.guard(ErrorReport::shown(families->updateFamilyOption(_familyId, options)));
    // Runs after a failure too: the result is not looked at, so the same follow-up comes whether
    // or not the switch was accepted.
    if (life.alive()) {
        _afterOwnChange();
    }
}

QCoro::Task<void> ChatroomSettingsPage::leaveFamily() {
    if (!roles().exitButton()) {
        co_return;
    }
    const LifeToken life = _life.token();
    CustomDialogOptions question;
    question.mainText = S::current()->settingsExitQuestion();
    // The dialog may outlive the page, so the token is asked before the page is used. The closer
    // goes into confirmLeave, which closes the question only after the request succeeds.
    question.onConfirm = [this, life](const DialogCloser& closer) {
        if (life.alive()) {
            startGuarded(_life.guard(confirmLeave(closer)), QStringLiteral("leave ledger"));
        }
    };
    co_await life.guard(ShowDialog::showCustomDialog(std::move(question)));
}

QCoro::Task<bool> ChatroomSettingsPage::confirmLeave(DialogCloser question) {
    FamilyController* families = _families;
    // The role is checked again, since it may have changed while the question stood open.
    if (families == nullptr || !roles().exitButton()) {
        co_return false;
    }
    const auto response = co_await ErrorReport::reported(LoadingIndicator::during(families->unfollowFamily(_familyId)));
    if (!response) {
        // The request showed its error; the question stays for another try.
        co_return false;
    }
    ToastUtils::toast(S::current()->settingsExitDone());
    // The question is closed first, then the app goes to its home page; without a route map the
    // ledger is left but no page change follows.
    question.close();
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        routes->backHome();
    }
    co_return true;
}

// The negation of the stored flag, not the switch's new position; then every view of the ledgers
// rebuilds with it.
void ChatroomSettingsPage::toggleHideExpense() {
    // With no room from listedOnly nothing is toggled and no listener is told.
    if (const auto room = listedOnly(_room)) {
        room->setHideStatisticsExpense(!room->hideStatisticsExpense());
        _notifyFamilies();
    }
}

void ChatroomSettingsPage::toggleHideIncome() {
    if (const auto room = listedOnly(_room)) {
        room->setHideStatisticsIncome(!room->hideStatisticsIncome());
        _notifyFamilies();
    }
}

void ChatroomSettingsPage::_notifyFamilies() {
    if (FamilyController* families = _families) {
        families->notifyListeners();
    }
}

QCoro::Task<void> ChatroomSettingsPage::clickMemberAdd() {
    if (!roles().addTile()) {
        co_return;
    }
    const LifeToken life = _life.token();
    const auto chosen = co_await life.guard(showShareTaskTypeDialog(
        ShareUtil::makeInviteList({ShareTypeEnum::none, ShareTypeEnum::toLocalApp}), QStringLiteral("clickMemberAddDialog")));
    if (!life.alive() || !chosen) {
        co_return;
    }
    // Here none is an entry of its own that leads to the member-add page; closing the dialog gives
    // an empty answer instead, which has already ended the method above.
    if (*chosen == ShareTypeEnum::none) {
        startGuarded(_life.guard(FamilyRoutes::gotoMemberAdd(_familyId)), QStringLiteral("member add"));
    } else if (*chosen == ShareTypeEnum::toLocalApp) {
        // Controller and role are read after the dialog, because either may have changed while it
        // was open.
        if (FamilyController* families = _families; families != nullptr && roles().addTile()) {
            const auto invited = co_await ShareUtil::inviteByLocalApp(*families, _familyId, std::nullopt);
            InvitationReport::show(invited);
        }
    }
}

void ChatroomSettingsPage::goTransferAccountBook() {
    _openAsManager(QStringLiteral("/family/transfer"));
}

void ChatroomSettingsPage::goDeleteFamily() {
    _openAsManager(QStringLiteral("/family/delete"));
}

void ChatroomSettingsPage::memberClicked(const FamilyResponseMember& member) {
    startGuarded(_life.guard(FamilyRoutes::gotoMemberView(member)), QStringLiteral("member view"));
}

void ChatroomSettingsPage::_openAsManager(const QString& route) {
    // A ledger gone from the list opens nothing and tells nothing.
    const auto detail = currentFamily();
    // The role is judged at the tap on the detail just read, so a user who has lost it since the
    // page was drawn opens nothing.
    if (detail && FamilyPageKit::checkIsAdmin(detail)) {
        _openWithFamily(route);
    }
}

void ChatroomSettingsPage::_openWithFamily(const QString& route) {
    if (RouteMapBase* routes = RouteMapBase::instance()) {
        ToNamedOptions options;
        // The parameter is passed as text, so the id travels in decimal: 42 becomes "42".
        options.parameters = {{QStringLiteral("familyId"), QString::number(_familyId)}};
        startGuarded(_life.guard(routes->toNamed(route, std::move(options))), route);
    }
}
