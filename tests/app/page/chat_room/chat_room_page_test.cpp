// The chat room screen against the loopback server: opening a ledger, the jumper, the input bar's
// life per ledger, the submit paths, closing, and the message menu's actions.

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

using namespace chat_test;

namespace {

// The input bars as the route table makes them, with the services the running test planted.
ChatRoomInputBars roomBars() {
    static AppContext services;
    services = registryContext();
    return makeRoomInputBars(services);
}

// The room's colours, light and dark.
const QColor kRoomGround[] = {QColor(0xEDEDED), QColor(0x111111)};
const QColor kRoomBlack06[] = {QColor(0x061C00), QColor(0xD5D5D5)};
const QColor kRoomGray5A[] = {QColor(0x5A5A5A), QColor(0x888888)};
const QColor kRoomGray99[] = {QColor(0x999999), QColor(0x666666)};

// An input bar controller that records what the room asked of it.
class RecordingInputBar : public ChatInputPort {
public:
    explicit RecordingInputBar(qint64 familyId, std::optional<ChatInputStateData> saved, ChatRoomInputHandlers handlers)
        : familyId(familyId), saved(std::move(saved)), handlers(std::move(handlers)) {}

    std::optional<ChatInputStateData> inputStateData() const override { return state; }
    void setIdle() override {
        calls << QStringLiteral("idle");
        if (state) {
            state = state->rebuild([](ChatInputStateDataBuilder& b) { b.inputBarKind() = ChatInputBarKind::idle; });
        }
    }
    void setCharge(std::optional<ChatMessageChargeItem> charge) override {
        calls << (charge ? QStringLiteral("charge:%1").arg(charge->chargeMoney().toFixed(2)) : QStringLiteral("charge"));
    }
    void setEditText(const QString& text) override { calls << QStringLiteral("edit:") + text; }
    void stopRoomScrolling() override { calls << QStringLiteral("stop"); }
    bool isSubmitting() const override { return false; }
    void dispose() override { disposed = true; }

    qint64 familyId;
    std::optional<ChatInputStateData> saved;
    ChatRoomInputHandlers handlers;
    std::optional<ChatInputStateData> state;
    QStringList calls;
    bool disposed = false;
};

ChatInputStateData roomInputState(ChatInputBarKind kind, const QString& text) {
    return ChatInputStateData::fromMap({{"inputBarKind", enumName(kind).toStdString()},
                                        {"inputBarIdleKind", "text"},
                                        {"inputBarWorkingKind", "text"},
                                        {"chargeKind", "expense"},
                                        {"chargeActiveOptions", nlohmann::ordered_json::array()},
                                        {"ChargeTimeKind", "now"},
                                        {"chargeMembers", nlohmann::ordered_json::array()},
                                        {"inputText", text.toStdString()}});
}

// A parser that reads "记账午餐35" as an expense of 35.
class LunchParser : public ChatChargeParser {
public:
    std::optional<ChatMessageChargeItem> parseCharge(const QString& text, bool, const TextToChargeInputs&) override {
        if (!text.startsWith(QStringLiteral("记账"))) {
            return std::nullopt;
        }
        return testCharge(3500);
    }
};

class MemoryClipboard : public SystemClipboard {
public:
    void setText(const QString& value) override { text_ = value; }
    QString text() const override { return text_; }
    QString text_;
};

struct ChatRoomPageTest : ::testing::Test {
    void TearDown() override { chatScope.reset(); }

    QTemporaryDir dir;
    ChatServer world;
    std::unique_ptr<ChatClient> client = std::make_unique<ChatClient>(world, dir.path());
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    std::vector<std::shared_ptr<RecordingInputBar>> bars;
    std::shared_ptr<MessageRoutes> routes = std::make_shared<MessageRoutes>();
    ScopedService<MessageRoutes> routesScope{routes};
    QStringList opened;

    std::optional<ScopedService<ChatController>> chatScope;

