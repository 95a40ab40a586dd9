// The statistics screen by the keyboard: the range strip is one stop whose arrows choose, the filter
// button keeps its place and gets the keys back from its sheet; in the list the keys come to the first
// charge in view, the arrows move among the charges in sight, Enter opens the charge, the menu key or
// Shift+F10 its menu, and Escape leaves the menu and then the charge.

#include "app/page/chat_room/view/message_menu_panel.h"
#include "app/page/chat_room/view/message_routes.h"
#include "app/page/chat_statistics/screen/chat_room_statistics_list.h"
#include "app/page/chat_statistics/filter/statistics_filter_page.h"
#include "app/page/chat_statistics/screen/chatroom_statistics_page.h"
#include "app/page/chat_statistics/screen/statistics_header.h"
#include "common/ui/date_range/date_time_range_dialog.h"
#include "common/ui/style/focus_ring.h"
#include "tests/app/page/chat_statistics/screen/screen_world.h"
#include "tests/support/keyboard_user.h"
#include "tests/support/look_grabs.h"
#include "tests/support/registry_context.h"
#include "tests/support/stack_window.h"

#include <QButtonGroup>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QToolButton>

namespace screen_test {
namespace {

struct StatisticsKeysTest : ScreenWorld {
    StatisticsKeysTest() { FocusRing::install(); }
    std::shared_ptr<MessageRoutes> routes = std::make_shared<MessageRoutes>();
    ScopedService<MessageRoutes> routesScope{routes};
    QStringList opened;

    // The statistics screen at 420 x 800 on its list tab, once its `rows` charges are listed.
    std::unique_ptr<ChatroomStatisticsPage> openList(int rows) {
        client->chat->roomData().find(world.home)->setStatisticsTabIndex(0);
        auto page = showStatistics();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(page.get()));
        ChatRoomStatisticsList* list = page->list();
        overviewSettle([&] { return list->shownPage() == 2 && list->model()->rowCount() == rows; });
        EXPECT_EQ(list->model()->rowCount(), rows);
        return page;
    }
};

// A ledger's statistics screen as the bottom page of a window's page stack, so that its sheets open
// over it and give the keys back to it when they close; once its first totals are in.
struct StatisticsWindow {
    ChatroomStatisticsPage* page = nullptr;
    StackWindow window;
    KeyboardUser keys{window.window()};

    explicit StatisticsWindow(qint64 familyId)
        : window(QSize(420, 800), [this, familyId] {
              ChatroomStatisticsPage::Args args;
              args.familyId = familyId;
              page = new ChatroomStatisticsPage(registryContext().families, registryContext().chat, args);
              S::provide(page, S::current());
              return page;
          }) {
        overviewSettle([&] {
            return page->controller()->statistics().has_value() &&
                   page->controller()->refreshResult() != RefreshResult::loading;
        });
        QApplication::setActiveWindow(&window.window());
    }
    StatisticsHeader* header() const { return page->header(); }
    QAbstractButton* segment(StatisticsRangeType type) const {
        return header()->rangeTypes()->button(int(page->controller()->statisticsRangeTypes.indexOf(type)));
    }
    bool isSegment(const QWidget* widget) const {
        const auto* button = qobject_cast<const QAbstractButton*>(widget);
        return button != nullptr && header()->rangeTypes()->buttons().contains(const_cast<QAbstractButton*>(button));
    }
    StatisticsFilterPage* sheet() { return window.shown<StatisticsFilterPage>(); }
    // The filter sheet opened by Enter on the filter button, a memo typed, and closed by the keys on
    // its `button` ("filterSubmit" or "filterReset").
    void filterByTheKeys(const char* button) {
        ASSERT_TRUE(keys.tabTo(header()->filterButton()));
        keys.press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return sheet() != nullptr; }));
        sheet()->descInput()->setText(QStringLiteral("coffee"));
        ASSERT_TRUE(keys.tabTo(sheet()->findChild<QWidget*>(QLatin1String(button))));
        keys.press(Qt::Key_Return);
        ASSERT_TRUE(waitUntil([&] { return sheet() == nullptr; }));
        flushEvents();
    }
};

struct StatisticsWindowTest : StatisticsKeysTest {
    StatisticsWindow shown{world.home};
    ChatroomStatisticsPage* page = shown.page;
    StackWindow& window = shown.window;
    KeyboardUser& keys = shown.keys;

