// The charge preferences against the chat controller of a signed-in user: the defaults of a user
// without stored preferences, a switch stored at once, the range choice and the option order.

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/core/model/chat/charge_global_option.h"
#include "app/generated/l10n.h"
#include "app/page/mine/charge_preference_page.h"
#include "common/ui/reorderable_list/reorderable_list.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/kit_switch.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/app/core/controller/chat/chat_world.h"
#include "tests/support/fake_clock.h"
#include "tests/support/scripted_dialogs.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace chat_test;

namespace {

// Puts a charge preferences page on top of a chat client with its own server and folder. The page
// is a member with an initializer, so it is created before the constructor's body sets the
// language and loads the rooms; tests therefore go through shown(), which lets the pending rebuild
// run before anything is read.
struct PreferenceWorld : ::testing::Test {
    PreferenceWorld() {
        LocaleMessages::setup(QStringLiteral("zh"));
        S::load(QLocale(QLocale::Chinese, QLocale::China));
        client->loadRooms();
        chatScope.emplace(unowned(client->chat.get()));
    }
    // Withdraws the chat controller as a service before the members go, while the page and the
    // client that owns the controller still exist.
    ~PreferenceWorld() override { chatScope.reset(); }

    // The page as it stands after its pending rebuild.
    ChargePreferencePage& shown() {
        // Several rounds, because handling one event can post another. A rebuild replaces the
        // switches, so tests ask for a toggle again after each change instead of keeping its
        // pointer.
        page->show();
        for (int i = 0; i < 5; ++i) {
            QCoreApplication::processEvents();
        }
        return *page;
    }
    // False both for a switch that is off and for one that isn't on the page. Where the difference
    // matters, a test checks toggle() for null as well.
    bool isOn(const QString& text) {
        QAbstractButton* toggle = shown().toggle(text);
        return toggle != nullptr && toggle->isChecked();
    }

    // The clock stands at noon on 15 March 2024, so nothing here depends on the day the test runs.
    FakeClock clock{QDateTime(QDate(2024, 3, 15), QTime(12, 0))};
    QTemporaryDir dir;
    ChatServer world;
    std::unique_ptr<ChatClient> client = std::make_unique<ChatClient>(world, dir.path());
    std::optional<ScopedService<ChatController>> chatScope;
    ScriptedDialogs dialogs;
    // No family controller by default; the test about the ledgers' views builds its own page with
    // one.
    std::unique_ptr<ChargePreferencePage> page = std::make_unique<ChargePreferencePage>(client->chat.get(), nullptr);
};

}  // namespace

TEST_F(PreferenceWorld, ANewUserSeesTheDefaults) {
    page->resize(420, 800);
    // The switches that are on without stored preferences. The loop compares both ways, so a
    // switch missing from this list must be off.
    const QStringList on = {QStringLiteral("进入账本时自动发送之前失败的消息"), QStringLiteral("金额"), QStringLiteral("备注"),
                            QStringLiteral("图片")};
    for (const QString& text : shown().toggleTexts()) {
        EXPECT_EQ(isOn(text), on.contains(text)) << text.toStdString();
    }
    EXPECT_EQ(shown().rangeText(), QStringLiteral("月 "));
    EXPECT_NE(shown().toggle(QStringLiteral("隐藏跨账本支出")), nullptr);
    EXPECT_NE(shown().toggle(QStringLiteral("隐藏跨账本收入")), nullptr);
    // The phone layout (a portrait window) offers the quick bar under the keypad.
    EXPECT_NE(shown().toggle(QStringLiteral("隐藏记账键盘的底部分类切换条")), nullptr);
    // 22 switches in the phone layout, added up block by block. The wide layout has 21, as the
    // third block loses the quick bar switch.
    EXPECT_EQ(shown().toggleTexts().size(), 2 + 2 + 9 + 9);
}

