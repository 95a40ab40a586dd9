// The charge submission of the input bar controller: the entry judged by ChargeDraftRules, the
// pictures' upload, the record, and what a taken charge changes in the entry.

#include "app/core/controller/chat_room_controller.h"
#include "app/core/controller/common_controller.h"
#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "common/ui/medias/image_upload_bar/image_upload_controller.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/overlay_dialog/overlay_dialog.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/loading_indicator.h"

#include <QUrl>

#include <stdexcept>

namespace {

constexpr int kAnimationMs = 300;
constexpr int kAnimationShowMs = 1000;
// Sizes both the picture and the dialog around it in showAnimation, so the two change together.
constexpr int kAnimationSize = 150;

bool isWebAddress(const QString& address) {
    const QUrl url(address);
    return url.isValid() && (url.scheme() == QLatin1String("https") || url.scheme() == QLatin1String("http")) &&
           !url.host().isEmpty();
}

// The entry's error as the user reads it.
QString draftErrorText(ChargeDraftError error) {
    switch (error) {
    case ChargeDraftError::badAmount:
        return S::current()->roomBadAmount();
    case ChargeDraftError::zeroForbidden:
        return S::current()->roomZeroForbidden();
    case ChargeDraftError::noCategory:
        return S::current()->roomNoCategory();
    case ChargeDraftError::noRate:
        return S::current()->roomNoRate();
    }
    // Reached only by a value outside the four cases above; the toast would then be empty. A new
    // error needs its own case here.
    return {};
}

// Fills in the step alone. The entry error and the send error keep their defaults, so callers that
// have one of them build the failure themselves.
ChargeSubmitResult submitFailure(ChargeSubmitStep step) {
    return ChargeSubmitResult::failure({step});
}

}  // namespace

// A memo that names a recent shop (with the shop empty) or project (with the project empty) moves
// into that field.
struct ChargeMemoPlacement {
    // Empty when nothing was typed and also when the memo moved to the shop or project, so the
    // same words are not recorded twice.
    std::optional<QString> desc;
    std::optional<QString> shop;
    std::optional<QString> project;
};

// A clearing preference: `whenUnset` is what a user who never changed it gets.
static bool clearsAfterSubmit(const std::optional<bool>& preference, bool whenUnset) {
    return preference.value_or(whenUnset);
}

// The match is exact and case-sensitive, and a missing list matches nothing. With the shop empty
// and "Cafe" among the recent shops, the memo "Cafe" gives shop "Cafe" and no desc. If the shop is
// already filled, the same memo is tried against the projects, and otherwise it stays a memo.
static ChargeMemoPlacement placeChargeMemo(const QString& memo, const std::optional<QString>& shop, const std::optional<QString>& project,
                        const std::optional<QStringList>& shops, const std::optional<QStringList>& projects) {
    // Starts from the fields as entered, so a memo that matches nothing leaves shop and project as
    // they were. An empty memo becomes no value, not an empty string.
    ChargeMemoPlacement out{memo.isEmpty() ? std::nullopt : std::optional<QString>(memo), shop, project};
    if (memo.isEmpty()) {
        return out;
    }
    // The shop is tried first, so a memo found in both lists becomes the shop and the project
    // stays empty.
    if (shop.value_or(QString()).isEmpty() && shops && shops->contains(memo)) {
        out.shop = memo;
        out.desc.reset();
    } else if (project.value_or(QString()).isEmpty() && projects && projects->contains(memo)) {
        out.project = memo;
        out.desc.reset();
    }
    return out;
}

