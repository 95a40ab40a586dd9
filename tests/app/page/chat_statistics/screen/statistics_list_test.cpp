// The statistics list against the loopback server: rows grouped by day with the day's sums, the
// placeholders, the menu's rights, the sheet-mode view, and a deletion from the menu that takes
// the row away and puts the charge on the deleted list.

#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"

#include "tests/app/page/chat_statistics/screen/screen_world.h"
#include "app/core/model/chat/chat_room_directory.h"
#include "app/page/chat_room/view/message_menu_panel.h"
#include "app/page/widgets/charge_kind_colors.h"
#include "common/utils/media/image_item.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/support/language_scope.h"
#include "tests/support/look_grabs.h"
#include "tests/support/recording_toast.h"

#include <QGuiApplication>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QTest>
#include <QListView>
#include <QScrollBar>

namespace screen_test {
namespace {

struct ListTest : ScreenWorld {
    // The list at 420 x 600 on screen, its controller's first load taken in.
    static void showLoaded(ChatRoomStatisticsList& list, ChargeOverviewController& controller) {
        list.resize(420, 600);
        list.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
        runTask(controller.loadRemote(true));
        overviewSettle([] { return true; });
    }
    std::vector<std::pair<QString, OperationEnum>> actions;
    ChatRoomStatisticsList::Action recording() {
        return [this](const ChatMessageItem& m, OperationEnum op) { actions.emplace_back(m.guid(), op); };
    }
    // A charge of the home ledger with its members, payer and shop.
    void addSharedCharge(const QDateTime& utc, const char* shop) {
        world.server.edit([&](qbtest::ServerState& s) {
            qbtest::ChargeSeed seed = qbtest::ChargeSeed::of(2, 4200, "expense_food", utc,
                                                             {world.aliceMember, world.bobMember}, world.bobMember);
            seed.store = shop;
            s.addCharge(world.home, world.aliceMember, seed);
            return 0;
        });
    }
    // The first row's charge given pictures, the list shown again.
    static void givePictures(ChargeOverviewController& controller, ChatRoomStatisticsList& list, int count) {
        std::vector<QString> images;
        for (int i = 0; i < count; ++i) {
            images.push_back(QStringLiteral("https://p.test/%1.jpg").arg(i));
        }
        auto charges = *controller.chargeList;
        const ChatMessageChargeItem charge = charges[0].chargeItem()->rebuild(
            [&](ChatMessageChargeItemBuilder& c) { c.chargeImages() = ImmutableList<QString>(images); });
        charges[0] = charges[0].rebuild([&](ChatMessageItemBuilder& b) { b.chargeItem() = charge; });
        controller.chargeList = charges;
        list.reload();
        QApplication::processEvents();
    }
    // A mouse event on the rows, with the left button held from press to release.
    static void mouse(QWidget* rows, QEvent::Type type, QPoint at) {
        QMouseEvent event(type, QPointF(at), QPointF(rows->mapToGlobal(at)),
                          type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rows, &event);
    }
    static void drag(QWidget* rows, QPoint from, QPoint to) {
        mouse(rows, QEvent::MouseButtonPress, from);
        for (int step = 1; step <= 5; ++step) {
            mouse(rows, QEvent::MouseMove, from + (to - from) * step / 5);
        }
        mouse(rows, QEvent::MouseButtonRelease, to);
    }
};

TEST_F(ListTest, RowsGroupByDayWithTheDaysSums) {
    addCharge(2, 1250, utcNoon(2024, 3, 4));   // Monday
    addCharge(1, 50000, utcNoon(2024, 3, 4));
    addCharge(2, 730, QDateTime(QDate(2024, 3, 4), QTime(7, 0), QTimeZone::utc()));
    addCharge(1, 2000, utcNoon(2024, 3, 6));   // income only
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
    EXPECT_EQ(list.shownPage(), 0);  // loading
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(list.shownPage(), 2);
    const StatisticsListModel& rows = *list.model();
    ASSERT_EQ(rows.rowCount(), 4);
    EXPECT_TRUE(rows.isFirstOfDay(0));   // the 6th, newest first
    EXPECT_TRUE(rows.isFirstOfDay(1));   // the 4th
    EXPECT_FALSE(rows.isFirstOfDay(2));
    EXPECT_FALSE(rows.isFirstOfDay(3));
    EXPECT_TRUE(rows.daySums(2).empty());
    EXPECT_EQ(StatisticalListItemCard::daySumsText(rows.daySums(0)), QStringLiteral("收入: 20  支出: 0"));
    EXPECT_EQ(StatisticalListItemCard::daySumsText(rows.daySums(1)), QStringLiteral("收入: 500  支出: 19.80"));
    // Only the first row of a day is tall enough for its header.
    EXPECT_GT(list.card()->headerHeight(1), 0);
    EXPECT_EQ(list.card()->headerHeight(2), 0);
    // The header spreads the day, the income and the expense over the row: the day at the start,
    // the expense at the end, the income with equal space on both sides.
    {
        list.resize(420, 600);
        list.show();
        overviewSettle([] { return true; });
        const ChatRowLayout& header = list.card()->rowLayout(1);
        const QStringList parts = StatisticalListItemCard::daySumsParts(rows.daySums(1));
        ASSERT_EQ(parts.size(), 2);
        const RowPiece* dayPiece = header.findText(StatisticalListItemCard::dayTitle(
            ChatMessageChargeItemExtension::chargeLocalTime(*rows.messageAt(1)->chargeItem())));
        const RowPiece* income = header.findText(parts[0]);
        const RowPiece* expense = header.findText(parts[1]);
        ASSERT_TRUE(dayPiece && income && expense);
        EXPECT_NEAR(dayPiece->rect.left(), 16, 0.5);
        EXPECT_NEAR(expense->rect.right(), list.card()->rowWidth() - 12, 0.5);
        EXPECT_NEAR(income->rect.left() - dayPiece->rect.right(), expense->rect.left() - income->rect.right(), 0.5);
        EXPECT_GT(income->rect.left() - dayPiece->rect.right(), 40);
    }

    const QDateTime monday(QDate(2024, 3, 4), QTime(9, 0));
    const QDateTime tuesday(QDate(2024, 3, 5), QTime(9, 0));
    EXPECT_EQ(StatisticalListItemCard::dayTitle(monday), QStringLiteral("2024-03-04 星期一 第10周"));
    EXPECT_EQ(StatisticalListItemCard::dayTitle(tuesday), QStringLiteral("2024-03-05 星期二"));
    {
        LanguageScope english(QStringLiteral("en"));
        EXPECT_EQ(StatisticalListItemCard::dayTitle(monday), QStringLiteral("2024-03-04 Monday 10 wk"));
    }
}

// A day whose expenses add up below zero (a refund booked as a negative expense) shows that total
// in its header, as every day shows its expense total.
TEST_F(ListTest, ADayHeaderShowsANegativeExpenseTotal) {
    addCharge(2, 1000, utcNoon(2024, 3, 8));
    addCharge(2, -2550, utcNoon(2024, 3, 8).addSecs(3600));
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
    ASSERT_NO_FATAL_FAILURE(showLoaded(list, *controller));
    ASSERT_EQ(list.model()->rowCount(), 2);
    const auto sums = list.model()->daySums(0);
    ASSERT_EQ(sums.count(ChargeKind::expense), 1u);
    EXPECT_EQ(sums.at(ChargeKind::expense), Money::fromUnits(-1550, 2));
    EXPECT_EQ(StatisticalListItemCard::daySumsText(sums), QStringLiteral("支出: -15.50"));
    EXPECT_NE(list.card()->rowLayout(0).findText(QStringLiteral("支出: -15.50")), nullptr);
}

// A list long enough to scroll: every row, day header and sums included, lies left of the scroll
// bar, at any width the list is given.
TEST_F(ListTest, RowsStayWithinTheViewBesideItsScrollBar) {
    for (int day = 1; day <= 12; ++day) {
        addCharge(2, 9875, utcNoon(2024, 3, day));
        addCharge(2, 100, utcNoon(2024, 3, day));
    }
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
    list.resize(420, 600);
    list.show();
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(list.shownPage(), 2);
    for (const int width : {420, 360, 500}) {
        SCOPED_TRACE(width);
        list.resize(width, 600);
        overviewSettle([] { return true; });
        QListView* view = list.view();
        ASSERT_TRUE(view->verticalScrollBar()->isVisible());
        EXPECT_FALSE(view->horizontalScrollBar()->isVisible());
        for (int row = 0; row < list.model()->rowCount(); ++row) {
            const QRect rect = view->visualRect(list.model()->index(row));
            EXPECT_LE(rect.right(), view->viewport()->rect().right()) << row;
        }
    }
}

TEST_F(ListTest, AnEmptyRangeShowsTheEmptyViewAndSheetModeViewsInASheet) {
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {true, false, recording()});
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    EXPECT_EQ(list.shownPage(), 1);

