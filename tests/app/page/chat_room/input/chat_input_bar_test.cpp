// The input bar as a widget: what each state shows, swipes, the text field's limit and growth, the charge
// button, the recent category buttons, holds to talk, the send guard and the speech buttons.

#include "app/page/chat_room/input/input_text_edit.h"
#include "tests/app/page/chat_room/input/chat_input_bar_fixture.h"

#include <QMouseEvent>
#include <QScrollBar>

using namespace input_test;

TEST_F(ChatInputBarTest, EachStateShowsItsRowButtonsAndPanel) {
    // The flags stand in the order of the checks below: idle row, text field, hold button, charge
    // button, send button, panel.
    struct Case {
        const char* name;
        ChatInputStateData state;
        bool row, field, hold, charge, send, panel;
    };
    const std::vector<Case> cases = {
        {"idle text", inputState([](auto& b) { b.inputBarIdleKind() = ChatInputBarIdleKind::text; }), true, true, false,
         true, false, false},
        {"idle speech", defaultChatInputStateData(), true, false, true, true, false, false},
        {"charge", working(ChatInputBarWorkingKind::charge), false, true, false, false, false, true},
    };
    for (const Case& c : cases) {
        open(c.state);
        EXPECT_EQ(bar->idleRow()->isVisible(), c.row) << c.name;
        // isHidden() reads the widget's own flag, while isVisible() also depends on its parents.
        // In the charge case the whole row is hidden, yet the field in it is still the one chosen
        // for the row, which is why that case expects true here.
        EXPECT_EQ(!bar->textField()->isHidden(), c.field) << c.name;
        EXPECT_EQ(!bar->holdButton()->isHidden(), c.hold) << c.name;
        EXPECT_EQ(!bar->chargeButton()->isHidden(), c.charge) << c.name;
        EXPECT_EQ(!bar->sendButton()->isHidden(), c.send) << c.name;
        EXPECT_EQ(bar->panel()->isVisible(), c.panel) << c.name;
        // None of these states has recent categories, so there are no shortcuts to show.
        EXPECT_FALSE(bar->shortcuts()->isVisible()) << c.name;
    }
    // Typing: the field's focus makes the bar work on text, with the send button.
    open(inputState([](auto& b) { b.inputBarIdleKind() = ChatInputBarIdleKind::text; }));
    bar->textField()->setFocus();
    flushEvents();
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::text);
    EXPECT_TRUE(bar->sendButton()->isVisible());
    EXPECT_FALSE(bar->chargeButton()->isVisible());
}

// Swipes are passed to applySwipe() directly, so the rule is tested without imitating a finger.
// The wheel events afterwards take the full route through the widget.
TEST_F(ChatInputBarTest, VerticalSwipesOpenAndCloseThePanelAndOtherSwipesChangeNothing) {
    struct Case {
        const char* name;
        ChatInputStateData state;
        SwipeKind swipe;
        std::optional<ChatInputBarWorkingKind> after;
    };
    // An upward swipe opens the panel from idle alone: in the row where the bar is working on
    // speech it changes nothing. A downward swipe has an effect when there is a panel to close.
    const std::vector<Case> cases = {
        {"down on charge", working(ChatInputBarWorkingKind::charge), SwipeKind::upToDown, std::nullopt},
        {"up on idle", defaultChatInputStateData(), SwipeKind::downToUp, ChatInputBarWorkingKind::charge},
        {"up while typing", working(ChatInputBarWorkingKind::speech), SwipeKind::downToUp,
         ChatInputBarWorkingKind::speech},
        {"sideways", defaultChatInputStateData(), SwipeKind::leftToRight, std::nullopt},
        {"down on idle", defaultChatInputStateData(), SwipeKind::upToDown, std::nullopt},
    };
    for (const Case& c : cases) {
        open(c.state);
        bar->applySwipe(c.swipe);
        EXPECT_EQ(controller->inputBarWorkingKind(), c.after) << c.name;
    }
    // A wheel turn towards the user opens the panel; away from the user closes it.
    open();
    // An angle delta of 120 is one notch of an ordinary wheel, and negative means towards the
    // user. sendEvent() delivers at once, so the state can be read on the next line.
    QWheelEvent down(QPointF(10, 10), bar->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar.get(), &down);
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    QWheelEvent up(QPointF(10, 10), bar->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, 120), Qt::NoButton,
                   Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(bar.get(), &up);
    EXPECT_EQ(controller->inputBarWorkingKind(), std::nullopt);
}

