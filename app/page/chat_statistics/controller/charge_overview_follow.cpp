// How the overview follows the ledger: the message events of the bus and the room's own
// announcements change the listed rows in place; the totals follow the ledger's charges.

#include "app/page/chat_statistics/controller/charge_overview_controller.h"

#include "app/core/controller/chat_room_controller.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/room/chat_room.h"
#include "common/utils/datetime/date_time_helper.h"
#include "common/utils/runtime/guarded_task.h"

#include <QSet>
#include <QTimer>

#include <algorithm>
#include <unordered_map>

namespace {

// A charge the server counts: one that reached it.
bool overviewCountedCharge(const ChatMessageItem& message) {
    return message.chargeItem().has_value() && message.msgId().has_value();
}

}  // namespace

void ChargeOverviewController::_followRoom() {
    // The list follows the message events: an edit replaces its row, a delete removes it, and a
    // charge sent through this screen's add sheet reloads the statistics. Charges entered elsewhere
    // do not reload them: the pages loaded and the place the user reads stay.
    _events << eventBus().onMessage<XEvent::messagesDelete>(
        this, [this](const EventMessage<QStringList>& message) { onMessagesDeleteEvent(message.data); });
    _events << eventBus().onMessage<XEvent::messagesUpdate>(
        this, [this](const EventMessage<ChatMessages>& message) { onMessagesUpdateEvent(message.data); });
    _events << eventBus().onMessage<XEvent::messageAdd>(
        this, [this](const EventMessage<QString>& message) { onMessageAddEvent(message.data); });
    if (chatRoom != nullptr) {
        // Changed or withdrawn by another client: the list follows at once, also where the room's
        // store does not hold the charge.
        _subscriptions << connect(chatRoom.get(), &ChatRoom::pushedChange, this,
                                  [this](const ChatMessageItem& message) { _takePushedChange(message); });
        _subscriptions << connect(chatRoom.get(), &ChatRoom::pushedRemoval, this,
                                  [this](qint64 msgId) { _takePushedRemoval(msgId); });
        _subscriptions << connect(chatRoom.get(), &ChatRoom::statisticsChanged, this, [this] { _followTotalsSoon(); });
    }
    if (roomController != nullptr) {
        // Recalled (or deleted) through the room: no event names a recall, so the rows go here.
        _subscriptions << connect(roomController.get(), &ChatRoomController::messagesWithdrawn, this,
                                  [this](const ChatMessages& withdrawn) {
                                      QSet<QString> guids;
                                      for (const ChatMessageItem& message : withdrawn) {
                                          guids.insert(message.guid());
                                      }
                                      if (_removeListed(guids)) {
                                          Q_EMIT operationStream(OperationEnum::delete_);
                                      }
                                      if (std::any_of(withdrawn.begin(), withdrawn.end(), overviewCountedCharge)) {
                                          _followTotalsSoon();
                                      }
                                  });
    }
    const std::shared_ptr<ChatMessageList> store = roomController != nullptr ? roomController->messages() : nullptr;
    if (store == nullptr) {
        return;
    }
    // Departure: the totals read again alone at every counted change of the ledger, not only after the screen's own
    // sends: those would disagree with the list after an edit or a delete, and with the room after another's charge.
    ChatMessageList* messages = store.get();
    const auto chargesIn = [messages](int first, int last) {
        for (int i = first; i <= last && i < messages->length(); ++i) {
            if (overviewCountedCharge((*messages)[i])) {
                return true;
            }
        }
        return false;
    };
    _subscriptions << connect(messages, &ChatMessageList::rowsInserted, this, [this, chargesIn](int first, int last) {
        if (chargesIn(first, last)) {
            _followTotalsSoon();
        }
    });
    _subscriptions << connect(messages, &ChatMessageList::rowsChanged, this, [this, chargesIn](int first, int last) {
        if (chargesIn(first, last)) {
            _followTotalsSoon();
        }
    });
    _subscriptions << connect(messages, &ChatMessageList::rowsRemoved, this,
                              [this](int, int, const ChatMessages& removed) {
                                  if (std::any_of(removed.begin(), removed.end(), overviewCountedCharge)) {
                                      _followTotalsSoon();
                                  }
                              });
}

bool ChargeOverviewController::_removeListed(const QSet<QString>& guids) {
    if (!chargeList || guids.isEmpty()) {
        return false;
    }
    const auto gone = std::remove_if(chargeList->begin(), chargeList->end(),
                                     [&guids](const ChatMessageItem& listed) { return guids.contains(listed.guid()); });
    const bool removed = gone != chargeList->end();
    chargeList->erase(gone, chargeList->end());
    return removed;
}

