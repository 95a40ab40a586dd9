// The charge editor and add sheets against the loopback server with the demo: what the user changes
// in the sheet reaches the server and the detail page, a cancelled sheet changes nothing, an added
// charge is sent once with its guid, and a charge the user may not change opens nothing.

#include "tests/support/pictures_arrived.h"
#include "tests/support/registry_context.h"
#include "app/core/controller/family_controller.h"
#include "app/page/charge/detail/charge_details_page.h"
#include "app/page/charge/editor/charge_editor_sheets.h"
#include "app/page/chat_statistics/controller/charge_overview_controller.h"
#include "app/page/chat_statistics/aa_share/aa_share_content.h"
#include "app/page/chat_statistics/controller/statistics_sheets.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "app/core/network_api/family/family_api.h"
#include "common/ui/router/page_route.h"
#include "tests/app/page/charge/editor/editor_world.h"

#include <QApplication>
#include <QScrollArea>

using namespace editor_test;

namespace {

using SheetAnswer = std::optional<OperationValue<bool>>;

// The first expense category of the grid other than `key`.
CategoryCell* otherCell(ChargeEditPage& page, const std::string& key) {
    // Cells without a category key are passed over, because the caller dereferences the key of the
    // cell it gets. When no cell differs from `key` the result is null, which the caller asserts
    // on before tapping.
    for (CategoryCell* cell : page.panel()->categoryGrid()->cells()) {
        if (cell->category().categoryKey() && cell->category().categoryKey()->toStdString() != key) {
            return cell;
        }
    }
    return nullptr;
}

using ChargeEditorSheetsTest = EditorWorld;

TEST_F(ChargeEditorSheetsTest, TheDetailPagesEditChangesAmountAndCategoryOnTheServerAndTheDetailShowsThem) {
    // Read before any page opens: the id, guid and version count taken here are what the server's
    // state is compared with after the send.
    const StoredCharge before = demoCharge();
    ASSERT_FALSE(before.dbId.empty());
    // Kept as an optional, so a room that has no entry yet must still have none at the end.
    const std::optional<ChatInputStateData> roomState = room()->inputStateData();

    StackWindow window(QSize(1280, 900));
    // The two arg calls fill the lowest remaining marker in turn, so the ledger id has to come
    // before the charge's id.
    const QString name = QStringLiteral("/chatroom/charge/detail?familyId=%1&id=%2&canGoFilter=1")
                             .arg(home)
                             .arg(q(before.dbId));
    // The page's constructor gets no ids and the route's argument is an empty QVariant: which
    // charge to show is stated in the route name alone.
    window.stack()->push(new PageRoute(RouteKind::page, name, QVariant(), [] { return new ChargeDetailsPage(registryContext().chat, registryContext().user); }, true));
    flushEvents();
    auto* detail = window.shown<ChargeDetailsPage>();
    ASSERT_NE(detail, nullptr);
    // Editing starts after the first load has succeeded, so the sheet is filled from a loaded
    // charge and the later amount check sees a change, not the first load.
    ASSERT_TRUE(waitUntil([&] { return detail->status().value() == RefreshResult::success; }));

    // The task is started without being waited for. It stays pending while the sheet is open,
    // which lets the test act on the sheet in between, and its end is awaited after the send.
    auto edit = StartedTask<void>::start(detail->gotoEdit());
    flushEvents();
    auto* sheet = window.shown<ChargeEditPage>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isEdit());
    // The server side holds the amount as a double. Rounding to two digits removes any binary
    // remainder, so the comparison with the sheet's decimal amount can be exact.
    EXPECT_EQ(sheet->controller().chargeMoney(), Decimal::fromDouble(before.money)->rounded(2));
    EXPECT_EQ(sheet->controller().selectedCategoryKey(), q(before.categoryKey));

    typeAmount(*sheet, QStringLiteral("88.8"));
    CategoryCell* cell = otherCell(*sheet, before.categoryKey);
    ASSERT_NE(cell, nullptr);
    // The key is copied out before the send, because the cell belongs to the sheet and the sheet
    // is gone by the time the key is compared with the server and the detail page.
    const QString newKey = *cell->category().categoryKey();
    cell->tap();
    sheet->panel()->onSendTap();
    ASSERT_TRUE(waitUntil([&] { return edit.done(); }));