    const QString guid = addCharge(2, 100, utcNoon(2024, 3, 8));
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(list.shownPage(), 2);
    list.onItemAction(*list.model()->messageAt(0), OperationEnum::view);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0], std::make_pair(guid, OperationEnum::viewBottom));
}

// A card opens the room's message menu on a long press and on a right click, beside its charge, with
// the charge entries and their icons; a tap views, and the release of a long press taps nothing.
TEST_F(ListTest, ACardOpensTheMessageMenuOnALongPressAndARightClick) {
    addCharge(2, 300, utcNoon(2024, 3, 3));
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
    ASSERT_NO_FATAL_FAILURE(showLoaded(list, *controller));
    ASSERT_EQ(list.model()->rowCount(), 1);
    QWidget* rows = list.view()->viewport();
    const QRect row = list.view()->visualRect(list.model()->index(0));
    const QPoint at(row.left() + 60, row.bottom() - 20);  // on the charge, below the day header

    const auto expectPanel = [&](const char* how) {
        MessageMenuPanel* panel = currentMessageMenuPanel();
        ASSERT_NE(panel, nullptr) << how;
        QStringList titles;
        for (const PopupMenuItemModel& item : panel->items()) {
            titles << item.text;
            EXPECT_TRUE(item.icon.has_value()) << how;
        }
        EXPECT_EQ(titles, (QStringList{QStringLiteral("复制"), QStringLiteral("编辑"), QStringLiteral("删除")})) << how;
        EXPECT_EQ(panel->findChildren<QWidget*>(QStringLiteral("menuIcon")).size(), 3) << how;
        panel->choose(OperationEnum::copy);
        overviewSettle([] { return currentMessageMenuPanel() == nullptr; });
    };

    QContextMenuEvent rightClick(QContextMenuEvent::Mouse, at, rows->mapToGlobal(at));
    QApplication::sendEvent(rows, &rightClick);
    expectPanel("right click");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions.back().second, OperationEnum::copy);

    QTest::mousePress(rows, Qt::LeftButton, {}, at);
    clock.advance(TapArea::longPressMs);
    QApplication::processEvents();
    expectPanel("long press");
    QTest::mouseRelease(rows, Qt::LeftButton, {}, at);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions.back().second, OperationEnum::copy);

    QTest::mouseClick(rows, Qt::LeftButton, {}, at);
    clock.advance(TapArea::longPressMs);
    QApplication::processEvents();
    EXPECT_EQ(currentMessageMenuPanel(), nullptr);
    ASSERT_EQ(actions.size(), 3u);
    EXPECT_EQ(actions.back().second, OperationEnum::view);
}

