// The input bar, the charge panel and the category grid as widgets: what each state shows, swipes,
// the text field's limit, the send guard, the panel's layout rules and the grid's cells and bar.

#include "app/core/room/chat_room.h"
#include "app/generated/l10n.h"
#include "app/page/chat_room/input/chat_charge_category.h"
#include "app/page/chat_room/input/chat_charge_category_bar.h"
#include "app/page/chat_room/input/chat_charge_panel.h"
#include "app/page/chat_room/input/chat_charge_utils.h"
#include "app/page/chat_room/input/chat_input_bar.h"
#include "app/page/chat_room/input/chat_input_bar_shortcut.h"
#include "app/page/chat_room/input/chat_speech_input_button.h"
#include "app/page/chat_room/input/input_text_edit.h"
#include "app/page/chat_room/input/bottom_panel_space.h"
#include "app/core/theme/app_theme_extension.h"
#include "common/ui/device_preview/device_preview_host.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/theme/app_theme.h"
#include "app/page/widgets/animated_decorations.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/app/page/chat_room/input/input_fixture.h"
#include "tests/common/utils/permission/fake_permission_backend.h"
#include "tests/support/os_scope.h"
#include "tests/support/fake_clock.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleHints>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

using namespace input_test;

namespace {

struct ChatInputBarTest : InputWorld {
    std::unique_ptr<ChatInputBarController> controller;
    std::unique_ptr<ChatInputBar> bar;

    void open(std::optional<ChatInputStateData> state = std::nullopt, int width = 400) {
        bar.reset();
        controller = make(state);
        bar = std::make_unique<ChatInputBar>(*controller);
        bar->resize(width, 420);
        bar->show();
        QApplication::setActiveWindow(bar.get());
        flushEvents();
    }
    static ChatInputStateData working(ChatInputBarWorkingKind kind) {
        return inputState([&](auto& b) {
            b.inputBarKind() = ChatInputBarKind::working;
            b.inputBarIdleKind() = ChatInputBarIdleKind::text;
            b.inputBarWorkingKind() = kind;
        });
    }
};

TEST_F(ChatInputBarTest, EachStateShowsItsRowButtonsAndPanel) {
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
        EXPECT_EQ(!bar->textField()->isHidden(), c.field) << c.name;
        EXPECT_EQ(!bar->holdButton()->isHidden(), c.hold) << c.name;
        EXPECT_EQ(!bar->chargeButton()->isHidden(), c.charge) << c.name;
        EXPECT_EQ(!bar->sendButton()->isHidden(), c.send) << c.name;
        EXPECT_EQ(bar->panel()->isVisible(), c.panel) << c.name;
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

TEST_F(ChatInputBarTest, VerticalSwipesOpenAndCloseThePanelAndOtherSwipesChangeNothing) {
    struct Case {
        const char* name;
        ChatInputStateData state;
        SwipeKind swipe;
        std::optional<ChatInputBarWorkingKind> after;
    };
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
    bar->onSwitchTap();
    EXPECT_EQ(controller->inputBarIdleKind(), ChatInputBarIdleKind::speech);
    EXPECT_TRUE(controller->inputBarIdle());
    bar->onSwitchTap();
    EXPECT_EQ(controller->inputBarIdleKind(), ChatInputBarIdleKind::text);
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::text);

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
    EXPECT_EQ(host.texts, QStringList{QStringLiteral("你好")});
}

// At the limit the field drops only the end of what was typed, between whole characters, and the
// cursor stays where the typing left it (an emoji typed at 999 of 1000 is refused whole).
TEST_F(ChatInputBarTest, AtItsLimitTheTextFieldDropsTheEndOfAnInsertionNeverHalfACharacter) {
    open(working(ChatInputBarWorkingKind::text));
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
        controller->textController.setText(c.text);
        ASSERT_EQ(field->toPlainText(), c.text);
        QTextCursor cursor = field->textCursor();
        cursor.setPosition(c.cursor);
        field->setTextCursor(cursor);
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, c.typed);
        QApplication::sendEvent(field, &press);
        EXPECT_EQ(field->toPlainText(), c.result);
        EXPECT_EQ(field->textCursor().position(), c.cursorAfter);
        EXPECT_EQ(controller->textController.text(), c.result);
        EXPECT_EQ(controller->state().inputText(), c.result);
    }
}

