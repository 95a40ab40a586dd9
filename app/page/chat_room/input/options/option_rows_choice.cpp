/*
 * Fills the chip rows for time, members and payer, and picks the row class for each option. A tap
 * writes the choice to the entry through the controller's rebuildData; refresh reads the entry and
 * makes the chips anew, so a chip holds no choice of its own. Each row's fillChips decides which
 * chips there are, while ChipOptionRow lays them out, hands them to the arrow keys and can scroll
 * the selected one to the middle. The member and payer rows also refresh on signals from the
 * families controller.
 */
#include "app/core/controller/family_controller.h"
#include "app/core/room/chat_room.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/page/chat_room/input/options/chat_charge_above_options_panel.h"
#include "app/page/chat_room/input/options/member_chip.h"
#include "app/page/chat_room/input/options/option_rows.h"
#include "common/ui/date_range/date_time_dialog_util.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/views/arrow_keys.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/runtime/clock.h"
#include "common/utils/runtime/guarded_task.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <utility>

namespace {

constexpr int kPickerHeight = 550;

// The row is the context of both connections, so they end with it and the refresh callback is not
// called on a deleted row. Without a controller nothing is connected, and the row changes only
// when it is refreshed from elsewhere.
void followFamilies(FamilyController* families, QObject* row, const std::function<void()>& refresh) {
    if (families != nullptr) {
        QObject::connect(families, &FamilyController::familiesChanged, row, refresh);
        QObject::connect(families, &FamilyController::familyChanged, row, refresh);
    }
}

}  // namespace

// ---- chips in a line ----

ChipOptionRow::ChipOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config,
                             ChargePanelAboveOption option, const QList<QWidget*>& post)
    : ChargeOptionRow(controller, config, option) {
    auto* content = new QWidget();
    _chips = new QHBoxLayout(content);
    _chips->setContentsMargins(8, 0, 0, 0);
    _chips->setSpacing(OptionChips::kSpacing);
    _keys = new ArrowKeys(this);
    // The default frame gives a fixed height of 46 and a line that scrolls from the left. No chips
    // exist yet; they come with the first refresh.
    setContent(content, Frame{}, post);
}

void ChipOptionRow::refreshContent() {
    // A chip chosen by the keys makes the chips anew: the keys stay on the chip in its place.
    _keys->noteKeys();
    // The keys have to be noted before this, since clearing hides the chips and a hidden widget
    // loses the focus. The list is emptied too, as its pointers refer to chips about to be
    // deleted.
    OptionChips::clear(_chips);
    _made.clear();
    fillChips();
    // Keeps a short line of chips at the left. The next clear takes this stretch away again with
    // the chips.
    _chips->addStretch(1);
    QWidget* selected = nullptr;
    // Several members can be selected at once; the first in the line is the one passed on. With
    // none selected it stays nullptr.
    for (QWidget* chip : _made) {
        if (selected == nullptr && chip->property("selected").toBool()) {
            selected = chip;
        }
    }
    _keys->setMembers(_made, selected);
}

// Rows must add their chips through here: one put into the layout alone would be unknown to the
// arrow keys.
void ChipOptionRow::addChip(TapArea* chip) {
    _chips->addWidget(chip, 0, Qt::AlignVCenter);
    _made.append(chip);
}

void ChipOptionRow::paintEvent(QPaintEvent* event) {
    ChargeOptionRow::paintEvent(event);
    // Drawn once: laid out, so the chips have their places.
    if (std::exchange(_centreAfterFrame, false)) {
        // Left to the event loop so that the line is not scrolled in the middle of painting. The
        // timer is bound to the row and lapses if the row is deleted first.
        QTimer::singleShot(0, this, [this] { centreSelectedChip(); });
    }
}

void ChipOptionRow::centreSelectedChip() {
    QScrollArea* scroll = scrollArea();
    if (scroll == nullptr || scroll->widget() == nullptr) {
        return;
    }
    for (const TapArea* chip : scroll->widget()->findChildren<TapArea*>()) {
        // Chips cleared a moment ago may still be children of the content, with their selected
        // property set; they are hidden and so passed over.
        if (chip->isVisible() && chip->property("selected").toBool()) {
            const int centre = chip->mapTo(scroll->widget(), chip->rect().center()).x();
            QScrollBar* bar = scroll->horizontalScrollBar();
            // In a view 300 wide a chip centred at 400 asks for 250, while one centred at 60 asks
            // for -90 and gets the minimum. If the line can only scroll to 200, the first one
            // stops there.
            bar->setValue(std::clamp(centre - scroll->viewport()->width() / 2, bar->minimum(), bar->maximum()));
            return;
        }
    }
}

// ---- time ----

TimeOptionRow::TimeOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config)
    : ChipOptionRow(controller, config, ChargePanelAboveOption::time) {}