TEST_F(ChatInputBarTest, TheSwitchAlternatesSpeechAndTextAndTheFieldTakesAtMostAThousandCharacters) {
    open(inputState([](auto& b) { b.inputBarIdleKind() = ChatInputBarIdleKind::text; }));
    // The two taps are not mirror images. Going to speech leaves the bar idle, while going back to
    // text also starts working on it.
    bar->onSwitchTap();
    EXPECT_EQ(controller->inputBarIdleKind(), ChatInputBarIdleKind::speech);
    EXPECT_TRUE(controller->inputBarIdle());
    bar->onSwitchTap();
    EXPECT_EQ(controller->inputBarIdleKind(), ChatInputBarIdleKind::text);
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::text);

    // With 999 characters in place, b takes the last free one and c is dropped. The field, the
    // text controller and the stored state must agree on 1000, since a longer text in one of them
    // could still be sent.
    bar->textField()->setPlainText(QString(999, QLatin1Char('a')));
    QTest::keyClicks(bar->textField(), QStringLiteral("bc"));
    EXPECT_EQ(bar->textField()->toPlainText().size(), 1000);
    EXPECT_EQ(controller->textController.text().size(), 1000);
    EXPECT_EQ(controller->state().inputText()->size(), 1000);
    // Enter adds a line; Control+Enter sends what was typed.
    bar->textField()->setPlainText(QStringLiteral("你好"));
    bar->textField()->moveCursor(QTextCursor::End);
    QTest::keyClick(bar->textField(), Qt::Key_Return);
    EXPECT_EQ(bar->textField()->toPlainText(), QStringLiteral("你好\n"));
    QTest::keyClick(bar->textField(), Qt::Key_Return, Qt::ControlModifier);
    flushEvents();
    // The field held 你好 and the line break added by Enter. The text arrives without it, because
    // trailing line breaks are cut on sending.
    EXPECT_EQ(host.texts, QStringList{QStringLiteral("你好")});
}

// The text field starts one line high, grows with its lines up to its maximum and then scrolls.
TEST_F(ChatInputBarTest, TheTextFieldGrowsWithItsLinesUpToItsMaximumThenScrolls) {
    open(working(ChatInputBarWorkingKind::text));
    InputTextEdit* field = bar->textField();
    // Three lines must land strictly between the two limits, with nothing to scroll. Thirty breaks
    // give 31 lines, which exceed the maximum, so the height stops there and the scroll bar gets a
    // range.
    EXPECT_EQ(field->height(), ChatInputBar::kTextMinHeight);
    field->setPlainText(QStringLiteral("早饭\n午饭\n晚饭"));
    flushEvents();
    EXPECT_GT(field->height(), ChatInputBar::kTextMinHeight);
    EXPECT_LT(field->height(), ChatInputBar::kTextMaxHeight);
    EXPECT_EQ(field->verticalScrollBar()->maximum(), 0);
    field->setPlainText(QStringLiteral("line\n").repeated(30));
    flushEvents();
    EXPECT_EQ(field->height(), ChatInputBar::kTextMaxHeight);
    EXPECT_GT(field->verticalScrollBar()->maximum(), 0);
}