TEST_F(ChatInputBarTest, ATextTypedInTheRoomsBarReachesTheServer) {
    auto roomController = roomBar();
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
            if (message.contains("loadData") && message["loadData"].contains("text") &&
                message["loadData"]["text"].is_string() && !message["loadData"].contains("accountingItem")) {
                out << QString::fromStdString(message["loadData"]["text"].get<std::string>());
            }
        }
        return out;
    };
    ASSERT_TRUE(waitUntil([&] { return texts().contains(QStringLiteral("你好")); }));
    EXPECT_EQ(texts().count(QStringLiteral("你好")), 1);
    // The field is emptied for the next message and keeps the focus.
    ASSERT_TRUE(waitUntil([&] { return inRoom.textField()->toPlainText().isEmpty(); }));
    EXPECT_EQ(roomController->inputBarWorkingKind(), ChatInputBarWorkingKind::text);
}

TEST_F(ChatInputBarTest, TheChargeButtonWearsTheKindsColourAndCallsANewLedgerBoldly) {
    open();
    EXPECT_EQ(bar->chargeButtonFace()->color(), QColor(0xFF1BD689));
    EXPECT_TRUE(bar->chargeButtonFace()->isFirstCharge());
    controller->setChargeKind(ChargeKind::income);
    EXPECT_EQ(bar->chargeButtonFace()->color(), QColor(0xFFFFC352));

    room()->setStatistics(ChargeOverviewResponseStatistics([](auto& b) { b.outRowCount() = 1; }));
    open();
    EXPECT_FALSE(bar->chargeButtonFace()->isFirstCharge());
    // A tap opens the panel; a hold on the desktop says speech is not available and opens nothing.
    QTest::mouseClick(bar->chargeButton(), Qt::LeftButton);
    EXPECT_EQ(controller->inputBarWorkingKind(), ChatInputBarWorkingKind::charge);
    open();
    QTest::mousePress(bar->chargeButton(), Qt::LeftButton);
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
    QTest::mouseRelease(bar->chargeButton(), Qt::LeftButton);
    EXPECT_EQ(controller->inputBarWorkingKind(), std::nullopt);
    EXPECT_EQ(client->toasts->texts().back(), S::current()->roomSpeechNotAllowed());
}

TEST_F(ChatInputBarTest, RecentCategoryButtonsOpenThePanelOnTheirCategoryWithTheDetailsLastUsed) {
    const auto shortcut = [](const QString& key, const char* shop) {
        return ChatInputCategoryShortcutData([&](ChatInputCategoryShortcutDataBuilder& b) {
            b.categoryKey() = key;
            b.chargeMembers() = ImmutableList<qint64>();
            b.chargeShop() = QString::fromUtf8(shop);
        });
    };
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
    QTest::mouseClick(bar->shortcuts()->buttons().back(), Qt::LeftButton);
    EXPECT_EQ(controller->selectedCategoryKey(), keyOf(QStringLiteral("打车")));
    EXPECT_EQ(controller->state().chargeShop(), QStringLiteral("楼下"));

    // Hidden by the preference.
    client->chat->rebuildChargeOption([](auto& b) { b.hideCategoryShortCut() = true; });
    open(state);
    EXPECT_FALSE(bar->shortcuts()->isVisible());
    client->chat->rebuildChargeOption([](auto& b) {
        b.hideCategoryShortCut() = false;
        b.noUseCategoryShortCutDetails() = false;
    });
}

TEST_F(ChatInputBarTest, ASpokenShortcutChargeTakesTheShortcutsCategory) {
    open();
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

    const auto noSpeech = [&] {
        const auto texts = client->toasts->texts();
        return std::count(texts.begin(), texts.end(), S::current()->roomSpeechNotAllowed());
    };
    const auto before = noSpeech();
    QTest::mousePress(button, Qt::LeftButton);
    QTest::qWait(QGuiApplication::styleHints()->mousePressAndHoldInterval() + 100);
    ASSERT_TRUE(button->isHolding());
    button->onTimeProgress(0);  // the 30 seconds are up while the user still holds
    EXPECT_EQ(noSpeech(), before + 1);
    QTest::mouseRelease(button, Qt::LeftButton);
    EXPECT_EQ(noSpeech(), before + 1);
    EXPECT_FALSE(button->isHolding());
    EXPECT_EQ(controller->inputBarWorkingKind(), std::nullopt);
}

