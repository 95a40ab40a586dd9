// The chat's sync: start-up, loading, lifecycle, the merge path, the read receipts and one charge.

#include "tests/app/core/controller/chat/chat_world.h"

#include "common/utils/event/event_bus.h"

#include <QTemporaryDir>

using namespace chat_test;

namespace {

struct LoadingTest : ::testing::Test {
    QTemporaryDir dir;
    ChatServer world;

    int listRequests() { return int(world.server.http().requestsTo("/api/chat/message/list").size()); }
    void seedTexts(int count) {
        world.server.edit([&](qbtest::ServerState& s) {
            for (int i = 0; i < count; ++i) {
                s.addText(world.home, world.bobMember, "msg " + std::to_string(i),
                          QDateTime::currentDateTimeUtc().addSecs(i - count));
            }
        });
    }
};

TEST_F(LoadingTest, ColdStartLoadsRoomsAndMessagesFromTheCacheBeforeTheServer) {
    seedTexts(5);
    {
        ChatClient first(world, dir.path());
        EXPECT_EQ(answer(runTask(first.chat->sync().init())), "done");
        EXPECT_TRUE(first.chat->sync().isInited());
        EXPECT_EQ(first.list(world.home).length(), 5);
        runTask(first.chat->messageData().saveCache());
    }
    seedTexts(2);
    const int requestsBefore = listRequests();

    ChatClient second(world, dir.path());
    qsizetype cachedAtFirstRequest = -1;
    int requestsAtFirstStep = -1;
    second.neighbours->onStep = [&](const QString& step) {
        if (step == QLatin1String("autoLoadCommon") && cachedAtFirstRequest < 0) {
            cachedAtFirstRequest = second.list(world.home).length();
            requestsAtFirstStep = listRequests();
        }
    };
    EXPECT_EQ(answer(runTask(second.chat->sync().init())), "done");
    EXPECT_EQ(cachedAtFirstRequest, 5);
    EXPECT_EQ(requestsAtFirstStep, requestsBefore);
    EXPECT_EQ(second.list(world.home).length(), 7);
    // The two new ones, then the answer that says nothing more is there.
    EXPECT_EQ(second.chat->roomData().find(world.home)->remoteLoadCount, 2);
    EXPECT_EQ(AppGlobalVarsBase::networkStatus().value(), NetworkStatus::connecting);
    EXPECT_EQ(second.neighbours->calls,
              QStringList({"autoLoadCommon", "loadUserProfile", "loadRemoteFamilies", "connectStream",
                           "processInvitations"}));
    // A second init loads nothing.
    EXPECT_EQ(answer(runTask(second.chat->sync().init())), "loadedAlready");
    EXPECT_EQ(listRequests(), requestsBefore + 2);
}

TEST(ChatSyncConnectivityTest, AnswersTheFirstConnectionThereOrOffline) {
    struct Case {
        QList<ConnectivityKind> kinds;
        std::optional<ConnectivityKind> first;
    };
    const Case cases[] = {
        {{}, std::nullopt},
        {{ConnectivityKind::none}, std::nullopt},
        {{ConnectivityKind::none, ConnectivityKind::wifi, ConnectivityKind::mobile}, ConnectivityKind::wifi},
        {{ConnectivityKind::ethernet}, ConnectivityKind::ethernet},
    };
    ChatDevice device;
    for (const Case& c : cases) {
        const ChatSyncResult<ConnectivityKind> got = runTask(ChatSync::updateConnectivity(device, c.kinds));
        ASSERT_EQ(got.has_value(), c.first.has_value()) << c.kinds.size();
        if (c.first) {
            EXPECT_EQ(*got, *c.first);
        } else {
            EXPECT_EQ(got.error(), ChatSyncError::offline);
        }
    }
}

TEST_F(LoadingTest, InitWhileSignedOutLoadsNothingAndStartsNoTimer) {
    ChatClient client(world, dir.path());
    client.signOut();
    EXPECT_EQ(answer(runTask(client.chat->sync().init())), "notSignedIn");
    EXPECT_FALSE(client.chat->sync().isInited());
    EXPECT_EQ(listRequests(), 0);
}

TEST_F(LoadingTest, AReloadWhileOneRunsDoesNothing) {
    ChatClient client(world, dir.path());
    world.server.delayAnswers("/chat/message/list", std::chrono::milliseconds(300), 1);
    auto first = StartedTask<ChatSyncResult<>>::start(client.chat->sync().loadRemote());
    ASSERT_TRUE(waitUntil([&] { return client.chat->sync().isLoadingRemote(); }));
    auto second = StartedTask<ChatSyncResult<>>::start(client.chat->sync().loadRemote(true));
    ASSERT_TRUE(waitUntil([&] { return first.done() && second.done(); }));
    EXPECT_TRUE(first.value().has_value()) << enumText(first.value().error()).toStdString();
    // The second call loaded nothing, whatever it answers.
    EXPECT_NO_THROW(second.value());
    EXPECT_EQ(listRequests(), 1);
    EXPECT_EQ(client.neighbours->calls.count(QStringLiteral("autoLoadCommon")), 1);
    EXPECT_FALSE(client.chat->sync().isLoadingRemote());
}

// A catch-up after the stream came back is no remote load: a load asked while it runs (a refresh, the
// network back) still runs whole instead of answering at once with nothing loaded.
TEST_F(LoadingTest, ALoadAskedWhileTheStreamCatchesUpStillRunsWhole) {
    ChatClient client(world, dir.path());
    ASSERT_TRUE(runTask(client.chat->sync().loadRemote()).has_value());
    const int before = listRequests();
    world.server.delayAnswers("/chat/message/list", std::chrono::milliseconds(300), 1);
    auto catchUp = StartedTask<ChatSyncResult<>>::start(client.chat->sync().catchUp());
    ASSERT_TRUE(waitUntil([&] { return listRequests() > before; }));
    EXPECT_FALSE(client.chat->sync().isLoadingRemote());
    auto load = StartedTask<ChatSyncResult<>>::start(client.chat->sync().loadRemote(true));
    ASSERT_TRUE(waitUntil([&] { return catchUp.done() && load.done(); }));
    EXPECT_TRUE(catchUp.value().has_value());
    EXPECT_TRUE(load.value().has_value());
    EXPECT_EQ(client.neighbours->calls.count(QStringLiteral("autoLoadCommon")), 2);
    EXPECT_EQ(listRequests(), before + 2);
}

// The server refuses the messages of the user's only ledger: its detail is asked again (a member of
// now heals, a ledger no longer the user's closes), as for one refused among several.
TEST_F(LoadingTest, TheOnlyLedgerRefusedAsksItsDetailAgain) {
    ChatClient client(world, dir.path());
    client.loadRooms();
    ASSERT_EQ(client.chat->sync().getFamilyMessageRequest().size(), 1);
    world.server.failWithEnvelope("/chat/message/list", 40004, "familyId不正确");
    EXPECT_FALSE(runTask(client.chat->sync().loadAllRoomsMessages()));
    const QString reload = QStringLiteral("reloadFamilyDetail:%1").arg(world.home);
    EXPECT_TRUE(waitUntil([&] { return client.neighbours->calls.contains(reload); }));
    world.server.clearFailures();
}

// Loads ask from the room's sync position, which only the server's complete answers move: not the
// user's own confirmed send, not a page of older messages. It is kept with the cache, so that after
// a restart the first load still brings what another member posted below the user's own send.
TEST_F(LoadingTest, TheSyncPositionMovesOnlyWithCompleteAnswersAndOutlivesARestart) {
    seedTexts(3);
    qint64 loadedUpTo = 0;
    {
        ChatClient client(world, dir.path());
        client.loadRooms();
        ASSERT_TRUE(runTask(client.chat->sync().loadAllRoomsMessages()));
        const auto room = client.chat->roomData().find(world.home);
        loadedUpTo = *getMessageListMaxMsgId(client.list(world.home).items());
        EXPECT_EQ(client.list(world.home).syncedUpTo(), loadedUpTo);
        seedTexts(1);  // Bob's, while the user hears nothing
        auto controller = client.chat->getChatRoomController(world.home);
        ASSERT_NE(controller, nullptr);
        ASSERT_TRUE(runTask(controller->doSendMessage(std::nullopt, QStringLiteral("mine"))));
        const QString guid = client.list(world.home).last().guid();
        ASSERT_TRUE(waitUntil([&] { return client.statusOf(world.home, guid) == ChatSendStatus::success; }));
        room->reachedFirstPage = false;
        EXPECT_TRUE(runTask(client.chat->sync().loadRoomPrePage(room)));
        EXPECT_EQ(client.list(world.home).syncedUpTo(), loadedUpTo);
        EXPECT_EQ(client.chat->sync().getFamilyMessageRequest().front().msgId(), loadedUpTo);
    }
    ChatClient restarted(world, dir.path());
    restarted.loadRooms();
    runTask(restarted.list(world.home).loadCache());
    ASSERT_EQ(restarted.list(world.home).length(), 4) << "the cache holds the three and the user's own";
    EXPECT_EQ(restarted.chat->sync().getFamilyMessageRequest().front().msgId(), loadedUpTo);
    EXPECT_TRUE(runTask(restarted.chat->sync().loadAllRoomsMessages()));
    EXPECT_EQ(restarted.list(world.home).length(), 5) << "Bob's message below the user's own came";
    EXPECT_EQ(restarted.list(world.home).syncedUpTo(), *getMessageListMaxMsgId(restarted.list(world.home).items()));
}

// A message list the server refuses splits into one call per ledger only when the server refused a
// ledger or member of the user's: a busy server or one out of reach is asked once, not once more per
// ledger. The split stops at the first call that did not reach the server, and the detail of a
// ledger refused is asked again, once while it is on its way, also when a send is refused there too.
TEST_F(LoadingTest, ARefusedListSplitsOnlyOverALedgerTheServerRefuses) {
    const qint64 trip = world.server.edit([&](qbtest::ServerState& s) { return s.addLedger("旅行", "CNY", world.alice, "Alice"); });
    const auto leaveTrip = [&](bool deleted) {
        world.server.edit([&](qbtest::ServerState& s) {
            for (auto& member : s.ledger(trip)->members) {
                member.deleted = deleted && member.userId == world.alice;
            }
        });
    };
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // The ledgers of each list call, in order (the whole list is "both").
        std::vector<std::string> calls;
        int tripReloads;
    };
    const Case cases[] = {
        {"a busy server", [&] { world.server.failWithEnvelope("/chat/message/list", 50000, "busy"); }, {"both"}, 0},
        {"a server out of reach", [&] { world.server.hangUp("/chat/message/list"); }, {"both"}, 0},
        {"a ledger no longer the user's", [&] { leaveTrip(true); }, {"both", "home", "trip"}, 1},
        {"out of reach during the split",
         [&] {
             world.server.failWithEnvelope("/chat/message/list", 40004, "familyId不正确", 1);
             world.server.hangUp("/chat/message/list");
         },
         {"both", "home"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir folder;
        ChatClient client(world, folder.path());
        client.loadRooms();
        ASSERT_EQ(client.chat->sync().getFamilyMessageRequest().size(), 2);
        // The detail is held until the test lets it go: a refusal meanwhile finds its reload on the
        // way.
        client.neighbours->fetchesDetail = true;
        world.server.delayAnswers("/family/detail", qbtest::TestServer::maxDelay);
        const std::size_t before = world.server.http().requestsTo("/api/chat/message/list").size();
        const std::size_t detailsBefore = world.server.http().requestsTo("/api/family/detail").size();
        c.arrange();
        EXPECT_FALSE(runTask(client.chat->sync().loadAllRoomsMessages()));
        // A send refused in the refused ledger meanwhile asks for no second detail.
        if (c.tripReloads > 0) {
            auto controller = client.chat->getChatRoomController(trip);
            ASSERT_NE(controller, nullptr);
            EXPECT_TRUE(runTask(controller->doSendMessage(std::nullopt, QStringLiteral("还在吗"))));
            const QString guid = client.list(trip).last().guid();
            // Refused and handled: a second detail would have been asked by now.
            EXPECT_TRUE(waitUntil([&] { return client.statusOf(trip, guid) == ChatSendStatus::error; }, 8000));
            flushEvents();
            // Let go of the detail once it is held (a release ends only the holds of requests seen).
            EXPECT_TRUE(waitUntil(
                [&] { return world.server.http().requestsTo("/api/family/detail").size() > detailsBefore; }, 8000));
        }
        world.server.http().releaseHeld();
        std::vector<std::string> calls;
        const auto requests = world.server.http().requestsTo("/api/chat/message/list");
        for (std::size_t i = before; i < requests.size(); ++i) {
            const Json list = requests[i].json()["familyList"];
            const std::string one = list.size() == 1 && list[0]["familyId"] == trip ? "trip" : "home";
            // A call the client tried again after its connection closed counts once.
            const std::string name = list.size() > 1 ? "both" : one;
            if (calls.empty() || calls.back() != name) {
                calls.push_back(name);
            }
        }
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(client.neighbours->calls.count(QStringLiteral("reloadFamilyDetail:%1").arg(trip)), c.tripReloads);
        EXPECT_EQ(client.neighbours->calls.count(QStringLiteral("reloadFamilyDetail:%1").arg(world.home)), 0);
        world.server.clearFailures();
        leaveTrip(false);
    }
}

// While the event stream is down, another member's message reaches the server, then the user's own
// send is confirmed with a newer id: the next load still brings the other member's message (it asks
// from what came from the server, not from the user's own sends).
TEST_F(LoadingTest, TheNextLoadBringsWhatOthersPostedBelowTheUsersOwnConfirmedSend) {
    seedTexts(2);
    ChatClient client(world, dir.path());
    client.loadRooms();
    ASSERT_TRUE(runTask(client.chat->sync().loadAllRoomsMessages()));
    ASSERT_EQ(client.list(world.home).length(), 2);
    seedTexts(1);
    auto controller = client.chat->getChatRoomController(world.home);
    ASSERT_NE(controller, nullptr);
    ASSERT_TRUE(runTask(controller->doSendMessage(std::nullopt, QStringLiteral("mine"))));
    const QString guid = client.list(world.home).last().guid();
    ASSERT_TRUE(waitUntil([&] { return client.statusOf(world.home, guid) == ChatSendStatus::success; }));
    ASSERT_EQ(client.list(world.home).length(), 3);
    EXPECT_TRUE(runTask(client.chat->sync().loadAllRoomsMessages()));
    EXPECT_EQ(client.list(world.home).length(), 4);
}

// A load tells which step failed first; the steps after it still run on what is stored. The stream
// connects whenever the server answers, also when it refused the messages (of some ledger: the
// others' events go on); only messages that did not reach the server keep it closed.
TEST_F(LoadingTest, ALoadTellsTheFirstStepThatFailed) {
    struct Case {
        const char* failing;
        bool reached;
        ChatSyncError told;
        bool connects;
    };
    const Case cases[] = {
        {"/family/myfamily", true, ChatSyncError::ledgersFailed, true},
        {"/chat/message/list", true, ChatSyncError::messagesFailed, true},
        {"/chat/message/list", false, ChatSyncError::messagesFailed, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.failing) + (c.reached ? " refused" : " not reached"));
        world.server.clearFailures();
        if (c.reached) {
            world.server.failWithEnvelope(c.failing, 50000, "busy");
        } else {
            world.server.hangUp(c.failing);
        }
        ChatClient client(world, dir.path());
        const ChatSyncResult<> loaded = runTask(client.chat->sync().loadRemote());
        ASSERT_FALSE(loaded.has_value());
        EXPECT_EQ(loaded.error(), c.told);
        EXPECT_EQ(client.neighbours->calls.contains(QStringLiteral("connectStream")), c.connects);
    }
    world.server.clearFailures();
    ChatClient client(world, dir.path());
    EXPECT_TRUE(runTask(client.chat->sync().loadRemote()).has_value());
}

TEST_F(LoadingTest, SignOutDuringTheLedgerListStopsBeforeTheMessageList) {
    ChatClient client(world, dir.path());
    client.neighbours->onStep = [&](const QString& step) {
        if (step == QLatin1String("loadRemoteFamilies")) {
            client.signOut();
            client.chat->doLogout();
        }
    };
    const ChatSyncResult<> loaded = runTask(client.chat->sync().loadRemote());
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error(), ChatSyncError::signedOut);
    flushEvents();
    EXPECT_EQ(listRequests(), 0);
    EXPECT_FALSE(client.neighbours->calls.contains(QStringLiteral("connectStream")));
    EXPECT_FALSE(client.chat->sync().isLoadingRemote());
}

