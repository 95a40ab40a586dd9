/*
 * Runs the chat room page against server data that a test can edit. SetUp registers the client's
 * chat and then loads its rooms; messages put on the server reach a page once the client's sync
 * has fetched them. Pages take their services from registryContext(), so the registrations have to
 * stand before a page is built. Recording bars log the room's calls and are shared with the
 * fixture, so a test can still read one after the page has replaced it. The picture helpers map
 * widgets into page coordinates, compare them with the grabbed picture and report mismatches as
 * test failures themselves.
 */
#pragma once

// The chat room screen against the loopback server: Alice's ledger "我们家" in her client's room
// list, the pages made with a recording input bar or the application's own, and the checks every
// picture of the room shares.

#include "tests/support/registry_context.h"
#include "app/core/network_api/charge/charge_category_api.h"
#include "app/generated/l10n.h"
#include "app/core/theme/app_theme_extension.h"
#include "app/page/chat_room/chat_message_list_view.h"
#include "app/page/chat_room/chat_room_page.h"
#include "app/page/chat_room/chat_room_scroll_tracker.h"
#include "app/page/chat_room/chat_room_widgets.h"
#include "app/page/chat_room/input/calculator/charge_calculator.h"
#include "app/page/chat_room/input/chat_charge_category.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/chat_room/input/chat_input_bar_controller.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "app/page/chat_room/input/room_input_bars.h"
#include "app/page/chat_room/view/message_menu_panel.h"
#include "app/page/chat_room/view/message_routes.h"
#include "app/page/home/my_home_page.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "app/core/controller/sse_business_dispatch.h"
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/config/package_info_util.h"
#include "app/core/controller/common_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/data_manager/chat_message_data_manager.h"
#include "app/core/data_manager/chat_room_data_manager.h"
#include "tests/app/core/controller/chat/chat_world.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/app/page/chat_room/chat_room_fixture.h"
#include "tests/app/page/chat_room/row_looks.h"
#include "tests/server/server_catalogue.h"
#include "tests/support/language_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/pictures_arrived.h"
#include "tests/support/stack_window.h"

#include "app/page/chat_room/input/input_text_edit.h"
#include "common/utils/haptics/vibration_util.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QWheelEvent>
#include <QPropertyAnimation>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QPointer>
#include <QTest>

#include <set>

namespace chat_room_page_test {

using namespace chat_test;


// The input bars as the route table makes them, with the services the running test planted.
inline ChatRoomInputBars roomBars() {
    // Static, so the context outlives this call and a reference to it held by the returned makers
    // would stay valid.
    static AppContext services;
    // Assigned on every call, because a static's initialiser runs once per process and a later
    // test would otherwise get the services of the first one.
    services = registryContext();
    return makeRoomInputBars(services);
}

// The room's colours, light and dark.
inline const QColor kRoomGround[] = {QColor(0xEDEDED), QColor(0x111111)};
inline const QColor kRoomBlack06[] = {QColor(0x061C00), QColor(0xD5D5D5)};
inline const QColor kRoomGray5A[] = {QColor(0x5A5A5A), QColor(0x888888)};
inline const QColor kRoomGray99[] = {QColor(0x999999), QColor(0x666666)};

// An input bar controller that records what the room asked of it.
class RecordingInputBar : public ChatInputPort {
public:
    // The parameters have the members' names: inside the parentheses of the initialisers the name
    // means the parameter, in the body of a method the member.
    explicit RecordingInputBar(qint64 familyId, std::optional<ChatInputStateData> saved, ChatRoomInputHandlers handlers)
        : familyId(familyId), saved(std::move(saved)), handlers(std::move(handlers)) {}

    // Hands back whatever the test put into state. Empty until then, which stands for a bar with
    // nothing to save.
    std::optional<ChatInputStateData> inputStateData() const override { return state; }
    void setIdle() override {
        calls << QStringLiteral("idle");
        // Without a state only the call is logged; with one, just the bar kind changes, so a draft
        // text in it survives going idle.
        if (state) {
            state = state->rebuild([](ChatInputStateDataBuilder& b) { b.inputBarKind() = ChatInputBarKind::idle; });
        }
    }
    void setCharge(std::optional<ChatMessageChargeItem> charge) override {
        // A charge is logged with two decimals, so 12.5 gives "charge:12.50"; a cleared charge
        // gives the bare word "charge".
        calls << (charge ? QStringLiteral("charge:%1").arg(charge->chargeMoney().toFixed(2)) : QStringLiteral("charge"));
    }
    // Logs the text but leaves state as it is, so a test that wants the text saved has to set
    // state itself.
    void setEditText(const QString& text) override { calls << QStringLiteral("edit:") + text; }
    void stopRoomScrolling() override { calls << QStringLiteral("stop"); }
    bool isSubmitting() const override { return false; }
    // Sets a flag and frees nothing: the fixture's list still holds the bar, and tests check the
    // flag on the replaced one.
    void dispose() override { disposed = true; }

