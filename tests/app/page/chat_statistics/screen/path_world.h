#pragma once

// The statistics screen of Alice's home ledger against the loopback server, with what another member
// (Bob) does on the server through its own calls: the server pushes it on Alice's event stream when
// a test wires one.

#include "tests/support/registry_context.h"
#include "app/core/model/chat/chat_room_directory.h"
#include "app/core/model/chat/chat_response_send_extension.h"
#include "app/core/network_api/chat/chat_api.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "tests/app/core/controller/chat/chat_peer.h"
#include "tests/app/page/chat_statistics/screen/screen_world.h"
#include "tests/server/charge_overview.h"

#include <functional>
#include <vector>

namespace screen_test {

struct PathTest : ScreenWorld {
    ScopedService<ChatRoomDirectory> rooms{unowned(&client->chat->roomData())};

    std::size_t sent(const std::string& path) { return world.server.http().requestsTo("/api" + path).size(); }

    struct Stored {
        QString guid;
        QString dbId;
    };
    // A charge of the home ledger by `member`, as the server stores it.
    Stored charge(qint64 member, qint64 cents, const QDateTime& utc, const char* category) {
        return world.server.edit([&](qbtest::ServerState& s) {
            const qint64 msgId = s.addCharge(world.home, member, qbtest::ChargeSeed::of(2, cents, category, utc));
            const auto* message = s.ledger(world.home)->message(msgId);
            return Stored{QString::fromStdString(message->guid()), QString::fromStdString(message->dbId())};
        });
    }

    // The home ledger's statistics with three charges, shown 420 x 800 and loaded.
    std::unique_ptr<ChatroomStatisticsPage> threeChargesShown() {
        for (int i = 0; i < 3; ++i) {
            charge(world.aliceMember, 100 + i, utcNoon(2024, 3, 2 + i), "expense_food_breakfast");
        }
        auto page = showStatistics();
        settle(*page);
        return page;
    }

    static void settle(ChatroomStatisticsPage& page) {
        overviewSettle([&] {
            return page.controller()->chargeList.has_value() &&
                   page.controller()->refreshResult() != RefreshResult::loading;
        });
    }
    static QStringList listedGuids(const ChatroomStatisticsPage& page) {
        QStringList guids;
        for (const ChatMessageItem& message : page.controller()->chargeList.value_or(std::vector<ChatMessageItem>{})) {
            guids << message.guid();
        }
        return guids;
    }
    static std::optional<ChatMessageItem> listed(const ChatroomStatisticsPage& page, const QString& guid) {
        for (const ChatMessageItem& message : page.controller()->chargeList.value_or(std::vector<ChatMessageItem>{})) {
            if (message.guid() == guid) {
                return message;
            }
        }
        return std::nullopt;
    }

    // Runs `call` signed in as Bob: the server takes it as his.
    template <typename Call>
    auto asBob(Call call) {
        client->signIn(world.bob, world.bobToken);
        auto answer = call();
        client->signIn(world.alice, world.aliceToken);
        return answer;
    }

    // The home ledger's message `guid` as the server stores it, read as Alice's client reads it.
    std::optional<ChatMessageItem> stored(const QString& guid) {
        for (const Json& message : world.server.messagesOf(world.home)) {
            if (q(message.value("guid", std::string())) == guid) {
                return ChatResponseSendExtension::toChatMessageItem(ChatResponseSend::fromMap(message),
                                                                   client->chat->roomData().find(world.home).get());
            }
        }
        return std::nullopt;
    }
    // Bob changes the stored charge `guid` as his charge editor does; whether the server took it.
    bool bobChanges(const QString& guid, const std::function<void(ChatMessageChargeItemBuilder&)>& change) {
        const auto message = stored(guid);
        if (!message || !message->chargeItem()) {
            return false;
        }
        const ChatMessageChargeItem changed = message->chargeItem()->rebuild(change);
        return asBob([&] {
            return runTask(ChatApi().messageUpdate(changed, message->dbId(), world.home, guid, world.bobMember,
                                                   message->msgId()));
        }).status();
    }
    bool bobDeletes(const QString& guid) {
        const auto message = stored(guid);
        return message && message->dbId() &&
               asBob([&] { return runTask(ChatApi().messageDelete({*message->dbId()}, world.bobMember)); }).status();
    }
    // Bob sends a charge like the stored charge `model`, of `cents` at `utc`; its guid (empty when the
    // server refused it).
    QString bobSends(const QString& model, qint64 cents, const QDateTime& utc) {
        const auto like = stored(model);
        if (!like || !like->chargeItem()) {
            return {};
        }
        const ChatMessageItem sent = like->rebuild([&](ChatMessageItemBuilder& b) {
            b.guid() = newMessageGuid();
            b.msgId() = std::nullopt;
            b.dbId() = std::nullopt;
            b.creator() = ChatMember([&](ChatMemberBuilder& m) { m.memberId() = world.bobMember; });
            b.chargeItem() = like->chargeItem()->rebuild([&](ChatMessageChargeItemBuilder& c) {
                c.chargeMoney() = Money::fromUnits(cents, 2);
                c.chargeUTCTime() = utc;
            });
        });
        return asBob([&] { return runTask(ChatApi().sendMessage(sent)); }).status() ? sent.guid() : QString();
    }

    // The guids of the charges the server lists for the ledger's whole period, newest first.
    std::vector<QString> serverAllTime() {
        return world.server.read([&](qbtest::ServerState& s) {
            std::vector<QString> guids;
            const qbtest::ChargeOverview overview(*s.ledger(world.home), {});
            for (const qbtest::ChargeRow* row : overview.newestFirst()) {
                guids.push_back(QString::fromStdString(row->message->guid()));
            }
            return guids;
        });
    }
};

}  // namespace screen_test