// At the limit the field drops only the end of what was typed, between whole characters, and the
// cursor stays where the typing left it (an emoji typed at 999 of 1000 is refused whole).
TEST_F(ChatInputBarTest, AtItsLimitTheTextFieldDropsTheEndOfAnInsertionNeverHalfACharacter) {
    open(working(ChatInputBarWorkingKind::text));
    // A QString counts UTF-16 units, and this one character takes two of them. That is how an
    // insertion can need 2 places when 1 is left.
    const QString smile = QString::fromUtf8("\xF0\x9F\x98\x80");
    struct Case {
        const char* what;
        QString text;
        int cursor;
        QString typed;
        QString result;
        int cursorAfter;
    };
    const QString full = QString(998, QLatin1Char('a'));
    // In the first row 999 + 2 would be 1001, so the emoji is refused whole; in the second 998 + 2
    // is exactly 1000. In the third the text is full, and its end must not be pushed out to make
    // room. In the last, 998 units leave room for 2: x and y go in after the a, the emoji is
    // dropped, and the cursor moves from 1 to 3.
    const std::vector<Case> cases{
        {"an emoji at 999 of 1000", full + QStringLiteral("b"), 999, smile, full + QStringLiteral("b"), 999},
        {"an emoji at 998 of 1000", full, 998, smile, full + smile, 1000},
        {"typed into the middle of a full text", full + QStringLiteral("bc"), 10, QStringLiteral("x"),
         full + QStringLiteral("bc"), 10},
        {"what fits of a paste in the middle", QStringLiteral("ab") + full.left(996), 1,
         QStringLiteral("xy") + smile, QStringLiteral("axyb") + full.left(996), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        InputTextEdit* field = bar->textField();
        // The text is set through the controller, and the check that follows makes sure the field
        // has taken it over before the cursor is placed.
        controller->textController.setText(c.text);
        ASSERT_EQ(field->toPlainText(), c.text);
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(c.cursor);
        field->setTextCursor(cursor);
        // One key event carries the whole string as its text, so a paste-like insertion of several
        // characters reaches the field in a single piece.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c.typed);
        QApplication::sendEvent(field, &press);
        EXPECT_EQ(field->toPlainText(), c.result);
        EXPECT_EQ(field->textCursor().position(), c.cursorAfter);
        EXPECT_EQ(controller->textController.text(), c.result);
        EXPECT_EQ(controller->state().inputText(), c.result);
    }
}

// Runs the whole way from the field to the world's server, using the room's own controller and not
// the host that merely records texts.
TEST_F(ChatInputBarTest, ATextTypedInTheRoomsBarReachesTheServer) {
    auto roomController = roomBar();
    // A local bar is used because the fixture's belongs to its own controller. It is declared
    // after roomController and so is destroyed before it.
    ChatInputBar inRoom(*roomController);
    inRoom.resize(400, 300);
    inRoom.show();
    QApplication::setActiveWindow(&inRoom);
    inRoom.onSwitchTap();  // speech -> text, the field focused
    inRoom.textField()->insertPlainText(QStringLiteral("你好"));
    QTest::keyClick(inRoom.textField(), Qt::Key_Return, Qt::ControlModifier);
    const auto texts = [&] {
        QStringList out;
        for (const Json& message : world.server.messagesOf(world.home)) {
            // Each step guards the next: the text is read after its presence and type are known.
            // Messages with an accountingItem are charges and are left out, so the count covers
            // plain texts.
            if (message.contains("loadData") && message["loadData"].contains("text") &&
                message["loadData"]["text"].is_string() && !message["loadData"].contains("accountingItem")) {
                out << QString::fromStdString(message["loadData"]["text"].get<std::string>());
            }
        }
        return out;
    };
    // Sending is asynchronous, so the test waits for the text to arrive. The count that follows
    // then rules out a second copy.
    ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("你好")); }));
    EXPECT_EQ(texts().count(QStringLiteral("你好")), 1);
    // The field is emptied for the next message and keeps the focus.
    ASSERT_TRUE(waitUntil([&] { return inRoom.textField()->toPlainText().isEmpty(); }));
    EXPECT_EQ(roomController->inputBarWorkingKind(), ChatInputBarWorkingKind::text);
}