    qint64 familyId;
    // What the room passed in when it asked for this bar, kept apart from state, which is what the
    // bar reports back.
    std::optional<ChatInputStateData> saved;
    ChatRoomInputHandlers handlers;
    std::optional<ChatInputStateData> state;
    // The room's requests in the order they came, one entry per call.
    QStringList calls;
    bool disposed = false;
};

// Builds a saved input state from its stored map form, varying only the bar kind and the text. The
// working kind is filled in for an idle bar too, so a test can tell whether the room cleared it.
inline ChatInputStateData roomInputState(ChatInputBarKind kind, const QString& text) {
    return ChatInputStateData::fromMap({{"inputBarKind", enumName(kind).toStdString()},
                                        {"inputBarIdleKind", "text"},
                                        {"inputBarWorkingKind", "text"},
                                        {"chargeKind", "expense"},
                                        {"chargeActiveOptions", nlohmann::ordered_json::array()},
                                        {"ChargeTimeKind", "now"},
                                        {"chargeMembers", nlohmann::ordered_json::array()},
                                        {"inputText", text.toStdString()}});
}

// The order of the members matters: the client is built from world and dir and the routes'
// registration from routes, so each must be declared after what it uses. Destruction runs the
// other way round, and the client goes before its server and directory.
struct ChatRoomPageTest : ::testing::Test {
    // The registered chat pointer owns nothing, so its registration is ended here, while the
    // client that owns the chat is still alive.
    void TearDown() override { chatScope.reset(); }

    QTemporaryDir dir;
    ChatServer world;
    std::unique_ptr<ChatClient> client = std::make_unique<ChatClient>(world, dir.path());
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    // Each bar made by barMaker(), oldest first, so back() is the bar of the latest opening.
    std::vector<std::shared_ptr<RecordingInputBar>> bars;
    std::shared_ptr<MessageRoutes> routes = std::make_shared<MessageRoutes>();
    ScopedService<MessageRoutes> routesScope{routes};
    // The detail and member pages the room asked for, logged as "detail:" with the message's guid
    // or "member:" with the id, in place of opening them.
    QStringList opened;

    // Optional because the registration needs the client's chat and is made in SetUp, not with the
    // fixture.
    std::optional<ScopedService<ChatController>> chatScope;