TEST_F(ChatInputBarTest, OnAPhoneAHoldAsksForTheMicrophoneAndDeliversWhatWasRecognisedOnce) {
    OsScope android(QStringLiteral("android"));
    auto permissions = std::make_shared<FakePermissionBackend>();
    permissions->answers = {{PermissionKind::microphone, PermissionStatus::denied}};
    ScopedService<PermissionBackend> permissionScope(permissions);
    Rx<QString> recognised;
    std::vector<std::optional<QString>> results;
    ChatSpeechInputButton button(new QLabel(QStringLiteral("hold")),
                                 [&](std::optional<QString> text) { results.push_back(text); });
    button.setAsrText(&recognised);
    button.resize(100, 40);
    button.show();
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
    EXPECT_EQ(results[0], QString());

    // Allowed: the countdown that ends the hold delivers; the later release adds nothing.
    permissions->answers.clear();
    hold([&] {
        recognised.set(QStringLiteral("午餐 30"));
        button.onTimeProgress(0);
        spinMs(50);
        EXPECT_EQ(results.size(), 2U);
    });
    ASSERT_EQ(results.size(), 2U);
    EXPECT_EQ(results[1], QStringLiteral("午餐 30"));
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
    ChargeSendGuard::reset();
    QDateTime at(QDate(2026, 1, 1), QTime(9, 0));
    for (const Case& c : cases) {
        at = at.addMSecs(c.afterMs);
        EXPECT_EQ(ChargeSendGuard::tryAccept(at), c.accepted) << c.afterMs;
    }
    ChargeSendGuard::reset();
}