void ChargeOverviewController::onMessagesDeleteEvent(const QStringList& guids) {
    if (guids.isEmpty()) {
        return;
    }
    _removeListed(QSet<QString>(guids.begin(), guids.end()));
    Q_EMIT operationStream(OperationEnum::delete_);
}

void ChargeOverviewController::onMessagesUpdateEvent(const ChatMessages& messages) {
    if (messages.empty() || !chargeList) {
        return;
    }
    std::unordered_map<QString, const ChatMessageItem*> updated;
    for (const ChatMessageItem& message : messages) {
        updated[message.guid()] = &message;
    }
    bool changed = false;
    for (auto it = chargeList->begin(); it != chargeList->end();) {
        const auto found = updated.find(it->guid());
        if (found == updated.end()) {
            ++it;
            continue;
        }
        changed = true;
        // Departure: a charge moved out of the shown range leaves the list, not kept: kept, it would be listed and
        // summed under days it no longer belongs to.
        if (_inShownRange(*found->second)) {
            *it = *found->second;
            ++it;
        } else {
            it = chargeList->erase(it);
        }
    }
    // Departure: only a change of a listed charge sorts and rebuilds the list, not every merge: every merge of every
    // ledger would rebuild the rows of a list that shows none of its messages.
    if (changed) {
        _sort();
        Q_EMIT operationStream(OperationEnum::edit);
    }
}

void ChargeOverviewController::onMessageAddEvent(const QString& guid) {
    if (!addedGuids.removeOne(guid)) {
        return;  // entered elsewhere
    }
    startGuarded(loadRemote(true), QStringLiteral("ChargeOverviewController.messageAdd"));
}

std::optional<std::size_t> ChargeOverviewController::_listedAt(std::optional<qint64> msgId, const QString& guid) const {
    if (!chargeList) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < chargeList->size(); ++i) {
        const ChatMessageItem& listed = (*chargeList)[i];
        if ((msgId && listed.msgId() == msgId) || (!guid.isEmpty() && listed.guid() == guid)) {
            return i;
        }
    }
    return std::nullopt;
}

bool ChargeOverviewController::_inShownRange(const ChatMessageItem& message) const {
    if (!message.chargeItem()) {
        return false;
    }
    if (rangeType() == StatisticsRangeType::all) {
        return true;
    }
    const int day = DateTimeHelper::intDate(ChatMessageChargeItemExtension::chargeLocalTime(*message.chargeItem()));
    const auto& start = dateRangeStart();
    const auto& end = dateRangeEnd();
    return (!start || DateTimeHelper::intDate(*start) <= day) && (!end || day <= DateTimeHelper::intDate(*end));
}

void ChargeOverviewController::_takePushedChange(const ChatMessageItem& message) {
    const std::optional<std::size_t> at = _listedAt(message.msgId(), message.guid());
    if (!at) {
        return;
    }
    if (_inShownRange(message)) {
        (*chargeList)[*at] = message;
        _sort();
    } else {
        chargeList->erase(chargeList->begin() + std::ptrdiff_t(*at));
    }
    Q_EMIT operationStream(OperationEnum::edit);
}

void ChargeOverviewController::_takePushedRemoval(qint64 msgId) {
    const std::optional<std::size_t> at = _listedAt(msgId, QString());
    if (!at) {
        return;
    }
    chargeList->erase(chargeList->begin() + std::ptrdiff_t(*at));
    Q_EMIT operationStream(OperationEnum::delete_);
}

void ChargeOverviewController::_followTotalsSoon() {
    // One reading for what one change of the room announces in several steps.
    if (_totalsPending) {
        return;
    }
    _totalsPending = true;
    QTimer::singleShot(0, this, [this] {
        if (_closed) {
            return;
        }
        _totalsPending = false;
        startGuarded(_followTotals(), QStringLiteral("ChargeOverviewController.followTotals"));
    });
}

QCoro::Task<void> ChargeOverviewController::_followTotals() {
    if (!statistics()) {
        co_return;  // none shown yet: the screen's own load brings them
    }
    const LifeToken life = _life.token();
    const quint64 asked = ++_statisticsGeneration;
    const auto answer = co_await life.guard(getStatistics(familyId, rangeType()));
    // A failure keeps the totals shown: they are the range's, only older.
    if (asked == _statisticsGeneration && answer) {
        statistics = *answer;
    }
}
