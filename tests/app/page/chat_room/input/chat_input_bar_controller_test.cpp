// The input bar controller: how a saved state reopens, text sending, the panel's opening from a
// parsed charge, location events, and the entry's accessors and setters.

#include "app/core/room/chat_room.h"
#include "app/core/init/app_global_vars.h"
#include "tests/app/page/chat_room/input/input_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/os_scope.h"

using namespace input_test;

namespace {

// Adds nothing to InputWorld; it gives these tests a suite of their own that works on controllers
// alone, without building a bar.
struct ChatInputBarControllerTest : InputWorld {};

// The controller normalises a saved state while it is being constructed, so each row compares what
// was saved with what the new controller reports.
TEST_F(ChatInputBarControllerTest, ASavedStateReopensIdleWhenLeftWhileTypingAndOpenWhenLeftOnACharge) {
    struct Case {
        const char* name;
        ChatInputStateData saved;
        ChatInputBarKind kind;
        ChatInputBarIdleKind idleKind;
        std::optional<ChatInputBarWorkingKind> workingKind;
    };
    // A bar left while typing comes back idle, and its idle kind turns from speech to text so that
    // the unsent words are still on show. A bar left on a charge keeps its panel open. The default
    // state gives an idle speech bar with an empty text field.
    const std::vector<Case> cases = {
        {"typing", inputState([](auto& b) {
             b.inputBarKind() = ChatInputBarKind::working;
             b.inputBarIdleKind() = ChatInputBarIdleKind::speech;
             b.inputBarWorkingKind() = ChatInputBarWorkingKind::text;
             b.inputText() = QStringLiteral("未发送");
         }),
         ChatInputBarKind::idle, ChatInputBarIdleKind::text, std::nullopt},
        {"charge", inputState([](auto& b) {
             b.inputBarKind() = ChatInputBarKind::working;
             b.inputBarWorkingKind() = ChatInputBarWorkingKind::charge;
         }),
         ChatInputBarKind::working, ChatInputBarIdleKind::speech, ChatInputBarWorkingKind::charge},
        {"none", defaultChatInputStateData(), ChatInputBarKind::idle, ChatInputBarIdleKind::speech, std::nullopt},
    };
    for (const Case& c : cases) {
        auto controller = make(c.saved);
        EXPECT_EQ(controller->inputBarKind(), c.kind) << c.name;
        EXPECT_EQ(controller->inputBarIdleKind(), c.idleKind) << c.name;
        EXPECT_EQ(controller->inputBarWorkingKind(), c.workingKind) << c.name;
        EXPECT_EQ(controller->textController.text(), c.saved.inputText().value_or(QString())) << c.name;
    }
    EXPECT_TRUE(host.states.empty());  // normalising is not a change to report
}

// One controller serves all rows, so the recorded texts and toasts are cleared before each one,
// and each row starts from the empty, focused field the last one left.
TEST_F(ChatInputBarControllerTest, TextsAreSentWithoutTrailingLineBreaksAndBlankOnesAreRefused) {
    FakeClock clock;
    struct Case {
        QString typed;
        std::optional<QString> sent;
    };
    // Only line breaks at the end are cut. "hi\r\n\n" is sent as "hi", and "a\nb " keeps both its
    // inner break and its last space. Three spaces are not line breaks and go out as typed, while
    // "\n\r\n" has nothing left and is refused with a toast.
    const std::vector<Case> cases = {
        {QStringLiteral("   "), QStringLiteral("   ")},
        {QStringLiteral("hi\r\n\n"), QStringLiteral("hi")},
        {QStringLiteral("a\nb "), QStringLiteral("a\nb ")},
        {QStringLiteral("\n\r\n"), std::nullopt},
    };
    auto controller = make();
    for (const Case& c : cases) {
        host.texts.clear();
        client->toasts->shown.clear();
        controller->textController.setText(c.typed);
        runTask(controller->doSubmitText());
        clock.advance(2);
        if (c.sent) {
            EXPECT_EQ(host.texts, QStringList{*c.sent});
            EXPECT_TRUE(client->toasts->texts().empty());
        } else {
            EXPECT_TRUE(host.texts.isEmpty());
            EXPECT_EQ(client->toasts->texts(), std::vector<QString>{QStringLiteral("不能发送空信息")});
        }
        // Sent or refused, the field is emptied and focused again.
        EXPECT_EQ(controller->textController.text(), QString());
        EXPECT_TRUE(controller->textFocusNode.hasFocus());
        // The state holds an empty text here, not a missing one, so a comparison with nullopt
        // would fail.
        EXPECT_EQ(controller->state().inputText(), QString());
    }
}

// The return value of onTextFieldKeyPress says whether the controller took the key. False leaves
// Enter to the field, which then adds its line break.
TEST_F(ChatInputBarControllerTest, AHostThatDeclinesKeepsTheTextAndControlEnterSendsWhileEnterAloneDoesNot) {
    FakeClock clock;
    auto controller = make();
    controller->textController.setText(QStringLiteral("你好"));
    EXPECT_FALSE(controller->onTextFieldKeyPress(Qt::Key_Return, Qt::NoModifier));
    EXPECT_FALSE(controller->onTextFieldKeyPress(Qt::Key_A, Qt::ControlModifier));
    EXPECT_TRUE(host.texts.isEmpty());

    // The host records the text even when it declines, so its list shows that the send was
    // attempted, and the field shows that a refusal loses nothing.
    host.accept = false;
    EXPECT_TRUE(controller->onTextFieldKeyPress(Qt::Key_Return, Qt::ControlModifier));
    flushEvents();
    clock.advance(5);
    EXPECT_EQ(host.texts, QStringList{QStringLiteral("你好")});
    EXPECT_EQ(controller->textController.text(), QStringLiteral("你好"));
}

// Two focus nodes drive the bar differently. Focus on the text field switches it to working on
// text, while focus on the memo belongs to the open panel.
TEST_F(ChatInputBarControllerTest, FocusMovesTheBarBetweenIdleAndWorkingButAFocusedMemoKeepsThePanel) {
    FakeClock clock;
    auto controller = make();
    controller->textFocusNode.requestFocus();
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::text);
    controller->setIdle();
    EXPECT_TRUE(controller->inputBarIdle());
    EXPECT_FALSE(controller->textFocusNode.hasFocus());