    StatisticsHeader* header() const { return shown.header(); }
    QAbstractButton* segment(StatisticsRangeType type) const { return shown.segment(type); }
    bool isSegment(const QWidget* widget) const { return shown.isSegment(widget); }
    std::size_t loads() { return world.server.http().requestsTo("/api/accounting/item/stats").size(); }
};

// The range strip is one Tab stop, the selected segment; the arrows move the choice along it (the
// keys and the ring with it) and reload; custom takes the keys without its date sheet, which Enter
// opens; closed, the sheet gives the keys back to it.
TEST_F(StatisticsWindowTest, TheRangeStripIsOneStopWhoseArrowsChoose) {
    ASSERT_EQ(page->controller()->rangeType(), StatisticsRangeType::month);
    ASSERT_TRUE(keys.tabTo(header()->filterButton()));
    keys.press(Qt::Key_Tab);
    EXPECT_EQ(keys.focus(), segment(StatisticsRangeType::month)) << "the strip's stop is its selected segment";
    keys.press(Qt::Key_Tab);
    EXPECT_FALSE(isSegment(keys.focus())) << "one Tab leaves the strip";
    keys.press(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(keys.focus(), segment(StatisticsRangeType::month));

    const struct {
        int key;
        StatisticsRangeType keys;
        StatisticsRangeType chosen;
    } steps[] = {
        {Qt::Key_Right, StatisticsRangeType::year, StatisticsRangeType::year},
        {Qt::Key_Right, StatisticsRangeType::all, StatisticsRangeType::all},
        {Qt::Key_Right, StatisticsRangeType::custom, StatisticsRangeType::all},
        {Qt::Key_Right, StatisticsRangeType::custom, StatisticsRangeType::all},
        {Qt::Key_Home, StatisticsRangeType::day, StatisticsRangeType::day},
        {Qt::Key_Left, StatisticsRangeType::day, StatisticsRangeType::day},
        {Qt::Key_Right, StatisticsRangeType::month, StatisticsRangeType::month},
        {Qt::Key_End, StatisticsRangeType::custom, StatisticsRangeType::month},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(testing::Message() << "key " << step.key << " to segment " << int(step.keys));
        const std::size_t before = loads();
        const bool reloads = step.chosen != page->controller()->rangeType();
        keys.press(step.key);
        EXPECT_EQ(keys.focus(), segment(step.keys));
        EXPECT_EQ(FocusRing::shownOn(), segment(step.keys));
        EXPECT_EQ(page->controller()->rangeType(), step.chosen);
        EXPECT_TRUE(segment(step.chosen)->isChecked());
        EXPECT_EQ(window.shown<DateTimeRangeDialog>(), nullptr);
        if (reloads) {
            EXPECT_TRUE(waitUntil([&] { return loads() > before; }));
        }
    }

    // Enter on custom chooses it and opens its date sheet; Escape closes it, keys back on custom.
    keys.press(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return window.shown<DateTimeRangeDialog>() != nullptr; }));
    EXPECT_EQ(page->controller()->rangeType(), StatisticsRangeType::custom);
    keys.press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return window.shown<DateTimeRangeDialog>() == nullptr; }));
    EXPECT_EQ(keys.focus(), segment(StatisticsRangeType::custom));
    // Space on a segment chooses it as well.
    keys.press(Qt::Key_Left);
    keys.press(Qt::Key_Left);
    EXPECT_EQ(page->controller()->rangeType(), StatisticsRangeType::year);
}

// The filter button keeps its place in the Tab order, with a filter set (in its badge) or not, and
// the keys come back to it when its sheet closes by Submit or by Reset.
TEST_F(StatisticsWindowTest, TheFilterButtonKeepsItsPlaceAndTheKeysAfterItsSheet) {
    QToolButton* filter = header()->filterButton();
    const auto placed = [&] {
        // Right before the range strip, whose stop is the selected segment.
        if (!keys.tabTo(filter)) {
            return false;
        }
        keys.press(Qt::Key_Tab);
        const bool next = isSegment(keys.focus());
        keys.press(Qt::Key_Backtab, Qt::ShiftModifier);
        return next && keys.focus() == filter;
    };
    ASSERT_TRUE(placed());

    const struct {
        const char* button;
        int badge;
    } ways[] = {{"filterSubmit", 1}, {"filterReset", 0}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.button);
        shown.filterByTheKeys(way.button);
        EXPECT_EQ(header()->filterBadge(), way.badge);
        EXPECT_EQ(keys.focus(), filter) << (keys.focus() != nullptr ? keys.focus()->metaObject()->className() : "none");
        EXPECT_EQ(FocusRing::shownOn(), filter);
        EXPECT_TRUE(placed());
    }
}