TEST_F(ChatInputBarTest, ThePanelSplitsItsWidthBetweenGridAndCalculator) {
    struct Case {
        int width;
        double scale;
        int calculator;
        int columns;
    };
    const std::vector<Case> cases = {{600, 1.0, 250, 10}, {400, 1.0, 192, 6}, {400, 1.5, 192, 4}, {300, 1.0, 142, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(ChatChargePanel::calculatorWidth(c.width), c.calculator) << c.width;
        EXPECT_EQ(ChatChargePanel::gridColumns(c.width, c.scale), c.columns) << c.width;
    }
}

TEST_F(ChatInputBarTest, TheAmountSwitchesToTheCurrencySymbolWhenNameAndCategoryNoLongerFit) {
    open(working(ChatInputBarWorkingKind::charge));
    controller->rebuildData([](auto& b) { b.chargeMoney() = *Money::parse("1234.5"); });
    ChargeAmountField* field = bar->panel()->amountField();
    EXPECT_EQ(field->amountText(2000), QStringLiteral(" 1,234.50 元"));
    EXPECT_EQ(field->amountText(60), QStringLiteral(" 1,234.50 ¥"));
    controller->setChargeCurrency(QStringLiteral("USD"));
    EXPECT_EQ(field->amountText(60), QStringLiteral(" 1,234.50 $"));
    // The kind button toggles between expense and income.
    QTest::mouseClick(bar->panel()->kindButton(), Qt::LeftButton);
    EXPECT_EQ(controller->chargeKind(), ChargeKind::income);
    QTest::mouseClick(bar->panel()->kindButton(), Qt::LeftButton);
    EXPECT_EQ(controller->chargeKind(), ChargeKind::expense);
    // The keypad writes the exact answer and the expression; the keypad shows the expression and
    // follows an entry changed elsewhere.
    tapKeypad(*bar->panel()->calculator(), QStringLiteral("12.5+0.1"));
    EXPECT_EQ(controller->chargeMoney(), *Money::parse("12.6"));
    EXPECT_EQ(controller->chargeMoneyExpression(), QStringLiteral("12.5+0.1"));
    EXPECT_EQ(bar->panel()->calculator()->expression(), QStringLiteral("12.5+0.1"));
    controller->rebuildData([](ChatInputStateDataBuilder& b) {
        b.chargeMoney() = Money::fromUnits(700, 2);
        b.chargeMoneyExpression() = QStringLiteral("7");
    });
    EXPECT_EQ(bar->panel()->calculator()->expression(), QStringLiteral("7"));
    EXPECT_EQ(bar->panel()->calculator()->value(), Money::fromUnits(700, 2));
    // Keys typed anywhere in the panel reach the keypad; the long press's clear empties the amount.
    QTest::keyClicks(bar->panel()->categoryGrid(), QStringLiteral("*3"));
    EXPECT_EQ(controller->chargeMoneyExpression(), QStringLiteral("7x3"));
    EXPECT_EQ(controller->chargeMoney(), Money::fromUnits(2100, 2));
    QTest::keyClick(bar->panel(), Qt::Key_Delete);
    EXPECT_EQ(controller->chargeMoneyExpression(), QString());
    EXPECT_FALSE(controller->chargeMoney().has_value());
}

// The amount field carries the hold-to-talk hint at its right end, in the bar's language; the hold
// on it is the field's.
TEST_F(ChatInputBarTest, TheAmountFieldCarriesTheHoldHintAtItsRightEnd) {
    for (const auto& [language, word] : {std::pair{"zh", "长按"}, std::pair{"en", "Hold"}}) {
        useLanguage(QString::fromLatin1(language));
        open(working(ChatInputBarWorkingKind::charge));
        ChargeAmountField* field = bar->panel()->amountField();
        QWidget* hint = field->holdHint();
        ASSERT_NE(hint, nullptr);
        EXPECT_TRUE(hint->isVisible()) << language;
        QStringList texts;
        for (const QLabel* label : hint->findChildren<QLabel*>()) {
            texts << label->text();
        }
        EXPECT_TRUE(texts.contains(QString::fromUtf8(word))) << texts.join(u',').toStdString();
        EXPECT_EQ(hint->geometry().right() + 1, field->width() - ChargeAmountField::kRightInset) << language;
        EXPECT_NEAR(hint->geometry().center().y(), field->height() / 2, 1) << language;
        EXPECT_EQ(field->childAt(hint->geometry().center()), nullptr) << language;
    }
}

// A switch of the theme recolours the hold hint and the kind button: neither keeps the light
// theme's look in the dark one.
TEST_F(ChatInputBarTest, TheHoldHintAndTheKindButtonFollowASwitchOfTheTheme) {
    AppTheme* theme = AppTheme::instance();
    ASSERT_NE(theme, nullptr);
    theme->changeThemeMode(ThemeMode::light);
    open(working(ChatInputBarWorkingKind::charge));
    // The microphone's colour: its glyph's most opaque pixel.
    const auto hintInk = [&] {
        QColor ink;
        for (const QLabel* label : bar->panel()->amountField()->holdHint()->findChildren<QLabel*>()) {
            const QImage glyph = label->pixmap().toImage();
            int alpha = 0;
            for (int y = 0; y < glyph.height(); ++y) {
                for (int x = 0; x < glyph.width(); ++x) {
                    if (const QColor c = glyph.pixelColor(x, y); c.alpha() > alpha) {
                        alpha = c.alpha();
                        ink = QColor(c.red(), c.green(), c.blue());
                    }
                }
            }
        }
        return ink;
    };
    // The kind button's fill, beside its label.
    const auto kindFill = [&] {
        ChargeKindButton* kind = bar->panel()->kindButton();
        return kind->grab().toImage().pixelColor(ChargeKindButton::kWidth - 4, ChargeKindButton::kHeight / 2);
    };
    EXPECT_EQ(hintInk(), AppThemeExtension::light().gray5A);
    EXPECT_GT(kindFill().lightness(), 200);
    theme->changeThemeMode(ThemeMode::dark);
    flushEvents();
    EXPECT_EQ(hintInk(), AppThemeExtension::dark().gray5A);
    EXPECT_LT(kindFill().lightness(), 80) << kindFill().name().toStdString();
    theme->changeThemeMode(ThemeMode::light);
    flushEvents();
    EXPECT_EQ(hintInk(), AppThemeExtension::light().gray5A);
}

// The room the bars keep free at the bottom (the preview host's tool bar over a window narrower
// than 700 px while the preview is off) follows a resize across 700 px and the preview's switch.
TEST_F(ChatInputBarTest, TheSpaceBelowTheBarsFollowsTheWindowAndThePreviewSwitch) {
    struct Vars : AppGlobalVarsBase {};
    Vars vars;
    vars.changeAppLifeStage(AppLifeStage::homeShowed);
    ScopedService<DevicePreviewUtil::BuildDefine> define{
        std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{true})};
    controller = make(working(ChatInputBarWorkingKind::charge));
    auto* own = new ChatInputBar(*controller);
    QWidget window;
    window.resize(699, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DevicePreviewUtil::wrapDevicePreview(own));
    DevicePreviewHost* host = DevicePreviewUtil::host();
    ASSERT_NE(host, nullptr);
    const auto preview = [&](bool on) {
        DevicePreviewData data = host->store().data();
        data.isEnabled = on;
        host->store().setData(data);
        flushEvents();
    };
    preview(false);
    window.show();
    flushEvents();
    const auto idleBottom = [&] { return own->idleRow()->layout()->contentsMargins().bottom(); };
    EXPECT_EQ(own->bottomSpace()->offset(), DevicePreviewHost::kToolbarHeight);
    EXPECT_EQ(own->panel()->bottomSpace()->offset(), DevicePreviewHost::kToolbarHeight);
    EXPECT_EQ(idleBottom(), 8 + DevicePreviewHost::kToolbarHeight);

    window.resize(800, 800);
    flushEvents();
    EXPECT_EQ(own->bottomSpace()->offset(), 0);
    EXPECT_EQ(own->panel()->bottomSpace()->offset(), 0);
    EXPECT_EQ(idleBottom(), 8);

    window.resize(699, 800);
    flushEvents();
    EXPECT_EQ(idleBottom(), 8 + DevicePreviewHost::kToolbarHeight);
    preview(true);
    EXPECT_EQ(own->bottomSpace()->offset(), 0);
    EXPECT_EQ(own->panel()->bottomSpace()->offset(), 0);
    EXPECT_EQ(idleBottom(), 8);
    preview(false);
    EXPECT_EQ(idleBottom(), 8 + DevicePreviewHost::kToolbarHeight);
    window.hide();
}