    // The server holds the new version of the same charge.
    const StoredCharge after = storedByGuid(before.guid);
    // The same id under the same guid shows that the edit replaced the charge and did not store a
    // second one.
    EXPECT_EQ(after.dbId, before.dbId);
    EXPECT_DOUBLE_EQ(after.money, 88.8);
    EXPECT_EQ(q(after.categoryKey), newKey);
    // A charge that reports 0 versions counts as having one, so both 0 and 1 lead to 2 after the
    // edit, and 3 leads to 4.
    EXPECT_EQ(after.versions, std::max(before.versions, 1) + 1);
    // Amount and category were both changed, yet they travel in a single update.
    EXPECT_EQ(updateRequests(), 1);
    // The sheet has closed and the detail page shows the charge as the server now holds it.
    EXPECT_EQ(window.shown<ChargeEditPage>(), nullptr);
    // The finished edit task does not have to mean that the detail page has redrawn, so its text
    // is waited for. The typed 88.8 appears there as an expense, with a minus sign and two
    // decimals.
    EXPECT_TRUE(waitUntil([&] { return detail->amountText() == QStringLiteral("¥ -88.80"); }))
        << detail->amountText().toStdString();
    EXPECT_EQ(detail->message()->chargeItem()->categoryKey(), newKey);
    // The chat room's own entry is as the room left it.
    EXPECT_EQ(room()->inputStateData(), roomState);
    EXPECT_TRUE(client->toasts->texts().empty());
}

// Both ways out run against the same stored charge, each with an amount typed but not sent. The
// server is checked once after the loop, so a change caused by either of them would show.
TEST_F(ChargeEditorSheetsTest, ACancelledOrDismissedSheetChangesNothing) {
    const StoredCharge before = demoCharge();
    const std::optional<ChatMessageItem> message = loadMessage(before.dbId);
    ASSERT_TRUE(message.has_value());

    // `answer` is the operation the sheet is expected to return, and nullopt means it ends without
    // any result. The loop also uses it to choose the gesture, so a new row has to fit one of
    // these two layouts.
    struct Way {
        const char* name;
        QSize window;
        std::optional<OperationEnum> answer;
    };
    // A tall window has the phone layout with the tap area above the panel; a wide one shows a
    // centred dialog that a tap beside it dismisses.
    for (const Way& way : {Way{"tap above the panel", QSize(420, 900), OperationEnum::cancel},
                           Way{"tap beside the dialog", QSize(1280, 900), std::nullopt}}) {
        SCOPED_TRACE(way.name);
        StackWindow window(way.window);
        auto sheet = StartedTask<SheetAnswer>::start(showChargeEditorDialog(registryContext(), *message));
        flushEvents();
        auto* page = window.shown<ChargeEditPage>();
        ASSERT_NE(page, nullptr);
        typeAmount(*page, QStringLiteral("1"));
        // In the phone layout the tap area is part of the page and gives the answer cancel. In the
        // dialog layout it does not exist, and the tap lands outside the sheet.
        if (way.answer) {
            ASSERT_NE(page->tapArea(), nullptr);
            QTest::mouseClick(page->tapArea(), Qt::LeftButton);
        } else {
            EXPECT_EQ(page->tapArea(), nullptr);
            window.tapOutside();
        }
        ASSERT_TRUE(waitUntil([&] { return sheet.done(); }));
        // Two optionals must be kept apart: a cancelled sheet returns a value that says cancel,
        // while a dismissed one returns no value at all.
        if (way.answer) {
            ASSERT_TRUE(sheet.value().has_value());
            EXPECT_EQ(sheet.value()->operation, *way.answer);
        } else {
            EXPECT_FALSE(sheet.value().has_value());
        }
    }
    // Gives a stray update time to arrive. Without the pause the count of 0 could be read before
    // such a request reached the server.
    spinMs(200);
    EXPECT_EQ(updateRequests(), 0);
    const StoredCharge after = storedByGuid(before.guid);
    EXPECT_DOUBLE_EQ(after.money, before.money);
    EXPECT_EQ(after.categoryKey, before.categoryKey);
    // The version count also catches an update that wrote the old amount and category back, which
    // the two checks before it would not notice.
    EXPECT_EQ(after.versions, before.versions);
}