// A row is the room's charge card in the list's frame: the category's web icon from the picture
// cache, tinted on its circle; the title with the shop, the members and the payer; the description
// with the creator; the day header in its two sizes; pictures indented below, the row growing for them.
TEST_F(ListTest, ARowIsTheChargeCardWithTheWebCategoryIconAndItsPictures) {
    addSharedCharge(utcNoon(2024, 3, 5), "便利店");
    // The records find the rooms as in the application, and the room has its categories, as it has
    // once opened.
    ScopedService<ChatRoomDirectory> rooms(
        std::shared_ptr<ChatRoomDirectory>(&client->chat->roomData(), [](ChatRoomDirectory*) {}));
    EXPECT_TRUE(runTask(families->getFamilyCategories(world.home, nullptr, true, 0)));
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
    ASSERT_NO_FATAL_FAILURE(showLoaded(list, *controller));
    ASSERT_EQ(list.model()->rowCount(), 1);
    const ChatMessageChargeItem charge = *list.model()->messageAt(0)->chargeItem();

    const ChatRowLayout row = list.card()->rowLayout(0);
    const RowPiece* icon = nullptr;
    int pictures = 0;
    for (const RowPiece& piece : row.pieces) {
        if (piece.kind == RowPiece::Kind::image) {
            ++pictures;
            if (piece.fallback == ChatRoomDirectory::kDefaultCategoryIcon) {
                icon = &piece;
            }
        }
    }
    ASSERT_NE(icon, nullptr);
    const QString iconUrl = ChatMessageChargeItemExtension::getChargeIconUrl(charge, controller->familyId);
    EXPECT_TRUE(iconUrl.startsWith(QStringLiteral("http"))) << iconUrl.toStdString();
    EXPECT_EQ(icon->image, iconUrl);
    EXPECT_TRUE(icon->tint.has_value());
    EXPECT_EQ(icon->rect.size(), QSizeF(24, 24));
    // Category icon, two members, the payer and the creator.
    EXPECT_EQ(pictures, 5);
    EXPECT_NE(row.findText(QStringLiteral("便利店")), nullptr);
    const RowPiece* day = row.findText(StatisticalListItemCard::dayTitle(QDateTime(QDate(2024, 3, 5), QTime(11, 0))));
    const RowPiece* sums = row.findText(StatisticalListItemCard::daySumsParts(list.model()->daySums(0)).back());
    ASSERT_NE(day, nullptr);
    ASSERT_NE(sums, nullptr);
    EXPECT_LT(sums->font.pointSizeF() + sums->font.pixelSize(), day->font.pointSizeF() + day->font.pixelSize());

    // The web icon, once in the cache, is what the circle shows: a square picture fills the circle
    // where the money bag leaves it bare. The server's icon has come and been drawn first, so that
    // it cannot arrive after the square and take its place.
    list.view()->viewport()->repaint();
    overviewSettle([&] { return !list.card()->images().loading(); });
    ASSERT_FALSE(list.card()->images().loading());
    list.view()->viewport()->repaint();
    QImage square(64, 64, QImage::Format_ARGB32);
    square.fill(Qt::red);
    list.card()->images().put(iconUrl, square);
    list.view()->viewport()->repaint();
    const QImage shown = list.view()->viewport()->grab().toImage();
    const QRect rect = list.view()->visualRect(list.model()->index(0));
    const QPoint edge = (icon->rect.center() + QPointF(-10, 3)).toPoint() + rect.topLeft();
    const QColor inked = shown.pixelColor(edge * shown.devicePixelRatio());
    EXPECT_GT(inked.lightness(), 230) << inked.name().toStdString();

    const int plainHeight = rect.height();
    givePictures(*controller, list, 12);
    const ChatRowLayout withPictures = list.card()->rowLayout(0);
    ASSERT_EQ(withPictures.strips.size(), 1u);
    EXPECT_NEAR(withPictures.strips[0].view.left(), 16 + 42, 0.01);
    EXPECT_GE(withPictures.height, plainHeight + 60 + 9);
    EXPECT_EQ(list.view()->visualRect(list.model()->index(0)).height(), int(std::ceil(withPictures.height)));
}