TEST_F(ChatInputBarTest, TimeAndOptionTextsFollowTheLanguageAndTheCalendar) {
    FakeClock clock(QDateTime(QDate(2026, 3, 29), QTime(0, 30)));
    EXPECT_EQ(ChargeTimeExtension::toValue(ChargeTimeKind::yestoday), QDate(2026, 3, 28).startOfDay());
    EXPECT_EQ(ChargeTimeExtension::toValue(ChargeTimeKind::beforeYestoday), QDate(2026, 3, 27).startOfDay());
    EXPECT_EQ(ChargeTimeExtension::toValue(ChargeTimeKind::custom), std::nullopt);
    struct Case {
        const char* language;
        ChargeTimeKind kind;
        std::optional<QDateTime> custom;
        QString text;
    };
    const std::vector<Case> cases = {
        {"zh", ChargeTimeKind::beforeYestoday, std::nullopt, QStringLiteral("前天")},
        {"en", ChargeTimeKind::beforeYestoday, std::nullopt, QStringLiteral("2 days ago")},
        {"en", ChargeTimeKind::custom, std::nullopt, QStringLiteral("custom")},
        {"zh", ChargeTimeKind::custom, QDate(2024, 5, 17).startOfDay(), QStringLiteral("2024/05/17")},
        {"zh", ChargeTimeKind::custom, QDateTime(QDate(2026, 5, 17), QTime(8, 5)), QStringLiteral("05/17 08:05")},
    };
    for (const Case& c : cases) {
        useLanguage(QString::fromLatin1(c.language));
        EXPECT_EQ(ChargeTimeExtension::toText(c.kind, c.custom), c.text);
    }
    useLanguage(QStringLiteral("zh"));
    using O = ChargePanelAboveOption;
    EXPECT_EQ(ChargePanelOptionView::toText(O::desc, ChargeKind::expense, QString()), QStringLiteral("备注"));
    EXPECT_EQ(ChargePanelOptionView::toText(O::desc, ChargeKind::expense, 12), QStringLiteral("备注(12)"));
    EXPECT_EQ(ChargePanelOptionView::toText(O::image, ChargeKind::expense, 0), QStringLiteral("图片"));
    EXPECT_EQ(ChargePanelOptionView::toText(O::cashier, ChargeKind::income), QStringLiteral("收款人"));
}

TEST_F(ChatInputBarTest, CategoryCellsShareTheGridsWidthInWholePixels) {
    struct Case {
        double width;
        double scale;
        CategoryCellLayout layout;
    };
    const std::vector<Case> cases = {
        {300, 1.0, {32, 50}}, {80, 1.0, {32, 48}}, {20, 1.0, {20, 20}}, {60, 1.0, {32, 32}}, {300, 1.5, {48, 75}}};
    for (const Case& c : cases) {
        EXPECT_EQ(CategoryCellLayout::of(c.width, c.scale), c.layout) << c.width << " x" << c.scale;
    }
}