TEST_F(ChargeEditorSheetsTest, TheAddSheetSendsThePreparedChargeOnceWithItsGuidAtTheTimeOfSending) {
    StatisticsSheets* sheets = StatisticsSheets::current();
    ASSERT_NE(sheets, nullptr);
    // The test makes the guid itself and hands it to the sheet, so the same guid can later find
    // the charge both on the server and in the client.
    const QString guid = newMessageGuid();
    // Forty days back, far outside the 60 seconds allowed at the end, so a charge sent with its
    // prepared time could not pass for one sent now.
    const QDateTime prepared = QDateTime::currentDateTimeUtc().addDays(-40);
    const ChatMessageChargeItem charge([&](ChatMessageChargeItemBuilder& b) {
        b.chargeUTCTime() = prepared;
        b.chargeKind() = ChargeKind::income;
        b.chargeMoney() = *Money::parse(QStringLiteral("33.33"));
        b.chargeEquation() = QStringLiteral("33.33");
        b.chargeCashier() = aliceMember;
    });
    // Only the difference to this count is compared later, so sends made before the sheet opened
    // do not matter: 3 before and 4 after count as one.
    const int sendsBefore = int(server.http().requestsTo("/api/chat/message/send").size());

    StackWindow window(QSize(1280, 900));
    auto sheet = StartedTask<SheetAnswer>::start(sheets->showChargeAddDialog(charge, home, guid));
    flushEvents();
    auto* page = window.shown<ChargeEditPage>();
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->isEdit());
    // Although the prepared charge carries a time, the add sheet starts with the time kind `now`,
    // which is what makes the time of sending apply.
    EXPECT_EQ(page->controller().chargeTimeKind(), ChargeTimeKind::now);
    // The prepared charge has no category: the user picks one.
    ASSERT_FALSE(page->panel()->categoryGrid()->cells().empty());
    page->panel()->categoryGrid()->cells().front()->tap();
    const QDateTime sent = QDateTime::currentDateTimeUtc();
    page->panel()->onSendTap();
    // A second press is held back.
    page->panel()->onSendTap();
    ASSERT_TRUE(waitUntil([&] { return sheet.done(); }));
    ASSERT_TRUE(sheet.value().has_value());
    EXPECT_EQ(sheet.value()->operation, OperationEnum::submit);

    // The sheet may close before the server has stored the charge, so its arrival is waited for
    // separately.
    ASSERT_TRUE(waitUntil([&] { return !storedByGuid(guid.toStdString()).dbId.empty(); }));
    // Leaves room for a second send to turn up before the requests are counted. Counting at once
    // could miss a duplicate that is still on its way.
    spinMs(300);
    EXPECT_EQ(server.http().requestsTo("/api/chat/message/send").size() - sendsBefore, 1u);
    EXPECT_EQ(client->message(home, guid)->sendStatus(), ChatSendStatus::success);
    // The lambda returns the JSON by value, so the checks below work on a copy and need no further
    // access to the server's state.
    const auto stored = server.read([&](qbtest::ServerState& s) {
        return s.ledger(home)->messageByGuid(guid.toStdString())->send["loadData"]["accountingItem"];
    });
    // The income kind set on the prepared charge is stored by the server as type 1.
    EXPECT_EQ(stored["type"].get<int>(), 1);
    EXPECT_DOUBLE_EQ(stored["money"].get<double>(), 33.33);
    EXPECT_EQ(stored["cashierId"].get<qint64>(), aliceMember);
    const ChatMessageChargeItem added = *client->message(home, guid)->chargeItem();
    // The difference is taken without its sign and may be up to a minute, since `sent` was read
    // just before the press and the charge gets its own time slightly later.
    EXPECT_LE(std::abs(added.chargeUTCTime().secsTo(sent)), 60);
}