    controller->setCharge();
    controller->chargeDescFocusNode.requestFocus();
    EXPECT_TRUE(AppGlobalVars::keyboardVisible().value());
    clock.advance(100);
    // With the memo focused, this call takes the focus away and leaves the panel open. On the text
    // field above, the same call ended the work as well.
    controller->setIdle();
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    EXPECT_FALSE(controller->chargeDescFocusNode.hasFocus());
    // The keyboard flag is read after the fake clock has moved on, both before the panel is left
    // and here; without the step the test would be reading it at the moment the focus went.
    clock.advance(100);
    EXPECT_FALSE(AppGlobalVars::keyboardVisible().value());
    // The memo's text reaches the entry only outside a composition.
    controller->chargeDescController.setFromField(QStringLiteral("ni"), true, true);
    EXPECT_EQ(controller->state().chargeDescText(), std::nullopt);
    controller->chargeDescController.setFromField(QStringLiteral("你"), false, true);
    EXPECT_EQ(controller->state().chargeDescText(), QStringLiteral("你"));
}

TEST_F(ChatInputBarControllerTest, SetChargeFromAParsedChargeOpensItsOptionRowsOnceAndKeepsTheEntryWithoutOne) {
    auto controller = make(inputState([&](auto& b) {
        b.chargeMoney() = Money(7);
        b.chargeDescText() = QStringLiteral("旧备注");
        b.chargeCategoryKey() = keyOf(QStringLiteral("午餐"));
        b.chargeActiveOptions() = ImmutableList<ChargePanelAboveOption>{ChargePanelAboveOption::desc};
    }));
    // Without a parsed charge, setCharge() just opens the panel. The amount of 7, the memo and the
    // category of the saved entry must all survive.
    controller->setCharge();
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    EXPECT_EQ(controller->chargeMoney(), Money(7));
    EXPECT_EQ(controller->state().chargeDescText(), QStringLiteral("旧备注"));
    EXPECT_EQ(controller->selectedCategoryName(), QStringLiteral("午餐"));

    struct Case {
        ChargeTimeKind time;
        const char* money;
        const char* expression;
        ImmutableList<ChargePanelAboveOption> options;
    };
    using O = ChargePanelAboveOption;
    // The memo row is open beforehand, and the parsed charge has a memo too, so desc must appear
    // once and not twice. The time row is added for a day other than now, and the shop row because
    // a shop was parsed. The expression is written from the amount, and 12 becomes "12.0".
    const std::vector<Case> cases = {
        {ChargeTimeKind::yestoday, "52.5", "52.5", {O::desc, O::time, O::shop}},
        {ChargeTimeKind::now, "12", "12.0", {O::desc, O::shop}},
        {ChargeTimeKind::beforeYestoday, "0.3", "0.3", {O::desc, O::time, O::shop}},
    };
    // A fresh controller per row is needed because setCharge() changes the option rows, and a row
    // opened by one case would otherwise show up in the next.
    for (const Case& c : cases) {
        auto fresh = make(inputState([](auto& b) {
            b.chargeActiveOptions() = ImmutableList<ChargePanelAboveOption>{ChargePanelAboveOption::desc};
        }));
        ChatMessageChargeItem parsed = defaultChatMessageChargeItem().rebuild([&](auto& b) {
            b.chargeTimeKind() = c.time;
            b.chargeMoney() = *Money::parse(c.money);
            b.chargeDesc() = QStringLiteral("买菜");
            b.chargeShop() = QStringLiteral("菜场");
            b.categoryKey() = keyOf(QStringLiteral("早餐"));
            b.categoryName() = QStringLiteral("早餐");
        });
        fresh->setCharge(parsed);
        EXPECT_EQ(fresh->state().chargeActiveOptions(), c.options) << c.money;
        EXPECT_EQ(fresh->chargeMoneyExpression(), QString::fromLatin1(c.expression));
        EXPECT_EQ(fresh->chargeDescController.text(), QStringLiteral("买菜"));
        EXPECT_EQ(fresh->selectedCategoryName(), QStringLiteral("早餐"));
        EXPECT_EQ(fresh->chargeTimeKind(), c.time);
    }
}