    void SetUp() override {
        chatScope.emplace(std::shared_ptr<ChatController>(client->chat.get(), [](ChatController*) {}));
        client->loadRooms();
        routes->chargeDetail = [this](const ChatMessageItem& m) { opened << QStringLiteral("detail:") + m.guid(); };
        routes->memberView = [this](qint64 id) { opened << QStringLiteral("member:%1").arg(id); };
    }
    void seedTexts(int count) {
        world.server.edit([&](qbtest::ServerState& s) {
            for (int i = 0; i < count; ++i) {
                s.addText(world.home, world.bobMember, "msg " + std::to_string(i),
                          QDateTime::currentDateTimeUtc().addSecs(i - count));
            }
        });
        EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    }
    std::unique_ptr<ChatRoomPage> makePage(qint64 familyId, std::optional<QString> from = std::nullopt,
                                           QSize size = QSize(480, 800)) {
        auto page = std::make_unique<ChatRoomPage>(registryContext(), familyId, from);
        page->setInputBarMaker(barMaker());
        page->openFamily(familyId, true);
        page->resize(size);
        page->show();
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
        while (row < page.listView()->rowCount() && page.listView()->messageAt(row)->messageType() != ChatMessageType::charge) {
            ++row;
        }
        return row;
    }
    static ChatInputBar* ownBar(const ChatRoomPage& page) { return page.inputBarSlot()->findChild<ChatInputBar*>(); }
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
        const QPoint viewport = list->viewport()->mapTo(&page, QPoint());
        for (int i = 0; i < list->rowCount(); ++i) {
            const QRectF rect = list->rowRect(i);
            if (rect.top() >= 0 && rect.bottom() <= list->viewport()->height()) {
                rows.add(list->rowLayout(i), rect.topLeft() + viewport);
            }
        }
        return rows;
    }
    // What every picture of the room shows: the ledger's name and member count over its totals, the
    // "more" dots, the list on the room's ground and the input bar at the bottom.
    void showsTheRoomsFrame(Look& look, ChatRoomPage& page) {
        const int theme = look.dark() ? 1 : 0;
        const QColor black11[] = {QColor(0x111111), QColor(0xCECECE)};
        if (const QWidget* title = look.showsText(QStringLiteral("我们家"))) {
            look.hasColourAt(inkIn(look.picture(), QRect(title->mapTo(&page, QPoint()), title->size())),
                             black11[theme], 40);
        }
        look.showsText(QStringLiteral("(2)"));
        const RoomMoreButton* more = nullptr;
        for (const QWidget* widget : page.findChildren<QWidget*>()) {
            more = more != nullptr ? more : dynamic_cast<const RoomMoreButton*>(widget);
        }
        if (more != nullptr && more->isVisible()) {
            const QRect box(more->mapTo(&page, QPoint()), more->size());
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
            look.hasColourIn(QRect(box.left(), box.top(), box.width() / 2, box.height()), QColor(0x1BD689), 30);
            look.hasColourIn(QRect(box.center().x(), box.top(), box.width() / 2, box.height()), QColor(0xFFC352),
                             30);
        }
        // A ledger in another zone than the device's: the warning in blue on a 24 px strip under the
        // totals.
        const RoomTimeZoneStrip* strip = page.timeZoneStrip();
        ChatMessageListView* list = page.listView();
        const bool zoneDiffers = client->chat->roomData().find(world.home)->timeZoneDifferent();
        EXPECT_EQ(strip->isVisible(), zoneDiffers) << look.file().toStdString();
        if (zoneDiffers) {
            EXPECT_EQ(strip->height(), 24) << look.file().toStdString();
            const QRect warning(strip->mapTo(&page, QPoint()), QSize(strip->width() - 30, strip->height()));
            look.hasColourAt(inkIn(look.picture(), warning), look.dark() ? QColor(0x8194A2) : QColor(0x6A7595), 40);
            EXPECT_GE(list->mapTo(&page, QPoint()).y(), warning.bottom()) << look.file().toStdString();
            // On one line, whole where it fits, else cut with an ellipsis before the chevron.
            const QLabel* text = strip->label();
            const QString shown = text->text();
            EXPECT_FALSE(strip->warning().isEmpty());
            EXPECT_LE(text->fontMetrics().horizontalAdvance(shown), text->width()) << look.file().toStdString();
            EXPECT_LE(text->geometry().right(), strip->width() - 28) << look.file().toStdString();
            EXPECT_TRUE(shown == strip->warning() || (shown.endsWith(QChar(0x2026)) &&
                                                      strip->warning().startsWith(shown.chopped(1))))
                << shown.toStdString();
        }
        look.hasColourAt(list->viewport(), QPoint(3, list->viewport()->height() / 2), kRoomGround[theme]);
        if (QWidget* slot = look.showsWidget(QStringLiteral("chatInputBarSlot"))) {
            EXPECT_EQ(slot->mapTo(&page, QPoint(0, slot->height())).y(), page.height()) << look.file().toStdString();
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
    ChatRoomInputBars barMaker() {
        return ChatRoomInputBars{[this](qint64 familyId, std::optional<ChatInputStateData> saved, const ChatRoomViewConfig&,
                                        ChatRoomInputHandlers handlers) {
            auto bar = std::make_shared<RecordingInputBar>(familyId, std::move(saved), std::move(handlers));
            bars.push_back(bar);
            return ChatRoomInputBar{bar, new QWidget};
        }};
    }
};

}  // namespace

TEST_F(ChatRoomPageTest, OpensTheLedgerWithItsRowsAndTheJumperAboveTenNewMessages) {
    seedTexts(12);
    const auto room = client->chat->roomData().find(world.home);
    room->setCounter(room->counter().rebuild([](ChatRoomCounterBuilder& b) { b.newMsgCount() = 11; }));
    auto page = makePage(world.home);
    ASSERT_NE(page->roomController(), nullptr);
    // The spacer, twelve texts and the unread marker.
    EXPECT_EQ(page->listView()->rowCount(), 14);
    EXPECT_TRUE(page->showFloatJumper());
    // "11条新消息", the same in both languages.
    EXPECT_EQ(page->jumperText(), QStringLiteral("11条新消息"));
    {
        RoomLanguage english(QStringLiteral("en"));
        EXPECT_EQ(page->jumperText(), QStringLiteral("11条新消息"));
    }
    EXPECT_TRUE(page->jumper()->isVisible());
    EXPECT_EQ(page->titleText(), QStringLiteral("我们家(2)"));
    // Only the rows in view and a screen around them are laid out.
    EXPECT_GT(page->listView()->laidOutRows(), 0);
    EXPECT_LE(page->listView()->laidOutRows(), 14);

    page.reset();
    room->setCounter(room->counter().rebuild([](ChatRoomCounterBuilder& b) { b.newMsgCount() = 10; }));
    page = makePage(world.home);
    EXPECT_FALSE(page->showFloatJumper());
    EXPECT_EQ(page->jumperText(), QString());
}

// The jumper goes once the new messages were on screen: scrolled up to the unread marker, or all
// of them in view with the list at its newest end.
TEST_F(ChatRoomPageTest, TheJumperGoesOnceTheNewMessagesWereOnScreen) {
    seedTexts(40);
    const auto list = ServiceRegistry::instance().find<ChatRoomDataManager>()->find(world.home)->messages();
    ASSERT_GE(list->length(), 12);
    const qint64 lastRead = *(*list)[list->length() - 12].msgId();
    const qint64 newest = *list->last().msgId();
    const auto room = client->chat->roomData().find(world.home);
    const auto unread = [&](int count) {
        room->setCounter(room->counter().rebuild([&](ChatRoomCounterBuilder& b) {
            b.newMsgCount() = count;
            b.readMsgId() = lastRead;
            b.maxMsgId() = newest;
        }));
    };
    // A short list shows the newest few: the jumper stays until the marker comes into view.
    unread(11);
    auto page = makePage(world.home, std::nullopt, QSize(480, 420));
    ASSERT_TRUE(page->showFloatJumper());
    EXPECT_TRUE(page->jumper()->isVisible());
    page->listView()->setPixels(page->listView()->maxPixels());
    flushEvents();
    EXPECT_FALSE(page->showFloatJumper());
    EXPECT_FALSE(page->jumper()->isVisible());

    // A list tall enough for the eleven new messages and the marker: nothing to jump to.
    page.reset();
    unread(11);
    page = makePage(world.home, std::nullopt, QSize(480, 2400));
    EXPECT_FALSE(page->showFloatJumper());
    EXPECT_FALSE(page->jumper()->isVisible());
}

TEST_F(ChatRoomPageTest, ALedgerOutsideTheRoomListShowsOnlyTheSpacer) {
    auto page = makePage(999);
    EXPECT_EQ(page->roomController(), nullptr);
    EXPECT_EQ(page->inputBarController(), nullptr);
    EXPECT_EQ(page->listView()->rowCount(), 1);
    EXPECT_TRUE(bars.empty());
}

// The room with the application's own input bar, as the route opens it.
TEST_F(ChatRoomPageTest, TheChargeButtonOfTheRoomsOwnBarOpensThePanelAndItStaysOpen) {
    seedTexts(30);
    loadCategories();
    auto page = makePageWithOwnBar();
    auto* bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->chargeButton()->isVisible());
    const int listHeight = page->listView()->height();

    QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
    // Longer than any delayed action of the room's scroll tracker.
    spinMs(3 * ChatRoomScrollTracker::kActionDelayMs);
    flushEvents();
    EXPECT_EQ(bar->controller().inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    EXPECT_FALSE(page->inputBarController()->inputBarIdle());
    ASSERT_TRUE(bar->panel()->isVisible());
    EXPECT_GE(bar->panel()->height(), bar->panel()->minimumSizeHint().height());
    EXPECT_GT(bar->panel()->height(), 150);
    EXPECT_LT(page->listView()->height(), listHeight);
    EXPECT_EQ(bar->panel()->mapTo(page.get(), QPoint(0, bar->panel()->height())).y(), page->height());

    // Typed on the keypad and sent with Enter, the charge shows as the newest card.
    QApplication::setActiveWindow(page.get());
    bar->panel()->calculator()->setFocus();
    const int rows = page->listView()->rowCount();
    QTest::keyClicks(bar->panel()->calculator(), QStringLiteral("12.5"));
    QTest::keyClick(bar->panel()->calculator(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->listView()->rowCount() > rows; }));
    const ChatMessageItem* newest = page->listView()->messageAt(1);  // the row above the bottom spacer
    ASSERT_NE(newest, nullptr);
    ASSERT_TRUE(newest->chargeItem().has_value());
    EXPECT_EQ(newest->chargeItem()->chargeMoney(), Money::fromUnits(1250, 2));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    EXPECT_TRUE(bar->panel()->isVisible());
}