TEST_F(ChargeEditorSheetsTest, ARefusedUpdateKeepsTheSheetOpenWithTheUsersInputUntilItGoesThrough) {
    const StoredCharge before = demoCharge();
    const std::optional<ChatMessageItem> message = loadMessage(before.dbId);
    ASSERT_TRUE(message.has_value());
    // One failure is prepared for the update path: the first send is refused, and the second one
    // in this test reaches the server normally.
    server.failWithEnvelope("/api/chat/message/updateAccountingItem", 500, "refused", 1);

    StackWindow window(QSize(1280, 900));
    auto sheet = StartedTask<SheetAnswer>::start(showChargeEditorDialog(registryContext(), *message));
    flushEvents();
    auto* page = window.shown<ChargeEditPage>();
    ASSERT_NE(page, nullptr);
    typeAmount(*page, QStringLiteral("66"));
    page->panel()->onSendTap();
    // The texts are held in a local vector so that both iterators belong to the same container.
    // Exactly one failure message is required, so a repeated one would not satisfy the wait.
    const auto updateFailed = [&] {
        const std::vector<QString> texts = client->toasts->texts();
        return std::count(texts.begin(), texts.end(), QStringLiteral("更新失败")) == 1;
    };
    // Generous caps: a loaded machine (CI with other tests beside) can take seconds per round trip.
    ASSERT_TRUE(waitUntil(updateFailed, 20000));
    // A sheet that closed itself shortly after the message would do so during this pause, before
    // the checks that it is still open.
    spinMs(100);
    EXPECT_FALSE(sheet.done());
    // Compared with the earlier pointer, not just with null: the sheet must be the same one, not a
    // new one opened in its place.
    ASSERT_EQ(window.shown<ChargeEditPage>(), page);
    // The sheet holds the typed 66 while the server still holds the old amount, so the user can
    // send again without typing.
    EXPECT_EQ(page->controller().chargeMoney(), *Money::parse(QStringLiteral("66")));
    EXPECT_DOUBLE_EQ(storedByGuid(before.guid).money, before.money);

    // The second send, past the send button's guard and once the first submission has ended (its
    // short tail runs late on a loaded machine), goes through.
    ASSERT_TRUE(waitUntil([&] { return !page->controller().isSubmitting(); }, 20000));
    ChargeSendGuard::reset();
    page->panel()->onSendTap();
    ASSERT_TRUE(waitUntil([&] { return sheet.done(); }, 20000));
    ASSERT_TRUE(sheet.value().has_value());
    EXPECT_EQ(sheet.value()->operation, OperationEnum::submit);
    // Nothing was typed between the two sends, so the stored 66 comes from the input that outlived
    // the refusal.
    EXPECT_DOUBLE_EQ(storedByGuid(before.guid).money, 66);
}

TEST_F(ChargeEditorSheetsTest, AnotherMembersChargeOpensOnlyWhereTheLedgerAllowsIt) {
    // The other member's id is looked up through the second demo account's phone, so the test does
    // not depend on how the server numbers its users.
    const qint64 bob = server.read([](qbtest::ServerState& s) {
        return s.userByPhone(qbtest::DemoData::accounts()[1].phone)->userId;
    });
    const StoredCharge others = demoCharge(bob);
    ASSERT_FALSE(others.dbId.empty());
    const std::optional<ChatMessageItem> message = loadMessage(others.dbId);
    ASSERT_TRUE(message.has_value());
    // A precondition of the test: with a charge of the user's own, the ledger's rule about other
    // members would not be exercised. An unset sender flag counts as not the sender.
    ASSERT_FALSE(message->isSender().value_or(false));
    // The ledger's rule as the client knows it from the server's detail.
    auto forbid = [&](int flag) {
        server.edit([&](qbtest::ServerState& s) { s.ledger(home)->forbidMemberEdite = flag; });
        const auto detail = runTask(FamilyApi().detail(home));
        ASSERT_TRUE(detail.status() && detail.data());
        room()->setFamilyDetail(*detail.data());
    };

    StackWindow window(QSize(1280, 900));
    // The number of routes before any attempt. A refused sheet must leave it unchanged, which also
    // rules out a page of some other type being pushed.
    const auto depth = window.stack()->routes().size();
    forbid(1);
    for (const char* language : {"zh", "en"}) {
        useLanguage(QString::fromLatin1(language));
        // Cleared in each pass, because the check below expects a list of exactly one message.
        client->toasts->shown.clear();
        auto sheet = StartedTask<SheetAnswer>::start(showChargeEditorDialog(registryContext(), *message, true));
        flushEvents();
        // There is no waiting here: a refusal ends the task within the one flush, as no sheet is
        // opened that would wait for the user.
        ASSERT_TRUE(sheet.done());
        ASSERT_TRUE(sheet.value().has_value());
        // A refusal answers `none`, which differs from the `cancel` of a tap above the panel and
        // from the missing value of a dismissed dialog.
        EXPECT_EQ(sheet.value()->operation, OperationEnum::none);
        EXPECT_EQ(window.stack()->routes().size(), depth);
        EXPECT_EQ(client->toasts->texts(), std::vector<QString>{chargeEditRefusedText()});
    }
    // The refusal reads the same in both languages.
    EXPECT_EQ(chargeEditRefusedText(), QStringLiteral("不允许您修改本条记账"));
    // The loop leaves English active, so the check before this line covers English. Chinese is set
    // again for the second check and for the rest of the test.
    useLanguage(QStringLiteral("zh"));
    EXPECT_EQ(chargeEditRefusedText(), QStringLiteral("不允许您修改本条记账"));

    // The same message object is used again and only the ledger's flag differs, so it is the flag
    // that decides whether the sheet opens.
    forbid(0);
    client->toasts->shown.clear();
    auto sheet = StartedTask<SheetAnswer>::start(showChargeEditorDialog(registryContext(), *message, true));
    flushEvents();
    EXPECT_NE(window.shown<ChargeEditPage>(), nullptr);
    EXPECT_TRUE(client->toasts->texts().empty());
    window.tapOutside();
    EXPECT_TRUE(waitUntil([&] { return sheet.done(); }));
}

