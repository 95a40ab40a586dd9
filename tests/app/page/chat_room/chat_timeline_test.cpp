// The room's list over its timeline model: the rows follow the room's message store range by range,
// and the list lays out again only the rows that a change reached.

#include "app/core/model/chat/chat_message_list.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/chat_message_list_view.h"
#include "app/page/chat_room/chat_timeline_model.h"
#include "app/page/chat_room/view/chat_room_view_config.h"
#include "app/page/chat_room/view/chat_row_room.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/app/page/chat_room/chat_room_fixture.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Message `msgId` of another member, a minute after the one before it.
ChatMessageItem timelineMessage(qint64 msgId) {
    const QDateTime time = fixtureNoon().toUTC().addSecs(msgId * 60);
    ChatMessageItemValues values;
    values.msgId = msgId;
    values.text = QStringLiteral("message %1").arg(msgId);
    values.creator = ChatMemberExtension::create(8);
    values.clientUTCDate = time;
    values.serverUTCDate = time;
    return ChatMessageItemExtension::create(12, QStringLiteral("t-%1").arg(msgId), values);
}

class ChatTimelineTest : public ::testing::Test {
protected:
    void SetUp() override {
        config.update(AppThemeExtension::light(), QSizeF(420, 600), std::nullopt, 1.0);
        ChatMessages all;
        for (qint64 id = 1; id <= 300; ++id) {
            all.push_back(timelineMessage(id));
        }
        store->updateMulti(all, false);
        model.setStore(store);
        view.setInputs(&config, std::make_shared<ChatRowRoom>(12, FixtureRoom().familyDetail(), std::nullopt));
        view.setModel(&model);
        view.resize(420, 600);
        view.show();
        view.viewport()->repaint();
    }
    // The guids of the rows in view order (newest first), the spacer left out.
    QStringList shown() const {
        QStringList guids;
        for (int row = 1; row < view.rowCount(); ++row) {
            guids << view.messageAt(row)->guid();
        }
        return guids;
    }
    QStringList stored() const {
        QStringList guids;
        for (auto it = store->items().rbegin(); it != store->items().rend(); ++it) {
            guids << it->guid();
        }
        return guids;
    }
    qint64 layoutsFor(const std::function<void()>& change) {
        const qint64 before = view.layoutsMade();
        change();
        view.viewport()->repaint();
        return view.layoutsMade() - before;
    }

    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    ChatRoomViewConfig config;
    std::shared_ptr<ChatMessageList> store = std::make_shared<ChatMessageList>(7, 12);
    ChatTimelineModel model;
    ChatMessageListView view;
};

TEST_F(ChatTimelineTest, TheModelFollowsTheStoreNewestFirstRangeByRange) {
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(model.rowCount(), 300);
    EXPECT_EQ(model.data(model.index(0), ChatTimelineModel::GuidRole).toString(), QStringLiteral("t-300"));

    // A newer message is row 0; messages in gaps come in one range each; a deleted one goes.
    store->updateMulti(ChatMessages{timelineMessage(310)}, false);
    store->deleteMessages({timelineMessage(150), timelineMessage(151)});
    store->updateMulti(ChatMessages{timelineMessage(150), timelineMessage(151)}, false);
    store->updateMulti(ChatMessages{timelineMessage(305), timelineMessage(307)}, false);
    store->updateMulti(ChatMessages{timelineMessage(200).rebuild([](auto& b) { b.text() = QStringLiteral("edited"); })},
                       false);
    EXPECT_EQ(inserted.first().at(1).toInt(), 0);
    EXPECT_EQ(removed.size(), 2);
    EXPECT_EQ(changed.size(), 1);
    EXPECT_EQ(model.rowCount(), int(store->length()));
    EXPECT_EQ(shown(), stored());
}

TEST_F(ChatTimelineTest, AChangeLaysOutOnlyTheRowsItReached) {
    // A message pushed at the newest end: its own row, nothing else.
    EXPECT_EQ(layoutsFor([&] { store->updateMulti(ChatMessages{timelineMessage(301)}, false); }), 1);
    EXPECT_EQ(view.messageAt(1)->guid(), QStringLiteral("t-301"));
    // The newest message changed: its row (the row below it is the spacer).
    EXPECT_EQ(layoutsFor([&] {
                  store->updateMulti(
                      ChatMessages{timelineMessage(301).rebuild([](auto& b) { b.text() = QStringLiteral("edited"); })},
                      false);
              }),
              1);
    // The second newest changed: its row and the row below it, whose date row follows it.
    EXPECT_EQ(layoutsFor([&] {
                  store->updateMulti(
                      ChatMessages{timelineMessage(300).rebuild([](auto& b) { b.text() = QStringLiteral("edited"); })},
                      false);
              }),
              2);
    // The newest removed: the row that becomes the newest keeps its layout.
    EXPECT_EQ(layoutsFor([&] { store->deleteMessages({timelineMessage(301)}); }), 0);
    // A change far above the view lays out nothing now.
    EXPECT_EQ(layoutsFor([&] {
                  store->updateMulti(
                      ChatMessages{timelineMessage(3).rebuild([](auto& b) { b.text() = QStringLiteral("edited"); })},
                      false);
              }),
              0);
    EXPECT_EQ(shown(), stored());
    // What is shown stands where a list laid out afresh puts it.
    const QRectF newest = view.rowRect(1);
    const double total = view.totalHeight();
    view.relayoutAll();
    view.viewport()->repaint();
    EXPECT_EQ(view.rowRect(1), newest);
    EXPECT_EQ(view.totalHeight(), total);
}

}  // namespace