TEST_F(LoadingTest, NoNetworkMeansFailedAndNothingLoaded) {
    struct Case {
        QList<ConnectivityKind> results;
        bool loads;
    };
    const Case cases[] = {{{}, false}, {{ConnectivityKind::none, ConnectivityKind::none}, false},
                          {{ConnectivityKind::none, ConnectivityKind::ethernet}, true}};
    for (const Case& c : cases) {
        // A client of its own per case: a failed status makes a client reload on its own at the next
        // answer, which would race this case's load.
        ChatClient client(world, dir.path());
        const int before = listRequests();
        client.neighbours->connectivity = c.results;
        AppGlobalVarsBase::setNetworkStatus(NetworkStatus::ready);
        const ChatSyncResult<> loaded = runTask(client.chat->sync().loadRemote());
        EXPECT_EQ(loaded.has_value(), c.loads);
        if (!loaded) {
            EXPECT_EQ(loaded.error(), ChatSyncError::offline);
        }
        EXPECT_EQ(listRequests() > before, c.loads);
        EXPECT_EQ(AppGlobalVarsBase::networkStatus().value(),
                  c.loads ? NetworkStatus::connecting : NetworkStatus::failed);
    }
}

TEST_F(LoadingTest, DetachedReportsOfflineSavesTheCachesAndFlushesTheBoxes) {
    seedTexts(3);
    ChatClient client(world, dir.path());
    EXPECT_TRUE(runTask(client.chat->sync().init()));
    client.chat->_onAppLifecycleEvent(QStringLiteral("AppLifecycleState.detached"));
    ASSERT_TRUE(waitUntil([&] { return !StorageUtil::database()->hasPendingChanges(); }));
    EXPECT_TRUE(client.neighbours->calls.contains(QStringLiteral("ping:offline")));
    EXPECT_EQ(client.cached(world.alice, world.home).size(), 3U);

    // Foreground and background: only a change does something.
    client.neighbours->calls.clear();
    client.chat->_onAppLifecycleEvent(QStringLiteral("AppLifecycleState.resumed"));  // already foreground
    client.chat->_onAppLifecycleEvent(QStringLiteral("AppLifecycleState.paused"));
    client.chat->_onAppLifecycleEvent(QStringLiteral("AppLifecycleState.paused"));
    flushEvents();
    EXPECT_EQ(client.neighbours->calls, QStringList({"ping"}));
}