TEST_F(ChargeEditorSheetsTest, AForeignChargeOpensInItsCurrencyAndKeepsItsStoredRate) {
    qint64 msgId = 0;
    std::string dbId;
    server.edit([&](qbtest::ServerState& s) {
        // The figures agree with each other: 1250 cents are 12.50, and 200 foreign cents at a rate
        // of 6.25 are 2 x 6.25 = 12.50 as well.
        auto seed = qbtest::ChargeSeed::of(2, 1250, "", QDateTime::currentDateTimeUtc().addDays(-2));
        seed.foreignCode = "USD";
        seed.foreignCents = 200;
        seed.foreignRate = 6.25;
        msgId = s.addCharge(home, aliceMember, seed);
        // Both ids are taken in the same edit that adds the charge: `dbId` loads the message into
        // the client, and `msgId` finds the stored record again after the update.
        dbId = s.ledger(home)->message(msgId)->dbId();
    });
    const std::optional<ChatMessageItem> message = loadMessage(dbId);
    ASSERT_TRUE(message.has_value());

    StackWindow window(QSize(1280, 900));
    auto sheet = StartedTask<SheetAnswer>::start(showChargeEditorDialog(registryContext(), *message));
    flushEvents();
    auto* page = window.shown<ChargeEditPage>();
    ASSERT_NE(page, nullptr);
    // The sheet opens with the 2 that was entered in the foreign currency, not with the converted
    // 12.50.
    EXPECT_EQ(page->controller().chargeMoney(), *Money::parse(QStringLiteral("2")));
    EXPECT_EQ(page->controller().chargeCurrency().code(), QStringLiteral("USD"));
    const auto& options = page->inputStateData().chargeActiveOptions();
    EXPECT_NE(std::find(options.begin(), options.end(), ChargePanelAboveOption::currency), options.end());

    // No exchange rate is known to the client: only the stored one can convert.
    typeAmount(*page, QStringLiteral("3"));
    page->panel()->categoryGrid()->cells().front()->tap();
    page->panel()->onSendTap();
    ASSERT_TRUE(waitUntil([&] { return sheet.done(); }));
    ASSERT_TRUE(sheet.value().has_value());
    EXPECT_EQ(sheet.value()->operation, OperationEnum::submit);
    const auto item = server.read([&](qbtest::ServerState& s) {
        return s.ledger(home)->message(msgId)->send["loadData"]["accountingItem"];
    });
    // The typed 3 is converted with the stored rate: 3 x 6.25 = 18.75. The foreign part keeps the
    // 3 and the rate unchanged.
    EXPECT_DOUBLE_EQ(item["money"].get<double>(), 18.75);
    EXPECT_DOUBLE_EQ(item["foreignCurrency"]["money"].get<double>(), 3);
    EXPECT_DOUBLE_EQ(item["foreignCurrency"]["rate"].get<double>(), 6.25);
    EXPECT_TRUE(client->toasts->texts().empty());
}

