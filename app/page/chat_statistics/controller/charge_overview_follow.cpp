// How the overview follows the ledger: the message events of the bus and the room's own
// announcements change the listed rows in place, as the range and the whole filter say; the totals
// and the charts follow the ledger's charges.

#include "app/page/chat_statistics/controller/charge_overview_controller.h"

#include "app/core/controller/chat_room_controller.h"
#include "app/core/model/chat/chat_message_list.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/room/chat_room.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/runtime/guarded_task.h"

#include <QSet>
#include <QTimer>

#include <algorithm>

namespace {

// A charge the server counts: one that reached it.
bool overviewCountedCharge(const ChatMessageItem& message) {
    return message.chargeItem().has_value() && message.msgId().has_value();
}

// A copy of this client's own on its way (an edit not confirmed yet, a send that failed) is not
// what the server holds.
bool overviewServerCopy(const ChatMessageItem& message) {
    return message.msgId().has_value() && (!message.sendStatus() || *message.sendStatus() == ChatSendStatus::success);
}

}  // namespace

void ChargeOverviewController::_followRoom() {
    // The list follows the message events: a charge changed anywhere takes its row, joins or leaves
    // the rows; a charge sent through this screen's add sheet reloads the statistics. Nothing else
    // reloads them: the pages loaded and the place the user reads stay.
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
                                  [this](const ChatMessageItem& message) {
                                      const Followed followed = _follow(message, shownMatch());
                                      _tellFollowed(followed == Followed::changed, followed == Followed::removed);
                                  });
        _subscriptions << connect(chatRoom.get(), &ChatRoom::pushedRemoval, this, [this](qint64 msgId) {
            _tellFollowed(false, _followRemoval(msgId, std::nullopt));
        });
        _subscriptions << connect(chatRoom.get(), &ChatRoom::statisticsChanged, this, [this] { _followTotalsSoon(); });
    }
    if (roomController != nullptr) {
        // Recalled (or deleted) through the room: no event names a recall, so the rows go here.
        _subscriptions << connect(roomController.get(), &ChatRoomController::messagesWithdrawn, this,
                                  [this](const ChatMessages& withdrawn) {
                                      bool removed = false;
                                      for (const ChatMessageItem& message : withdrawn) {
                                          removed = _followRemoval(message.msgId(), message.guid()) || removed;
                                      }
                                      _tellFollowed(false, removed);
                                      if (std::any_of(withdrawn.begin(), withdrawn.end(), overviewCountedCharge)) {
                                          _followTotalsSoon();
                                      }
                                  });
    }
    // Totals that failed while the network was away are asked again once it is back.
    _subscriptions << connect(&AppGlobalVarsBase::networkStatus(), &RxBase::changed, this,
                              [this] { _followNetwork(); });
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

ChargeFilterMatch ChargeOverviewController::shownMatch() const {
    ChargeFilterMatch::Range range;
    if (rangeType() != StatisticsRangeType::all) {
        // The days the request names: the dates of the start and the end as they are sent.
        if (const auto& start = dateRangeStart()) {
            range.first = start->date();
        }
        if (const auto& end = dateRangeEnd()) {
            range.last = end->date();
        }
    }
    return ChargeFilterMatch(chatRoom.get(), status, range, filter());
}

void ChargeOverviewController::onMessagesDeleteEvent(const QStringList& guids) {
    if (guids.isEmpty()) {
        return;
    }
    for (const QString& guid : guids) {
        _followRemoval(std::nullopt, guid);
    }
    Q_EMIT operationStream(OperationEnum::delete_);
}

