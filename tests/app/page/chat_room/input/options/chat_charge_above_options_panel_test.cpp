// The option bar: how many rows fit, which rows show and what a tap does, the buttons' texts, the
// order kept per user, and a value chosen in a row reaching the charge on the server.

#include "common/ui/medias/video/media_thumb_image.h"
#include "app/core/room/chat_room.h"
#include "app/page/chat_room/input/input_text_edit.h"
#include "app/page/chat_room/input/calculator/charge_calculator.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "app/page/chat_room/input/chat_charge_category.h"
#include "app/page/chat_room/input/options/option_bar_rules.h"
#include "app/page/chat_room/input/options/option_rows.h"
#include "common/ui/medias/image_upload_bar/image_upload_controller.h"
#include "common/utils/media/local_file_access.h"
#include "tests/app/page/chat_room/input/options/option_fixture.h"
#include "tests/support/scripted_dialogs.h"
#include "common/ui/medias/image_upload_bar/image_upload_bar.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>

using namespace options_test;

namespace {

using O = ChargePanelAboveOption;

// Copies the braces into a vector, so the order written in a test is the order compared, and empty
// braces give an empty list, as the case without any room needs.
ImmutableList<O> listOf(std::initializer_list<O> options) {
    return ImmutableList<O>(std::vector<O>(options));
}

// Each expected count is the height left after the fixed parts, divided by 46 and rounded down,
// then held between 0 and 9. At 1080 that is 554 / 46 = 12.04, cut to 9; at 571 it is 45 / 46, so
// 0; at 300 the space is negative and still gives 0. The zone strip takes 24 of the 274 left at
// 800, which does not cost a row. Single mode answers 1 at a height that would otherwise give
// nine.
TEST(ChargeOptionRules, RowsThatFitFollowTheWindowHeight) {
    struct Case {
        const char* name;
        bool single;
        double height;
        bool timeZone;
        int rows;
    };
    const std::vector<Case> cases = {
        {"800 high", false, 800, false, 5},            // (800 - 434 - 92) / 46 = 5.96
        {"800 with the zone strip", false, 800, true, 5},  // 250 / 46
        {"1080 capped to nine", false, 1080, false, 9},
        {"one row exactly", false, 572, false, 1},     // 46 / 46
        {"just below one row", false, 571, false, 0},
        {"500 high", false, 500, false, 0},
        {"negative counts as none", false, 300, false, 0},
        {"single mode", true, 1080, false, 1},
    };
    for (const Case& c : cases) {
        // All cases fail on the same source line, so the trace is what tells which row of the
        // table was wrong.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ChargeOptionRules::calcMaxShowOptions(c.single, c.height, 0, c.timeZone), c.rows);
    }
}

// The active list is kept newest first and cut from its end. Tapping desc on [shop, time, member]
// with three rows puts desc in front and drops member, leaving [desc, shop, time]. Closing a row
// also clears the last-active mark, even when the mark named another row: in the second case time
// closes and the mark on shop goes too.
TEST(ChargeOptionRules, TogglesOpenFirstAndCutToTheRowsThatFit) {
    // Starts from the default state and sets just the two fields the toggle rule is tested on, so
    // the expected results do not depend on a controller or a window.
    const auto state = [](ImmutableList<O> active, std::optional<O> last) {
        return inputState([&](ChatInputStateDataBuilder& b) {
            b.chargeActiveOptions() = active;
            b.chargeLastActiveOption() = last;
        });
    };
    struct Case {
        const char* name;
        ChatInputStateData before;
        O tapped;
        int rows;
        QList<O> active;
        std::optional<O> last;
    };
    const std::vector<Case> cases = {
        {"a fourth with three rows drops the oldest", state(listOf({O::shop, O::time, O::member}), O::shop), O::desc, 3,
         {O::desc, O::shop, O::time}, O::desc},
        {"an open row closes", state(listOf({O::shop, O::time}), O::shop), O::time, 3, {O::shop}, std::nullopt},
        {"single: another replaces the open one", state(listOf({O::shop}), O::shop), O::time, 1, {O::time}, O::time},
        {"single: the open one closes", state(listOf({O::time}), O::time), O::time, 1, {}, std::nullopt},
        {"no room: marked, nothing open", state(listOf({}), std::nullopt), O::time, 0, {}, O::time},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rule hands back the new list and the new mark together. With zero rows the two part
        // ways: the list stays empty while the mark still names the tapped option.
        const auto toggle = ChargeOptionRules::toggle(c.tapped, c.before, c.rows);
        EXPECT_EQ(toggle.active, c.active);
        EXPECT_EQ(toggle.last, c.last);
    }
    // A stored list longer than the rows that fit now keeps its entries; only the first show.
    const ChatInputStateData longer = state(listOf({O::shop, O::time, O::member, O::desc}), O::shop);
    // What counts is the position in the stored list. With three rows member, at index 2, shows
    // and desc, at index 3, does not; with one row just shop, at index 0, is left.
    EXPECT_TRUE(ChargeOptionRules::canShow(O::member, longer, 3));
    EXPECT_FALSE(ChargeOptionRules::canShow(O::desc, longer, 3));
    EXPECT_TRUE(ChargeOptionRules::canShow(O::shop, longer, 1));
    EXPECT_FALSE(ChargeOptionRules::canShow(O::time, longer, 1));
}

// Gives these tests their own suite name. GoogleTest builds a new fixture for each test, so an
// order or mode saved in one does not carry over to the next.
struct ChatChargeAboveOptionsPanelTest : OptionWorld {};

// Text and changed flag are separate answers, and the table pins both. A single known member is
// shown by name, but two members, or one id the ledger does not know (987654), fall back to the
// label with a count. A location switched on counts as changed even though no place was found.
TEST_F(ChatChargeAboveOptionsPanelTest, ButtonTextsShowTheEntrysValues) {
    struct Case {
        const char* name;
        const char* language;
        O option;
        std::function<void(ChatInputStateDataBuilder&)> update;
        QString text;
        bool changed;
    };
    // The ids come from the server world, because a name can be shown only for a member the ledger
    // really has.
    const qint64 alice = world.aliceMember;
    const qint64 bob = world.bobMember;
    const std::vector<Case> cases = {
        {"time now", "zh", O::time, [](auto&) {}, QStringLiteral("时间"), false},
        {"time yesterday in sentence case", "en", O::time,
         [](auto& b) { b.chargeTimeKind() = ChargeTimeKind::yestoday; }, QStringLiteral("Yesterday"), true},
        {"memo length", "zh", O::desc, [](auto& b) { b.chargeDescText() = QStringLiteral("早饭"); },
         QStringLiteral("备注(2)"), true},
        {"empty memo", "zh", O::desc, [](auto&) {}, QStringLiteral("备注"), false},
        {"one member by name", "zh", O::member, [&](auto& b) { b.chargeMembers() = ImmutableList<qint64>{bob}; },
         QStringLiteral("Bob"), true},
        {"two members counted", "en", O::member,
         [&](auto& b) { b.chargeMembers() = ImmutableList<qint64>{alice, bob}; }, QStringLiteral("Member(2)"), true},
        {"a member who left", "zh", O::member, [](auto& b) { b.chargeMembers() = ImmutableList<qint64>{987654}; },
         QStringLiteral("成员(1)"), true},
        {"payer by name", "zh", O::cashier, [&](auto& b) { b.chargeCashierId() = alice; }, QStringLiteral("Alice"),
         true},
        {"no payer: named by the kind", "en", O::cashier, [](auto&) {}, QStringLiteral("Payer"), false},
        {"shop", "zh", O::shop, [](auto& b) { b.chargeShop() = QStringLiteral("便利店"); }, QStringLiteral("便利店"),
         true},
        {"empty project", "en", O::project, [](auto& b) { b.chargeProject() = QString(); }, QStringLiteral("Project"),
         false},
        {"foreign currency", "zh", O::currency,
         [](auto& b) { b.foreignCurrency() = ChargeCurrencyExtension::create(QStringLiteral("USD")); },
         QStringLiteral("$ 美元"), true},
        {"ledger currency", "en", O::currency, [](auto&) {}, QStringLiteral("Currency"), false},
        {"location off", "zh", O::location, [](auto&) {}, QStringLiteral("位置"), false},
        {"location on without permission", "en", O::location, [](auto& b) { b.chargeLocationEnabled() = true; },
         QStringLiteral("NoPermission"), true},
        {"no images", "zh", O::image, [](auto&) {}, QStringLiteral("图片"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the controller is built and the text is asked for. The former language scope
        // is dropped first, so rows in Chinese and English can follow each other in any order.
        useLanguage(QString::fromLatin1(c.language));
        auto controller = charging(c.update);
        EXPECT_EQ(ChargeOptionRules::getItemText(*controller, c.option), c.text);
        // An empty project string is a value that was set, yet it must count as unchanged, so that
        // the button keeps its plain label.
        EXPECT_EQ(ChargeOptionRules::hasValue(*controller, c.option), c.changed);
    }
}

TEST_F(ChatChargeAboveOptionsPanelTest, ALocationShowsOnlyInTheEditorOfAChargeWithOne) {
    auto plain = charging();
    // The window is a temporary that lives to the end of this statement, long enough for the bar
    // inside it to answer. The bar pointer must not be kept beyond it.
    EXPECT_FALSE(window(*plain)->findChild<ChatChargeAboveOptionsPanel*>()->aboveOptionsList().contains(O::location));
    // Even a saved order naming the location does not bring it back on the desktop.
    client->chat->rebuildChargeOption([](auto& b) { b.chargeAboveOptionsSort() = listOf({O::location, O::time}); });
    auto bar = window(*plain);
    // The saved order names just location and time, but the bar still has eight buttons: location
    // is filtered out and the options missing from the saved order are added back.
    EXPECT_EQ(barOf(bar)->aboveOptionsList().size(), 8);
    EXPECT_EQ(barOf(bar)->button(O::location), nullptr);

    LocationResult place([](LocationResultBuilder& b) {
        b.latitude() = 31.23;
        b.longitude() = 121.47;
        b.city() = QStringLiteral("上海市");
        b.street() = QStringLiteral("南京东路");
    });
    // This entry has a place, has the location switched on and sets the last option flag, the one
    // the editor cases in these tests use. The two windows above had none of these.
    auto edited = charging([&](auto& b) {
        b.chargeLocation() = place;
        b.chargeLocationEnabled() = true;
    }, ChatInputBarOptions{{}, false, true});
    auto editor = window(*edited);
    ASSERT_NE(barOf(editor)->button(O::location), nullptr);
    // The order saved above, location before time, is still in force, so once the option is
    // allowed it takes the first place.
    EXPECT_EQ(barOf(editor)->aboveOptionsList().first(), O::location);
    // The place has both a city and a street; the button shows the street alone.
    EXPECT_EQ(barOf(editor)->button(O::location)->text(), QStringLiteral("南京东路"));
}

TEST_F(ChatChargeAboveOptionsPanelTest, TappingButtonsOpensRowsInTheStripsOrderAndTheEditorMirrorsThem) {
    auto controller = charging({}, ChatInputBarOptions{{}, false, true});
    // A height of 800 leaves (800 - 434 - 92) / 46 = 5.96, so five rows fit and neither of the two
    // taps below pushes a row out.
    auto holder = window(*controller, 800);
    ChatChargeAboveOptionsPanel* bar = barOf(holder);
    ASSERT_EQ(bar->rowCount(), 5);
    tap(bar->button(O::shop));
    tap(bar->button(O::time));
    // Shop was tapped first and time second; the newest goes to the front, and the mark follows
    // the latest tap.
    EXPECT_EQ(controller->state().chargeActiveOptions(), listOf({O::time, O::shop}));
    EXPECT_EQ(controller->state().chargeLastActiveOption(), O::time);
    QList<O> shown;
    for (ChargeOptionRow* row : bar->shownRows()) {
        shown << row->option();
    }
    EXPECT_EQ(shown, (QList<O>{O::time, O::shop}));  // the strip's order, not the opening order
    EXPECT_TRUE(bar->button(O::time)->isOpen());
    // The editor sheet keeps the ledger's stored bar in step.
    ASSERT_TRUE(room()->inputStateData());
    // The state read here belongs to the room, not to the controller that was tapped, so this
    // shows that the opening was passed on.
    EXPECT_TRUE(room()->inputStateData()->chargeActiveOptions().contains(O::time));

    tap(bar->button(O::time));
    // Closing takes out just the tapped entry; shop stays open. The row widget is gone from the
    // bar afterwards, while the button remains, and the room's copy loses the entry as well.
    EXPECT_EQ(controller->state().chargeActiveOptions(), listOf({O::shop}));
    EXPECT_EQ(bar->row(O::time), nullptr);
    EXPECT_FALSE(room()->inputStateData()->chargeActiveOptions().contains(O::time));

    // A low window: the option is marked, no row opens.
    auto low = charging();
    // 500 is less than the 526 taken by the fixed parts, so the row count is 0 and the tap can
    // leave nothing but the mark.
    auto lowHolder = window(*low, 500);
    tap(barOf(lowHolder)->button(O::member));
    EXPECT_EQ(low->state().chargeLastActiveOption(), O::member);
    EXPECT_TRUE(low->state().chargeActiveOptions().isEmpty());
    EXPECT_TRUE(barOf(lowHolder)->shownRows().isEmpty());
}

TEST_F(ChatChargeAboveOptionsPanelTest, SingleModeKeepsOneRowOpen) {
    // The mode belongs to the user's charge options, not to the input state, and is set before the
    // controller and the window are made.
    client->chat->rebuildChargeOption([](auto& b) { b.optionAlwaysSingleMode() = true; });
    auto controller = charging();
    // Nine rows would fit at this height, so a single open row can come only from the mode and not
    // from lack of space.
    auto holder = window(*controller, 1080);
    ChatChargeAboveOptionsPanel* bar = barOf(holder);
    tap(bar->button(O::member));
    tap(bar->button(O::shop));
    // Must stop the test when it fails, because the next line reads the first row.
    ASSERT_EQ(bar->shownRows().size(), 1);
    EXPECT_EQ(bar->shownRows().front()->option(), O::shop);
    tap(bar->button(O::shop));
    EXPECT_TRUE(bar->shownRows().isEmpty());
}

TEST_F(ChatChargeAboveOptionsPanelTest, ADraggedButtonsOrderIsKeptForTheUserInEveryLedger) {
    auto controller = charging();
    auto holder = window(*controller);
    ChatChargeAboveOptionsPanel* bar = barOf(holder);
    // Held on the payer (last), let go over the time (first).
    ChargeOptionButton* payer = bar->button(O::cashier);
    ChargeOptionButton* time = bar->button(O::time);
    // Press and release are sent separately with a wait between them; a mouseClick would be over
    // too soon to count as a hold.
    QTest::mousePress(payer, Qt::LeftButton, {}, payer->rect().center());
    // The wait runs the event loop, so the long-press timer can fire. The extra 100 ms is a
    // margin: a release before the timer would end the press as a tap.
    QTest::qWait(TapArea::longPressMs + 100);
    // The release goes to the button that took the press, so its position has to be in the payer's
    // own coordinates. The centre of the time button is therefore mapped to the screen and back
    // into the payer, and lies outside the payer's rectangle.
    QTest::mouseRelease(payer, Qt::LeftButton, {}, payer->mapFromGlobal(time->mapToGlobal(time->rect().center())));
    // The payer moves from the last place to the first and the seven others keep their order, each
    // one place further on.
    const QList<O> expected{O::cashier, O::time, O::member, O::desc, O::image, O::shop, O::project, O::currency};
    EXPECT_EQ(bar->aboveOptionsList(), expected);
    ASSERT_TRUE(client->chat->chargeOption().chargeAboveOptionsSort());
    EXPECT_EQ(client->chat->chargeOption().chargeAboveOptionsSort()->items().front(), O::cashier);
    // A tap was not taken for the drag.
    EXPECT_TRUE(controller->state().chargeActiveOptions().isEmpty());

    // First to a later place: it lands where it was dropped.
    bar->moveOption(0, 3);
    // The target 3 is counted before the entry is taken out. In [payer, time, member, desc, ...]
    // it means the gap in front of desc; with the payer removed from index 0, it ends at index 2.
    EXPECT_EQ(bar->aboveOptionsList().mid(0, 3), (QList<O>{O::time, O::member, O::cashier}));

    // Another entry (another ledger's bar) shows the same order.
    auto other = charging();
    auto otherHolder = window(*other);
    // This bar comes from a new controller and a new window, so the order can only have reached it
    // through the saved charge options.
    EXPECT_EQ(barOf(otherHolder)->aboveOptionsList(), bar->aboveOptionsList());
}

TEST_F(ChatChargeAboveOptionsPanelTest, ValuesChosenInRowsReachTheChargeOnTheServer) {
    // Uses the room's own controller and not the recording host, so the send really goes to the
    // loopback server, where the charge is read back below. The input bar refers to the controller
    // and is declared after it, so it is destroyed first.
    auto controller = roomBar();
    ChatInputBar inputBar(*controller);
    inputBar.resize(420, 900);
    inputBar.show();
    QApplication::setActiveWindow(&inputBar);
    // The guard is reset through a static call and outlives a single controller. It is cleared
    // here so that an earlier send cannot hold back this one, and again at the end for the tests
    // that follow.
    ChargeSendGuard::reset();
    QTest::mouseClick(inputBar.chargeButton(), Qt::LeftButton);
    ChatChargePanel* panel = inputBar.panel();
    ASSERT_TRUE(panel->isVisible());
    auto* bar = panel->optionBarSlot()->findChild<ChatChargeAboveOptionsPanel*>();
    ASSERT_NE(bar, nullptr);

    // All four rows have to stay open together, since each is looked up again below. If just three
    // fitted, shop, the first one opened, would be cut.
    tap(bar->button(O::shop));
    tap(bar->button(O::member));
    tap(bar->button(O::cashier));
    tap(bar->button(O::image));

    // A picture picked in this run: a thumbnail, removable; picked again it goes with the send.
    const QString path = QDir(dir.path()).filePath(QStringLiteral("receipt.png"));
    // A real file is needed because the picture is read from disk. A new QImage has undefined
    // pixels, so it is filled before saving.
    QImage receipt(40, 30, QImage::Format_RGB32);
    receipt.fill(Qt::darkGreen);
    ASSERT_TRUE(receipt.save(path));
    // Called once for each pick, so the second pick gets its own read grant and its own file entry
    // instead of reusing those of the removed picture.
    const auto picked = [&] {
        LocalFileAccess::grantRead(path);
        return QList<SelectedFile>{SelectedFile(QStringLiteral("receipt.png"), {.fullPath = path, .size = QFileInfo(path).size()})};
    };
    // The bar returns the base row type; the cast gives null both when the row is closed and when
    // it is another kind of row.
    auto* images = dynamic_cast<ImagesOptionRow*>(bar->row(O::image));
    ASSERT_NE(images, nullptr);
    ScriptedDialogs dialogs;
    // The answer has to be in place before the tap, because the tap is what asks for a file. The
    // second pick needs an answer of its own.
    dialogs.answerMedia(picked());
    tap(images->bar()->addButton());
    // The card appears some time after the tap, so the test polls for it instead of checking at
    // once.
    ASSERT_TRUE(waitUntil([&] { return images->bar()->cards().size() == 1; }));
    EXPECT_EQ(bar->button(O::image)->text(), QStringLiteral("图片(1)"));
    // In the row's 46 px the thumbnail shows whole and the add button stands on the row's middle.
    flushEvents();
    const auto* thumb = images->bar()->cards().front()->findChild<MediaThumbImage*>();
    ASSERT_NE(thumb, nullptr);
    // The visible region leaves out whatever the parents clip, so it equals the full rectangle
    // only when no edge of the thumbnail is cut off.
    EXPECT_EQ(thumb->visibleRegion().boundingRect(), thumb->rect());
    EXPECT_EQ(images->height(), 46);
    QWidget* add = images->bar()->addButton();
    // The add button sits deeper in the row, so its box is mapped to the row's coordinates before
    // the two are compared.
    const QRect addBox(add->mapTo(images, QPoint()), add->size());
    EXPECT_TRUE(images->rect().contains(addBox));
    // QRect centres are whole pixels: a row 46 high has its centre at y = 22. One pixel of
    // tolerance absorbs that rounding.
    EXPECT_NEAR(addBox.center().y(), images->rect().center().y(), 1);
    tap(images->bar()->removeArea(0));
    ASSERT_TRUE(waitUntil([&] { return images->bar()->cards().empty(); }));
    EXPECT_EQ(bar->button(O::image)->text(), QStringLiteral("图片"));
    dialogs.answerMedia(picked());
    tap(images->bar()->addButton());
    ASSERT_TRUE(waitUntil([&] { return images->bar()->cards().size() == 1; }));
    auto* shopRow = bar->row(O::shop);
    ASSERT_NE(shopRow, nullptr);
    // The shop names are those the room already holds, and the first one must exist before its
    // chip can be looked up.
    const QStringList shops = room()->getListValues(QStringLiteral("shop"));
    ASSERT_FALSE(shops.isEmpty());
    tap(OptionChips::find(shopRow, shops.front()));
    // Bob is chosen as member and as payer, not Alice, whose ledger this is, so the ids stored on
    // the server show that the taps were used.
    tap(OptionChips::find(bar->row(O::member), QStringLiteral("Bob")));
    tap(OptionChips::find(bar->row(O::cashier), QStringLiteral("Bob")));
    EXPECT_EQ(bar->button(O::shop)->text(), shops.front());

    QTest::keyClicks(panel->calculator(), QStringLiteral("35"));
    QTest::mouseClick(panel->sendButton(), Qt::LeftButton);
    // Reads the server's messages anew on each call, which lets the wait below poll it. Messages
    // that are not charges are skipped, and both keys are tested first because a const JSON object
    // may be indexed only by keys it has.
    const auto charges = [&] {
        std::vector<Json> out;
        for (const Json& message : world.server.messagesOf(world.home)) {
            if (message.contains("loadData") && message["loadData"].contains("accountingItem")) {
                out.push_back(message["loadData"]["accountingItem"]);
            }
        }
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return !charges().empty(); }));
    const Json stored = charges().front();
    EXPECT_EQ(stored["money"].get<double>(), 35);
    EXPECT_EQ(QString::fromStdString(stored["store"].get<std::string>()), shops.front()) << stored.dump();
    EXPECT_EQ(stored["cashierId"].get<qint64>(), world.bobMember);
    EXPECT_EQ(stored["memIds"], Json::array({world.bobMember}));
    ASSERT_TRUE(stored["imageKeyList"].is_array()) << stored.dump();
    // Two pictures were picked and the first was removed, so exactly one key shows that the
    // removed one did not go out with the send.
    EXPECT_EQ(stored["imageKeyList"].size(), 1U);
    ChargeSendGuard::reset();
}

// Pictures of the bar with every row open, in both languages and both brightnesses.
TEST_F(ChatChargeAboveOptionsPanelTest, PicturesOfTheBarAndItsRows) {
    // Builds the function that everyLook runs for each look. Copying an initializer_list does not
    // copy its elements: the captured list still points to the caller's braces, which live until
    // the end of the full statement. The returned function must therefore be used within the same
    // everyLook call and not be stored for later.
    const auto shoot = [&](std::initializer_list<O> open, std::function<void(ChatInputStateDataBuilder&)> update,
                           std::function<void(Look&)> check, ChatInputBarOptions options = {}, bool focusMemo = false) {
        return [this, open, update, check, options, focusMemo](Look& look) {
            // The catalogue follows the language of the look.
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            auto controller = charging([&](ChatInputStateDataBuilder& b) {
                update(b);
                // Set after the caller's update, so an update cannot change which rows are open.
                // The first option becomes the marked one, so the list must not be empty.
                b.chargeActiveOptions() = listOf(open);
                b.chargeLastActiveOption() = *open.begin();
            }, options);
            // At 1200 the count reaches its cap of nine, so none of the lists used here is cut.
            auto holder = window(*controller, 1200);
            ChatChargeAboveOptionsPanel* bar = barOf(holder);
            // The row is null when the memo is not among the open ones, and then the focus step is
            // skipped whatever the flag says.
            if (auto* memo = dynamic_cast<DescOptionRow*>(bar->row(O::desc)); memo && focusMemo) {
                // Qt gives keyboard focus only inside the active window, so the window is
                // activated first. The events are then processed before the bar is measured,
                // because a memo being edited can be taller.
                QApplication::setActiveWindow(holder.get());
                memo->field()->setFocus();
                QCoreApplication::processEvents();
            }
            // Window and bar both take the height the bar asks for, so the picture has neither
            // blank space below the rows nor a cut last row.
            holder->resize(420, bar->sizeHint().height());
            bar->setGeometry(0, 0, 420, bar->sizeHint().height());
            QCoreApplication::processEvents();
            // Taken before the checks, so the picture exists even if a check fails and returns
            // early.
            look.grab(bar);
            check(look);
        };
    };
    const qint64 bob = world.bobMember;
    LookGrabs::everyLook(QStringLiteral("charge_options"), QStringLiteral("time_member_cashier"),
                         shoot(
                             {O::time, O::member, O::cashier},
                             [&](auto& b) {
                                 b.chargeTimeKind() = ChargeTimeKind::yestoday;
                                 b.chargeMembers() = ImmutableList<qint64>{bob};
                                 b.chargeCashierId() = bob;
                             },
                             [](Look& look) {
                                 // The expected label comes from the current catalogue, so the
                                 // same check holds in both languages.
                                 look.showsTexts({S::current()->chargeTimeYesterday(), QStringLiteral("Bob")});
                                 look.nothingClipped();
                             }));
    LookGrabs::everyLook(
        QStringLiteral("charge_options"), QStringLiteral("memo_images_shop"),
        shoot(
            {O::desc, O::image, O::shop},
            [](auto& b) {
                b.chargeDescText() = QStringLiteral("和同事一起吃午饭");
                b.chargeShop() = QStringLiteral("便利店");
            },
            [](Look& look) {
                // No picture was set, so the open image row has to show its text for the empty
                // state.
                look.showsTexts({QStringLiteral("和同事一起吃午饭"), S::current()->optionImagesEmpty()});
                look.nothingClipped();
            }));
    LookGrabs::everyLook(
        QStringLiteral("charge_options"), QStringLiteral("project_currency"),
        shoot(
            {O::project, O::currency},
            [](auto& b) { b.foreignCurrency() = ChargeCurrencyExtension::create(QStringLiteral("USD")); },
            [](Look& look) {
                // Both row titles, the project row's "none" and the ledger's currencies with the
                // foreign one chosen.
                look.showsTexts({ChargePanelOptionView::toText(O::project), ChargePanelOptionView::toText(O::currency),
                                 S::current()->optionNone()});
                // Builds the chip's label the way the currency code does, in the language of the
                // look, because the chips are found by a name that contains this label.
                const auto symbol = [&look](const char* code) {
                    return ChatCurrencyExtension::toSymbolText(
                        ChargeCurrencyExtension::create(QString::fromLatin1(code)), look.chinese());
                };
                // The pointer is tested before use, so a missing chip does not crash the remaining
                // looks.
                if (const QWidget* usd = look.showsWidget(QStringLiteral("chip:") + symbol("USD"))) {
                    EXPECT_TRUE(usd->property("selected").toBool()) << look.file().toStdString();
                }
                if (const QWidget* cny = look.showsWidget(QStringLiteral("chip:") + symbol("CNY"))) {
                    // The ledger's own currency stays on offer but must lose its selection once a
                    // foreign one is set.
                    EXPECT_FALSE(cny->property("selected").toBool()) << look.file().toStdString();
                }
                look.nothingClipped();
            }));
    LocationResult place([](LocationResultBuilder& b) {
        b.latitude() = 31.23;
        b.longitude() = 121.47;
        b.city() = QStringLiteral("上海市");
        b.district() = QStringLiteral("黄浦区");
        b.street() = QStringLiteral("南京东路");
    });
    // The location row needs the same flag as in the editor test above; without it the option is
    // not in the bar at all.
    LookGrabs::everyLook(QStringLiteral("charge_options"), QStringLiteral("location_in_the_editor"),
                         shoot(
                             {O::location, O::time},
                             [&](auto& b) {
                                 b.chargeLocation() = place;
                                 b.chargeLocationEnabled() = true;
                             },
                             [](Look& look) {
                                 look.showsText(QStringLiteral("南京东路"));
                                 look.nothingClipped();
                             },
                             ChatInputBarOptions{{}, false, true}));
    // The memo being edited: suggestions, clear and confirm, and the counter of a long memo.
    room()->setListValues(QStringLiteral("desc"), {QStringLiteral("午饭"), QStringLiteral("午饭加餐")});
    // Both stored memos begin with the one character typed, so both must be suggested. The last
    // argument puts the focus in the memo, which is the state these pictures are about.
    LookGrabs::everyLook(QStringLiteral("charge_options"), QStringLiteral("memo_suggestions"),
                         shoot(
                             {O::desc}, [](auto& b) { b.chargeDescText() = QStringLiteral("午"); },
                             [](Look& look) {
                                 look.showsTexts({QStringLiteral("午饭"), QStringLiteral("午饭加餐"),
                                                  S::current()->optionTextClear(), S::current()->optionTextConfirm()});
                                 look.nothingClipped();
                             },
                             {}, true));
    // Four lines being edited: the memo has grown to show them all.
    LookGrabs::everyLook(
        QStringLiteral("charge_options"), QStringLiteral("memo_lines"),
        shoot(
            {O::desc}, [](auto& b) { b.chargeDescText() = QStringLiteral("早饭\n午饭\n晚饭\n夜宵"); },
            [](Look& look) {
                look.showsTexts({QStringLiteral("夜宵"), S::current()->optionTextConfirm()});
                const auto* memo = qobject_cast<const QPlainTextEdit*>(look.showsWidget(QStringLiteral("descField")));
                // Inside a lambda the assertion leaves just this check, not the whole test, so the
                // other looks still run.
                ASSERT_NE(memo, nullptr) << look.file().toStdString();
                EXPECT_GT(memo->height(), ChargeOptionRow::kHeight) << look.file().toStdString();
                // A scroll range of 0 means that all four lines fit; the height check alone would
                // also pass for a memo that grew too little.
                EXPECT_EQ(memo->verticalScrollBar()->maximum(), 0) << look.file().toStdString();
                look.nothingClipped();
            },
            {}, true));
    // One character and 520 repeats make a memo of 521. Clear and confirm must still be visible
    // beside a text that long.
    LookGrabs::everyLook(
        QStringLiteral("charge_options"), QStringLiteral("memo_counter"),
        shoot(
            {O::desc}, [](auto& b) { b.chargeDescText() = QStringLiteral("午") + QString(520, QChar(0x996D)); },
            [](Look& look) {
                look.showsTexts({S::current()->optionTextClear(), S::current()->optionTextConfirm()});
                look.nothingClipped();
            },
            {}, true));
}

// The bar in the chat room's charge panel, three rows open.
TEST_F(ChatChargeAboveOptionsPanelTest, PicturesOfTheBarInThePanel) {
    LookGrabs::everyLook(QStringLiteral("charge_options"), QStringLiteral("panel"), [this](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        auto controller = roomBar();
        ChatInputBar inputBar(*controller);
        inputBar.resize(420, 900);
        inputBar.show();
        QTest::mouseClick(inputBar.chargeButton(), Qt::LeftButton);
        // The panel is opened by the click first; the rows are then set directly in the state, in
        // one rebuild, instead of being tapped one by one.
        controller->rebuildData([](ChatInputStateDataBuilder& b) {
            b.chargeActiveOptions() = listOf({O::time, O::shop, O::member});
            b.chargeLastActiveOption() = O::time;
            b.chargeShop() = QStringLiteral("便利店");
        });
        QCoreApplication::processEvents();
        // The size hint is read only after the events have run, when the newly opened rows are
        // part of the layout.
        inputBar.resize(420, inputBar.sizeHint().height());
        QCoreApplication::processEvents();
        look.grab(&inputBar);
        // Nothing set above names Alice, so her name has to come from the values the bar starts
        // with.
        look.showsTexts({S::current()->chargeTimeNow(), QStringLiteral("Alice"), S::current()->chargeEntrySend()});
        look.nothingClipped();
        // Done while the bar and its controller both still exist. The next look makes a new pair
        // for the same ledger, starting from the room's saved state.
        controller->setIdle();
    });
}

}  // namespace