TEST_F(ChargeEditorSheetsTest, FromTheChatRoomTheChangeShowsAtOnceAndIsQueuedForTheServer) {
    auto roomController = client->chat->getChatRoomController(home);
    ASSERT_NE(roomController, nullptr);
    ASSERT_TRUE(runTask(roomController->doSendMessage(testCharge(1250, QDateTime::currentDateTimeUtc()),
                                                     QStringLiteral("早餐"))));
    // The message just sent is the last in the room's list, and its guid is read from there
    // because the send call does not hand it to the test.
    const QString guid = client->list(home)[client->list(home).length() - 1].guid();
    // The charge has to be on the server before it is edited. Otherwise the server would have no
    // 12.5 to compare with while the update is pending.
    ASSERT_TRUE(waitUntil([&] { return client->statusOf(home, guid) == ChatSendStatus::success; }));

    StackWindow window(QSize(1280, 900));
    // With true as last argument the sheet closes without waiting for the server. The refused
    // update above, opened without it, keeps its sheet open until the server accepts.
    auto sheet = StartedTask<SheetAnswer>::start(showChargeEditorDialog(registryContext(), *client->message(home, guid), true));
    flushEvents();
    auto* page = window.shown<ChargeEditPage>();
    ASSERT_NE(page, nullptr);
    typeAmount(*page, QStringLiteral("20.5"));
    // The server answers late: the room shows the change before it has.
    server.delayAnswers("/api/chat/message/updateAccountingItem", std::chrono::milliseconds(400));
    page->panel()->onSendTap();
    ASSERT_TRUE(waitUntil([&] { return sheet.done(); }));
    ASSERT_TRUE(sheet.value().has_value());
    EXPECT_EQ(sheet.value()->operation, OperationEnum::submit);
    // A copy of the message, so the amount and the send status are judged at one and the same
    // moment.
    const ChatMessageItem shown = *client->message(home, guid);
    EXPECT_EQ(shown.chargeItem()->chargeMoney(), *Money::parse(QStringLiteral("20.5")));
    EXPECT_EQ(shown.sendStatus(), ChatSendStatus::sending);
    // The server still has 12.5 while the room already shows 20.5, which proves that the room did
    // not wait for the answer.
    EXPECT_DOUBLE_EQ(storedByGuid(guid.toStdString()).money, 12.5);

    // Comparing doubles with == works here because 20.5 has an exact binary form. An amount such
    // as 20.1 would call for a tolerance.
    EXPECT_TRUE(waitUntil([&] { return storedByGuid(guid.toStdString()).money == 20.5; }));
    EXPECT_TRUE(waitUntil([&] { return client->statusOf(home, guid) == ChatSendStatus::success; }));
    EXPECT_EQ(updateRequests(), 1);
}

TEST_F(ChargeEditorSheetsTest, AStoredPictureEntryThatIsALocalPathIsNeverReadOrUploaded) {
    const StoredCharge before = demoCharge();
    const std::optional<ChatMessageItem> loaded = loadMessage(before.dbId);
    ASSERT_TRUE(loaded.has_value());
    // A crafted record naming a file of the editing user's machine.
    const ChatMessageChargeItem charge = loaded->chargeItem()->rebuild([](ChatMessageChargeItemBuilder& c) {
        c.chargeImages() = ImmutableList<QString>({QStringLiteral("/etc/hostname")});
    });
    const ChatMessageItem crafted = loaded->rebuild([&](ChatMessageItemBuilder& b) { b.chargeItem() = charge; });

    StackWindow window(QSize(1280, 900));
    auto sheet = StartedTask<SheetAnswer>::start(showChargeEditorDialog(registryContext(), crafted));
    flushEvents();
    auto* page = window.shown<ChargeEditPage>();
    ASSERT_NE(page, nullptr);
    // A missing picture list is treated as an empty one, so the check holds whether the entry was
    // dropped from the list or the list is absent.
    EXPECT_FALSE(page->inputStateData().chargeImages().value_or(ImmutableList<QString>()).contains(
        QStringLiteral("/etc/hostname")));
    typeAmount(*page, QStringLiteral("7"));
    page->panel()->onSendTap();
    ASSERT_TRUE(waitUntil([&] { return sheet.done(); }));
    ASSERT_TRUE(sheet.value().has_value());
    EXPECT_EQ(sheet.value()->operation, OperationEnum::submit);
    // Counted from the start of the test without a baseline, so neither the sheet nor the setup
    // may have uploaded a picture or a video.
    EXPECT_TRUE(server.http().requestsTo("/api/image/upload").empty());
    EXPECT_TRUE(server.http().requestsTo("/api/video/upload").empty());
    const auto item = server.read([&](qbtest::ServerState& s) {
        return s.ledger(home)->messageByGuid(before.guid)->send["loadData"]["accountingItem"];
    });
    EXPECT_DOUBLE_EQ(item["money"].get<double>(), 7);
    // The whole stored record is searched as text, so the file name would be found in whichever
    // field it ended up.
    EXPECT_EQ(item.dump().find("hostname"), std::string::npos) << item.dump();
}

