// The charge panel as a widget: its layout rules, the amount field, the theme's switch, the space
// below the bars, the texts that follow language and calendar, and its pictures.

#include "tests/app/page/chat_room/input/chat_input_bar_fixture.h"

using namespace input_test;

// Width and scale go straight into two static functions, so the layout rule is checked without
// building a panel. The calculator's share depends on the width alone; the column count depends on
// the width and the scale.
TEST_F(ChatInputBarTest, ThePanelSplitsItsWidthBetweenGridAndCalculator) {
    struct Case {
        int width;
        double scale;
        int calculator;
        int columns;
    };
    // The calculator widths agree with half of what is left after 16 px, capped at 250: (400 - 16)
    // / 2 = 192, (300 - 16) / 2 = 142, while (600 - 16) / 2 = 292 becomes 250. A larger scale
    // costs columns and leaves the calculator alone: at 400 px, going from 1.0 to 1.5 drops the
    // grid from 6 to 4.
    const std::vector<Case> cases = {{600, 1.0, 250, 10}, {400, 1.0, 192, 6}, {400, 1.5, 192, 4}, {300, 1.0, 142, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(ChatChargePanel::calculatorWidth(c.width), c.calculator) << c.width;
        EXPECT_EQ(ChatChargePanel::gridColumns(c.width, c.scale), c.columns) << c.width;
    }
}

// One panel runs through the whole test, so the steps build on each other: the currency set early
// stays set, and the typed multiplication continues from the amount that was written just before
// it.
TEST_F(ChatInputBarTest, TheAmountSwitchesToTheCurrencySymbolWhenNameAndCategoryNoLongerFit) {
    open(working(ChatInputBarWorkingKind::charge));
    controller->rebuildData([](auto& b) { b.chargeMoney() = *Money::parse("1234.5"); });
    ChargeAmountField* field = bar->panel()->amountField();
    // amountText takes the width to fit as an argument, so both forms are read without resizing
    // the field. The amount is grouped and padded to two decimals, 1234.5 giving 1,234.50; only
    // the currency's form changes, from 元 at 2000 to ¥ at 60.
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
    // This change goes through the controller and bypasses the keypad. Amount and expression are
    // set together, because the keypad is checked on both its expression and its value. 700 units
    // with 2 decimals are 7.00.
    controller->rebuildData([](ChatInputStateDataBuilder& b) {
        b.chargeMoney() = Money::fromUnits(700, 2);
        b.chargeMoneyExpression() = QStringLiteral("7");
    });
    EXPECT_EQ(bar->panel()->calculator()->expression(), QStringLiteral("7"));
    EXPECT_EQ(bar->panel()->calculator()->value(), Money::fromUnits(700, 2));
    // Keys typed anywhere in the panel reach the keypad; the long press's clear empties the amount.
    QTest::keyClicks(bar->panel()->categoryGrid(), QStringLiteral("*3"));
    // The keys went to the category grid and not to the calculator. The typed * is stored as x,
    // and the result continues the expression set from outside: 7 x 3 = 21, which is 2100 units
    // with 2 decimals.
    EXPECT_EQ(controller->chargeMoneyExpression(), QStringLiteral("7x3"));
    EXPECT_EQ(controller->chargeMoney(), Money::fromUnits(2100, 2));
    QTest::keyClick(bar->panel(), Qt::Key_Delete);
    // A cleared entry has an empty expression and no amount at all. That differs from an amount of
    // zero, so code reading chargeMoney() must handle the missing value.
    EXPECT_EQ(controller->chargeMoneyExpression(), QString());
    EXPECT_FALSE(controller->chargeMoney().has_value());
}

// The amount field carries the hold-to-talk hint at its right end, in the bar's language; the hold
// on it is the field's.
TEST_F(ChatInputBarTest, TheAmountFieldCarriesTheHoldHintAtItsRightEnd) {
    for (const auto& [language, word] : {std::pair{"zh", "长按"}, std::pair{"en", "Hold"}}) {
        // The language is set before open(), so each round builds its bar and hint in the language
        // under test.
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
        // QRect::right() is left + width - 1, the last pixel inside the rectangle. Adding 1 gives
        // the true edge, which has to lie kRightInset before the field's right side.
        EXPECT_EQ(hint->geometry().right() + 1, field->width() - ChargeAmountField::kRightInset) << language;
        // Halving whole pixel heights can round either way, hence the tolerance of 1.
        EXPECT_NEAR(hint->geometry().center().y(), field->height() / 2, 1) << language;
        // childAt() passes over children that are transparent to the mouse. Finding nothing at the
        // hint's centre means that a press there lands on the field itself, which keeps the hold
        // working under the hint.
        EXPECT_EQ(field->childAt(hint->geometry().center()), nullptr) << language;
    }
}

// A switch of the theme recolours the hold hint and the kind button: neither keeps the light
// theme's look in the dark one.
TEST_F(ChatInputBarTest, TheHoldHintAndTheKindButtonFollowASwitchOfTheTheme) {
    AppTheme* theme = AppTheme::instance();
    ASSERT_NE(theme, nullptr);
    // The theme object is shared, so the starting mode is set explicitly, before the panel is
    // built, and does not depend on what ran earlier.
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
                        // The colour is rebuilt without its alpha, since QColor compares alpha too
                        // and the theme's grey would otherwise differ from a nearly opaque pixel.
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
    // The queue is emptied before the colours are read again, so that restyling left pending by
    // the switch has been done. The same panel is kept throughout: reopening it would hide a
    // widget that reads the theme only when it is built.
    flushEvents();
    EXPECT_EQ(hintInk(), AppThemeExtension::dark().gray5A);
    // The kind button takes the dark theme's own pale pair (expense: its green).
    EXPECT_EQ(kindFill(), AppThemeExtension::dark().greenDD) << kindFill().name().toStdString();
    // Going back shows that the recolouring works in both directions, and it leaves the shared
    // theme light when the test ends.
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
    // The replaced definition must be in place before wrapDevicePreview() is called. It is
    // declared ahead of the window, so it also outlives the widgets created under it.
    ScopedService<DevicePreviewUtil::BuildDefine> define{
        std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{true})};
    controller = make(working(ChatInputBarWorkingKind::charge));
    // This bar is built by hand because it has to sit inside the preview host, which open() does
    // not provide. The widget tree under the window owns it, and the fixture's controller outlives
    // that window.
    auto* own = new ChatInputBar(*controller);
    QWidget window;
    // 699 is one pixel below the limit of 700, so this is the widest window that still needs the
    // room.
    window.resize(699, 800);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(DevicePreviewUtil::wrapDevicePreview(own));
    DevicePreviewHost* host = DevicePreviewUtil::host();
    ASSERT_NE(host, nullptr);
    // The host's data is copied, changed in one field and stored back whole, which leaves its
    // other settings as they were.
    const auto preview = [&](bool on) {
        DevicePreviewData data = host->store().data();
        data.isEnabled = on;
        host->store().setData(data);
        flushEvents();
    };
    preview(false);
    window.show();
    flushEvents();
    // The idle row keeps a bottom margin of 8 px of its own, and the room for the tool bar is
    // added to it. The three places are checked separately, because the bar, its panel and the
    // idle row each carry the space in their own way.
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
    // The window stays at 699 here, so the space must go because of the switch alone, with no
    // resize to trigger a new layout.
    preview(true);
    EXPECT_EQ(own->bottomSpace()->offset(), 0);
    EXPECT_EQ(own->panel()->bottomSpace()->offset(), 0);
    EXPECT_EQ(idleBottom(), 8);
    preview(false);
    EXPECT_EQ(idleBottom(), 8 + DevicePreviewHost::kToolbarHeight);
    window.hide();
}