// The grid's box has corners of 4, the top ones only while the bar below it (rounded at the bottom)
// is shown; the names are in the room's category style; the selection is scrolled to the bottom.
TEST_F(ChatInputBarTest, TheGridAndTheBarShareOneRoundedBoxAndTheSelectionSitsAtTheBottom) {
    const QRectF box(0, 0, 100, 50);
    struct Case {
        QPointF point;
        bool gridAlone, gridOverBar, bar;
    };
    const std::vector<Case> cases = {
        {{0.3, 0.3}, false, false, true},     // top left
        {{99.7, 0.3}, false, false, true},    // top right
        {{0.3, 49.7}, false, true, false},    // bottom left
        {{99.7, 49.7}, false, true, false},   // bottom right
        {{50, 25}, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ChatKeyboardCategory::boxPath(box, false).contains(c.point), c.gridAlone) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(ChatKeyboardCategory::boxPath(box, true).contains(c.point), c.gridOverBar) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(ChatChargeCategoryBar::boxPath(box).contains(c.point), c.bar) << c.point.x() << "," << c.point.y();
    }

    open(working(ChatInputBarWorkingKind::charge));
    ChatKeyboardCategory* grid = bar->panel()->categoryGrid();
    ASSERT_TRUE(bar->panel()->isCategoryBarShown());
    EXPECT_TRUE(grid->isBarShown());
    ASSERT_FALSE(grid->cells().empty());
    const QLabel* name = grid->cells().front()->nameLabel();
    EXPECT_EQ(name->font().pixelSize(), 12);
    EXPECT_EQ(name->palette().color(QPalette::WindowText), getAppThemeExt().gray5A);

    // The selected cell in view near the viewport's top is brought down to its bottom.
    CategoryCell* selected = grid->selectedCell();
    ASSERT_NE(selected, nullptr);
    const QRect cell(selected->mapTo(grid->widget(), QPoint(0, 0)), selected->size());
    const int height = grid->viewport()->height();
    ASSERT_GT(cell.top(), 0);
    grid->verticalScrollBar()->setValue(cell.top());
    ASSERT_EQ(grid->verticalScrollBar()->value(), cell.top());
    EXPECT_TRUE(grid->jumpToSelected());
    EXPECT_EQ(grid->verticalScrollBar()->value(), std::max(0, cell.bottom() + 1 - height));
}

TEST_F(ChatInputBarTest, TheGridSelectsOnATapAndOffersAddAndEditOnlyWhereMembersMayEditSettings) {
    open(working(ChatInputBarWorkingKind::charge));
    ChatKeyboardCategory* grid = bar->panel()->categoryGrid();
    ASSERT_FALSE(grid->cells().empty());
    // Eight big categories of at most six cells in a 400-pixel panel run to eight rows: the bar shows.
    EXPECT_TRUE(bar->panel()->isCategoryBarShown());
    EXPECT_TRUE(bar->panel()->categoryBar()->isVisible());
    EXPECT_EQ(bar->panel()->categoryBar()->items().size(), grid->headers().size());
    EXPECT_EQ(grid->selectedCell()->category().categoryName(), QStringLiteral("早餐"));
    EXPECT_EQ(grid->headers().size(), grid->addCells().size());
    for (CategoryCell* cell : grid->cells()) {
        if (cell->category().categoryName() == QStringLiteral("打车")) {
            cell->tap();
        }
    }
    EXPECT_EQ(controller->selectedCategoryName(), QStringLiteral("打车"));
    EXPECT_EQ(grid->selectedCell()->category().categoryName(), QStringLiteral("打车"));
    EXPECT_TRUE(grid->cells().front()->hasLongPress());
    controller->setChargeKind(ChargeKind::income);
    EXPECT_EQ(grid->selectedCell()->category().categoryName(), QStringLiteral("月薪"));

    // A ledger that forbids members to edit settings: no add cells, no hold, a fixed bar.
    room()->setFamilyDetail(room()->familyDetail()->rebuild([](auto& b) { b.forbidMemberSetting() = 1; }));
    grid->rebuild();
    EXPECT_TRUE(grid->addCells().empty());
    EXPECT_FALSE(grid->cells().front()->hasLongPress());
    EXPECT_FALSE(bar->panel()->categoryBar()->isReorderable());
    EXPECT_FALSE(bar->panel()->categoryBar()->onReorder(2, 0));

    // Another ledger's category event leaves the grid as it is; this ledger's rebuilds it.
    CategoryCell* before = grid->cells().front();
    eventBus().fireMessage<qint64>(XEvent::addCategory, world.home + 1000);
    flushEvents();
    EXPECT_EQ(grid->cells().front(), before);
    eventBus().fireMessage<qint64>(XEvent::addCategory, world.home);
    flushEvents();
    EXPECT_NE(grid->cells().front(), before);
}