TEST_F(LoadingTest, RequestEntriesStartRecentAndContinueFromTheNewestLocalMessage) {
    ChatClient client(world, dir.path());
    client.loadRooms();
    const auto empty = client.chat->sync().getFamilyMessageRequest();
    ASSERT_EQ(empty.size(), 1);
    EXPECT_EQ(empty.front(), FamilyMessageRequest(world.home, world.aliceMember, 0, MessageDirection::recent));

    seedTexts(4);
    EXPECT_TRUE(runTask(client.chat->sync().loadAllRoomsMessages()));
    const qint64 newest = *getMessageListMaxMsgId(client.list(world.home).items());
    EXPECT_EQ(client.chat->sync().getFamilyMessageRequest().front(),
              FamilyMessageRequest(world.home, world.aliceMember, newest, MessageDirection::next));
    EXPECT_EQ(client.chat->roomData().find(world.home)->maxMsgId(), newest);
}

TEST_F(LoadingTest, ListRepliesCountRoomsWithMessagesOrStatisticsAndSkipUnknownLedgers) {
    ChatClient client(world, dir.path());
    client.loadRooms();
    const qint64 loadsBefore = client.chat->roomData().find(world.home)->remoteLoadCount;
    const auto reply = [](const Json& data) {
        std::vector<ChatResponseList> entries;
        for (const Json& entry : data) {
            entries.push_back(ChatResponseList::fromMap(entry));
        }
        return ApiResponse<ImmutableList<ChatResponseList>>(true, QStringLiteral("0"), QString(),
                                                             ImmutableList<ChatResponseList>(std::move(entries)));
    };
    const Json statistics = {{"familyId", world.home}, {"inTotalMoney", 1.5}};
    EXPECT_EQ(answer(client.chat->merge().processListMessages(
                  reply(Json::array({{{"familyId", 99999}}, {{"familyId", world.home}}})))),
              "0");
    EXPECT_EQ(answer(client.chat->merge().processListMessages(
                  reply(Json::array({{{"familyId", world.home}, {"familyStatistics", statistics}}})))),
              "1");
    EXPECT_TRUE(client.chat->roomData().find(world.home)->statistics());
    EXPECT_EQ(answer(client.chat->merge().processListMessages(
                  ApiResponse<ImmutableList<ChatResponseList>>(false, QStringLiteral("1"), QString()))),
              "requestFailed");
    EXPECT_EQ(answer(client.chat->merge().processListMessages(
                  ApiResponse<ImmutableList<ChatResponseList>>(true, QStringLiteral("0"), QString()))),
              "0");
    // The entry with the totals counted once for the room.
    EXPECT_EQ(client.chat->roomData().find(world.home)->remoteLoadCount, loadsBefore + 1);
}