TEST_F(ChatInputBarTest, TheChargeButtonWearsTheKindsColourAndCallsANewLedgerBoldly) {
    open();
    // The face follows the kind of the entry: green for the default expense, orange once it is an
    // income, with no need to reopen the bar.
    EXPECT_EQ(bar->chargeButtonFace()->color(), QColor(0xFF1BD689));
    EXPECT_TRUE(bar->chargeButtonFace()->isFirstCharge());
    controller->setChargeKind(ChargeKind::income);
    EXPECT_EQ(bar->chargeButtonFace()->color(), QColor(0xFFFFC352));

    // The statistics decide whether the ledger counts as new. The bar is reopened after they
    // change, and its face is fetched again, as the old one is gone.
    room()->setStatistics(ChargeOverviewResponseStatistics([](auto& b) { b.outRowCount() = 1; }));
    open();
    EXPECT_FALSE(bar->chargeButtonFace()->isFirstCharge());
    // A tap opens the panel; a hold on the desktop says speech is not available and opens nothing.
    QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    open();
    QTest::mousePress(bar->chargeButton(), Qt::LeftButton);
    // The wait exceeds the platform's press-and-hold interval by 100 ms, so the press counts as a
    // hold. A shorter one would be taken as a tap and open the panel.
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
    QTest::mouseRelease(bar->chargeButton(), Qt::LeftButton);
    EXPECT_EQ(controller->inputBarWorkingKind(), std::nullopt);
    EXPECT_EQ(client->toasts->texts().back(), S::current()->roomSpeechNotAllowed());
}

TEST_F(ChatInputBarTest, RecentCategoryButtonsOpenThePanelOnTheirCategoryWithTheDetailsLastUsed) {
    // Builds a recent category from a key and a shop, with no members, so the shop is the detail
    // that shows whether a shortcut's values were taken over.
    const auto shortcut = [](const QString& key, const char* shop) {
        return ChatInputCategoryShortcutData([&](ChatInputCategoryShortcutDataBuilder& b) {
            b.categoryKey() = key;
            b.chargeMembers() = ImmutableList<qint64>();
            b.chargeShop() = QString::fromUtf8(shop);
        });
    };
    // The entry has the shop 楼下, which differs from every shop in the shortcuts. The key "gone"
    // belongs to no category of the ledger.
    const ChatInputStateData state = inputState([&](ChatInputStateDataBuilder& b) {
        b.chargeShop() = QStringLiteral("楼下");
        b.recentCategoriesList() = ImmutableList<ChatInputCategoryShortcutData>(std::vector<ChatInputCategoryShortcutData>{
            shortcut(keyOf(QStringLiteral("午餐")), "食堂"), shortcut(QStringLiteral("gone"), "x"),
            shortcut(keyOf(QStringLiteral("打车")), "")});
    });
    open(state);
    // Newest first; the category the ledger no longer has shows no button.
    ASSERT_TRUE(bar->shortcuts()->isVisible());
    QStringList shown;
    for (ChatSpeechInputButton* button : bar->shortcuts()->buttons()) {
        shown << button->objectName();
    }
    // The object names carry the keys, so this checks the choice of buttons and their order
    // without depending on translated labels. Three shortcuts give two buttons.
    EXPECT_EQ(shown, QStringList({QStringLiteral("shortcut-") + keyOf(QStringLiteral("午餐")),
                                  QStringLiteral("shortcut-") + keyOf(QStringLiteral("打车"))}));

    QTest::mouseClick(bar->shortcuts()->buttons().front(), Qt::LeftButton);
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    EXPECT_EQ(controller->selectedCategoryKey(), keyOf(QStringLiteral("午餐")));
    EXPECT_EQ(controller->state().chargeShop(), QStringLiteral("食堂"));
    EXPECT_FALSE(bar->shortcuts()->isVisible());  // only over the idle row

    // Without the details preference only the category changes.
    client->chat->rebuildChargeOption([](auto& b) { b.noUseCategoryShortCutDetails() = true; });
    open(state);
    // The last button is the taxi, whose shop is empty. Had the details been applied, 楼下 would
    // have been replaced.
    QTest::mouseClick(bar->shortcuts()->buttons().back(), Qt::LeftButton);
    EXPECT_EQ(controller->selectedCategoryKey(), keyOf(QStringLiteral("打车")));
    EXPECT_EQ(controller->state().chargeShop(), QStringLiteral("楼下"));

    // Hidden by the preference.
    client->chat->rebuildChargeOption([](auto& b) { b.hideCategoryShortCut() = true; });
    open(state);
    EXPECT_FALSE(bar->shortcuts()->isVisible());
    // Both preferences go back to false, so nothing later on this client finds them changed.
    client->chat->rebuildChargeOption([](auto& b) {
        b.hideCategoryShortCut() = false;
        b.noUseCategoryShortCutDetails() = false;
    });
}