// The click sound of the first tap may meet a failing audio device: it may block (an event loop
// turning inside it), fail, or take the window's activation for a moment. None of it may reach the
// panel the tap opens.
TEST_F(ChatRoomPageTest, AFailingClickSoundCannotCloseThePanelItsTapOpens) {
    seedTexts(30);
    loadCategories();
    enum class Failure { blocks, stealsTheWindow, throws };
    for (const Failure failure : {Failure::blocks, Failure::stealsTheWindow, Failure::throws}) {
        int played = 0;
        ScopedService<VibrationUtil::Player> sound{std::make_shared<VibrationUtil::Player>(
            VibrationUtil::Player{[&](VibrationUtil::Feedback feedback) {
                if (feedback != VibrationUtil::Feedback::clickSound) {
                    return;
                }
                ++played;
                switch (failure) {
                case Failure::blocks: {
                    QEventLoop wait;
                    QTimer::singleShot(150, &wait, &QEventLoop::quit);
                    wait.exec();
                    break;
                }
                case Failure::stealsTheWindow: {
                    auto* other = new QWidget(nullptr, Qt::Tool);
                    other->resize(50, 50);
                    other->show();
                    QApplication::setActiveWindow(other);
                    QCoreApplication::processEvents();
                    other->deleteLater();
                    break;
                }
                case Failure::throws:
                    throw std::runtime_error("audio device failed");
                }
            }})};
        auto page = makePageWithOwnBar();
        QApplication::setActiveWindow(page.get());
        auto* bar = ownBar(*page);
        ASSERT_NE(bar, nullptr);
        // The text field held the keys before the tap.
        bar->textField()->setFocus();
        flushEvents();
        QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
        spinMs(3 * ChatRoomScrollTracker::kActionDelayMs + 200);
        flushEvents();
        QApplication::setActiveWindow(page.get());
        flushEvents();
        EXPECT_EQ(played, 1) << int(failure);
        EXPECT_EQ(bar->controller().inputBarWorkingKind(), ChatInputBarWorkingKind::charge) << int(failure);
        EXPECT_TRUE(bar->panel()->isVisible()) << int(failure);
    }
}

// The card and the selected grid cell tint a category's picture white over the kind's colour: the
// server's pictures must be a glyph on a clear ground, else all that shows is a white disc.
TEST(ChatRoomCategoryPictures, TheServersCategoryPicturesAreGlyphsOnAClearGround) {
    int checked = 0;
    for (const qbtest::CategoryRecord& category : qbtest::ServerCatalogue::systemCategories()) {
        if (category.iconId <= 0 || checked == 5) {
            continue;
        }
        ++checked;
        const std::string svg = qbtest::ServerCatalogue::staticPicture(qbtest::ServerCatalogue::iconPath(category.iconId));
        const QImage picture = QImage::fromData(QByteArray::fromStdString(svg), "SVG")
                                   .scaled(96, 96).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(picture.isNull()) << category.key;
        // Share of opaque pixels within the round the client draws behind the picture.
        int inside = 0;
        int opaque = 0;
        for (int y = 0; y < 96; ++y) {
            for (int x = 0; x < 96; ++x) {
                if ((x - 48) * (x - 48) + (y - 48) * (y - 48) <= 40 * 40) {
                    ++inside;
                    opaque += qAlpha(picture.pixel(x, y)) > 128 ? 1 : 0;
                }
            }
        }
        EXPECT_GT(opaque, inside / 20) << category.key;
        EXPECT_LT(opaque, inside / 2) << category.key;
    }
    EXPECT_EQ(checked, 5);
}