TEST_F(ChargeEditorSheetsTest, TheRegisteredListSheetShowsTheStatisticsInSheetMode) {
    StatisticsSheets* sheets = StatisticsSheets::current();
    ASSERT_NE(sheets, nullptr);
    // The statistics find the ledger through the family controller.
    auto families = std::make_shared<FamilyController>(registryFamilyServices());
    ScopedService<FamilyController> familiesScope{families};
    // The controller is initialised for the user first and loads the ledgers afterwards. Both have
    // to succeed before the sheet asks for the ledger by its id.
    EXPECT_TRUE(runTask(families->init(alice)));
    EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)));
    // The route table's sheets work with these ledgers from now on.
    routes();
    StackWindow window(QSize(1280, 900));
    StatisticsListSheetRequest request;
    request.familyId = home;
    request.currentDate = QDateTime::currentDateTime();
    // The shop name serves as a marker: finding it again in the page's controller shows that the
    // request's filter was passed through.
    request.filter = StatisticsFilterData([](StatisticsFilterDataBuilder& b) { b.shop() = QStringLiteral("便利店"); });
    auto sheet = StartedTask<void>::start(sheets->showChargeListDialog(request));
    flushEvents();
    auto* page = window.shown<ChatroomStatisticsPage>();
    ASSERT_NE(page, nullptr);
    // The list is compared as a whole, so an additional tab or another order fails too.
    EXPECT_EQ(page->statisticsTabBars(), (QList<StatisticsTabBars>{StatisticsTabBars::items, StatisticsTabBars::charts}));
    ASSERT_NE(page->controller(), nullptr);
    EXPECT_EQ(page->controller()->familyId, home);
    const std::optional<StatisticsFilterData> filter = page->controller()->filter();
    ASSERT_TRUE(filter.has_value());
    EXPECT_EQ(filter->shop(), QStringLiteral("便利店"));
    window.tapOutside();
    EXPECT_TRUE(waitUntil([&] { return sheet.done(); }));
}

// Whether `widget` shows whole in its window once every scrolling view around it has scrolled to it.
bool reachableWhole(QWidget* widget) {
    // Goes outwards through all parents, since scrolling views can be nested. A view counts when
    // the widget lies inside its scrolled content, so widgets placed beside that content do not
    // move it.
    for (QWidget* p = widget->parentWidget(); p != nullptr; p = p->parentWidget()) {
        if (auto* area = qobject_cast<QScrollArea*>(p); area != nullptr && area->widget() != nullptr &&
                                                         area->widget()->isAncestorOf(widget)) {
            // Margins of 0 ask for the widget itself and no surrounding space, which a small
            // window might not have.
            area->ensureWidgetVisible(widget, 0, 0);
        }
    }
    flushEvents();
    // `visibleRegion` is in the widget's own coordinates, so it must equal the full rectangle. A
    // key of 60 x 40 that loses its last row of pixels yields 60 x 39 and fails.
    return widget->isVisible() && widget->visibleRegion() == QRegion(widget->rect());
}

// The edit sheet from the detail page and the add sheet of a settlement's "To Pay" show every key of
// the keypad and the send button, in the window the application starts with and in the smallest one
// it allows.
TEST_F(ChargeEditorSheetsTest, EverySheetShowsItsWholeKeypadInTheStartWindowAndTheSmallestOne) {
    const StoredCharge before = demoCharge();
    const std::optional<ChatMessageItem> message = loadMessage(before.dbId);
    ASSERT_TRUE(message.has_value());
    StatisticsSheets* sheets = StatisticsSheets::current();
    ASSERT_NE(sheets, nullptr);
    const ChatMessageChargeItem toPay =
        AAShareContentBuilder::settleBalance(aliceMember, *Money::parse(QStringLiteral("120.5")), QDateTime::currentDateTimeUtc());
    // Functions rather than tasks, because a started task cannot be used again and each sheet is
    // opened once per window size. The add sheet gets a new guid on every opening.
    const std::function<QCoro::Task<SheetAnswer>()> opens[] = {
        [&] { return showChargeEditorDialog(registryContext(), *message); },
        [&] { return sheets->showChargeAddDialog(toPay, home, newMessageGuid()); },
    };
    const QSize smallest = PageStack::kMinimumSize;
    // Three sizes with two sheets each make six runs. The middle one joins the smallest height
    // with a greater width, so a lack of height is tested apart from a lack of width.
    for (const QSize size : {QSize(1280, 720), QSize(900, smallest.height()), smallest}) {
        for (int which = 0; which < 2; ++which) {
            SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()) +
                         (which == 0 ? " edit" : " to pay"));
            StackWindow window(size);
            auto sheet = StartedTask<SheetAnswer>::start(opens[which]());
            flushEvents();
            auto* page = window.shown<ChargeEditPage>();
            ASSERT_NE(page, nullptr);
            spinMs(100);
            auto* keypad = page->findChild<ChargeCalculator*>();
            ASSERT_NE(keypad, nullptr);
            // Asserted before the loop, which would otherwise pass without a single check on an
            // empty keypad.
            ASSERT_EQ(keypad->keys().size(), 16);
            for (CalcButton* key : keypad->keys()) {
                EXPECT_TRUE(reachableWhole(key)) << key->geometry().y();
            }
            EXPECT_TRUE(reachableWhole(page->panel()->sendButton()));
            // The route is removed directly, without a tap or an answer. The wait after it lets
            // the task end before this pass's window is destroyed.
            window.stack()->remove(window.stack()->top());
            ASSERT_TRUE(waitUntil([&] { return sheet.done(); }));
        }
    }
}