TEST_F(ChatInputBarTest, ASpokenShortcutChargeTakesTheShortcutsCategory) {
    open();
    // The lookup returns an optional; it is checked before use, as the rest of the test
    // dereferences it.
    const std::optional<ChargeResponseCategoryItem> salary = controller->findCategory(keyOf(QStringLiteral("月薪")));
    ASSERT_TRUE(salary.has_value());
    // Nothing understood: an expense of 0 becomes an income of 0 under the category.
    const ChatMessageChargeItem empty = ChatInputBarShortcut::spokenCharge(std::nullopt, *salary);
    EXPECT_EQ(empty.chargeKind(), ChargeKind::income);
    EXPECT_EQ(empty.chargeMoney(), Money());
    EXPECT_EQ(empty.categoryKey(), salary->categoryKey());
    EXPECT_EQ(empty.categoryIconUrl(), salary->iconUrl());
    // A spoken charge keeps its amount and memo.
    const ChatMessageChargeItem spoken = ChatInputBarShortcut::spokenCharge(
        defaultChatMessageChargeItem().rebuild([](ChatMessageChargeItemBuilder& b) {
            b.chargeMoney() = Money::fromUnits(3500, 2);
            b.chargeDesc() = QStringLiteral("加班");
            b.categoryKey() = QStringLiteral("expense_food");
        }),
        *salary);
    EXPECT_EQ(spoken.chargeMoney(), Money::fromUnits(3500, 2));
    EXPECT_EQ(spoken.chargeDesc(), QStringLiteral("加班"));
    EXPECT_EQ(spoken.categoryKey(), salary->categoryKey());
    EXPECT_EQ(spoken.categoryName(), salary->categoryName());
}

TEST_F(ChatInputBarTest, AHoldDeliversOnceWhetherTheCountdownOrTheReleaseEndsIt) {
    open();
    ChatSpeechInputButton* button = bar->chargeButton();
    // The countdown: nothing for the first 20 seconds, then 10 down to 1.
    button->onTimeProgress(25);
    EXPECT_EQ(button->timeProgress().value(), QString());
    button->onTimeProgress(7);
    EXPECT_EQ(button->timeProgress().value(), QStringLiteral("7"));

    // Toasts are counted and compared with the number before the hold, so the result does not
    // depend on what was shown earlier.
    const auto noSpeech = [&] {
        const auto texts = client->toasts->texts();
        return std::count(texts.begin(), texts.end(), S::current()->roomSpeechNotAllowed());
    };
    const auto before = noSpeech();
    QTest::mousePress(button, Qt::LeftButton);
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
    ASSERT_TRUE(button->isHolding());
    // Zero ends the hold and delivers at once. The mouse button is still down, so the release that
    // follows must find the hold finished; otherwise the same speech would be delivered twice.
    button->onTimeProgress(0);  // the 30 seconds are up while the user still holds
    EXPECT_EQ(noSpeech(), before + 1);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(noSpeech(), before + 1);
    EXPECT_FALSE(button->isHolding());
    EXPECT_EQ(controller->inputBarWorkingKind(), std::nullopt);
}