TEST_F(LoadingTest, TheMergePathIgnoresNoLedgerAndEmptyBatchesAndTheStoreAnnouncesAfterTheMerge) {
    ChatClient client(world, dir.path());
    client.loadRooms();
    ChatMessageList& store = client.list(world.home);
    // What a listener reads when it hears of new rows: the rows are there, merged.
    QStringList read;
    QObject::connect(&store, &ChatMessageList::rowsInserted, [&](int first, int last) {
        for (int i = first; i <= last; ++i) {
            read << store[i].guid();
        }
    });
    StoreEvents events(store);
    const ChatMessageItem text = ChatMessageItemExtension::create(world.home, newMessageGuid(), {});

    client.chat->merge().updateMessage(client.chat->roomData().find(world.home), {});
    EXPECT_TRUE(events.events.isEmpty());
    EXPECT_EQ(client.list(world.home).length(), 0);
    EXPECT_EQ(client.chat->getChatRoomController(world.home, false), nullptr);

    // The open ledger: the merge sends its read receipt.
    client.chat->roomData().setActiveFamilyId(world.home);
    const ChatMessageItem numbered = text.rebuild([](ChatMessageItemBuilder& b) {
        b.msgId() = 1;
        b.isSender() = false;
        b.read() = false;
    });
    client.chat->merge().updateMessage(client.chat->roomData().find(world.home), {numbered});
    EXPECT_EQ(events.events, QStringList({QStringLiteral("+0-0")}));
    EXPECT_EQ(read, QStringList({numbered.guid()}));
    EXPECT_EQ(client.list(world.home).length(), 1);
    EXPECT_TRUE(waitUntil([&] { return !world.server.http().requestsTo("/api/chat/message/read").empty(); }));
    EXPECT_EQ(client.chat->getChatRoomController(world.home, false), nullptr);
}