// Drafts the charge, posts it and only then changes the entry. Every outcome comes back as a
// ChargeSubmitResult, and exceptions derived from std::exception become the error step. Both
// awaited calls are followed by a life check, because the controller can end while the coroutine
// is suspended.
QCoro::Task<ChargeSubmitResult> ChatInputBarController::doSubmitCharge() {
    // One charge per intent: a press while the previous submission still runs is not a new charge.
    if (_isSubmitting) {
        Log::d(logTag() + QStringLiteral(": doSubmitCharge: a submission is running"));
        co_return submitFailure(ChargeSubmitStep::busy);
    }
    // Set before the first co_await, so a second press arriving while this coroutine is suspended
    // already finds it.
    _isSubmitting = true;
    Log::d(QStringLiteral("doSubmitCharge"));
    const LifeToken life = _life.token();
    ChargeSubmitResult result = submitFailure(ChargeSubmitStep::error);
    try {
        Expected<DraftedCharge, ChargeSubmitFailure> drafted = co_await _draftCharge();
        life.check();
        if (!drafted) {
            result = ChargeSubmitResult::failure(drafted.error());
        } else if (!_callbacks.posting) {
            result = submitFailure(ChargeSubmitStep::send);
        } else {
            const ChatSendResult sent = co_await _callbacks.posting->doSendMessage(drafted->charge, drafted->text);
            life.check();
            // The entry changes only once the message was accepted. After a failed send the
            // amount, memo and pictures are still there for another try.
            if (sent) {
                _takeSubmitted(*drafted);
                result = Done{};
            } else {
                // The middle value is the entry error, which is empty because the draft had
                // already passed its checks.
                result = ChargeSubmitResult::failure({ChargeSubmitStep::send, std::nullopt, sent.error()});
            }
        }
    } catch (const LifetimeEnded&) {
        // Leaves at once without touching members, since the controller has ended. The flag needs
        // no reset then.
        co_return submitFailure(ChargeSubmitStep::error);
    } catch (const std::exception& error) {
        Log::e(logTag() + QStringLiteral(": doSubmitCharge: ") + QString::fromUtf8(error.what()));
        result = submitFailure(ChargeSubmitStep::error);
    }
    // An exception can also arrive after the controller ended, so its life is asked again before a
    // member is touched.
    if (life.alive()) {
        _endSubmitting();
    }
    co_return result;
}

// The flag stays set for kSubmittingTailMs after the submission ended, whether it succeeded or
// failed. A press within that tail is answered with busy, so the second half of a double press
// does not send the charge again.
void ChatInputBarController::_endSubmitting() {
    Clock::singleShot(kSubmittingTailMs, this, [this] { _isSubmitting = false; });
}