TEST_F(ChatInputBarTest, TheBarIsNeededOnceOneKindsGridRunsToSixRows) {
    // Big categories of 5 and 2 small ones in 3 columns with an add cell need 2 + 1 rows.
    const auto tree = [](std::vector<int> sizes) {
        std::vector<ChargeResponseCategoryItem> bigs;
        int id = 100;
        for (int size : sizes) {
            std::vector<ChargeResponseCategoryItem> smalls;
            for (int i = 0; i < size; ++i) {
                smalls.push_back(ChargeResponseCategoryItem([&](ChargeResponseCategoryItemBuilder& b) {
                    b.categoryKey() = QStringLiteral("expense_x_%1").arg(++id);
                    b.type() = 2;
                }));
            }
            bigs.push_back(ChargeResponseCategoryItem([&](ChargeResponseCategoryItemBuilder& b) {
                b.categoryKey() = QStringLiteral("expense_x%1").arg(++id);
                b.type() = 2;
                b.children() = ImmutableList<ChargeResponseCategoryItem>(smalls);
            }));
        }
        return ChargeResponseCategoryList([&](ChargeResponseCategoryListBuilder& b) {
            b.list() = ImmutableList<ChargeResponseCategoryItem>{ChargeResponseCategoryItem([&](ChargeResponseCategoryItemBuilder& r) {
                r.type() = 2;
                r.categoryKey() = QStringLiteral("expense");
                r.children() = ImmutableList<ChargeResponseCategoryItem>(bigs);
            })};
        });
    };
    auto subject = make();
    struct Case {
        std::vector<int> sizes;
        int columns;
        bool bar;
    };
    const std::vector<Case> cases = {
        {{5, 2}, 3, false}, {{5, 2, 5}, 3, false}, {{5, 2, 5, 2}, 3, true}, {{14}, 3, false}, {{15}, 3, true}};
    for (const Case& c : cases) {
        room()->setCategories(tree(c.sizes));
        EXPECT_EQ(subject->checkNeedShowCategoryBar(c.columns), c.bar) << c.sizes.size();
    }
    client->chat->rebuildChargeOption([](auto& b) { b.hideCategoryQuickBar() = true; });
    EXPECT_FALSE(subject->checkNeedShowCategoryBar(3));
}

TEST_F(ChatInputBarTest, TheCurrentGroupFollowsTheScrollDirectionAndTheBarMovesGroupsAsDropped) {
    auto subject = make();
    struct Case {
        int selected;
        std::vector<std::pair<int, double>> visibility;
        std::optional<bool> backward;
        std::optional<int> first;
    };
    const std::vector<Case> cases = {
        {1, {{0, 0.5}, {1, 1.0}, {2, 1.0}}, true, 1},     // a fully visible selected group stays
        {0, {{0, 0.0}, {1, 0.6}, {2, 1.0}}, true, 2},     // scrolling back: the later, fuller one
        {3, {{2, 1.0}, {1, 1.0}, {0, 0.2}}, false, 1},    // scrolling on: the earlier one at least as full
        {0, {{0, 0.0}, {1, 0.4}, {2, 1.0}}, std::nullopt, 1},  // no direction yet: the first seen
        {0, {{0, 0.0}, {1, 0.0}}, true, std::nullopt},
    };
    for (const Case& c : cases) {
        subject->categoryBigIndex.set(c.selected);
        subject->categoryBigVisibility.set(c.visibility);
        subject->categoryScrollBackward = c.backward;
        EXPECT_EQ(subject->calcFirstVisibleCategory(), c.first) << c.selected;
    }
    const QList<qint64> ids{11, 12, 13, 14};
    EXPECT_EQ(ChatChargeCategoryBar::reorderedIds(ids, 2, 0), (QList<qint64>{13, 11, 12, 14}));
    EXPECT_EQ(ChatChargeCategoryBar::reorderedIds(ids, 0, 3), (QList<qint64>{12, 13, 11, 14}));
    EXPECT_EQ(ChatChargeCategoryBar::reorderedIds(ids, 1, 1), ids);
}