TEST_F(ChargeEditorSheetsTest, Pictures) {
    const StoredCharge before = demoCharge();
    const std::optional<ChatMessageItem> message = loadMessage(before.dbId);
    ASSERT_TRUE(message.has_value());
    // Each window size has its own picture name, so that the grabs of one size do not take the
    // place of another's.
    const std::pair<QSize, QString> shots[] = {{QSize(1280, 900), QStringLiteral("edit_sheet")},
                                               {QSize(420, 900), QStringLiteral("edit_sheet_tall")},
                                               {QSize(1280, 720), QStringLiteral("edit_sheet_start_window")},
                                               {PageStack::kMinimumSize, QStringLiteral("edit_sheet_smallest_window")}};
    for (const auto& shot : shots) {
        const QSize size = shot.first;
        const QString& name = shot.second;
        // The body runs once for each look and builds its own window. A failed ASSERT in it leaves
        // this lambda, not the test function.
        LookGrabs::everyLook(QStringLiteral("charge_editor"), name, [&](Look& look) {
            // Loaded before the window is built, so the sheet's labels and the send text expected
            // at the end come from the same catalogue.
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            StackWindow window(size);
            auto sheet = StartedTask<SheetAnswer>::start(showChargeEditorDialog(registryContext(), *message));
            flushEvents();
            EXPECT_NE(window.shown<ChargeEditPage>(), nullptr);
            // The sheet has risen, and the category pictures have arrived from the server.
            ASSERT_TRUE(picturesArrived(&window.window(), [&] { return window.stack()->isTransitioning(); }))
                << look.file().toStdString();
            // The colour checks below read the picture taken here, so it has to be grabbed after
            // the transition and before them.
            look.grab(&window.window());
            look.shows<ChargeEditPage>();
            // The sheet's rounded top corners show what lies behind the sheet (the dimmed page),
            // as a pixel just above the sheet does: nothing opaque in the panel's option bar
            // leaves them unpainted (black).
            const QWidget* frame = window.shown<ChargeEditPage>();
            // Climbs from the page to the nearest widget with a graphics effect, the page itself
            // included. That widget is the frame whose corners are examined.
            while (frame != nullptr && frame->graphicsEffect() == nullptr) {
                frame = frame->parentWidget();
            }
            ASSERT_NE(frame, nullptr);
            const QPoint topLeft = frame->mapTo(&window.window(), QPoint(0, 0));
            // Pixel columns count from 0, so the last one of a frame 400 wide is 399.
            const QPoint topRight = frame->mapTo(&window.window(), QPoint(frame->width() - 1, 0));
            if (topLeft.y() > 0) {  // a sheet as tall as the window has nothing above it to compare with
                // One pixel to the right and one above the corner, which is outside the frame.
                // Both corners are compared with this one sample, with a tolerance of 2.
                const QColor behind = look.picture().pixelColor(topLeft + QPoint(1, -1));
                look.hasColourAt(topLeft, behind, 2);
                look.hasColourAt(topRight, behind, 2);
            }
            // The send label is taken from the catalogue, while the category's name is written out
            // for each language, so a category left in the other language is noticed.
            look.showsTexts({S::current()->chargeEntrySend(),
                             look.chinese() ? QStringLiteral("早餐") : QStringLiteral("breakfast")});
            look.nothingClipped();
        });
    }
}

}  // namespace