void TimeOptionRow::fillChips() {
    const auto custom = _controller.chargeTimeClientLocalCustom();
    // Each tap action keeps its own copy of the kind, because the loop variable is gone when the
    // tap comes.
    for (const ChargeTimeKind kind :
         {ChargeTimeKind::now, ChargeTimeKind::yestoday, ChargeTimeKind::beforeYestoday, ChargeTimeKind::custom}) {
        addChip(OptionChips::make(_config, ChargeTimeExtension::toText(kind, custom),
                                  _controller.chargeTimeKind() == kind, TapArea::Options{[this, kind] { choose(kind); }}));
    }
}

// No start, or an invalid one, gives no time. The change to local time comes before the day is
// taken: 23:30 UTC on the 4th is 01:30 on the 5th at UTC+2, so the calendar tab yields the start
// of the 5th, not of the 4th.
std::optional<QDateTime> TimeOptionRow::customTimeOf(const std::optional<QDateTime>& start, bool calendarTab) {
    if (!start || !start->isValid()) {
        return std::nullopt;
    }
    return calendarTab ? start->toLocalTime().date().startOfDay() : start->toLocalTime();
}

void TimeOptionRow::choose(ChargeTimeKind kind) {
    _controller.tryVibrate();
    if (kind != ChargeTimeKind::custom) {
        // Only the kind is set here; the custom time is not touched.
        _controller.rebuildData([kind](ChatInputStateDataBuilder& b) { b.chargeTimeKind() = kind; });
        return;
    }
    // Row and controller are passed as parameters, not captured: the closure is a local that ends
    // when choose returns, while a coroutine's parameters are copied into its frame and last
    // through the dialog.
    auto pick = [](QPointer<TimeOptionRow> row, ChatInputBarController* controller) -> QCoro::Task<void> {
        // The dialog opens at the custom time the entry already has, otherwise at the start of
        // today in local time.
        const QDateTime initial =
            controller->chargeTimeClientLocalCustom().value_or(Clock::instance().now().toLocalTime().date().startOfDay());
        DateRangePickerOptions options;
        options.height = kPickerHeight;
        options.rangeMode = false;
        options.showClear = false;
        options.showTime = true;
        options.showToday = true;
        options.tabs = {DateSelectTab::calendar, DateSelectTab::dayPicker};
        const OperationValue<DataSelectResult> answer = co_await DateTimeDialogUtil::dateRangePicker(initial, options);
        // The row may be deleted while the dialog is open. The plain controller pointer is used
        // again only once the row is known to remain. An answer other than submit leaves the entry
        // as it was.
        if (row.isNull() || answer.operation != OperationEnum::submit) {
            co_return;
        }
        const std::optional<DataSelectResult> result = answer.value;
        const auto chosen = customTimeOf(result ? result->start() : std::nullopt,
                                         result && result->tab() == DateSelectTab::calendar);
        // Kind and moment change in one rebuild. A submitted answer without a valid start still
        // selects the custom kind, with its time emptied.
        controller->rebuildData([&](ChatInputStateDataBuilder& b) {
            b.chargeTimeKind() = ChargeTimeKind::custom;
            b.chargeTimeClientUTCCustom() = chosen ? std::optional<QDateTime>(chosen->toUTC()) : std::nullopt;
        });
    };
    startGuarded(pick(QPointer<TimeOptionRow>(this), &_controller), QStringLiteral("TimeOptionRow.custom"));
}

// ---- members ----

MemberOptionRow::MemberOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config)
    : ChipOptionRow(controller, config, ChargePanelAboveOption::member) {
    followFamilies(_controller.services().families, this, [this] { refresh(); });
}

void MemberOptionRow::fillChips() {
    const auto& chosen = _controller.state().chargeMembers();
    // With nobody chosen the command reads "all", otherwise "none". Both run the same controller
    // call as a long press on the row's title.
    const QString command = chosen.isEmpty() ? S::current()->optionMembersAll() : optionNoneText();
    // A command is never marked as selected, so it is neither centred nor taken as the selected
    // chip for the keys.
    addChip(OptionChips::make(_config, command, false,
                              TapArea::Options{[this] { _controller.longPressOption(ChargePanelAboveOption::member); }}));
    const auto room = _controller.chatRoom();
    if (!room) {
        return;
    }
    for (const FamilyResponseMember& member : room->members()) {
        // Copied, since the tap actions outlive the loop's reference to the member.
        const qint64 id = member.memId();
        addChip(makeMemberContainer(_config, member, chosen.contains(id),
                           TapArea::Options{[this, id] { toggleMember(id); }, [this, id] { onlyMember(id); }}));
    }
}