// A press that moves is a drag: it scrolls the rows (or the pictures of a row) and opens nothing,
// wherever it is released; only a tap opens, a tap on a picture the gallery at that picture.
TEST_F(ListTest, ADragScrollsAndOnlyATapOpens) {
    for (int day = 1; day <= 12; ++day) {
        addCharge(2, 100 + day, utcNoon(2024, 3, day));
        addCharge(2, 200 + day, utcNoon(2024, 3, day));
    }
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
    std::vector<int> opened;
    list.setGalleryOpener([&](const ImageItemList& gallery, int index) {
        EXPECT_EQ(gallery.length(), 12);
        opened.push_back(index);
    });
    ASSERT_NO_FATAL_FAILURE(showLoaded(list, *controller));
    ASSERT_EQ(list.model()->rowCount(), 24);
    QWidget* rows = list.view()->viewport();
    QScrollBar* bar = list.view()->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 200);

    // Up over several rows and released on another one: the rows moved with the pointer.
    drag(rows, QPoint(200, 450), QPoint(200, 250));
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(bar->value(), 200);
    drag(rows, QPoint(200, 250), QPoint(200, 350));
    EXPECT_TRUE(actions.empty());
    EXPECT_EQ(bar->value(), 100);
    // A tap opens its own row.
    const QModelIndex tapped = list.view()->indexAt(QPoint(200, 300));
    mouse(rows, QEvent::MouseButtonPress, QPoint(200, 300));
    mouse(rows, QEvent::MouseButtonRelease, QPoint(200, 300));
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].first, list.model()->messageAt(tapped.row())->guid());
    EXPECT_EQ(actions[0].second, OperationEnum::view);

    // The pictures of a row: a drag along them scrolls them, a tap opens the one under it.
    bar->setValue(0);
    givePictures(*controller, list, 12);
    const ChatRowLayout row = list.card()->rowLayout(0);
    ASSERT_EQ(row.strips.size(), 1u);
    const RowStrip strip = row.strips[0];
    ASSERT_GT(strip.maxOffset(), 0);
    const QPoint origin = list.view()->visualRect(list.model()->index(0)).topLeft();
    const QPoint middle = strip.view.center().toPoint() + origin;
    drag(rows, middle, middle - QPoint(120, 0));
    EXPECT_EQ(actions.size(), 1u);
    EXPECT_TRUE(opened.empty());
    EXPECT_DOUBLE_EQ(list.card()->strips().offsets(list.model()->messageAt(0)->guid()).at(0), 120);
    const QPoint firstShown = QPoint(int(strip.view.left()) + 10, int(strip.view.center().y())) + origin;
    mouse(rows, QEvent::MouseButtonPress, firstShown);
    mouse(rows, QEvent::MouseButtonRelease, firstShown);
    EXPECT_EQ(opened, std::vector<int>{2});  // 130 px along the 64-px tiles: the third
    EXPECT_EQ(actions.size(), 1u);
}