// The same shortcut is applied twice to the same earlier entry, once with its details and once
// without, so any difference comes from the preference alone.
TEST_F(ChatInputBarControllerTest, AShortcutOpensThePanelOnItsCategoryWithItsDetailsUnlessTheUserSaidNo) {
    const auto shortcut = ChatInputCategoryShortcutData([&](auto& b) {
        b.categoryKey() = keyOf(QStringLiteral("打车"));
        b.chargeMembers() = ImmutableList<qint64>{world.bobMember};
        b.chargeShop() = QStringLiteral("出租车");
    });
    const auto before = inputState([](auto& b) {
        b.chargeShop() = QStringLiteral("菜场");
        b.chargeProject() = QStringLiteral("日常");
    });
    for (const bool details : {true, false}) {
        // The preference is phrased as a refusal, so it is the negation of details.
        client->chat->rebuildChargeOption([&](auto& b) { b.noUseCategoryShortCutDetails() = !details; });
        auto controller = make(before);
        controller->setChargeCategoryShortCut(ChargeKind::expense, shortcut);
        EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
        EXPECT_EQ(controller->selectedCategoryName(), QStringLiteral("打车"));
        EXPECT_EQ(controller->categoryBigIndex.value(), 1);  // 交通, the second big category
        EXPECT_EQ(controller->state().chargeShop(), details ? QStringLiteral("出租车") : QStringLiteral("菜场"));
        // An absent value of the shortcut clears the entry's.
        EXPECT_EQ(controller->state().chargeProject(),
                  details ? std::nullopt : std::optional<QString>(QStringLiteral("日常")));
        EXPECT_EQ(controller->state().chargeMembers().size(), details ? 1 : 0);
    }
}

TEST_F(ChatInputBarControllerTest, AnAmountBeyondFourteenDigitsDoesNotReachThePanel) {
    auto controller = make();
    // The amount is 1 followed by twenty zeros. The panel opens all the same, with no amount and a
    // toast, so a rejected value does not block the user from typing another.
    controller->setCharge(defaultChatMessageChargeItem().rebuild(
        [](auto& b) { b.chargeMoney() = *Money::parse("100000000000000000000"); }));
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    EXPECT_EQ(controller->chargeMoney(), std::nullopt);
    EXPECT_EQ(client->toasts->texts(), std::vector<QString>{QStringLiteral("请输入合适的金额")});
}