// The ring as the keys leave it on the range strip (the year chosen by Right) and on the filter
// button in its badge after Submit, in both languages and themes.
TEST_F(StatisticsKeysTest, TheRingOnTheRangeStripAndTheFilterButtonLooks) {
    LookGrabs::setUp();
    const auto ringAt = [](Look& look, const QWidget* control) {
        // The ring's straight left side, halfway down, just inside the control.
        look.hasColourAt(control, QPoint(FocusRing::kWidth / 2, control->height() / 2),
                         control->palette().color(QPalette::Highlight), 40);
    };
    LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("statistics_keys_strip"), [&](Look& look) {
        StatisticsWindow shown(world.home);
        ASSERT_TRUE(shown.keys.tabTo(shown.segment(StatisticsRangeType::month))) << look.file().toStdString();
        shown.keys.press(Qt::Key_Right);
        QAbstractButton* year = shown.segment(StatisticsRangeType::year);
        ASSERT_EQ(FocusRing::shownOn(), year) << look.file().toStdString();
        look.grab(&shown.window.window());
        ringAt(look, year);
        look.showsTexts({StatisticsRangeTypeExtension::toShortText(StatisticsRangeType::year)});
    });
    LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("statistics_keys_filter"), [&](Look& look) {
        StatisticsWindow shown(world.home);
        shown.filterByTheKeys("filterSubmit");
        QToolButton* filter = shown.header()->filterButton();
        ASSERT_EQ(FocusRing::shownOn(), filter) << look.file().toStdString();
        clock.advance(300);  // the badge slides in
        flushEvents();
        look.grab(&shown.window.window());
        ringAt(look, filter);
        // The badge's red beside it.
        look.hasColourIn(shown.header()->filterBox(), QColor(0xF4, 0x43, 0x36), 30);
    });
    LookGrabs::tearDown();
}

TEST_F(StatisticsKeysTest, TheKeysMoveAmongTheChargesOpenOneAndItsMenu) {
    for (int day = 1; day <= 14; ++day) {
        addCharge(2, 100 * day, utcNoon(2024, 3, day));
    }
    routes->chargeDetail = [this](const ChatMessageItem& m) { opened << QStringLiteral("detail:") + m.guid(); };
    const std::unique_ptr<ChatroomStatisticsPage> shown = openList(14);
    ChatroomStatisticsPage& page = *shown;
    ChatRoomStatisticsList* list = page.list();
    QListView* view = list->view();
    const auto inSight = [&](int row) {
        const QRect rect = view->visualRect(view->model()->index(row, 0));
        return rect.top() >= 0 && rect.bottom() < view->viewport()->height();
    };
    const auto currentGuid = [&] {
        const ChatMessageItem* message = list->model()->messageAt(view->currentIndex().row());
        return message != nullptr ? message->guid() : QString();
    };

    // Scrolled a little, the keys come to the first charge whole in view, and the rows stay.
    view->verticalScrollBar()->setValue(120);
    const int scrolled = view->verticalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    KeyboardUser keys(page);
    ASSERT_TRUE(keys.tabTo(view));
    EXPECT_EQ(view->verticalScrollBar()->value(), scrolled);
    const int first = view->currentIndex().row();
    ASSERT_GT(first, 0);
    EXPECT_TRUE(inSight(first));
    EXPECT_FALSE(inSight(first - 1) && view->visualRect(view->model()->index(first - 1, 0)).top() >= 0);

    // Down goes along the charges, each in sight.
    for (int row = first + 1; row < 14; ++row) {
        keys.press(Qt::Key_Down);
        ASSERT_EQ(view->currentIndex().row(), row);
        ASSERT_TRUE(inSight(row)) << row;
    }
    keys.press(Qt::Key_Up);
    const QString guid = currentGuid();
    ASSERT_FALSE(guid.isEmpty());

    // Enter opens the charge.
    keys.press(Qt::Key_Return);
    EXPECT_EQ(opened, QStringList{QStringLiteral("detail:") + guid});

    // Shift+F10 opens its menu with its first entry current; Escape closes it and the charge stays
    // current, the next Escape leaves it.
    keys.press(Qt::Key_F10, Qt::ShiftModifier);
    MessageMenuPanel* panel = currentMessageMenuPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->items().size(), list->menuItems(*list->model()->messageAt(view->currentIndex().row())).size());
    EXPECT_EQ(panel->currentCell(), 0);
    keys.press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return currentMessageMenuPanel() == nullptr; }));
    EXPECT_EQ(currentGuid(), guid);
    keys.press(Qt::Key_Menu);
    ASSERT_NE(currentMessageMenuPanel(), nullptr);
    keys.press(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return currentMessageMenuPanel() == nullptr; }));
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(waitUntil([&] { return keys.focus() == view; }));
    keys.press(Qt::Key_Escape);
    EXPECT_FALSE(view->currentIndex().isValid());
    EXPECT_EQ(opened.size(), 1);
}