TEST_F(ChatRoomPageTest, AWheelPullPastTheNewestMessageOpensThePanelOfTheRoomsOwnBarAndItStaysOpen) {
    seedTexts(30);
    auto page = makePageWithOwnBar();
    auto* bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    spinMs(3 * ChatRoomScrollTracker::kGestureGapMs);
    // Turning the wheel towards the newest end at the newest end pulls past it.
    QWidget* viewport = page->listView()->viewport();
    const QPoint centre = viewport->rect().center();
    for (int i = 0; i < 3; ++i) {
        QWheelEvent wheel(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, -30), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
    }
    // The pull rests and the list springs back; the panel stays.
    spinMs(2000);
    flushEvents();
    EXPECT_EQ(bar->controller().inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    EXPECT_TRUE(bar->panel()->isVisible());
}

TEST_F(ChatRoomPageTest, AnotherLedgerGetsANewBarAndTheReplacedOneIsDisposedAndKeepsItsReports) {
    qint64 trip = 0;
    world.server.edit([&](qbtest::ServerState& s) { trip = s.addLedger("Road trip", "USD", world.alice, "Alice"); });
    client->loadRooms();
    auto page = makePage(world.home, QStringLiteral("group"));
    ASSERT_EQ(bars.size(), 1U);
    EXPECT_TRUE(page->openFamily(world.home));  // the same ledger: nothing new
    EXPECT_EQ(bars.size(), 1U);

    ASSERT_TRUE(page->openFamily(trip));
    ASSERT_EQ(bars.size(), 2U);
    EXPECT_TRUE(bars[0]->disposed);
    EXPECT_FALSE(bars[1]->disposed);
    EXPECT_EQ(bars[1]->familyId, trip);
    EXPECT_EQ(page->inputBarController(), bars[1]);

    // Each bar has its own ledger's room controller: a late report of the first is that ledger's,
    // never the one open now.
    ASSERT_EQ(bars[0]->handlers.room->familyId(), world.home);
    EXPECT_EQ(bars[1]->handlers.room->familyId(), trip);
    bars[0]->handlers.room->room()->setInputStateData(roomInputState(ChatInputBarKind::idle, QStringLiteral("for home")));
    EXPECT_EQ(client->chat->roomData().find(world.home)->inputStateData()->inputText(), QStringLiteral("for home"));
    EXPECT_FALSE(client->chat->roomData().find(trip)->inputStateData().has_value());
}

TEST_F(ChatRoomPageTest, TheChatBackgroundIsAWebPictureOrAnAssetNeverALocalFile) {
    const auto room = client->chat->roomData().find(world.home);
    for (const auto& [stored, shown] : {std::pair{"https://127.0.0.1:9/bg.png", "https://127.0.0.1:9/bg.png"},
                                        {"assets/images/account_bg.png", "assets/images/account_bg.png"},
                                        {"/home/user/.ssh/id_rsa", ""},
                                        {"file:///etc/passwd", ""}}) {
        room->setChatBackground(QString::fromLatin1(stored));
        auto page = makePage(world.home);
        EXPECT_EQ(page->listView()->backgroundImage(), QString::fromLatin1(shown)) << stored;
    }
}

TEST_F(ChatRoomPageTest, ABackgroundChosenForTheLedgerIsDrawnBehindTheMessagesOfTheOpenRoom) {
    ScopedService<CommonController> common{std::make_shared<CommonController>()};
    ScopedService<FamilyController> families{std::make_shared<FamilyController>(registryFamilyServices())};
    auto page = makePage(world.home);
    // A corner of the list that no row covers.
    const auto corner = [&] { return page->listView()->viewport()->grab().toImage().pixelColor(3, 3); };
    const QColor plain = corner();
    const QColor picture(30, 120, 200);  // the colour of the picked picture
    ASSERT_NE(plain, picture);
    const auto drawnWithin = [&](const QColor& wanted) {
        for (int round = 0; round < 200 && corner() != wanted; ++round) {
            QTest::qWait(10);
        }
        return corner() == wanted;
    };

    const SelectedFile chosen = api_test::pickedFile(QStringLiteral("bg.png"), api_test::pngBytes(60, 60));
    ASSERT_TRUE(runTask(families->changeChatBackground(world.home, chosen)));
    const auto stored = client->chat->roomData().find(world.home)->chatBackground();
    ASSERT_TRUE(stored.has_value());
    EXPECT_TRUE(stored->startsWith(q(world.server.rootUrl()) + QStringLiteral("/files/")));
    // The open room follows at once and draws the picture once it has arrived.
    EXPECT_EQ(page->listView()->backgroundImage(), *stored);
    EXPECT_TRUE(drawnWithin(picture));
    // The next opening of the room shows it too.
    page.reset();
    page = makePage(world.home);
    EXPECT_TRUE(drawnWithin(picture));

    // Cleared, the theme's colour is back.
    EXPECT_TRUE(families->clearChatBackground(world.home));
    EXPECT_TRUE(page->listView()->backgroundImage().isEmpty());
    EXPECT_TRUE(drawnWithin(plain));
}

// A room opened before its category tree arrived names a category as the charge stores it; once the
// tree is in, in the language of the screen (English: the key's word).
TEST_F(ChatRoomPageTest, TheCardsNameCategoriesAsStoredBeforeTheTreeArrivesAndInTheLanguageAfter) {
    LanguageScope english(QStringLiteral("en"));
    ScopedService<FamilyController> families{std::make_shared<FamilyController>(registryFamilyServices())};
    world.server.edit([&](qbtest::ServerState& s) {
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 1250, "expense_food_snacks"));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    auto page = makePage(world.home);
    const int charge = firstChargeRow(*page);
    ASSERT_LT(charge, page->listView()->rowCount());
    ASSERT_NE(page->listView()->rowLayout(charge).findText(QStringLiteral("零食")), nullptr);
    EXPECT_EQ(page->listView()->rowLayout(charge).findText(QStringLiteral("snacks")), nullptr);

    EXPECT_TRUE(runTask(families->getFamilyCategories(world.home, nullptr, true, 0)));
    flushEvents();
    EXPECT_NE(page->listView()->rowLayout(charge).findText(QStringLiteral("snacks")), nullptr);
    EXPECT_EQ(page->listView()->rowLayout(charge).findText(QStringLiteral("零食")), nullptr);
}

// A category renamed while the room is open (the ledger's tree comes again, as after a rename or
// its pushed notice): the cards and the input bar's grid show the new name.
TEST_F(ChatRoomPageTest, ACategoryRenamedWhileTheRoomIsOpenShowsItsNewNameOnTheCardsAndInTheGrid) {
    RoomLanguage chinese(QStringLiteral("zh"));
    ScopedService<FamilyController> families{std::make_shared<FamilyController>(registryFamilyServices())};
    world.server.edit([&](qbtest::ServerState& s) {
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 1250, "expense_food_breakfast"));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    EXPECT_TRUE(runTask(families->getFamilyCategories(world.home, nullptr, true, 0)));
    auto page = makePageWithOwnBar();
    auto* bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
    bar->controller().rebuildData([](ChatInputStateDataBuilder& b) { b.chargeCategoryKey() = QStringLiteral("expense_food_breakfast"); });
    flushEvents();
    const int charge = firstChargeRow(*page);
    ASSERT_LT(charge, page->listView()->rowCount());
    ASSERT_NE(page->listView()->rowLayout(charge).findText(QStringLiteral("早餐")), nullptr);
    const auto gridNames = [&] {
        QStringList names;
        for (CategoryCell* cell : bar->panel()->categoryGrid()->cells()) {
            names << cell->category().categoryName().value_or(QString());
        }
        return names;
    };
    ASSERT_TRUE(gridNames().contains(QStringLiteral("早餐")));

    world.server.edit([&](qbtest::ServerState& s) {
        for (qbtest::CategoryRecord& category : s.ledger(world.home)->categories) {
            if (category.key == "expense_food_breakfast") {
                category.name = "豆浆油条";
            }
        }
    });
    EXPECT_TRUE(runTask(families->getFamilyCategories(world.home, nullptr, true, 0)));
    flushEvents();
    EXPECT_NE(page->listView()->rowLayout(charge).findText(QStringLiteral("豆浆油条")), nullptr);
    EXPECT_EQ(page->listView()->rowLayout(charge).findText(QStringLiteral("早餐")), nullptr);
    EXPECT_TRUE(gridNames().contains(QStringLiteral("豆浆油条")));
    EXPECT_FALSE(gridNames().contains(QStringLiteral("早餐")));
    ASSERT_NE(bar->panel()->categoryGrid()->selectedCell(), nullptr);
    EXPECT_EQ(bar->panel()->categoryGrid()->selectedCell()->category().categoryName(), QStringLiteral("豆浆油条"));
    bar->controller().setIdle();
    page->closeFamily();
}

TEST_F(ChatRoomPageTest, FromTheHomeAWorkingBarReopensIdle) {
    const auto room = client->chat->roomData().find(world.home);
    room->setInputStateData(roomInputState(ChatInputBarKind::working, QStringLiteral("draft")));
    auto grouped = makePage(world.home, QStringLiteral("group"));
    ASSERT_TRUE(bars.back()->saved);
    EXPECT_EQ(bars.back()->saved->inputBarKind(), ChatInputBarKind::idle);
    EXPECT_FALSE(bars.back()->saved->inputBarWorkingKind().has_value());
    EXPECT_EQ(bars.back()->saved->inputText(), QStringLiteral("draft"));
    grouped.reset();
    auto alone = makePage(world.home);
    EXPECT_EQ(bars.back()->saved->inputBarKind(), ChatInputBarKind::working);
}

TEST_F(ChatRoomPageTest, SpeechOpensThePanelForAChargeAndSendsAnythingElseAsText) {
    client->neighbours->parser = std::make_shared<LunchParser>();
    auto page = makePage(world.home);
    EXPECT_FALSE(runTask(page->onSubmitSpeechInput(QString())));
    EXPECT_EQ(client->toasts->texts().back(), QStringLiteral("我没有听到，请再说一次。"));

    const size_t sends = world.server.http().requestsTo("/api/chat/message/send").size();
    EXPECT_TRUE(runTask(page->onSubmitSpeechInput(QStringLiteral("记账午餐35"))));
    EXPECT_EQ(bars.back()->calls.back(), QStringLiteral("charge:35.00"));
    spinMs(50);
    EXPECT_EQ(world.server.http().requestsTo("/api/chat/message/send").size(), sends);

    EXPECT_TRUE(runTask(page->onSubmitSpeechInput(QStringLiteral("你好"))));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    EXPECT_EQ(world.server.http().requestsTo("/api/chat/message/send").size(), sends + 1);
}

// A send that fails is told once by the room, in the words of its reason: the server's refusal of the
// message, the ledger's refusal of the user, or what the lost connection was classified as.
TEST_F(ChatRoomPageTest, AFailedSendIsToldOnceByTheRoomInTheWordsOfItsReason) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        bool queued;
        std::vector<QString> toasts;
    };
    const Case cases[] = {
        {"the server refuses the message",
         [&] { world.server.failWithEnvelope("/chat/message/send", 40000, "金额不正确", 1); }, true,
         {QStringLiteral("[40000]: 金额不正确")}},
        {"the ledger does not list the user", [&] { client->signIn(4242, world.aliceToken); }, false,
         {S::current()->familyNotMemberCannotSend()}},
        // Lost, and lost again as the send went once more at once.
        {"the connection is lost", [&] { world.server.dropConnections("/chat/message/send", 2); }, true,
         {QStringLiteral("当前网络不可用，请检查您的网络")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = makePage(world.home);
        c.arrange();
        client->toasts->shown.clear();
        const size_t sends = world.server.http().requestsTo("/api/chat/message/send").size();
        // As the bar sends: straight to the room controller the page gave it.
        EXPECT_EQ(runTask(bars.back()->handlers.room->doSendMessage(std::nullopt, QStringLiteral("hi"))).has_value(), c.queued);
        if (c.queued) {
            ASSERT_TRUE(waitUntil([&] {
                return world.server.http().requestsTo("/api/chat/message/send").size() > sends &&
                       client->chat->sendQueue().sendingGuids().isEmpty();
            }));
        }
        flushEvents();
        EXPECT_EQ(client->toasts->texts(), c.toasts);
        page->closeFamily();
        page.reset();
        world.server.clearFailures();
        client->signIn(world.alice, world.aliceToken);
    }
}

TEST_F(ChatRoomPageTest, LeavingSavesTheBarOnlyWhileTheLedgerIsActive) {
    auto page = makePage(world.home);
    bars.back()->state = roomInputState(ChatInputBarKind::idle, QStringLiteral("kept"));
    page->closeFamily();
    EXPECT_EQ(client->chat->roomData().find(world.home)->inputStateData()->inputText(), QStringLiteral("kept"));
    EXPECT_FALSE(client->chat->activeFamilyId().has_value());

    bars.back()->state = roomInputState(ChatInputBarKind::idle, QStringLiteral("not kept"));
    page->closeFamily();  // no longer the active ledger
    EXPECT_EQ(client->chat->roomData().find(world.home)->inputStateData()->inputText(), QStringLiteral("kept"));
}

// The wide layout hides the room's back button; Escape on the room pushed as a page of its own still
// closes the ledger as that button does, and the stack goes back.
TEST_F(ChatRoomPageTest, EscapeOnTheRoomAsAPageOfItsOwnClosesTheLedger) {
    StackWindow window(QSize(1280, 720));
    ChatRoomPage* page = pushRoom(window, barMaker());
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(client->chat->activeFamilyId(), std::optional<qint64>(world.home));
    for (const QAbstractButton* back : page->findChildren<QAbstractButton*>(QString::fromLatin1(PageStack::kBackButtonName))) {
        ASSERT_FALSE(back->isVisibleTo(page));
    }

    QTest::keyClick(&window.window(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return window.stack()->top()->path() == QStringLiteral("/home"); }));
    EXPECT_FALSE(client->chat->activeFamilyId().has_value());
}