    void SetUp() override {
        // The deleter does nothing: the client owns the chat, and a second owner would delete it
        // twice.
        chatScope.emplace(std::shared_ptr<ChatController>(client->chat.get(), [](ChatController*) {}));
        client->loadRooms();
        routes->chargeDetail = [this](const ChatMessageItem& m) { opened << QStringLiteral("detail:") + m.guid(); };
        routes->memberView = [this](qint64 id) { opened << QStringLiteral("member:%1").arg(id); };
    }
    // Adds count texts from Bob to the home ledger and syncs them to the client. Call it before
    // making the page if the page should open with them.
    void seedTexts(int count) {
        world.server.edit([&](qbtest::ServerState& s) {
            for (int i = 0; i < count; ++i) {
                // Times rise by about a second and all lie in the past: with a count of 12, "msg
                // 0" is 12 seconds old and "msg 11" one second, so the highest number is the
                // newest message.
                s.addText(world.home, world.bobMember, "msg " + std::to_string(i),
                          QDateTime::currentDateTimeUtc().addSecs(i - count));
            }
        });
        EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    }
    // Makes a shown page with a recording bar, owned by the caller. A ledger that is not in the
    // room list still gives a page, but no bar is added to bars. Passing "group" as from makes a
    // bar saved as working reopen idle.
    std::unique_ptr<ChatRoomPage> makePage(qint64 familyId, std::optional<QString> from = std::nullopt,
                                           QSize size = QSize(480, 800)) {
        auto page = std::make_unique<ChatRoomPage>(registryContext(), familyId, from);
        // The maker has to be set before openFamily(), which is where the room asks for its bar.
        page->setInputBarMaker(barMaker());
        page->openFamily(familyId, true);
        page->resize(size);
        page->show();
        // Lets the events queued by opening, resizing and showing run, so that callers measure a
        // settled page.
        flushEvents();
        return page;
    }
    // The room as its route opens it, with the application's own input bar.
    std::unique_ptr<ChatRoomPage> makePageWithOwnBar(QSize size = QSize(480, 800)) {
        auto page = std::make_unique<ChatRoomPage>(registryContext(), world.home, std::nullopt);
        page->setInputBarMaker(roomBars());
        page->openFamily(world.home, true);
        page->resize(size);
        page->show();
        flushEvents();
        return page;
    }
    // The first row above the bottom spacer that is a charge; the row count when there is none.
    static int firstChargeRow(const ChatRoomPage& page) {
        int row = 1;
        // The row count is tested first, so messageAt() is never asked for a row past the end. A
        // spacer and three texts make four rows and the result is 4, which callers must check
        // against rowCount() before using it.
        while (row < page.listView()->rowCount() && page.listView()->messageAt(row)->messageType() != ChatMessageType::charge) {
            ++row;
        }
        return row;
    }
    // Null for a page made with barMaker(), whose bar is a plain empty widget.
    static ChatInputBar* ownBar(const ChatRoomPage& page) { return page.inputBarSlot()->findChild<ChatInputBar*>(); }
    // Runs the event loop until the page's pictures have arrived: the list's (the background and the
    // rows' icons, asked for by drawing it) and the picture views of the bar and its panel.
    static bool picturesOf(ChatRoomPage& page) {
        // repaint() draws before it returns, so the list has asked for its pictures when the wait
        // starts; an update() would only queue the drawing. Qt skips the repaint of a hidden
        // widget, so the page must be shown.
        page.listView()->viewport()->repaint();
        return picturesArrived(&page, [&page] { return page.listView()->images().loading(); });
    }
    // Fetches the home ledger's category tree and puts it straight into the client's room data. A
    // failed fetch ends this helper only, not the calling test.
    void loadCategories() {
        const auto categories = runTask(ChargeCategoryApi().getFamilyCategories(world.home));
        ASSERT_TRUE(categories.status() && categories.data());
        client->chat->roomData().find(world.home)->setCategories(
            ChargeResponseCategoryList([&](ChargeResponseCategoryListBuilder& b) { b.list() = *categories.data(); }));
    }
    // The rows the list shows whole, placed where the page's picture holds them.
    static RowLook shownRows(Look& look, ChatRoomPage& page) {
        RowLook rows(look, 1);
        ChatMessageListView* list = page.listView();
        // Row rectangles are relative to the viewport while the picture is of the whole page, so
        // each row is shifted by the viewport's origin: with the viewport at y 90, a row at 20 is
        // looked for at 110.
        const QPoint viewport = list->viewport()->mapTo(&page, QPoint());
        for (int i = 0; i < list->rowCount(); ++i) {
            const QRectF rect = list->rowRect(i);
            // A row cut off at either edge is left out, since its picture would be incomplete: one
            // with its top at -5 is skipped.
            if (rect.top() >= 0 && rect.bottom() <= list->viewport()->height()) {
                rows.add(list->rowLayout(i), rect.topLeft() + viewport);
            }
        }
        return rows;
    }
    // What every picture of the room shows: the ledger's name and member count over its totals, the
    // "more" dots, the list on the room's ground and the input bar at the bottom.
    void showsTheRoomsFrame(Look& look, ChatRoomPage& page) {
        // Index into the colour pairs, which hold the light colour first and the dark one second.
        const int theme = look.dark() ? 1 : 0;
        const QColor black11[] = {QColor(0x111111), QColor(0xCECECE)};
        if (const QWidget* title = look.showsText(QStringLiteral("我们家"))) {
            look.hasColourAt(inkIn(look.picture(), QRect(title->mapTo(&page, QPoint()), title->size())),
                             black11[theme], 40);
        }
        look.showsText(QStringLiteral("(2)"));
        const RoomMoreButton* more = nullptr;
        for (const QWidget* widget : page.findChildren<QWidget*>()) {
            // Keeps the first match; widgets after it no longer change the pointer.
            more = more != nullptr ? more : dynamic_cast<const RoomMoreButton*>(widget);
        }
        if (more != nullptr && more->isVisible()) {
            const QRect box(more->mapTo(&page, QPoint()), more->size());
            // The button must end within about 20 px of the page's right edge: on a page 480 wide,
            // at x 460 or further right.
            EXPECT_GE(box.right(), page.width() - 20) << look.file().toStdString();
            look.hasColourAt(box.center(), black11[theme], 40);
        } else {
            ADD_FAILURE() << look.file().toStdString() << ": no \"more\" button";
        }
        // The totals under the app bar: expense in green on the left, income in amber on the right.
        if (QWidget* bar = look.showsWidget(QStringLiteral("chatStatisticsBar"))) {
            const QRect box(bar->mapTo(&page, QPoint()), bar->size());
            EXPECT_GE(box.top(), page.findChild<QLabel*>(QStringLiteral("chatRoomTitle"))->mapTo(&page, QPoint()).y())
                << look.file().toStdString();
            // Each half is searched for its own colour, so totals that changed places would fail.
            look.hasColourIn(QRect(box.left(), box.top(), box.width() / 2, box.height()), QColor(0x1BD689), 30);
            look.hasColourIn(QRect(box.center().x(), box.top(), box.width() / 2, box.height()), QColor(0xFFC352),
                             30);
        }
        // A ledger in another zone than the device's: the warning in blue on a 24 px strip under the
        // totals.
        const RoomTimeZoneStrip* strip = page.timeZoneStrip();
        ChatMessageListView* list = page.listView();
        // The expectation comes from the room's data, so the same check covers ledgers with and
        // without the warning.
        const bool zoneDiffers = client->chat->roomData().find(world.home)->timeZoneDifferent();
        EXPECT_EQ(strip->isVisible(), zoneDiffers) << look.file().toStdString();
        if (zoneDiffers) {
            EXPECT_EQ(strip->height(), 24) << look.file().toStdString();
            // The last 30 px are left out, so that the ink found belongs to the warning's text and
            // not to the chevron.
            const QRect warning(strip->mapTo(&page, QPoint()), QSize(strip->width() - 30, strip->height()));
            look.hasColourAt(inkIn(look.picture(), warning), look.dark() ? QColor(0x8194A2) : QColor(0x6A7595), 40);
            EXPECT_GE(list->mapTo(&page, QPoint()).y(), warning.bottom()) << look.file().toStdString();
            // On one line, whole where it fits, else cut with an ellipsis before the chevron.
            const QLabel* text = strip->label();
            const QString shown = text->text();
            // Needed for the comparison below: an empty label would equal an empty warning and
            // pass.
            EXPECT_FALSE(strip->warning().isEmpty());
            EXPECT_LE(text->fontMetrics().horizontalAdvance(shown), text->width()) << look.file().toStdString();
            EXPECT_LE(text->geometry().right(), strip->width() - 28) << look.file().toStdString();
            // chopped(1) takes off the ellipsis, and what remains must be the beginning of the
            // full warning: "abc…" fits a warning "abcdef", but not "abxdef".
            EXPECT_TRUE(shown == strip->warning() || (shown.endsWith(QChar(0x2026)) &&
                                                      strip->warning().startsWith(shown.chopped(1))))
                << shown.toStdString();
        }
        // Sampled 3 px from the left edge at half height, which shows the ground only while no row
        // reaches that far and the ledger has no background picture.
        look.hasColourAt(list->viewport(), QPoint(3, list->viewport()->height() / 2), kRoomGround[theme]);
        if (QWidget* slot = look.showsWidget(QStringLiteral("chatInputBarSlot"))) {
            // The slot's lower edge must meet the page's: a slot 60 tall at y 740 ends at 800 on a
            // page 800 high.
            EXPECT_EQ(slot->mapTo(&page, QPoint(0, slot->height())).y(), page.height()) << look.file().toStdString();
            // A slot of no height lying on the bottom edge would pass the check above.
            EXPECT_GT(slot->height(), 0) << look.file().toStdString();
        }
    }
    // The room pushed as a page of its own over home, with `bars`.
    ChatRoomPage* pushRoom(StackWindow& window, ChatRoomInputBars bars) {
        ChatRoomPage* page = nullptr;
        window.stack()->push(new PageRoute(
            RouteKind::page, QStringLiteral("/chatroom"), {},
            [&]() -> QWidget* {
                page = new ChatRoomPage(registryContext(), world.home, std::nullopt);
                page->setInputBarMaker(std::move(bars));
                page->openFamily(world.home, true);
                return page;
            },
            false));
        flushEvents();
        return page;
    }
    // The maker captures the fixture, so a page that holds it must not outlive the test.
    ChatRoomInputBars barMaker() {
        return ChatRoomInputBars{[this](qint64 familyId, std::optional<ChatInputStateData> saved, const ChatRoomViewConfig&,
                                        ChatRoomInputHandlers handlers) {
            auto bar = std::make_shared<RecordingInputBar>(familyId, std::move(saved), std::move(handlers));
            // Stored before it is handed over, so the test and the page share one bar and the test
            // can set its state or read its calls at any time.
            bars.push_back(bar);
            return ChatRoomInputBar{bar, new QWidget};
        }};
    }
};

}  // namespace chat_room_page_test