TEST_F(ChatInputBarControllerTest, LocationEventsReachTheEntryOnlyWithTheSwitchOnAndInEditModeOncePerRequest) {
    // The places share their coordinates, so the city is what tells one event from another in the
    // checks below.
    const auto place = [](const char* city) {
        return std::optional<LocationResult>(LocationResult([&](auto& b) {
            b.city() = QString::fromUtf8(city);
            b.latitude() = 30.0;
            b.longitude() = 120.0;
        }));
    };
    // The default state has the location switch off. The event must leave no trace in the stored
    // state nor in the accessor that reads it.
    auto off = make();
    off->onLocationEvent(place("杭州"));
    EXPECT_EQ(off->state().chargeLocation(), std::nullopt);
    EXPECT_EQ(off->chargeLocation(), std::nullopt);

    ChatInputBarOptions edit;
    edit.isEditMode = true;
    edit.doClearAfterSubmit = false;
    auto editor = make(inputState([&](auto& b) {
        b.chargeLocationEnabled() = true;
        b.chargeLocation() = place("上海");
    }), edit);
    // In edit mode the switch is not enough: nothing has been requested yet, so the saved 上海 stays
    // and is not overwritten by where the user happens to be now.
    editor->onLocationEvent(place("杭州"));
    EXPECT_EQ(editor->chargeLocation()->city(), QStringLiteral("上海"));
    // The request lets one event through. 杭州 is taken and resets the flag, and 北京, arriving right
    // after it, is ignored.
    editor->locationRequested = true;
    editor->onLocationEvent(place("杭州"));
    editor->onLocationEvent(place("北京"));
    EXPECT_EQ(editor->chargeLocation()->city(), QStringLiteral("杭州"));
    EXPECT_FALSE(editor->locationRequested);

    // The bus delivers the event to a live controller.
    auto live = make(inputState([](auto& b) { b.chargeLocationEnabled() = true; }));
    eventBus().fireMessage<XEvent::location>(place("广州"));
    flushEvents();
    EXPECT_EQ(live->state().chargeLocation()->city(), QStringLiteral("广州"));
    EXPECT_EQ(live->chargeLocation()->city(), QStringLiteral("广州"));
}

TEST_F(ChatInputBarControllerTest, TheCategoryFollowsTheKindAndALedgerWithoutCategoriesHasNone) {
    auto controller = make(inputState([&](auto& b) {
        b.chargeKind() = ChargeKind::income;
        b.chargeCategoryKey() = keyOf(QStringLiteral("午餐"));
    }));
    // A key of the other kind gives the kind's first small category.
    EXPECT_EQ(controller->chargeCategory()->categoryName(), QStringLiteral("月薪"));
    // The saved key was 午餐, an expense category, but switching the kind does not return to it. The
    // first small category of the new kind is chosen, and its key is written into the state.
    controller->setChargeKind(ChargeKind::expense);
    EXPECT_EQ(controller->selectedCategoryName(), QStringLiteral("早餐"));
    EXPECT_EQ(controller->state().chargeCategoryKey(), keyOf(QStringLiteral("早餐")));

    // An empty category list replaces the ledger's own while the controller is alive, so the
    // category is looked up again on each read.
    room()->setCategories(ChargeResponseCategoryList([](auto&) {}));
    EXPECT_EQ(controller->chargeCategory(), std::nullopt);

    // The ledger -1 does not exist, so chatRoom() is null. Accessors that depend on the room have
    // to cope with that: the category is missing and the currency falls back to CNY.
    auto nowhere = std::make_unique<ChatInputBarController>(-1, std::nullopt, host.callbacks());
    EXPECT_EQ(nowhere->chatRoom(), nullptr);
    EXPECT_EQ(nowhere->chargeCategory(), std::nullopt);
    EXPECT_EQ(nowhere->defaultCurrecny().code(), QStringLiteral("CNY"));
}