TEST_F(LoadingTest, ReadReceiptsGoOutOnlyWhenSomethingIsUnreadAndNeverThrowWithoutARoom) {
    ChatClient client(world, dir.path());
    client.loadRooms();
    auto room = client.chat->roomData().find(world.home);
    room->setCounter(ChatRoomCounter([](ChatRoomCounterBuilder& b) {
        b.maxMsgId() = 9;
        b.readMsgId() = 9;
    }));
    EXPECT_EQ(answer(runTask(client.chat->merge().sendMessageReaded(room, world.home))), "9");
    EXPECT_TRUE(world.server.http().requestsTo("/api/chat/message/read").empty());
    EXPECT_EQ(answer(runTask(client.chat->merge().sendMessageReaded(room, world.home, true))), "9");
    EXPECT_EQ(world.server.http().requestsTo("/api/chat/message/read").size(), 1U);

    // A receipt the server refuses leaves the room unread and keeps the call.
    room->setCounter(room->counter().rebuild([](ChatRoomCounterBuilder& b) { b.newMsgCount() = 2; }));
    world.server.failWithEnvelope("/chat/message/read", 40000, "refused", 1);
    const ChatReadResult refused = runTask(client.chat->merge().sendMessageReaded(room, world.home));
    EXPECT_EQ(answer(refused), "requestFailed");
    ASSERT_FALSE(refused);
    EXPECT_TRUE(refused.error().call());
    EXPECT_EQ(room->newMsgCount(), 2);

    // The active ledger without a room: `noRoom`, no toast.
    EXPECT_EQ(answer(runTask(client.chat->merge().sendMessageReaded(nullptr, 424242))), "noRoom");
    EXPECT_TRUE(client.toasts->shown.empty());
}

TEST_F(LoadingTest, OneChargeFetchedByItsIdMergesIntoItsRoom) {
    ChatClient alice(world, dir.path());
    alice.loadRooms();
    qint64 chargeMsgId = 0;
    world.server.edit([&](qbtest::ServerState& s) {
        chargeMsgId = s.addCharge(world.home, world.bobMember,
                                  qbtest::ChargeSeed::of(2, 1800, "expense_food", QDateTime::currentDateTimeUtc()));
    });
    std::string id;
    std::string guid;
    for (const Json& message : world.server.messagesOf(world.home)) {
        if (message.value("msgId", qint64(0)) == chargeMsgId) {
            id = message.value("id", std::string());
            guid = message.value("guid", std::string());
        }
    }
    ASSERT_FALSE(id.empty());
    const auto detail = runTask(alice.chat->getChargeDetail(q(id)));
    EXPECT_TRUE(detail.has_value());
    EXPECT_TRUE(alice.message(world.home, q(guid)).has_value());
}

}  // namespace