TEST_F(ChatInputBarTest, PicturesOfTheBarIdleAndWithThePanelOpen) {
    room()->setStatistics(ChargeOverviewResponseStatistics([](auto& b) { b.outRowCount() = 1; }));
    const auto shoot = [&](const ChatInputStateData& state, std::function<void(Look&)> check) {
        return [this, state, check](Look& look) {
            S::load(CatalogueLocale{LocaleMessages::currentCode(), std::nullopt, std::nullopt});
            // A phone-shaped window: the bar sits at its bottom, the category bar under the grid.
            open(state, 420);
            bar->resize(420, 760);
            flushEvents();
            QTest::qWait(50);
            const QRect idle = bar->shortcuts()->isVisible()
                                   ? bar->idleRow()->geometry().united(bar->shortcuts()->geometry())
                                   : bar->idleRow()->geometry();
            const QRect shown = bar->panel()->isVisible() ? bar->panel()->geometry() : idle;
            look.take(bar->grab(shown).toImage(), bar.get(), -shown.topLeft());
            check(look);
            look.nothingClipped();
        };
    };
    LookGrabs::everyLook(
        QStringLiteral("chat_input_bar"), QStringLiteral("idle"),
        shoot(inputState([&](auto& b) {
                  b.inputBarIdleKind() = ChatInputBarIdleKind::text;
                  b.inputText() = QStringLiteral("晚饭吃什么？");
                  std::vector<ChatInputCategoryShortcutData> recent;
                  for (const char* name : {"午餐", "打车", "月薪"}) {
                      recent.push_back(ChatInputCategoryShortcutData([&](auto& s) {
                          s.categoryKey() = keyOf(QString::fromUtf8(name));
                          s.chargeMembers() = ImmutableList<qint64>();
                      }));
                  }
                  b.recentCategoriesList() = ImmutableList<ChatInputCategoryShortcutData>(std::move(recent));
              }),
              [](Look& look) {
                  look.showsText(QStringLiteral("晚饭吃什么？"));
                  look.showsTexts(
                      look.chinese()
                          ? QStringList{QStringLiteral("午餐"), QStringLiteral("打车"), QStringLiteral("月薪")}
                          : QStringList{QStringLiteral("lunch"), QStringLiteral("taxi"), QStringLiteral("wage")});
              }));
    LookGrabs::everyLook(
        QStringLiteral("chat_input_bar"), QStringLiteral("panel"),
        shoot(inputState([&](auto& b) {
                  b.inputBarKind() = ChatInputBarKind::working;
                  b.inputBarWorkingKind() = ChatInputBarWorkingKind::charge;
                  b.chargeMoney() = *Money::parse("12.5");
                  b.chargeMoneyExpression() = QStringLiteral("12.5");
                  b.chargeCategoryKey() = keyOf(QStringLiteral("早餐"));
              }),
              [this](Look& look) {
                  look.showsTexts({look.chinese() ? QStringLiteral("早餐") : QStringLiteral("breakfast"),
                                   QStringLiteral("12.5"), S::current()->chargeEntrySend()});
                  // The grid's box shows between its cells, the bar's below it.
                  const ChatKeyboardCategory* grid = bar->panel()->categoryGrid();
                  look.hasColourAt(grid->viewport(), QPoint(grid->viewport()->width() - 6, 5), getAppThemeExt().whiteAlt);
                  const ChatChargeCategoryBar* strip = bar->panel()->categoryBar();
                  look.hasColourAt(strip, QPoint(strip->width() - 8, strip->height() / 2), getAppThemeExt().grayED);
              }));
}

}  // namespace

namespace {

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
        QTest::qWait(AttentionRow::kPeriodMs / 4);
        look.take(bar->grab(bar->idleRow()->geometry()).toImage(), bar->idleRow());
        look.showsText(S::current()->chargeOne());
        look.nothingClipped();
    });
    open();
    face = bar->chargeButtonFace();

    // Once the ledger has a charge: the plain label, still.
    room()->setStatistics(ChargeOverviewResponseStatistics([](auto& b) { b.outRowCount() = 1; }));
    open();
    face = bar->chargeButtonFace();
    EXPECT_FALSE(face->isFirstCharge());
    EXPECT_EQ(face->attention(), nullptr);
    EXPECT_EQ(face->label()->parentWidget(), face);
    EXPECT_EQ(face->label()->graphicsEffect(), nullptr);
}

TEST_F(ChatInputBarTest, BothSpeechButtonsShowTheColouredExampleSentences) {
    open();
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
        ASSERT_EQ(hint.children.size(), words.size());
        for (std::size_t i = 0; i < words.size(); ++i) {
            EXPECT_EQ(hint.children[i].text, words[i].first) << i;
            EXPECT_EQ(hint.children[i].color, words[i].second) << i;
        }
    }
}

}  // namespace