TEST_F(PreferenceWorld, TheWideLayoutHasNoQuickBarSwitch) {
    // Wider than high, which selects the wide layout. The page was created before it had this
    // size, so rebuild() is called directly and the switches read next belong to the new layout.
    page->resize(1000, 600);
    page->show();
    page->rebuild();
    EXPECT_EQ(page->toggle(QStringLiteral("隐藏记账键盘的底部分类切换条")), nullptr);
    EXPECT_EQ(page->toggleTexts().size(), 2 + 2 + 8 + 9);
}

TEST_F(PreferenceWorld, ASwitchIsStoredAtOnce) {
    shown().toggle(QStringLiteral("隐藏记账时的动画提示"))->click();
    // Read right after the click with no events run in between, which is what shows that the
    // choice is stored at once.
    EXPECT_EQ(client->chat->chargeOption().noChargeAnimation(), true);
    EXPECT_TRUE(isOn(QStringLiteral("隐藏记账时的动画提示")));
    // This switch is on by default, so the click goes the other way and must store false.
    shown().toggle(QStringLiteral("图片"))->click();
    EXPECT_EQ(client->chat->chargeOption().clearImagesAfterSubmit(), false);
    EXPECT_FALSE(isOn(QStringLiteral("图片")));
}

// The ledgers' views show the hidden income too: that switch asks them to rebuild, the others do not.
TEST_F(PreferenceWorld, HidingTheIncomeAsksTheLedgersViewsToRebuild) {
    FamilyController families{FamilyServices{}};
    // Replaces the fixture's page, which was made without a family controller, so that the signal
    // has a sender to come from.
    page = std::make_unique<ChargePreferencePage>(client->chat.get(), &families);
    QSignalSpy rebuilt(&families, &FamilyController::familiesChanged);
    // The expense switch stores its choice without the signal; the income switch below brings the
    // count from 0 to 1. Asking shown() again in between fetches the switch from the page as
    // rebuilt.
    shown().toggle(QStringLiteral("隐藏跨账本支出"))->click();
    EXPECT_EQ(rebuilt.size(), 0);
    shown().toggle(QStringLiteral("隐藏跨账本收入"))->click();
    EXPECT_EQ(rebuilt.size(), 1);
    EXPECT_TRUE(client->chat->chargeOption().globalStatisticsHideIncome().value_or(false));
    // `families` is local and ends with this function, before the fixture's members do. The page
    // holds a pointer to it and so has to go first.
    page.reset();
}

TEST_F(PreferenceWorld, ClosingTheTotalsHidesTheirSwitches) {
    // Closing the dialog, or choosing the marked entry, changes nothing.
    dialogs.answerIconTextSelect(std::nullopt);
    runTask(shown().changeRange());
    // Entry 2 is the one already marked, as the recorded selectedIndex shows below. Choosing it
    // must not turn the default into a stored value, so the range stays without one.
    dialogs.answerIconTextSelect(2);
    runTask(shown().changeRange());
    EXPECT_FALSE(client->chat->chargeOption().globalStatisticsRange().has_value());
    // An ASSERT, because the next line reads the first recorded call and needs it to exist.
    ASSERT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::iconTextSelect).size(), 2u);
    EXPECT_EQ(dialogs.callsOf(ScriptedDialogs::Kind::iconTextSelect)[0].selectedIndex, 2);

    // Entry 0 closes the totals and is stored as -1. The two switches that depend on them are then
    // gone from the page, not merely disabled, so toggle() gives null.
    dialogs.answerIconTextSelect(0);
    runTask(shown().changeRange());
    EXPECT_EQ(client->chat->chargeOption().globalStatisticsRange(), -1);
    EXPECT_EQ(shown().rangeText(), QStringLiteral("已关闭 "));
    EXPECT_EQ(shown().toggle(QStringLiteral("隐藏跨账本支出")), nullptr);
    EXPECT_EQ(shown().toggle(QStringLiteral("隐藏跨账本收入")), nullptr);
}