// The keypad has the keyboard from the moment the panel opens and again after each send, without
// a click on it: keys go where Qt sends a real key (the focused widget). Escape closes the innermost
// open thing first: the panel, and only then the room pushed as a page of its own.
TEST_F(ChatRoomPageTest, TheKeypadTakesTypedKeysAndEscapeClosesThePanelBeforeTheRoom) {
    seedTexts(3);
    loadCategories();
    StackWindow window(QSize(1280, 720));
    ChatRoomPage* page = pushRoom(window, roomBars());
    ASSERT_NE(page, nullptr);
    QApplication::setActiveWindow(&window.window());
    flushEvents();
    // Guarded: a wrong Escape takes the room (and its bar) away.
    const QPointer<ChatInputBar> bar = ownBar(*page);
    ASSERT_NE(bar, nullptr);
    const auto type = [](const QString& keys) {
        for (const QChar key : keys) {
            QTest::keyClick(QApplication::focusWidget(), key.toLatin1());
        }
    };

    QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
    flushEvents();
    ASSERT_TRUE(bar->panel()->isVisible());
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    type(QStringLiteral("12+3"));
    EXPECT_EQ(bar->panel()->calculator()->expression(), QStringLiteral("12+3"));
    const int rows = page->listView()->rowCount();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return page->listView()->rowCount() > rows; }));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    flushEvents();
    EXPECT_EQ(bar->panel()->calculator()->expression(), QString());
    type(QStringLiteral("7"));
    EXPECT_EQ(bar->panel()->calculator()->expression(), QStringLiteral("7"));

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    flushEvents();
    EXPECT_EQ(window.stack()->top()->path(), QStringLiteral("/chatroom"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->panel()->isVisible());
    EXPECT_TRUE(page->inputBarController()->inputBarIdle());
    EXPECT_EQ(client->chat->activeFamilyId(), std::optional<qint64>(world.home));

    QWidget* focus = QApplication::focusWidget();
    QTest::keyClick(focus != nullptr ? focus : &window.window(), Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return window.stack()->top()->path() == QStringLiteral("/home"); }));
}

TEST_F(ChatRoomPageTest, MenuActionsActOnTheServer) {
    RoomLanguage english(QStringLiteral("en"));
    ScopedService<SystemClipboard> clipboard(std::make_shared<MemoryClipboard>());
    auto page = makePage(world.home);
    ASSERT_TRUE(runTask(page->roomController()->doSendMessage(std::nullopt, QStringLiteral("lunch together"))));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    flushEvents();
    ASSERT_EQ(page->listView()->rowCount(), 2);

    page->openMessageMenu(1);
    MessageMenuPanel* panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    QStringList titles;
    for (const auto& item : panel->items()) {
        titles << item.text;
    }
    EXPECT_EQ(titles, QStringList({QStringLiteral("Copy"), QStringLiteral("Delete"), QStringLiteral("Recall"),
                                   QStringLiteral("Charge")}));
    // The release of the press that opened the menu (a long press, or the right button) lands on the
    // panel: it chooses nothing and the menu stays; a click on an item chooses it.
    QTest::mouseRelease(panel, Qt::LeftButton, {}, panel->cellRect(0).center());
    flushEvents();
    ASSERT_EQ(currentMessageMenuPanel(), panel);
    EXPECT_NE(ClipboardUtil::clipboard()->text(), QStringLiteral("lunch together"));
    QTest::mouseClick(panel, Qt::LeftButton, {}, panel->cellRect(0).center());
    EXPECT_TRUE(waitUntil([&] { return ClipboardUtil::clipboard()->text() == QStringLiteral("lunch together"); }));
    ASSERT_TRUE(waitUntil([&] { return currentMessageMenuPanel() == nullptr; }));

    page->openMessageMenu(1);
    ASSERT_NE(currentMessageMenuPanel(), nullptr);
    currentMessageMenuPanel()->choose(OperationEnum::delete_);
    ASSERT_TRUE(waitUntil([&] { return !world.server.http().requestsTo("/api/chat/message/delete").empty(); }));
    ASSERT_TRUE(waitUntil([&] { return page->listView()->rowCount() == 1; }));
    EXPECT_TRUE(world.server.messagesOf(world.home).empty() ||
                world.server.messagesOf(world.home).front().value("status", 1) != 1);
}