// The period button at the screen's left edge: its ring lies in the button's edge, so its text keeps
// clear of that band and the ring crosses no letter.
TEST_F(StatisticsKeysTest, TheRingOnThePeriodButtonCrossesNoneOfItsText) {
    addCharge(2, 1250, utcNoon(2024, 3, 1));
    const std::unique_ptr<ChatroomStatisticsPage> shown = openList(1);
    ChatroomStatisticsPage& page = *shown;
    auto* range = page.findChild<QToolButton*>(QStringLiteral("statisticsRange"));
    ASSERT_NE(range, nullptr);
    ASSERT_FALSE(range->text().isEmpty());
    KeyboardUser keys(page);
    ASSERT_TRUE(keys.tabTo(range));
    ASSERT_EQ(FocusRing::shownOn(), range);
    // Beside the ring's straight left side, two columns of the button's background from top to
    // bottom: no letter reaches under the ring or touches it.
    const QImage drawn = range->grab().toImage();
    const int ring = FocusRing::kWidth;
    const int corner = int(FocusRing::shapeOf(range).radius);
    const QColor background = drawn.pixelColor(drawn.width() / 2, ring + 1);
    for (int x = ring; x < ring + 2; ++x) {
        for (int y = ring + corner; y < drawn.height() - ring - corner; ++y) {
            const QColor at = drawn.pixelColor(x, y);
            const int apart = std::max({std::abs(at.red() - background.red()), std::abs(at.green() - background.green()),
                                        std::abs(at.blue() - background.blue())});
            ASSERT_LT(apart, 40) << "ink at " << x << "," << y;
        }
    }
}

// The ring on the current charge shows in both languages and themes.
TEST_F(StatisticsKeysTest, TheRingOnTheCurrentChargeLooksInBothLanguagesAndThemes) {
    LookGrabs::setUp();
    for (int day = 1; day <= 4; ++day) {
        addCharge(2, 1250 * day, utcNoon(2024, 3, day));
    }
    LookGrabs::everyLook(QStringLiteral("statistics"), QStringLiteral("statistics_current_charge"), [&](Look& look) {
        const std::unique_ptr<ChatroomStatisticsPage> shown = openList(4);
        ChatroomStatisticsPage& page = *shown;
        QListView* view = page.list()->view();
        KeyboardUser keys(page);
        ASSERT_TRUE(keys.tabTo(view)) << look.file().toStdString();
        keys.press(Qt::Key_Down);
        ASSERT_EQ(view->currentIndex().row(), 1) << look.file().toStdString();
        look.grab(&page);
        const QRect row = view->visualRect(view->currentIndex());
        const QPoint edge = view->viewport()->mapTo(&page, QPoint(row.left() + 4, row.bottom() - 20));
        look.hasColourAt(edge, view->palette().color(QPalette::Highlight), 40);
        look.showsWidget(QStringLiteral("statisticsMenu"));
    });
    LookGrabs::tearDown();
}

}  // namespace
}  // namespace screen_test