void ChargeOverviewController::onMessagesUpdateEvent(const ChatMessages& messages) {
    if (messages.empty()) {
        return;
    }
    const ChargeFilterMatch match = shownMatch();
    bool changed = false;
    bool removed = false;
    bool notices = false;
    const auto take = [&](Followed followed) {
        changed = changed || followed == Followed::changed;
        removed = removed || followed == Followed::removed;
    };
    for (const ChatMessageItem& message : messages) {
        if (message.familyId().value_or(familyId) != familyId) {
            continue;
        }
        const ChatMessageType type = message.messageType().value_or(ChatMessageType::text);
        if (type == ChatMessageType::statusMessageUpdate) {
            // A catch-up brings an edit as its notice, which carries the charge as changed: the
            // notice's guid is its own, the charge's is inside.
            notices = true;
            if (const auto& update = message.updateMessage()) {
                if (const auto edited = ChatResponseSendExtension::toChatMessageItem(*update, chatRoom.get())) {
                    take(_follow(*edited, match));
                }
            }
        } else if (type == ChatMessageType::statusMessageDelete || type == ChatMessageType::statusRecalled) {
            notices = true;
            if (const auto& gone = message.deleteMessage()) {
                removed = _followRemoval(gone->msgId(), gone->guid(), message.serverUTCDate()) || removed;
            }
        } else if (message.chargeItem()) {
            take(_follow(message, match));
        }
    }
    _tellFollowed(changed, removed);
    if (notices) {
        _followTotalsSoon();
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

bool ChargeOverviewController::_laterCopy(const ChatMessageItem& a, const ChatMessageItem& b) {
    return a.updateUTCTime() && b.updateUTCTime() && *a.updateUTCTime() > *b.updateUTCTime();
}

ChargeOverviewController::Followed ChargeOverviewController::_follow(const ChatMessageItem& message,
                                                                     const ChargeFilterMatch& match) {
    if (!message.chargeItem() || !overviewServerCopy(message)) {
        return Followed::nothing;
    }
    if (const auto seen = _followed.constFind(message.guid()); seen != _followed.constEnd() && seen->at &&
                                                                 message.updateUTCTime() &&
                                                                 *seen->at > *message.updateUTCTime()) {
        return Followed::nothing;  // a copy from before a change followed already (a withdrawal too)
    }
    if (const auto at = _listedAt(message.msgId(), message.guid()); at && _laterCopy((*chargeList)[*at], message)) {
        return Followed::nothing;  // the row holds a later copy
    }
    _followed.insert(message.guid(), FollowedCharge{++_followSeq, message, message.updateUTCTime()});
    _followLog.emplace_back(_followSeq, message.guid());
    return _place(message.guid(), message, match);
}

ChargeOverviewController::Followed ChargeOverviewController::_place(const QString& guid,
                                                                    const std::optional<ChatMessageItem>& copy,
                                                                    const ChargeFilterMatch& match) {
    if (!chargeList) {
        return Followed::nothing;
    }
    const std::optional<std::size_t> at = _listedAt(copy ? copy->msgId() : std::nullopt, guid);
    // Departure: the whole filter decides, not the range alone: a charge changed so that the
    // filter no longer takes it stayed listed and counted in its day, though the totals left it out.
    const ChargeFilterMatch::Covered covered = copy ? match.covers(*copy) : ChargeFilterMatch::Covered::no;
    if (covered == ChargeFilterMatch::Covered::unknown) {
        // What this client cannot tell keeps its place: a listed row takes the copy, no other joins.
        if (!at || (*chargeList)[*at] == *copy) {
            return Followed::nothing;
        }
        (*chargeList)[*at] = *copy;
        return Followed::changed;
    }
    if (covered == ChargeFilterMatch::Covered::yes) {
        if (at) {
            if ((*chargeList)[*at] == *copy) {
                return Followed::nothing;
            }
            (*chargeList)[*at] = *copy;
            return Followed::changed;
        }
        // Departure: a charge not listed joins where the list has loaded its place (further on, its
        // page brings it), not only listed ones change: the rows lacked charges the totals counted.
        if (!_reaches(*copy)) {
            return Followed::nothing;
        }
        chargeList->push_back(*copy);
        return Followed::changed;
    }
    if (!at) {
        return Followed::nothing;
    }
    chargeList->erase(chargeList->begin() + std::ptrdiff_t(*at));
    return Followed::removed;
}

bool ChargeOverviewController::_followRemoval(std::optional<qint64> msgId, const std::optional<QString>& guid,
                                              std::optional<QDateTime> at) {
    const std::optional<std::size_t> listed = _listedAt(msgId, guid.value_or(QString()));
    const QString named = listed ? (*chargeList)[*listed].guid() : guid.value_or(QString());
    // Deleted and recalled charges leave the charges in force (a list of deleted charges takes them
    // from its pages).
    if (!named.isEmpty() && !status) {
        _followed.insert(named, FollowedCharge{++_followSeq, std::nullopt, at});
        _followLog.emplace_back(_followSeq, named);
    }
    if (!listed) {
        return false;
    }
    chargeList->erase(chargeList->begin() + std::ptrdiff_t(*listed));
    return true;
}

void ChargeOverviewController::_tellFollowed(bool changed, bool removed) {
    if (!changed && !removed) {
        return;
    }
    _sort();
    Q_EMIT operationStream(changed ? OperationEnum::edit : OperationEnum::delete_);
    _followTotalsSoon();
}

void ChargeOverviewController::_followNetwork() {
    // Departure: totals that failed are asked again once the network is back, not left to a reload:
    // the header kept "-" over a list that had loaded.
    if (_totalsMissed && AppGlobalVarsBase::isNetworkStatusReady()) {
        _followTotalsSoon();
    }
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
    const LifeToken life = _life.token();
    // None shown yet and none missed: the screen's own load brings them. A failure keeps the
    // totals shown: they are the range's, only older.
    if (statistics() || _totalsMissed) {
        co_await life.guard(_askTotals());
    }
    // Departure: the charts at hand are read again with the totals (none at hand: the charts tab
    // loads them), not kept until a reload: the charts disagreed with the totals above them.
    if (charts()) {
        const quint64 asked = ++_chartsGeneration;
        const auto answer = co_await life.guard(_chartsOf(familyId, rangeType(), false));
        if (asked == _chartsGeneration && answer) {
            charts = *answer;
        }
    }
}
