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

#include <QMouseEvent>
#include <QSignalSpy>
#include <QWheelEvent>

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

// What the rows read changed while the list was hidden (a page not shown yet, or covered): nothing
// is laid out until it shows, then the rows in view once, at the size it shows at.
TEST_F(ChatTimelineTest, AListRefreshedWhileHiddenLaysOutItsRowsOnceItShows) {
    const QRectF newest = view.rowRect(1);
    view.hide();
    qint64 before = view.layoutsMade();
    view.refresh();
    EXPECT_EQ(view.layoutsMade(), before);
    EXPECT_EQ(view.laidOutRows(), 0);
    view.show();
    EXPECT_GT(view.laidOutRows(), 0);
    EXPECT_EQ(view.layoutsMade() - before, view.laidOutRows());
    EXPECT_EQ(view.rowRect(1), newest);

    // Narrower: the rows are laid out at the new width only.
    view.hide();
    before = view.layoutsMade();
    config.update(AppThemeExtension::light(), QSizeF(360, 600), std::nullopt, 1.0);
    view.refresh();
    view.resize(360, 600);
    view.show();
    view.viewport()->repaint();
    EXPECT_GT(view.laidOutRows(), 0);
    EXPECT_EQ(view.layoutsMade() - before, view.laidOutRows());
    EXPECT_EQ(view.rowLayout(1).width, view.viewport()->width());
    EXPECT_LE(view.rowLayout(1).width, 360);
}

}  // namespace

// The thumbnails of a card wider than the card scroll sideways: a sideways wheel (or Shift with the
// wheel), a drag of the pictures or of the bar under them; a tap then opens the picture under it.
TEST_F(ChatTimelineTest, AThumbnailStripScrollsByWheelDragAndBar) {
    std::vector<QString> images;
    for (int i = 0; i < 12; ++i) {
        images.push_back(QStringLiteral("https://p.test/%1.jpg").arg(i));
    }
    store->updateMulti(ChatMessages{fixtureCharge({.chargeImages = images}).rebuild([](auto& b) { b.msgId() = 301; })},
                       false);
    view.viewport()->repaint();
    ASSERT_EQ(view.messageAt(1)->messageType(), ChatMessageType::charge);
    ASSERT_EQ(view.rowLayout(1).strips.size(), 1u);
    const std::optional<RowStrip> strip = view.rowLayout(1).strips.front();
    const QRectF place = strip->view.translated(view.rowRect(1).topLeft());
    const QPoint middle = place.center().toPoint();
    QWidget* port = view.viewport();
    const auto wheel = [&](QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QWheelEvent event(QPointF(middle), QPointF(port->mapToGlobal(middle)), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(port, &event);
    };
    const auto mouse = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent event(type, QPointF(at), QPointF(port->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &event);
    };
    std::vector<int> opened;
    view.onRowTap = [&](int, const RowHitArea& hit, QPoint) {
        opened.push_back(hit.kind == RowHit::thumbnail ? hit.index : -1);
    };

    wheel(QPoint(-80, 0));
    EXPECT_DOUBLE_EQ(view.stripOffset(1), 40);
    wheel(QPoint(0, -40), Qt::ShiftModifier);
    EXPECT_DOUBLE_EQ(view.stripOffset(1), 60);
    wheel(QPoint(0, 240));  // an upward wheel moves the list, not the strip
    EXPECT_DOUBLE_EQ(view.stripOffset(1), 60);
    view.setPixels(0);

    // Dragging the pictures 50 px to the left shows 50 px more of them, and opens nothing.
    mouse(QEvent::MouseButtonPress, middle, Qt::LeftButton);
    mouse(QEvent::MouseMove, middle - QPoint(50, 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, middle - QPoint(50, 0), Qt::NoButton);
    EXPECT_DOUBLE_EQ(view.stripOffset(1), 110);
    EXPECT_TRUE(opened.empty());

    // The bar's thumb dragged to the right end shows the end of the strip.
    const QRectF thumb = strip->barThumb(view.stripOffset(1)).translated(view.rowRect(1).topLeft());
    const QPoint onBar = thumb.center().toPoint();
    mouse(QEvent::MouseButtonPress, onBar, Qt::LeftButton);
    mouse(QEvent::MouseMove, onBar + QPoint(int(place.width()), 0), Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, onBar + QPoint(int(place.width()), 0), Qt::NoButton);
    EXPECT_DOUBLE_EQ(view.stripOffset(1), strip->maxOffset());

    // A tap at the right end opens the last picture.
    const QPoint lastTile(int(place.right()) - 20, int(place.top()) + 20);
    mouse(QEvent::MouseButtonPress, lastTile, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, lastTile, Qt::NoButton);
    EXPECT_EQ(opened, std::vector<int>{11});
}