TEST_F(PreferenceWorld, DraggingTheFirstOptionToTheEnd) {
    using O = ChargePanelAboveOption;
    // The nine options stand at 0 to 8, so 9 is the place after the last one. The first option,
    // `time`, lands at index 8 and the other eight move up by one.
    shown().moveOption(0, 9);
    const auto stored = client->chat->chargeOption().chargeAboveOptionsSort();
    ASSERT_TRUE(stored.has_value());
    const QList<O> expected = {O::member, O::desc, O::image, O::shop, O::project, O::location, O::currency, O::cashier, O::time};
    EXPECT_EQ(QList<O>(stored->begin(), stored->end()), expected);
}

// A switch toggled far down the page: the page built anew keeps the user's place, and the new
// switch slides to the stored state over the 200 ms the switch takes, in sight.
TEST_F(PreferenceWorld, ASwitchToggledDownThePageSlidesInPlace) {
    // Low enough that the page has to scroll; the ASSERT on `place` confirms it, since at 0 there
    // would be no position to keep.
    page->resize(420, 500);
    const QString text = QStringLiteral("禁止在打开位置信息时自动记录天气");
    auto* scroll = qobject_cast<QScrollArea*>(shown().body());
    ASSERT_NE(scroll, nullptr);
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    const int place = scroll->verticalScrollBar()->value();
    ASSERT_GT(place, 0);
    auto* toggle = qobject_cast<KitSwitch*>(page->toggle(text));
    ASSERT_NE(toggle, nullptr);
    ASSERT_FALSE(toggle->isChecked());
    toggle->click();
    QElapsedTimer waited;
    waited.start();
    // The old pointer serves for comparison until the page gives out a different switch. Slices of
    // 5 ms notice the change early, while the new switch is still on its 200 ms way.
    while (page->toggle(text) == toggle && waited.elapsed() < 1000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    auto* rebuilt = qobject_cast<KitSwitch*>(page->toggle(text));
    ASSERT_NE(rebuilt, nullptr);
    ASSERT_NE(rebuilt, toggle);
    EXPECT_TRUE(rebuilt->isChecked());
    // Already checked but not yet at the end position 1: the state is set at once and the knob
    // follows.
    EXPECT_LT(rebuilt->position(), 1);
    waited.restart();
    // The scroll position may come back a little after the rebuild, so it gets up to 500 ms. The
    // body is fetched anew each time, because the rebuilt page may have another scroll area.
    while (qobject_cast<QScrollArea*>(page->body())->verticalScrollBar()->value() != place && waited.elapsed() < 500) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(qobject_cast<QScrollArea*>(page->body())->verticalScrollBar()->value(), place);
    // The place is taken once: where the user scrolls after, a new range (a smaller window) keeps.
    QScrollBar* bar = qobject_cast<QScrollArea*>(page->body())->verticalScrollBar();
    bar->setValue(0);
    page->resize(420, 400);
    QCoreApplication::processEvents();
    EXPECT_EQ(bar->value(), 0);
    page->resize(420, 500);
    waited.restart();
    // The length of the slide plus 50 ms to spare, after which the knob must rest at exactly 1.
    while (waited.elapsed() < KitSwitch::kAnimationMs + 50) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    EXPECT_EQ(rebuilt->position(), 1);
}

// Rows are parted by thin lines; the last of each block has none.
TEST_F(PreferenceWorld, SwitchRowsArePartedByLinesExceptTheLastOfABlock) {
    page->resize(420, 3000);
    shown();
    const QStringList lastOfABlock = {QStringLiteral("进入账本时自动发送之前失败的消息"), QStringLiteral("隐藏跨账本收入"),
                                      QStringLiteral("禁止在打开位置信息时自动记录天气"),
                                      ChargePanelAboveOptionExtension::toName(ChargePanelAboveOption::cashier)};
    const QColor line = KitStyle::color(PaletteColor::c_grayDE);
    int lined = 0;
    for (const QString& text : page->toggleTexts()) {
        QWidget* row = page->toggle(text)->parentWidget();
        ASSERT_NE(row, nullptr);
        const QImage picture = row->grab().toImage();
        // The line is looked for in the lowest pixel row, at half the width, away from the text
        // and the switch at the sides.
        const QColor bottom = picture.pixelColor(row->width() / 2, row->height() - 1);
        // Each colour channel may differ by up to 11, so a slightly blended line still counts.
        const bool hasLine = std::abs(bottom.red() - line.red()) < 12 && std::abs(bottom.green() - line.green()) < 12 &&
                             std::abs(bottom.blue() - line.blue()) < 12;
        EXPECT_EQ(hasLine, !lastOfABlock.contains(text)) << text.toStdString();
        lined += hasLine ? 1 : 0;
    }
    // With 22 switches and four block ends, 18 lines are expected. The count also catches a name
    // in `lastOfABlock` that matches no switch, which the loop alone would not notice.
    EXPECT_EQ(lined, page->toggleTexts().size() - lastOfABlock.size());
}

// The option strip: a pressed tile follows the pointer, and held at the strip's edge the strip scrolls
// under it; dropping the first tile past the end stores it last.
TEST_F(PreferenceWorld, ATileFollowsThePointerAndTheStripScrollsAtItsEdge) {
    using O = ChargePanelAboveOption;
    page->resize(420, 800);
    shown();
    auto* scroll = page->findChild<QScrollArea*>(QStringLiteral("preferenceOptionScroll"));
    ASSERT_NE(scroll, nullptr);
    auto* strip = page->findChild<ReorderableList*>(QStringLiteral("preferenceOptionStrip"));
    ASSERT_NE(strip, nullptr);
    ASSERT_EQ(strip->count(), 9);
    EXPECT_EQ(strip->keys().front(), QStringLiteral("option-time"));
    QScrollBar* bar = scroll->horizontalScrollBar();
    // Without room to scroll, the part at the strip's edge would pass without testing anything.
    ASSERT_GT(bar->maximum(), 0) << "nine tiles are wider than a phone-wide page";

    const QPoint start = strip->rowAt(0)->geometry().center();
    QTest::mousePress(strip, Qt::LeftButton, {}, start);
    ASSERT_EQ(strip->draggedIndex(), 0);
    QLabel* ghost = nullptr;
    // Just the strip's direct children are searched, which leaves out labels inside the tiles; the
    // visible one is the picture that travels with the pointer.
    for (QLabel* label : strip->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (label->isVisible()) {
            ghost = label;
        }
    }
    ASSERT_NE(ghost, nullptr) << "the pressed tile's picture";
    const int x = ghost->x();
    QTest::mouseMove(strip, start + QPoint(60, 0));
    EXPECT_EQ(ghost->x(), x + 60) << "it follows the pointer";

    // The strip is wider than its view and slides beneath it, so a point 4 pixels inside the
    // view's right edge has to be translated into the strip's own coordinates.
    const QPoint nearEdge = strip->mapFrom(scroll->viewport(), QPoint(scroll->viewport()->width() - 4, start.y()));
    QTest::mouseMove(strip, nearEdge);
    QElapsedTimer waited;
    waited.start();
    // The pointer rests during this loop: the strip has to go on scrolling by itself while the
    // tile is held at the edge.
    while (bar->value() < bar->maximum() && waited.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    EXPECT_EQ(bar->value(), bar->maximum());
    // The point is translated again because the strip has moved since. After scrolling by 300, the
    // same spot in the view lies 300 further along the strip, and the old point would drop the
    // tile too early.
    QTest::mouseRelease(strip, Qt::LeftButton, {},
                        strip->mapFrom(scroll->viewport(), QPoint(scroll->viewport()->width() - 4, start.y())));
    const auto stored = client->chat->chargeOption().chargeAboveOptionsSort();
    ASSERT_TRUE(stored.has_value());
    const QList<O> expected = {O::member, O::desc, O::image, O::shop, O::project, O::location, O::currency, O::cashier, O::time};
    EXPECT_EQ(QList<O>(stored->begin(), stored->end()), expected);
}