TEST_F(ListTest, MenuDeleteRemovesTheRowAndTheDeletedListShowsIt) {
    addCharge(2, 300, utcNoon(2024, 3, 3));
    const QString doomed = addCharge(2, 999, utcNoon(2024, 3, 9));
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {});
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(list.model()->rowCount(), 2);
    const ChatMessageItem message = *list.model()->messageAt(0);
    ASSERT_EQ(message.guid(), doomed);
    QList<OperationEnum> offered;
    for (const PopupMenuItemModel& item : list.menuItems(message)) {
        offered << item.operation;
    }
    EXPECT_EQ(offered, (QList<OperationEnum>{OperationEnum::copy, OperationEnum::edit, OperationEnum::delete_}));

    list.onItemAction(message, OperationEnum::copy);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().contains(QStringLiteral("9.99")));

    list.onItemAction(message, OperationEnum::delete_);
    overviewSettle([&] { return list.model()->rowCount() == 1; });
    ASSERT_EQ(list.model()->rowCount(), 1);
    EXPECT_NE(list.model()->messageAt(0)->guid(), doomed);

    ChargeOverviewController::Options deletedOnly;
    deletedOnly.status = 99;
    auto deleted = make(deletedOnly);
    deleted->rangeType = StatisticsRangeType::all;
    ChatRoomStatisticsList deletedList(deleted.get(), {true, false, {}});
    runTask(deleted->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(deletedList.model()->rowCount(), 1);
    EXPECT_EQ(deletedList.model()->messageAt(0)->guid(), doomed);
}