// A delete or recall the server refuses keeps the message; the menu tells the server's words in one
// toast, with nothing after it that would hide it.
TEST_F(ChatRoomPageTest, RefusedDeleteAndRecallFromTheMenuAreToldOnce) {
    RoomLanguage english(QStringLiteral("en"));
    auto page = makePage(world.home);
    ASSERT_TRUE(runTask(page->roomController()->doSendMessage(std::nullopt, QStringLiteral("keep me"))));
    ASSERT_TRUE(waitUntil([&] { return client->chat->sendQueue().sendingGuids().isEmpty(); }));
    flushEvents();
    ASSERT_EQ(page->listView()->rowCount(), 2);
    client->toasts->shown.clear();

    const auto choose = [&](OperationEnum action, const char* path) {
        const std::size_t asked = world.server.http().requestsTo(path).size();
        page->openMessageMenu(1);
        ASSERT_NE(currentMessageMenuPanel(), nullptr);
        currentMessageMenuPanel()->choose(action);
        ASSERT_TRUE(waitUntil([&] { return world.server.http().requestsTo(path).size() > asked; }));
        spinMs(100);
        flushEvents();
    };
    world.server.failWithEnvelope("/chat/message/delete", 40000, "refused", 1);
    choose(OperationEnum::delete_, "/api/chat/message/delete");
    EXPECT_EQ(client->toasts->texts(), std::vector<QString>{QStringLiteral("[40000]: refused")});
    EXPECT_EQ(page->listView()->rowCount(), 2);

    client->toasts->shown.clear();
    world.server.failWithEnvelope("/chat/message/recall", 40001, "too late", 1);
    choose(OperationEnum::recall, "/api/chat/message/recall");
    EXPECT_EQ(client->toasts->texts(), std::vector<QString>{QStringLiteral("[40001]: too late")});
    EXPECT_EQ(page->listView()->rowCount(), 2);
}

// The menu panel shows with a 100 ms fade.
TEST_F(ChatRoomPageTest, TheMenuPanelFadesIn) {
    seedTexts(1);
    auto page = makePage(world.home);
    page->openMessageMenu(1);
    MessageMenuPanel* panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    auto* fade = panel->findChild<QPropertyAnimation*>(QStringLiteral("menuPanelFade"));
    ASSERT_NE(fade, nullptr);
    EXPECT_EQ(fade->duration(), 100);
    EXPECT_EQ(fade->propertyName(), QByteArrayLiteral("windowOpacity"));
    EXPECT_TRUE(waitUntil([&] { return panel->windowOpacity() == 1.0; }));
    panel->choose(std::nullopt);
    flushEvents();
}

// The ledger forbids touching other members' items: its manager is offered Delete on another
// member's text, but the delete refuses it as it does for everyone, with the error toast, and asks
// the server nothing.
TEST_F(ChatRoomPageTest, AManagerCannotDeleteAnotherMembersMessageWhereTheLedgerForbidsIt) {
    RoomLanguage english(QStringLiteral("en"));
    world.server.edit([&](qbtest::ServerState& s) {
        qbtest::LedgerRecord* ledger = s.ledger(world.home);
        ledger->forbidMemberEdite = 1;
        for (qbtest::MemberRecord& member : ledger->members) {
            if (member.memId == world.aliceMember) {
                member.manageFlag = 1;
            }
        }
    });
    client->loadRooms();
    seedTexts(1);
    auto page = makePage(world.home);
    ASSERT_TRUE(page->roomController()->room()->userIsAdmin());
    // Bob's text.
    int row = 1;
    const int rows = page->listView()->rowCount();
    while (row < rows && (page->listView()->messageAt(row)->messageType() != ChatMessageType::text ||
                          page->listView()->messageAt(row)->isSender().value_or(false))) {
        ++row;
    }
    ASSERT_LT(row, rows);
    client->toasts->shown.clear();

    page->openMessageMenu(row);
    MessageMenuPanel* panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    QStringList titles;
    for (const auto& item : panel->items()) {
        titles << item.text;
    }
    EXPECT_TRUE(titles.contains(QStringLiteral("Delete"))) << titles.join(u',').toStdString();
    panel->choose(OperationEnum::delete_);
    spinMs(100);
    flushEvents();
    EXPECT_TRUE(world.server.http().requestsTo("/api/chat/message/delete").empty());
    EXPECT_EQ(page->listView()->rowCount(), rows);
    ASSERT_EQ(client->toasts->shown.size(), 1u);
    EXPECT_EQ(client->toasts->shown[0].text, QStringLiteral("不允许您删除本条记账"));
    EXPECT_EQ(client->toasts->shown[0].kind, ToastKind::error);
}

// Opening a room asks the server for its newest messages; a refusal is told by the room, once, and a
// room opened meanwhile elsewhere hears nothing of another room's failure.
TEST_F(ChatRoomPageTest, ARefusedNewestPageOfTheOpenedRoomIsToldOnce) {
    RoomLanguage english(QStringLiteral("en"));
    client->toasts->shown.clear();
    const std::size_t asked = world.server.http().requestsTo("/api/chat/message/list").size();
    world.server.failWithEnvelope("/chat/message/list", 40000, "no page", 1);
    auto page = makePage(world.home);
    ASSERT_NE(page->roomController(), nullptr);
    ASSERT_TRUE(waitUntil([&] { return world.server.http().requestsTo("/api/chat/message/list").size() > asked; }));
    ASSERT_TRUE(waitUntil([&] { return !client->toasts->shown.empty(); }));
    spinMs(100);
    flushEvents();
    EXPECT_EQ(client->toasts->texts(), std::vector<QString>{QStringLiteral("[40000]: no page")});

    client->toasts->shown.clear();
    Q_EMIT client->chat->roomLoadFailed(world.home + 1000, Failure<ChatLoadError>(ChatLoadError::requestFailed));
    EXPECT_TRUE(client->toasts->shown.empty());
}

// A pushed message of a ledger the user does not have is refused by the chat; the home page, above
// whatever screen is open, tells it once per event and only while it lives.
TEST_F(ChatRoomPageTest, TheHomePageTellsARefusedPushedEventOncePerEvent) {
    RoomLanguage english(QStringLiteral("en"));
    const Json payload{{"familyId", 999}, {"senderId", world.bobMember}, {"msgId", 2},
                       {"data", {{"msgId", 2}, {"familyId", 999}, {"guid", "x2"}}}};
    const auto pushRefused = [&] {
        const auto event = SSEBusinessDispatch::decode(
            SSEModel{std::nullopt, QStringLiteral("FAMILY_MESSAGE_NEW"), QString::fromStdString(payload.dump())});
        ASSERT_TRUE(event);
        client->chat->eventHandler().handle(*event);
        flushEvents();
    };
    QTemporaryDir preferences;
    runTask(SharedPreferenceUtils::init(PreferenceOptions{preferences.path(), false}));
    client->toasts->shown.clear();
    auto home = std::make_unique<MyHomePage>(registryContext());
    pushRefused();
    pushRefused();
    // The same text in both languages.
    EXPECT_EQ(client->toasts->texts(), (std::vector<QString>{QStringLiteral("未找到的帐本或成员"),
                                                             QStringLiteral("未找到的帐本或成员")}));
    home.reset();
    pushRefused();
    EXPECT_EQ(client->toasts->texts().size(), 2U);
    SharedPreferenceUtils::close();
}