// Every gesture of the hold-to-talk button is logged, the press and drag ones only logged.
TEST_F(ChatInputBarTest, TheHoldButtonLogsEachGesture) {
    ChatSpeechInputButton button(new QLabel(QStringLiteral("hold")), [](std::optional<QString>) {});
    button.resize(200, 40);
    button.show();
    // Opened after the button is shown, so the lines gathered belong to the gesture.
    LogScope logs;
    QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 20));
    // The move is built by hand with the left button listed as held. Its 100 px go well past the
    // distance at which a drag begins.
    QMouseEvent drag(QEvent::MouseMove, QPointF(120, 20), button.mapToGlobal(QPointF(120, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&button, &drag);
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(120, 20));
    QStringList gestures;
    for (const QString& line : LogScope::lines()) {
        const qsizetype at = line.indexOf(QStringLiteral("GestureDetector."));
        if (at >= 0) {
            // What precedes the gesture's name on the line is cut away, so that the comparison
            // covers the names and their order.
            gestures << line.mid(at);
        }
    }
    // Both recognisers follow the same press. The drag starts first because the move comes before
    // the hold interval has passed, and the long press still starts afterwards; on release the
    // drag ends before the long press does.
    EXPECT_EQ(gestures, (QStringList{"GestureDetector.onPanDown", "GestureDetector.onLongPressDown",
                                     "GestureDetector.onPanStart", "GestureDetector.onLongPressStart",
                                     "GestureDetector.onPanEnd", "GestureDetector.onLongPressEnd",
                                     "GestureDetector.onLongPressUp"}));
}

TEST_F(ChatInputBarTest, OnAPhoneAHoldAsksForTheMicrophoneAndDeliversWhatWasRecognisedOnce) {
    OsScope android(QStringLiteral("android"));
    auto permissions = std::make_shared<FakePermissionBackend>();
    permissions->answers = {{PermissionKind::microphone, PermissionStatus::denied}};
    ScopedService<PermissionBackend> permissionScope(permissions);
    // Declared before the button, which is given its address, so it is still there when the button
    // is destroyed.
    Rx<QString> recognised;
    std::vector<std::optional<QString>> results;
    ChatSpeechInputButton button(new QLabel(QStringLiteral("hold")),
                                 [&](std::optional<QString> text) { results.push_back(text); });
    button.setAsrText(&recognised);
    button.resize(100, 40);
    button.show();
    // whileHeld runs once the press has become a hold and before the release, which lets a test
    // act in between. The short spin at the end gives a delivery that is not immediate time to
    // arrive.
    const auto hold = [&](const std::function<void()>& whileHeld) {
        QTest::mousePress(&button, Qt::LeftButton);
        QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
        whileHeld();
        QTest::mouseRelease(&button, Qt::LeftButton);
        spinMs(50);
    };
    const size_t toasts = client->toasts->texts().size();

    // Not allowed yet: the microphone is asked for and nothing records; the release delivers no text,
    // not what the last hold left behind.
    recognised.set(QStringLiteral("早餐 12"));
    hold([] {});
    EXPECT_EQ(permissions->requested, std::vector<PermissionKind>{PermissionKind::microphone});
    ASSERT_EQ(results.size(), 1U);
    // The callback does run for a hold without permission, and it gets an empty text rather than a
    // missing one.
    EXPECT_EQ(results[0], QString());

    // Allowed: the countdown that ends the hold delivers; the later release adds nothing.
    permissions->answers.clear();
    hold([&] {
        // The text is set during the hold, since the first part showed that a text from before the
        // press is not delivered. The result is counted inside the hold to prove that the
        // countdown delivered it, and again after the release.
        recognised.set(QStringLiteral("午餐 30"));
        button.onTimeProgress(0);
        spinMs(50);
        EXPECT_EQ(results.size(), 2U);
    });
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[1], QStringLiteral("午餐 30"));
    // Still the one request from the first hold: with the permission granted, the second does not
    // ask again.
    EXPECT_EQ(permissions->requested.size(), 1U);
    // Phones record: no word about speech being unavailable.
    EXPECT_EQ(client->toasts->texts().size(), toasts);
}

TEST_F(ChatInputBarTest, ASecondSendWithinASecondOfTheLastAcceptedOneIsDropped) {
    struct Case {
        qint64 afterMs;
        bool accepted;
    };
    // Each gap counts from the press before it; a dropped press does not move the stamp.
    const std::vector<Case> cases = {{0, true}, {1000, false}, {1, true}, {500, false}, {600, true}};
    // The stamp is shared by the whole process, so it is cleared before the first press and again
    // at the end; otherwise this test and others could drop each other's sends.
    ChargeSendGuard::reset();
    QDateTime at(QDate(2026, 1, 1), QTime(9, 0));
    for (const Case& c : cases) {
        at = at.addMSecs(c.afterMs);
        EXPECT_EQ(ChargeSendGuard::tryAccept(at), c.accepted) << c.afterMs;
    }
    ChargeSendGuard::reset();
}