// A double click on a swiped row's Delete deletes, and its second click reaches no row (the row
// below may slide up under the pointer); a click of its own, later, views.
TEST_F(ListTest, TheSecondClickOfADoubleClickOnASwipeButtonReachesNoRow) {
    addCharge(2, 300, utcNoon(2024, 3, 3));
    addCharge(2, 999, utcNoon(2024, 3, 9));
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
    ASSERT_NO_FATAL_FAILURE(showLoaded(list, *controller));
    ASSERT_EQ(list.model()->rowCount(), 2);
    QWidget* rows = list.view()->viewport();
    const QRect row = list.view()->visualRect(list.model()->index(0));
    drag(rows, QPoint(300, row.bottom() - 20), QPoint(150, row.bottom() - 20));
    ASSERT_EQ(list.card()->swipedRow(), 0);
    const QPoint remove =
        StatisticalListItemCard::swipeButtons(row, list.card()->headerHeight(0)).second.center();
    // A click as the window system delivers it, with its time stamps (ms); a double click sends its
    // second press twice, as a press and as a double click.
    const auto click = [&](quint64 at, bool second) {
        std::vector<std::pair<QEvent::Type, quint64>> events{{QEvent::MouseButtonPress, at}};
        if (second) {
            events.emplace_back(QEvent::MouseButtonDblClick, at);
        }
        events.emplace_back(QEvent::MouseButtonRelease, at + 60);
        for (const auto& [type, time] : events) {
            QMouseEvent event(type, QPointF(remove), QPointF(rows->mapToGlobal(remove)), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
            event.setTimestamp(time);
            QApplication::sendEvent(rows, &event);
        }
    };
    click(10'000, false);
    click(10'000 + 200, true);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].second, OperationEnum::delete_);
    click(10'000 + 200 + quint64(QApplication::doubleClickInterval()) + 100, false);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].second, OperationEnum::view);
}

// Deleting while the server cannot be reached (the connection drops) tells the connection's words,
// then "操作失败"; the row stays.
TEST_F(ListTest, ADeletionWithTheServerDownIsToldInItsWordsThenAsFailed) {
    addCharge(2, 999, utcNoon(2024, 3, 9));
    auto controller = make();
    controller->initParams();
    ChatRoomStatisticsList list(controller.get(), {});
    runTask(controller->loadRemote(true));
    overviewSettle([] { return true; });
    ASSERT_EQ(list.model()->rowCount(), 1);
    ScopedRecordingToast toasts;
    world.server.dropConnections("/chat/message/delete");
    list.onItemAction(*list.model()->messageAt(0), OperationEnum::delete_);
    overviewSettle([&] { return !toasts->shown.empty(); });
    overviewSettle([] { return false; }, 200);
    QStringList told;
    for (const QString& text : toasts->texts()) {
        told << text;
    }
    ASSERT_EQ(told.size(), 2) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_NE(told.front(), S::current()->operationFailed()) << told.join(QStringLiteral(" | ")).toStdString();
    EXPECT_FALSE(told.front().isEmpty());
    EXPECT_EQ(told.back(), S::current()->operationFailed());
    EXPECT_EQ(list.model()->rowCount(), 1);
}

// The list's cards in every language and theme: a crowded title whose members scroll with their
// bar below them, the shop, the payer and the creator; an income with its memo and project; a row of
// pictures indented under its charge, scrolling with its bar below the pictures.
struct ListLookTest : ListTest {
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    ScopedService<ChatRoomDirectory> rooms{
        std::shared_ptr<ChatRoomDirectory>(&client->chat->roomData(), [](ChatRoomDirectory*) {})};

    static QImage artwork(const char* name) {
        return QImage(QStringLiteral(QB_BUNDLE_APP_ASSETS) + QStringLiteral("/assets/images/") + QLatin1String(name));
    }
};

TEST_F(ListLookTest, CardsWithMembersPicturesAndDayHeaders) {
    world.server.edit([&](qbtest::ServerState& s) {
        std::vector<qint64> everyone{world.aliceMember, world.bobMember};
        for (int i = 0; i < 12; ++i) {
            everyone.push_back(s.addMember(world.home, "M" + std::to_string(i)));
        }
        qbtest::ChargeSeed crowded = qbtest::ChargeSeed::of(2, 128850, "expense_food", utcNoon(2024, 3, 5), everyone,
                                                            world.bobMember);
        crowded.store = "便利店";
        s.addCharge(world.home, world.aliceMember, crowded);
        qbtest::ChargeSeed salary = qbtest::ChargeSeed::of(1, 1200000, "income_salary", utcNoon(2024, 3, 4));
        salary.desc = "三月工资";
        salary.project = "装修";
        s.addCharge(world.home, world.bobMember, salary);
        s.addCharge(world.home, world.aliceMember, qbtest::ChargeSeed::of(2, 7200, "expense_food", utcNoon(2024, 3, 4)));
        return 0;
    });
    EXPECT_TRUE(runTask(families->loadRemoteFamilies(true)));
    EXPECT_TRUE(runTask(families->getFamilyCategories(world.home, nullptr, true, 0)));
    LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("list_cards"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        auto controller = make();
        controller->initParams();
        ChatRoomStatisticsList list(controller.get(), {false, true, recording()});
        list.resize(420, 560);
        list.show();
        runTask(controller->loadRemote(true));
        overviewSettle([] { return true; });
        ASSERT_EQ(list.model()->rowCount(), 3);
        // The pictures of the oldest charge, drawn from the application's artwork.
        std::vector<QString> images;
        for (int i = 0; i < 9; ++i) {
            images.push_back(QStringLiteral("https://p.test/%1.%2").arg(i).arg(i % 3 == 1 ? "mp4" : "jpg"));
        }
        auto charges = *controller->chargeList;
        const ChatMessageChargeItem pictured = charges[2].chargeItem()->rebuild(
            [&](ChatMessageChargeItemBuilder& c) { c.chargeImages() = ImmutableList<QString>(images); });
        charges[2] = charges[2].rebuild([&](ChatMessageItemBuilder& b) { b.chargeItem() = pictured; });
        controller->chargeList = charges;
        const char* art[] = {"mine_bg.png", "logo.png", "adult_icon.png"};
        for (int i = 0; i < 9; ++i) {
            list.card()->images().put(images[std::size_t(i)], artwork(art[i % 3]));
        }
        list.reload();
        // The category icons come from the loopback server: asked for by a drawing, then waited for.
        list.view()->viewport()->repaint();
        overviewSettle([&] { return !list.card()->images().loading(); });
        ASSERT_FALSE(list.card()->images().loading()) << look.file().toStdString();
        look.grab(&list);
        const ChatRowLayout crowdedRow = list.card()->rowLayout(0);
        EXPECT_EQ(crowdedRow.strips.size(), 1u) << look.file().toStdString();
        const ChatRowLayout picturesRow = list.card()->rowLayout(2);
        ASSERT_EQ(picturesRow.strips.size(), 1u) << look.file().toStdString();
        // The pictures' bar lies below them.
        EXPECT_GE(picturesRow.strips[0].barThumb(0).top(), picturesRow.strips[0].view.bottom());
        EXPECT_NE(crowdedRow.findText(QStringLiteral("便利店")), nullptr);
        int memos = 0;
        // Each category icon stands on the circle of its kind.
        for (int row = 0; row < 3; ++row) {
            const ChatRowLayout& layout = list.card()->rowLayout(row);
            memos += layout.findText(QStringLiteral("三月工资")) != nullptr ? 1 : 0;
            const QPoint origin =
                list.view()->viewport()->mapTo(&list, list.view()->visualRect(list.model()->index(row)).topLeft());
            QRectF circle;
            for (const RowPiece& piece : layout.pieces) {
                if (piece.kind == RowPiece::Kind::shape && piece.rect.size() == QSizeF(34, 34)) {
                    circle = piece.rect;
                    break;
                }
            }
            const ChargeKind kind = list.model()->messageAt(row)->chargeItem()->chargeKind();
            look.hasColourAt(origin + (circle.topLeft() + QPointF(circle.width() / 2, 2)).toPoint(),
                             chargeKindColors().at(kind).background, 40);
        }
        EXPECT_EQ(memos, 1) << look.file().toStdString();
    });
}

}  // namespace
}  // namespace screen_test