void MemberOptionRow::toggleMember(qint64 memberId) {
    _controller.tryVibrate();
    const auto& chosen = _controller.state().chargeMembers();
    // The change is made on a copy, and the entry gets the finished list in one rebuild. With 1
    // and 2 chosen, a tap on 2 leaves 1, and a tap on 3 gives 1, 2, 3: a new member goes to the
    // end.
    QList<qint64> ids(chosen.begin(), chosen.end());
    _controller.removeNotExistsMembers(ids);
    // Asks the entry's list, not the copy that removeNotExistsMembers has just been given. If the
    // id is already gone from the copy, removeAll finds nothing and the member still ends up not
    // chosen.
    if (chosen.contains(memberId)) {
        ids.removeAll(memberId);
    } else {
        ids.append(memberId);
    }
    _controller.rebuildData([&](ChatInputStateDataBuilder& b) {
        b.chargeMembers() = ImmutableList<qint64>(std::vector<qint64>(ids.begin(), ids.end()));
    });
}

// Replaces the whole list, whatever was chosen before. Unlike toggleMember, calling it for a
// member already chosen keeps that member.
void MemberOptionRow::onlyMember(qint64 memberId) {
    _controller.tryVibrate();
    _controller.rebuildData([memberId](ChatInputStateDataBuilder& b) { b.chargeMembers() = ImmutableList<qint64>{memberId}; });
}

// ---- payer ----

CashierOptionRow::CashierOptionRow(ChatInputBarController& controller, const ChatRoomViewConfig& config)
    : ChipOptionRow(controller, config, ChargePanelAboveOption::cashier) {
    followFamilies(_controller.services().families, this, [this] { refresh(); });
}

void CashierOptionRow::fillChips() {
    const std::optional<qint64> payer = _controller.chargeCashierId();
    // Makes the tap action for one payer, with no id standing for nobody. It sets and does not
    // toggle, so a tap on the selected payer changes nothing; only the "none" chip clears the
    // payer.
    const auto choose = [this](std::optional<qint64> id) {
        return TapArea::Options{[this, id] {
            _controller.tryVibrate();
            _controller.rebuildData([id](ChatInputStateDataBuilder& b) { b.chargeCashierId() = id; });
        }};
    };
    addChip(OptionChips::make(_config, optionNoneText(), !payer.has_value(), choose(std::nullopt)));
    const auto room = _controller.chatRoom();
    if (!room) {
        return;
    }
    const auto detail = room->familyDetail();
    // A ledger that does not list the user (its data is not what the server keeps) is logged by
    // myMember; the row then simply has no own member to put first. The row is rebuilt on every
    // change of the entry, so it never tells the user: that would be a toast per keystroke.
    const std::optional<FamilyResponseMember> own =
        detail ? FamilyResponseDetailExtenstion::myMember(*detail) : std::nullopt;
    // One's own member goes first and is skipped in the loop below, so it does not appear twice:
    // members 3, 7, 9 with 7 as one's own give 7, 3, 9. Without an own member the order stays as
    // it is.
    QList<FamilyResponseMember> members;
    if (own) {
        members.append(*own);
    }
    for (const FamilyResponseMember& member : room->members()) {
        if (!own || member.memId() != own->memId()) {
            members.append(member);
        }
    }
    for (const FamilyResponseMember& member : members) {
        const std::optional<qint64> id = member.memId();
        // A payer who matches no listed member leaves the row with no selected chip, as the "none"
        // chip is selected only when there is no payer at all.
        addChip(makeMemberContainer(_config, member, payer.has_value() && payer == id, choose(id)));
    }
}

// ---- the rows by option ----

ChargeOptionRow* makeChargeOptionRow(ChargePanelAboveOption option, ChatInputBarController& controller,
                                     const ChatRoomViewConfig& config) {
    // The new row has no parent, so the caller has to place it in a layout or delete it.
    switch (option) {
    case ChargePanelAboveOption::time:
        return new TimeOptionRow(controller, config);
    case ChargePanelAboveOption::member:
        return new MemberOptionRow(controller, config);
    case ChargePanelAboveOption::cashier:
        return new CashierOptionRow(controller, config);
    case ChargePanelAboveOption::desc:
        return new DescOptionRow(controller, config);
    case ChargePanelAboveOption::image:
        return new ImagesOptionRow(controller, config);
    case ChargePanelAboveOption::location:
        return new LocationOptionRow(controller, config);
    case ChargePanelAboveOption::currency:
        return new AboveCurrencyOptionRow(controller, config);
    // Shop and project share one class, which is told by the option which of the two it serves.
    case ChargePanelAboveOption::shop:
    case ChargePanelAboveOption::project:
        return new AboveTextOptionRow(controller, config, option);
    }
    // Reached only by a value without a case above; the caller then gets a time row and not a null
    // pointer.
    return new TimeOptionRow(controller, config);
}