TEST_F(ChatInputBarTest, TheChargeButtonsLabelAsksToBeNoticedUntilTheFirstCharge) {
    open();
    ChargeButtonFace* face = bar->chargeButtonFace();
    ASSERT_TRUE(face->isFirstCharge());
    AttentionRow* attention = face->attention();
    ASSERT_NE(attention, nullptr);
    // The label (not the coloured box) fades in and shimmers, again and again while it shows.
    EXPECT_EQ(attention->row(), face->label());
    EXPECT_EQ(attention->parentWidget(), face);
    EXPECT_TRUE(attention->loop()->isRunning());
    EXPECT_EQ(attention->loop()->periodMs(), AttentionRow::kPeriodMs);
    EXPECT_EQ(face->graphicsEffect(), nullptr);
    // Part way through a turn: the label half faded in, the box in full colour.
    LookGrabs::everyLook(QStringLiteral("chat_input_bar"), QStringLiteral("first_charge"), [&](Look& look) {
        S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
        open(std::nullopt, 420);
        // A quarter of the period catches the label on its way in, so the picture shows a state
        // that lies between hidden and fully shown.
        QTest::qWait(AttentionRow::kPeriodMs / 4);
        look.take(bar->grab(bar->idleRow()->geometry()).toImage(), bar->idleRow());
        look.showsText(S::current()->chargeOne());
        look.nothingClipped();
    });
    // The looks above reopened the bar, so the earlier face pointer is no longer valid and has to
    // be fetched again.
    open();
    face = bar->chargeButtonFace();

    // Once the ledger has a charge: the plain label, still.
    room()->setStatistics(ChargeOverviewResponseStatistics([](auto& b) { b.outRowCount() = 1; }));
    open();
    face = bar->chargeButtonFace();
    EXPECT_FALSE(face->isFirstCharge());
    EXPECT_EQ(face->attention(), nullptr);
    // With no animation the label is a direct child of the face, and no effect is left on it that
    // could keep it half transparent.
    EXPECT_EQ(face->label()->parentWidget(), face);
    EXPECT_EQ(face->label()->graphicsEffect(), nullptr);
}

TEST_F(ChatInputBarTest, BothSpeechButtonsShowTheColouredExampleSentences) {
    open();
    // Finds a colour by its swatch name rather than repeating its value. Both returns spell out
    // the optional, because a lambda's returns must deduce to the same type.
    const auto colour = [](const char* name) {
        for (const MaterialSwatch& swatch : materialColors()) {
            if (swatch.name() == QLatin1String(name)) {
                return std::optional<QColor>(swatch.primary());
            }
        }
        return std::optional<QColor>();
    };
    // Three lines, each ending with a line break; the bookkeeping word red, the day blue, the
    // category green, the income orange, the amounts in the hint's own colour.
    const std::vector<std::pair<QString, std::optional<QColor>>> words = {
        {QStringLiteral("记账 "), colour("red")},      {QStringLiteral("买菜 "), colour("green")},
        {QStringLiteral("31元\n"), std::nullopt},      {QStringLiteral("记账 "), colour("red")},
        {QStringLiteral("昨天 "), colour("blue")},     {QStringLiteral("买菜 "), colour("green")},
        {QStringLiteral("52.5元\n"), std::nullopt},    {QStringLiteral("记账 "), colour("red")},
        {QStringLiteral("理财收入 "), colour("orange")}, {QStringLiteral("1000元\n"), std::nullopt},
    };
    for (ChatSpeechInputButton* button : {bar->holdButton(), bar->chargeButton()}) {
        ASSERT_TRUE(button->hintText().has_value());
        const StyledText& hint = *button->hintText();
        // The sizes must match before the loop, which indexes both lists with the same i.
        ASSERT_EQ(hint.children.size(), words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(hint.children[i].text, words[i].first) << i;
            EXPECT_EQ(hint.children[i].color, words[i].second) << i;
        }
    }
}