// The fake clock fixes what today is for the relative days and for the choice of date format. The
// language is switched between rows, so the texts are produced anew on each call.
TEST_F(ChatInputBarTest, TimeAndOptionTextsFollowTheLanguageAndTheCalendar) {
    FakeClock clock(QDateTime(QDate(2026, 3, 29), QTime(0, 30)));
    // Half past midnight separates calendar days from 24-hour steps: yesterday is 28 March from
    // its start, not 28 March at 00:30. A custom time has no value of its own, so the caller has
    // to supply one.
    EXPECT_EQ(ChargeTimeExtension::toValue(ChargeTimeKind::yestoday), QDate(2026, 3, 28).startOfDay());
    EXPECT_EQ(ChargeTimeExtension::toValue(ChargeTimeKind::beforeYestoday), QDate(2026, 3, 27).startOfDay());
    EXPECT_EQ(ChargeTimeExtension::toValue(ChargeTimeKind::custom), std::nullopt);
    struct Case {
        const char* language;
        ChargeTimeKind kind;
        std::optional<QDateTime> custom;
        QString text;
    };
    // The last two rows show how a custom time is written. 17 May 2024 at midnight lies outside
    // the clock's year and appears as a full date with no time; 17 May 2026 at 08:05 lies within
    // it and appears without the year but with the time.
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
    // An empty text and a count of 0 both leave the plain label, while 12 is appended as (12). The
    // cashier's label also depends on the kind, and reads 收款人 for an income.
    EXPECT_EQ(ChargePanelOptionView::toText(O::desc, ChargeKind::expense, QString()), QStringLiteral("备注"));
    EXPECT_EQ(ChargePanelOptionView::toText(O::desc, ChargeKind::expense, 12), QStringLiteral("备注(12)"));
    EXPECT_EQ(ChargePanelOptionView::toText(O::image, ChargeKind::expense, 0), QStringLiteral("图片"));
    EXPECT_EQ(ChargePanelOptionView::toText(O::cashier, ChargeKind::income), QStringLiteral("收款人"));
}

TEST_F(ChatInputBarTest, PicturesOfTheBarIdleAndWithThePanelOpen) {
    // With one charge in the statistics the ledger is no longer new, so the charge button shows
    // its plain, still label and not the animated one.
    room()->setStatistics(ChargeOverviewResponseStatistics([](auto& b) { b.outRowCount() = 1; }));
    // The returned function runs later, inside everyLook, so it holds its own copies of state and
    // check; references to these parameters would be dangling by then.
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
            // The picture starts at the top left of the shown part, while widget positions count
            // from the bar. The negative offset converts them: with the part starting at y = 600,
            // a widget at y = 610 is found at y = 10.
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
                  // The keys are looked up by the Chinese names, yet the English looks expect
                  // lunch, taxi and wage. The label therefore comes from the category in the
                  // current language, not from the name used here.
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