// Checks the entry, uploads its pictures and builds the record to send. It leaves the entry itself
// unchanged, so any failure here can be followed by another try. The answer carries the entry and
// options it worked from, which _takeSubmitted needs after the send.
QCoro::Task<Expected<ChatInputBarController::DraftedCharge, ChargeSubmitFailure>> ChatInputBarController::_draftCharge() {
    using Answer = Expected<DraftedCharge, ChargeSubmitFailure>;
    const LifeToken life = _life.token();
    // A copy, because the upload below suspends and the state may be edited meanwhile.
    // _takeSubmitted later learns from this same copy.
    const ChatInputStateData entry = state();
    const ChargeGlobalOption option = chargeOption();

    // Every check runs before anything is shown or uploaded.
    ChargeDraftInput input;
    input.typed = entry.chargeMoney();
    input.expression = entry.chargeMoneyExpression().value_or(QString());
    input.chosenCode = chargeCurrency().code().value_or(QString());
    input.ledgerCode = defaultCurrecny().code().value_or(QString());
    // Only while editing does an entry with a foreign currency hand its own rate to the rules.
    if (_options.isEditMode && entry.foreignCurrency()) {
        input.keptRate = entry.foreignCurrency()->rate();
    }
    input.forbidZero = option.noChargeZeroMoney().value_or(false);
    const auto category = chargeCategory();
    // The category is dereferenced further down without another test, so that code relies on the
    // rules refusing an entry that has none.
    input.hasCategory = category.has_value();
    // The rules fetch a rate through this callback. Without the common service it answers no rate
    // and leaves the verdict to the rules.
    const ChargeDraftResult draft =
        ChargeDraftRules::amountOf(input, [common = _options.services.common](const QString& from,
                                                                              const QString& to) -> std::optional<Decimal> {
            return common ? common->getExchangeRate(from, to, Decimal(1)) : std::nullopt;
        });
    if (!draft) {
        ToastUtils::toast(draftErrorText(draft.error()));
        co_return Answer::failure({ChargeSubmitStep::entry, draft.error()});
    }

    // An unset preference counts as animation on. It starts as soon as the checks pass, before the
    // upload and the send.
    if (!option.noChargeAnimation().value_or(false)) {
        showAnimation();
    }

    // The two lists run in parallel: entry i of both belongs to the same picture.
    std::vector<QString> images;
    std::vector<std::optional<QString>> thumbs;
    const QList<SelectedFile> files = _images->images();
    if (!files.isEmpty()) {
        CommonController* common = _options.services.common;
        // With pictures attached, a missing service fails the submission instead of sending the
        // charge without them.
        if (common == nullptr) {
            Log::e(logTag() + QStringLiteral(": doSubmitCharge: no upload service"));
            co_return Answer::failure({ChargeSubmitStep::pictures});
        }
        const MultiUploadResult uploaded = co_await LoadingIndicator::during(common->multiUpload(files));
        life.check();
        // Each picture that did not reach the server: the call's words, then a toast with its name.
        for (const UploadFailure& failure : uploaded.failures) {
            ErrorReport::showAndAdd(failure, failure.text());
        }
        // All or nothing: if three pictures were chosen and two uploaded, no charge is sent.
        if (uploaded.items.size() != files.size()) {
            co_return Answer::failure({ChargeSubmitStep::pictures});
        }
        for (const UploadResultItem& result : uploaded.items) {
            // An uploaded item without an address also stops the charge, so the record never holds
            // an empty picture address.
            if (!result.url || result.url->isEmpty()) {
                co_return Answer::failure({ChargeSubmitStep::pictures});
            }
            images.push_back(*result.url);
            // A missing thumbnail is accepted, but its empty slot is still added to keep the lists
            // aligned.
            thumbs.push_back(result.thumbUrl);
        }
    }

    const ChargeMemoPlacement memo =
        placeChargeMemo(entry.chargeDescText().value_or(QString()), entry.chargeShop(), entry.chargeProject(),
                  getListValues(ChargePanelAboveOption::shop), getListValues(ChargePanelAboveOption::project));
    // Without a chosen time the moment of drafting counts, which is after the upload. The record
    // holds UTC: 09:30 in a UTC+8 zone is stored as 01:30.
    const QDateTime time = chargeLocalTime().value_or(Clock::instance().now()).toUTC();

    ChatMessageChargeItemValues values;
    values.categoryIconId = category->iconId();
    values.categoryKey = category->categoryKey();
    values.categoryName = category->categoryName();
    values.chargeKind = entry.chargeKind();
    // Amount, equation and foreign currency all come from the rules' answer, not from the typed
    // text, so they belong together.
    values.chargeMoney = draft->amount;
    values.chargeEquation = draft->equation;
    values.foreignCurrency = draft->foreign;
    values.chargeDesc = memo.desc;
    values.chargeShop = memo.shop;
    values.chargeProject = memo.project;
    values.chargeUTCTime = time;
    values.chargeTimeKind = entry.chargeTimeKind();
    values.chargeMembers = entry.chargeMembers().items();
    values.chargeImages = images;
    values.chargeThumbImages = thumbs;
    values.chargeLocation = chargeLocation();
    values.chargeWeather = entry.chargeWeather();
    values.chargeLocationEnabled = entry.chargeLocationEnabled().value_or(false);
    values.chargeCashier = entry.chargeCashierId();
    const ChatMessageChargeItem charge = ChatMessageChargeItemExtension::create(values);
    const auto room = chatRoom();
    // Made from the finished record, so the text follows a memo that moved to the shop or project.
    QString text = ChatMessageChargeItemExtension::toText(charge, chatMembers(), room.get());
    co_return DraftedCharge{entry, option, *category, charge, std::move(text)};
}

