#pragma once

// A client of the sync tests: one run of the application on its data folder, its chat controller on
// an event stream of its own, started as the application starts (the server may be down).

#include "tests/app/core/controller/chat/chat_peer.h"

#include "app/core/network_api/charge/chat_enums.h"
#include "tests/support/log_scope.h"
#include "tests/support/fake_clock.h"
#include "tests/support/started_task.h"

#include <QFile>

#include <string>
#include <vector>

namespace sync_soak {

using namespace chat_test;

// The variable that makes a run of the soak's program Alice's peer process.
inline const char* const kSoakPeer = "QB_SYNC_SOAK_PEER";

// With QB_SYNC_LOG naming a file, every log line of the scope is appended to it (both processes of a
// test write there, each line after its process id): what a failed run did, read afterwards.
class SyncLogFile : public AbstractLogger {
public:
    static std::shared_ptr<AbstractLogger> fromEnvironment() {
        const QString path = qEnvironmentVariable("QB_SYNC_LOG");
        return path.isEmpty() ? nullptr : std::make_shared<SyncLogFile>(path);
    }
    explicit SyncLogFile(const QString& path) : _file(path) { _file.open(QIODevice::Append | QIODevice::Text); }
    void d(const QString& text) override { write("D", text); }
    void w(const QString& text) override { write("W", text); }
    void e(const QString& text) override { write("E", text); }

private:
    void write(const char* level, const QString& text) {
        _file.write(QStringLiteral("%1 %2 %3 %4\n")
                        .arg(QCoreApplication::applicationPid())
                        .arg(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz")), QLatin1String(level), text)
                        .toUtf8());
        _file.flush();
    }
    QFile _file;
};

// One run of a client's application on its data folder: the chat controller on its own event stream.
struct SoakRun {
    std::unique_ptr<ChatClient> client;
    std::unique_ptr<StreamWiring> stream;
    std::unique_ptr<StartedTask<ChatSyncResult<>>> started;

    SoakRun(const QString& root, const QString& folder, qint64 user, const std::string& token) {
        client = std::make_unique<ChatClient>(root, folder, user, token);
        client->neighbours->fetchesDetail = true;
        stream = std::make_unique<StreamWiring>(*client);
        // As the application starts: the caches, then the server (which may be down). Nothing
        // waits for it here: its retries wait for the clock, which the caller moves.
        started = std::make_unique<StartedTask<ChatSyncResult<>>>(
            StartedTask<ChatSyncResult<>>::start(client->chat->sync().init()));
    }
    ~SoakRun() {
        client->chat->doLogout();
        flushEvents();
        stream.reset();
        client.reset();
    }
    bool connected() const { return streamConnected(*stream->sse); }
    // Moves `clock` on by the chat timer's steps until the stream is connected by a connect after
    // the first `connectsBefore` (by its supervisor's own rules: a stream the server ended looks
    // connected until its silence after the next ping); whether it is.
    bool reconnect(FakeClock& clock, qint64 connectsBefore) {
        const auto back = [&] { return connected() && stream->sse->totalConnectCount() > connectsBefore; };
        QElapsedTimer timer;
        timer.start();
        while (!back() && timer.elapsed() < kPeerCapMs) {
            clock.advance(500);
            flushEvents();
            waitUntil(back, 5);
        }
        return back();
    }

    // Posts a text without waiting for the server; the guid, or empty when it was not taken.
    QString post(qint64 familyId, const QString& text) {
        auto controller = client->chat->getChatRoomController(familyId);
        if (!controller || !runTask(controller->doSendMessage(std::nullopt, text))) {
            return {};
        }
        return client->list(familyId).last().guid();
    }
    // Posts a charge of `cents` (in the ledger's food category) without waiting; its guid or empty.
    QString charge(qint64 familyId, qint64 cents) {
        auto controller = client->chat->getChatRoomController(familyId);
        if (!controller || !runTask(controller->doSendMessage(testCharge(cents), QString()))) {
            return {};
        }
        return client->list(familyId).last().guid();
    }
    // Changes the amount of the charge `guid` as the charge editor does (through the outbox, without
    // waiting for the server); whether it was taken.
    bool edit(qint64 familyId, const QString& guid, qint64 cents) {
        const auto message = client->message(familyId, guid);
        if (!message || !message->chargeItem()) {
            return false;
        }
        const ChatMessageChargeItem changed = message->chargeItem()->rebuild(
            [&](ChatMessageChargeItemBuilder& b) { b.chargeMoney() = Money::fromUnits(cents, 2); });
        return bool(runTask(
            client->chat->sendQueue().queueUpdateCharge(changed, message->text().value_or(QString()), *message)));
    }
    // Recalls the message `guid`; whether the server took it (within the cap).
    bool recall(qint64 familyId, const QString& guid) {
        auto controller = client->chat->getChatRoomController(familyId);
        const auto message = client->message(familyId, guid);
        if (!controller || !message) {
            return false;
        }
        auto recalled = StartedTask<MessageChangeResult>::start(controller->doRecall(*message));
        return waitUntil([&] { return recalled.done(); }, kPeerCapMs) && bool(recalled.value());
    }
    bool sent(qint64 familyId, const QString& guid) {
        return client->statusOf(familyId, guid) == ChatSendStatus::success;
    }
    // Whether a list answer of the server came for the ledger since this run started.
    bool loaded(qint64 familyId) {
        const auto room = client->chat->roomData().find(familyId);
        return room && room->remoteLoadCount > 0;
    }
    // Loads older pages until the first: a room restarted from its cache holds only its newest. The
    // clock runs meanwhile, so that a retry of a page (which waits for it) comes.
    void pageBack(qint64 familyId, FakeClock& clock) {
        const auto room = client->chat->roomData().find(familyId);
        for (int pages = 0; room && !room->reachedFirstPage && pages < 50; ++pages) {
            auto page = StartedTask<ChatLoadResult>::start(client->chat->sync().loadRoomPrePage(room));
            QElapsedTimer timer;
            timer.start();
            while (!page.done() && timer.elapsed() < kPeerCapMs) {
                waitUntil([&] { return page.done(); }, 20);
                if (!page.done()) {
                    clock.advance(500);
                }
            }
            if (!page.done() || !page.value()) {
                break;
            }
        }
    }
    // "msgId:guid" of every message ("msgId:guid=amount" for a charge), and "?guid" for one without a
    // msgId or not sent (an edit on its way included).
    std::vector<std::string> listOf(qint64 familyId) {
        std::vector<std::string> out;
        const auto room = client->chat->roomData().find(familyId);
        if (!room) {
            return out;
        }
        for (const ChatMessageItem& m : *room->messages()) {
            const bool whole = m.msgId() && (!m.isSender().value_or(false) || m.sendStatus() == ChatSendStatus::success);
            const std::string amount =
                m.chargeItem() ? "=" + m.chargeItem()->chargeMoney().toFixed(2).toStdString() : std::string();
            out.push_back(whole ? std::to_string(*m.msgId()) + ":" + m.guid().toStdString() + amount
                                : "?" + m.guid().toStdString());
        }
        return out;
    }
};

}  // namespace sync_soak