TEST_F(ChatRoomPageTest, ATapWhileTheBarWorksOnlyIdlesAndTheNextOneViews) {
    world.server.edit([&](qbtest::ServerState& s) {
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 1250, "expense_food"));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    auto page = makePage(world.home);
    const int charge = firstChargeRow(*page);
    ASSERT_LT(charge, page->listView()->rowCount());
    bars.back()->state = roomInputState(ChatInputBarKind::working, QString());
    const QRectF row = page->listView()->rowRect(charge);
    const QPointF centre = page->listView()->rowLayout(charge).content.center() + row.topLeft();
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, centre.toPoint());
    flushEvents();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(bars.back()->calls.back(), QStringLiteral("idle"));
    QTest::mouseClick(page->listView()->viewport(), Qt::LeftButton, {}, centre.toPoint());
    ASSERT_TRUE(waitUntil([&] { return !opened.isEmpty(); }));
    EXPECT_TRUE(opened.front().startsWith(QStringLiteral("detail:")));
}

TEST_F(ChatRoomPageTest, LooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    world.server.edit([&](qbtest::ServerState& s) {
        s.addText(world.home, world.bobMember, "周末去超市买点菜？", now.addSecs(-26 * 3600));
        auto seed = qbtest::ChargeSeed::of(2, 12850, "expense_food", now.addSecs(-25 * 3600),
                                           {world.aliceMember, world.bobMember}, world.aliceMember);
        seed.store = "便利店";
        s.addCharge(world.home, world.aliceMember, seed);
        auto salary = qbtest::ChargeSeed::of(1, 1200000, "income_salary", now.addSecs(-3 * 3600));
        salary.desc = "三月工资";
        s.addCharge(world.home, world.bobMember, salary);
        s.addText(world.home, world.aliceMember, "收到，晚上一起吃饭 Dinner at seven", now.addSecs(-3500));
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 3550, "expense_food", now.addSecs(-600)));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_room"), [&](Look& look) {
        const int theme = look.dark() ? 1 : 0;
        auto page = makePageWithOwnBar(QSize(520, 900));
        flushEvents();
        look.grab(page.get());
        showsTheRoomsFrame(look, *page);
        RowLook rows = shownRows(look, *page);
        // Bob's text on the left under his name, in a white bubble; Alice's own in green.
        rows.showsText(QStringLiteral("Bob"), kRoomGray5A[theme]);
        const int bob = rows.showsText(QStringLiteral("周末去超市买点菜？"), kRoomBlack06[theme]);
        if (bob >= 0) {
            const QRectF bubble = rows.row(bob).content;
            EXPECT_LT(bubble.left(), 520 / 2) << look.file().toStdString();
            rows.hasColourAt(bob, QPointF(bubble.left() + 14, bubble.center().y()), QColor(0xFFFFFF), QColor(0x292929));
        }
        const QString own = QStringLiteral("收到，晚上一起吃饭 Dinner at seven");
        const int alice = rows.showsText(own, QColor(0x061C00));
        if (alice >= 0) {
            const QRectF bubble = rows.row(alice).content;
            EXPECT_NEAR(bubble.right(), 520 - 12 - 38, 0.5) << look.file().toStdString();
            rows.hasColourAt(alice, QPointF(bubble.right() - 14, bubble.center().y()), QColor(0x95EC6A),
                             QColor(0x3EB575));
        }
        // Alice's expense with its shop in a green outline on the right; Bob's salary in amber on the
        // left with its memo and its amount in orange.
        const int expense = rows.showsText(QStringLiteral("便利店"), kRoomBlack06[theme]);
        if (expense >= 0) {
            const QRectF card = rows.row(expense).content;
            EXPECT_GT(card.center().x(), 520 / 2) << look.file().toStdString();
            look.hasColourIn(rows.toPicture(expense, QRectF(card.left(), card.center().y(), 2, 1)), QColor(0x1BD689),
                             20);
            rows.showsText(QStringLiteral("-128.50"), kRoomBlack06[theme]);
        }
        const int income = rows.showsText(QStringLiteral("三月工资"), kRoomGray99[theme]);
        if (income >= 0) {
            const QRectF card = rows.row(income).content;
            EXPECT_LT(card.center().x(), 520 / 2) << look.file().toStdString();
            look.hasColourIn(rows.toPicture(income, QRectF(card.right() - 2, card.center().y(), 2, 1)),
                             QColor(0xFFC352), 20);
            rows.showsText(QStringLiteral("+12,000.00"), theme == 0 ? QColor(0xF6AC20) : QColor(0xFDBD3E));
        }
        page->closeFamily();
    });
    LookGrabs::tearDown();
}

// More than ten new messages: the pill at the right edge, 20 px below the top of the messages.
TEST_F(ChatRoomPageTest, TheJumperLooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    seedTexts(14);
    const auto room = client->chat->roomData().find(world.home);
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_room_jumper"), [&](Look& look) {
        room->setCounter(room->counter().rebuild([](ChatRoomCounterBuilder& b) { b.newMsgCount() = 11; }));
        auto page = makePageWithOwnBar(QSize(480, 560));
        look.grab(page.get());
        showsTheRoomsFrame(look, *page);
        ASSERT_TRUE(page->jumper()->isVisible()) << look.file().toStdString();
        const QRect pill(page->jumper()->mapTo(page.get(), QPoint()), page->jumper()->size());
        const QRect list(page->listView()->mapTo(page.get(), QPoint()), page->listView()->size());
        EXPECT_EQ(pill.top(), list.top() + ChatRoomPage::kJumperTop) << look.file().toStdString();
        EXPECT_EQ(pill.right(), list.right()) << look.file().toStdString();
        EXPECT_EQ(pill.height(), ChatRoomPage::kJumperHeight) << look.file().toStdString();
        look.hasColourAt(QPoint(pill.right() - 3, pill.center().y()), Qt::white);
        look.hasColourAt(inkIn(look.picture(), pill.adjusted(12, 4, -4, -4)),
                         look.dark() ? QColor(0x21C56F) : QColor(0x09B06F), 40);
        EXPECT_EQ(page->jumperText(), QStringLiteral("11条新消息")) << look.file().toStdString();
        page->closeFamily();
    });
    LookGrabs::tearDown();
}