// Runs only after the send was accepted. It first feeds the recent lists from the entry as sent,
// then clears what the preferences ask for.
void ChatInputBarController::_takeSubmitted(const DraftedCharge& drafted) {
    const ChatInputStateData& entry = drafted.entry;
    const ChargeGlobalOption& option = drafted.option;
    // The preference is a negative one: unset means that shop and project are put in their lists.
    // The memo below is added regardless of it.
    if (!option.noAutoOrderTextField().value_or(false)) {
        insertListValue(ChargePanelAboveOption::shop, entry.chargeShop().value_or(QString()));
        insertListValue(ChargePanelAboveOption::project, entry.chargeProject().value_or(QString()));
    }
    // Takes the memo as typed, even when placeChargeMemo moved it to the shop or project of the
    // record.
    insertListValue(ChargePanelAboveOption::desc, entry.chargeDescText().value_or(QString()));
    if (!_options.isEditMode) {
        if (const auto controller = roomController()) {
            controller->scrollToBottom(true);
        }
    }
    if (chargeDescFocusNode.hasFocus()) {
        chargeDescFocusNode.unfocus();
    }

    // The shortcut remembers the entry as it was sent, before any clearing.
    const QList<ChatInputCategoryShortcutData> recent = ChatInputStateDataExtension::addRecentCategory(
        entry, drafted.category.categoryKey(), entry.chargeCashierId(), entry.chargeMembers(), entry.chargeProject(),
        entry.chargeShop(), entry.foreignCurrency());
    // The master switch: when it is off, no single preference clears anything. When it is on, a
    // user who set no preferences loses the amount, memo and pictures, and keeps time, members,
    // shop, project, currency and payer.
    const bool clear = _options.doClearAfterSubmit;
    const bool clearDesc = clear && clearsAfterSubmit(option.clearDescAfterSubmit(), true);
    const bool clearImages = clear && clearsAfterSubmit(option.clearImagesAfterSubmit(), true);
    if (clearImages) {
        // The pictures live both in this controller and in the state, so the rebuild below clears
        // the state's side under the same condition.
        _images->clear();
    }
    rebuildData([&](ChatInputStateDataBuilder& b) {
        if (clear) {
            if (clearsAfterSubmit(option.clearMoneyAfterSubmit(), true)) {
                // Amount and expression go together; an expression left behind would no longer
                // match the emptied amount.
                b.chargeMoney() = Money();
                b.chargeMoneyExpression() = QString();
            }
            if (clearsAfterSubmit(option.clearTimeAfterSubmit(), false)) {
                b.chargeTimeKind() = ChargeTimeKind::now;
            }
            if (clearDesc) {
                b.chargeDescText() = QString();
            }
            if (clearImages) {
                b.chargeImages() = std::nullopt;
                b.chargeThumbImages() = std::nullopt;
            }
            if (clearsAfterSubmit(option.clearMembersAfterSubmit(), false)) {
                b.chargeMembers() = ImmutableList<qint64>();
            }
            if (clearsAfterSubmit(option.clearShopAfterSubmit(), false)) {
                b.chargeShop() = std::nullopt;
            }
            if (clearsAfterSubmit(option.clearProjectAfterSubmit(), false)) {
                b.chargeProject() = std::nullopt;
            }
            if (clearsAfterSubmit(option.clearCurrencyAfterSubmit(), false)) {
                b.foreignCurrency() = std::nullopt;
            }
            if (clearsAfterSubmit(option.clearCashierAfterSubmit(), false)) {
                b.chargeCashierId() = std::nullopt;
            }
        }
        // Outside the clearing block, so the recent categories are stored even when nothing is
        // cleared. The keys are taken in list order, so both lists agree position by position.
        std::vector<QString> keys;
        for (const auto& shortcut : recent) {
            keys.push_back(shortcut.categoryKey().value_or(QString()));
        }
        b.recentCategoriesList() = ImmutableList<ChatInputCategoryShortcutData>(
            std::vector<ChatInputCategoryShortcutData>(recent.begin(), recent.end()));
        b.recentCategoryKeyList() = ImmutableList<QString>(std::move(keys));
    });
    // The text field holds its own copy of the memo, which must be emptied along with the state.
    if (clearDesc) {
        chargeDescController.clear();
    }
}

// Does nothing without a room, without its details or without a usable picture address, so callers
// need not check first.
void ChatInputBarController::showAnimation() {
    const auto room = chatRoom();
    const auto detail = room ? room->familyDetail() : std::nullopt;
    const QString picture = detail ? detail->animation().value_or(QString()) : QString();
    // The animation is the server's address: only a web picture is loaded.
    if (picture.isEmpty() || !isWebAddress(picture)) {
        return;
    }
    OverlayDialog::Options options;
    options.alignment = Qt::AlignCenter;
    options.barrierPageClickable = true;
    auto* dialog = new OverlayDialog(
        OverlayDialogAnimation::bottomCenterTop, kAnimationMs, kAnimationShowMs,
        [picture](AppTheme*, OverlayDialog*) {
            UrlImageOptions image;
            image.url = picture;
            image.width = kAnimationSize;
            image.height = kAnimationSize;
            image.fit = BoxFit::cover;
            return QList<QWidget*>{new UrlImage(image)};
        },
        kAnimationSize, kAnimationSize, options, this);
    // Deletion is deferred to the event loop because the dialog is still emitting its own signal
    // at this point.
    connect(dialog, &OverlayDialog::removed, dialog, &QObject::deleteLater);
    _animationDialog = dialog;
    OverlayDialogManager::show(dialog);
}