TEST_F(ChatInputBarControllerTest, LongPressesClearOrFillAnOptionAndSayWhatTheyDid) {
    auto controller = make(inputState([](auto& b) {
        b.chargeTimeKind() = ChargeTimeKind::yestoday;
        b.chargeShop() = QStringLiteral("菜场");
        b.chargeCashierId() = 1;
    }));
    using O = ChargePanelAboveOption;
    // Seven presses give four toasts. Members are filled, then cleared; the time is reset by its
    // first press, and the second finds it at now and says nothing. The memo gives no toast, and
    // neither does the shop, although its value is cleared.
    for (const O option : {O::member, O::member, O::desc, O::time, O::time, O::cashier, O::shop}) {
        controller->longPressOption(option);
    }
    EXPECT_EQ(client->toasts->texts(),
              (std::vector<QString>{QStringLiteral("全选了成员"), QStringLiteral("清空了成员"),
                                    QStringLiteral("重置了时间"), QStringLiteral("清空了付款人")}));
    EXPECT_TRUE(controller->state().chargeMembers().isEmpty());
    EXPECT_EQ(controller->chargeTimeKind(), ChargeTimeKind::now);
    EXPECT_EQ(controller->chargeCashierId(), std::nullopt);
    EXPECT_EQ(controller->state().chargeShop(), std::nullopt);

    controller->longPressOption(O::member);
    EXPECT_EQ(controller->state().chargeMembers().size(), room()->members().size());
    EXPECT_EQ(controller->getChargeMembers().size(), room()->members().size());
    QList<qint64> ids{world.aliceMember, 999, world.bobMember};
    // The list is edited in place: 999 is no member and drops out, and the other two keep their
    // order.
    controller->removeNotExistsMembers(ids);
    EXPECT_EQ(ids, (QList<qint64>{world.aliceMember, world.bobMember}));
}

TEST_F(ChatInputBarControllerTest, TheLedgersOwnCurrencyUnsetsTheForeignOneAndOnlyANewCodeJoinsTheList) {
    auto controller = make();
    // The code is given in lower case and still finds USD, while the list of recent values keeps
    // it as it was passed in.
    controller->setChargeCurrency(QStringLiteral("usd"));
    EXPECT_EQ(controller->foreignCurrency()->code(), QStringLiteral("USD"));
    EXPECT_EQ(controller->chargeCurrency().code(), QStringLiteral("USD"));
    EXPECT_EQ(controller->getListValues(ChargePanelAboveOption::currency)->value(0), QStringLiteral("usd"));
    // CNY is the ledger's own currency, so choosing it stores no foreign currency, and
    // chargeCurrency() then falls back to the ledger's.
    controller->setChargeCurrency(QStringLiteral("CNY"));
    EXPECT_EQ(controller->foreignCurrency(), std::nullopt);
    EXPECT_EQ(controller->chargeCurrency().code(), QStringLiteral("CNY"));
}

TEST_F(ChatInputBarControllerTest, TheLocationOptionIsOfferedOnPhonesAndOnTheDesktopOnlyToShowAStoredPlace) {
    const auto stored = inputState([](auto& b) {
        b.chargeLocation() = LocationResult([](auto& l) {
            l.city() = QStringLiteral("杭州");
            l.latitude() = 30.0;
            l.longitude() = 120.0;
        });
    });
    ChatInputBarOptions edit;
    edit.isEditMode = true;
    // On the desktop both conditions are needed: edit mode and a stored place. The rows remove one
    // of them at a time.
    EXPECT_FALSE(make(stored)->hasLocationOption());
    EXPECT_TRUE(make(stored, edit)->hasLocationOption());
    EXPECT_FALSE(make(std::nullopt, edit)->hasLocationOption());
    // The scope lasts to the end of the test, so the desktop checks have to come before it.
    OsScope android(QStringLiteral("android"));
    EXPECT_TRUE(make()->hasLocationOption());
}

// This controller comes from roomBar(), so its state goes to the room and not to the recording
// host that make() uses.
TEST_F(ChatInputBarControllerTest, TheRoomsControllerStoresEveryStateForItsOwnLedger) {
    auto controller = roomBar();
    controller->setCharge();
    controller->rebuildData([](auto& b) { b.chargeMoney() = *Money::parse("12.5"); });
    const auto saved = room()->inputStateData();
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    EXPECT_EQ(saved->chargeMoney(), *Money::parse("12.5"));
    // A new controller of the ledger opens where this one left it.
    auto reopened = roomBar();
    EXPECT_EQ(reopened->chargeMoney(), *Money::parse("12.5"));
    EXPECT_EQ(reopened->inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
}

}  // namespace