TEST_F(ChatRoomPageTest, WithAChosenBackgroundLooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    ScopedService<CommonController> common{std::make_shared<CommonController>()};
    ScopedService<FamilyController> families{std::make_shared<FamilyController>(registryFamilyServices())};
    const QDateTime now = QDateTime::currentDateTimeUtc();
    world.server.edit([&](qbtest::ServerState& s) {
        s.addText(world.home, world.bobMember, "换了个聊天背景", now.addSecs(-3600));
        s.addText(world.home, world.aliceMember, "Nice background!", now.addSecs(-1800));
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 3550, "expense_food", now.addSecs(-600)));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    QFile artwork(QStringLiteral(QB_BUNDLE_APP_ASSETS "/assets/images/account_bg.png"));
    ASSERT_TRUE(artwork.open(QIODevice::ReadOnly));
    const QByteArray bytes = artwork.readAll();
    const SelectedFile picture = api_test::pickedFile(QStringLiteral("account_bg.png"), bytes);
    ASSERT_TRUE(runTask(families->changeChatBackground(world.home, picture)));
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_room_background"), [&](Look& look) {
        const int theme = look.dark() ? 1 : 0;
        auto page = makePage(world.home);
        page->resize(520, 760);
        spinMs(300);  // the picture arrives from the server
        flushEvents();
        look.grab(page.get());
        // The picture covers the list, centred, behind the rows.
        QWidget* viewport = page->listView()->viewport();
        const QImage covered = QImage::fromData(bytes).scaled(viewport->size(), Qt::KeepAspectRatioByExpanding,
                                                              Qt::SmoothTransformation);
        const QPoint offset((covered.width() - viewport->width()) / 2, (covered.height() - viewport->height()) / 2);
        for (const QPoint at : {QPoint(3, viewport->height() / 4), QPoint(3, viewport->height() / 2)}) {
            look.hasColourAt(viewport, at, covered.pixelColor(at + offset), 30);
        }
        RowLook rows = shownRows(look, *page);
        rows.showsText(QStringLiteral("换了个聊天背景"), kRoomBlack06[theme]);
        rows.showsText(QStringLiteral("Nice background!"), QColor(0x061C00));
        page->closeFamily();
    });
    LookGrabs::tearDown();
}

TEST_F(ChatRoomPageTest, WithThePanelOpenLooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    const QDateTime now = QDateTime::currentDateTimeUtc();
    world.server.edit([&](qbtest::ServerState& s) {
        s.addText(world.home, world.bobMember, "早饭吃什么？", now.addSecs(-3600));
        s.addCharge(world.home, world.bobMember, qbtest::ChargeSeed::of(2, 1250, "expense_food", now.addSecs(-600)));
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    loadCategories();
    LookGrabs::everyLook(QStringLiteral("chat_room"), QStringLiteral("chat_room_panel"), [&](Look& look) {
        const int theme = look.dark() ? 1 : 0;
        auto page = makePageWithOwnBar(QSize(640, 900));
        auto* bar = ownBar(*page);
        ASSERT_NE(bar, nullptr);
        QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
        QTest::keyClick(bar->panel()->calculator(), Qt::Key_Delete);  // the ledger keeps its entry
        QTest::keyClicks(bar->panel()->calculator(), QStringLiteral("12.5+3"));
        EXPECT_EQ(bar->controller().chargeMoney(), Money::fromUnits(1550, 2));
        spinMs(300);  // the category pictures arrive from the server
        flushEvents();
        look.grab(page.get());
        showsTheRoomsFrame(look, *page);
        // The panel stands whole under the list, which keeps the newest messages in view above it.
        ASSERT_TRUE(bar->panel()->isVisible()) << look.file().toStdString();
        const QRect panel(bar->panel()->mapTo(page.get(), QPoint()), bar->panel()->size());
        const QRect list(page->listView()->mapTo(page.get(), QPoint()), page->listView()->size());
        EXPECT_TRUE(page->rect().contains(panel)) << look.file().toStdString();
        EXPECT_LE(list.bottom(), panel.top()) << look.file().toStdString();
        RowLook rows = shownRows(look, *page);
        rows.showsText(QStringLiteral("早饭吃什么？"), kRoomBlack06[theme]);
        rows.showsText(QStringLiteral("-12.50"), kRoomBlack06[theme]);
        bar->controller().setIdle();
        page->closeFamily();
    });
    LookGrabs::tearDown();
}

// Made narrower and wide again, the room lays out every card at the width of its size: one width,
// the one it had before.
TEST_F(ChatRoomPageTest, EveryCardHasTheWidthOfTheRoomsSizeAfterANarrowerOne) {
    const QDateTime now = QDateTime::currentDateTimeUtc();
    world.server.edit([&](qbtest::ServerState& s) {
        for (int i = 0; i < 30; ++i) {
            s.addCharge(world.home, i % 2 == 0 ? world.aliceMember : world.bobMember,
                        qbtest::ChargeSeed::of(2, 1250 + i, "expense_food", now.addSecs(i * 60 - 3600)));
        }
    });
    EXPECT_TRUE(runTask(client->chat->sync().loadAllRoomsMessages()));
    auto page = makePage(world.home, std::nullopt, QSize(1000, 800));
    ChatMessageListView* list = page->listView();
    // The widths of the cards, every row laid out where it is not yet.
    const auto cardWidths = [&] {
        std::set<double> widths;
        for (int index = 1; index < list->rowCount(); ++index) {
            if (list->messageAt(index)->messageType() == ChatMessageType::charge) {
                widths.insert(list->rowLayout(index).content.width());
            }
        }
        return widths;
    };
    const std::set<double> wide = cardWidths();
    ASSERT_EQ(wide.size(), 1u);
    page->resize(560, 800);
    flushEvents();
    const std::set<double> narrow = cardWidths();
    ASSERT_EQ(narrow.size(), 1u);
    EXPECT_LT(*narrow.begin(), *wide.begin());
    page->resize(1000, 800);
    flushEvents();
    EXPECT_EQ(cardWidths(), wide);
}

// The message menu opens below a message in the top 30 % of the room, its nip's tip 7/3 px under
// the message, and above one lower down, the tip 7/3 px over it.
TEST_F(ChatRoomPageTest, TheMenuPanelsNipPointsAtTheMessageFromJustBelowOrAbove) {
    seedTexts(1);
    auto page = makePage(world.home, std::nullopt, QSize(480, 800));
    const auto openedOn = [&](int index) {
        ChatMessageListView* list = page->listView();
        const QRectF row = list->rowRect(index);
        const QRectF content = list->rowLayout(index).content.translated(row.topLeft());
        page->openMessageMenu(index);
        return QRect(list->viewport()->mapToGlobal(content.topLeft().toPoint()), content.size().toSize());
    };
    // One message: at the top of the list.
    QRect message = openedOn(1);
    MessageMenuPanel* panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->position(), ShowMenuPosition::bottom);
    EXPECT_EQ(panel->y(), message.top() + message.height() + 2);
    panel->choose(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return currentMessageMenuPanel() == nullptr; }));

    // Enough messages to fill the room: the newest one at the bottom.
    page.reset();
    seedTexts(30);
    page = makePage(world.home, std::nullopt, QSize(480, 800));
    message = openedOn(1);
    panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->position(), ShowMenuPosition::top);
    EXPECT_EQ(panel->y() + panel->height(), message.top() - 2);
    panel->choose(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return currentMessageMenuPanel() == nullptr; }));
}
