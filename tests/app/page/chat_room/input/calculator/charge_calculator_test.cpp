/*
 * Drives the charge calculator widget as a user would, by mouse, keyboard and held press, and
 * checks its expression, its reports, its clicks, its error message and its looks. The fixture
 * replaces the feedback player with one that records into a list, so a test can count clicks
 * without any sound. Where time matters a test holds a fake clock and moves it by hand. Whether an
 * error message is showing is asked of the class, not of one calculator, so the tests that raise
 * one advance the clock until it is gone before they end.
 */
#include "app/page/chat_room/input/calculator/calculator_button.h"
#include "app/page/chat_room/input/calculator/charge_calculator.h"
#include "app/page/chat_room/input/calculator/error_snack_bar.h"
#include "common/utils/haptics/vibration_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/look_grabs.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

class ChargeCalculatorTest : public ::testing::Test {
protected:
    // Runs once for the whole suite, not before each test, so the tests share what it prepares.
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }

    // Clicks and haptics the keypad asked for.
    std::vector<VibrationUtil::Feedback> played;
    // The callback writes into `played` through `this`. `played` is declared first, so it is built
    // before this member and destroyed after it.
    ScopedService<VibrationUtil::Player> player{std::make_shared<VibrationUtil::Player>(
        VibrationUtil::Player{[this](VibrationUtil::Feedback feedback) { played.push_back(feedback); }})};
};

// Finds a key by its exact label, the first match winning. The tests pass the result straight to
// QTest, so a label must match what the key shows: "x" rather than "*", "⇐" for delete.
CalcButton* keyLabelled(const ChargeCalculator& calculator, const QString& label) {
    for (CalcButton* key : calculator.keys()) {
        if (key->label() == label) {
            return key;
        }
    }
    return nullptr;
}

// Searches the window's whole tree by object name, since the label is not created by the test.
// Null when there is no such label.
QLabel* snackIn(const QWidget& window) {
    return window.findChild<QLabel*>(QStringLiteral("calculatorErrorSnack"));
}

TEST_F(ChargeCalculatorTest, DisplayAndKeyRowsFillTheHeight) {
    const QStringList rows[] = {{"1", "2", "3", "+"}, {"4", "5", "6", "-"}, {"7", "8", "9", "x"}, {"0", ".", "⇐", "/"}};
    for (const int height : {ChargeCalculator::kHeight, ChargeCalculator::kHeightWithCategoryBar}) {
        ChargeCalculator calculator;
        calculator.setTotalHeight(height);
        calculator.resize(250, height);
        calculator.show();
        // The height is divided into 4.8 parts: four rows of keys and a display 0.8 of a row high.
        // A height of 240 would give keys of 50 and a display of 40.
        EXPECT_DOUBLE_EQ(calculator.keyHeight(), height / 4.8);
        EXPECT_EQ(calculator.displayHeight(), qRound(height - 4 * height / 4.8));
        // The edge each row has to start at. It begins under the display and moves down row by
        // row, so a gap or an overlap from rounding a fractional key height shows at the row that
        // has it.
        int previousBottom = calculator.displayHeight();
        for (int row = 0; row < 4; ++row) {
            for (int column = 0; column < 4; ++column) {
                const CalcButton* key = calculator.keys()[row * 4 + column];
                EXPECT_EQ(key->label(), rows[row][column]);
                // The spacing lies inside the buttons: their rectangles touch, while the drawn key
                // leaves 4 px above it and, except in the last column, 4 px to its right.
                EXPECT_EQ(key->rightMargin(), column == 3 ? 0 : 4) << key->label().toStdString();
                EXPECT_EQ(key->keyRect().top(), 4);
                EXPECT_EQ(key->geometry().top(), previousBottom) << height << " row " << row;
            }
            // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1 for
            // the edge below it.
            previousBottom = calculator.keys()[row * 4]->geometry().bottom() + 1;
        }
        EXPECT_EQ(previousBottom, height);
        EXPECT_EQ(calculator.keys()[3]->geometry().right() + 1, 250);
    }
}

TEST_F(ChargeCalculatorTest, MouseAndKeyboardTypeTheSameAmount) {
    ChargeCalculator calculator;
    calculator.resize(250, ChargeCalculator::kHeight);
    calculator.show();
    std::vector<std::pair<QString, QString>> reports;
    QObject::connect(&calculator, &ChargeCalculator::changed,
                     [&](const std::optional<Decimal>& amount, const QString& expression) {
                         // A missing amount is recorded as an empty text, so a clear compares
                         // equal to a pair of empty strings.
                         reports.emplace_back(amount ? amount->toString() : QString(), expression);
                     });

    for (const char* label : {"1", "2", ".", "5"}) {
        QTest::mouseClick(keyLabelled(calculator, QString::fromUtf8(label)), Qt::LeftButton);
    }
    EXPECT_EQ(calculator.expression(), QStringLiteral("12.5"));
    EXPECT_EQ(calculator.value(), Decimal::parse(std::string_view("12.5")));
    // One report for each key, the point included.
    EXPECT_EQ(reports.size(), 4u);
    const int clicks = int(played.size());
    EXPECT_EQ(clicks, 4);  // the click sound; the desktop has no haptics

    // The keyboard: "*" is the keypad's "x", Backspace its delete, Delete the clear.
    QTest::keyClicks(&calculator, QStringLiteral("*2"));
    EXPECT_EQ(calculator.expression(), QStringLiteral("12.5x2"));
    EXPECT_EQ(calculator.answer(), QStringLiteral("25.000"));
    QTest::keyClick(&calculator, Qt::Key_Backspace);
    EXPECT_EQ(calculator.expression(), QStringLiteral("12.5x"));
    // Neither a plain letter nor a shortcut with Ctrl reaches the expression.
    QTest::keyClick(&calculator, Qt::Key_A);
    QTest::keyClick(&calculator, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(calculator.expression(), QStringLiteral("12.5x"));
    QTest::keyClick(&calculator, Qt::Key_Delete);
    EXPECT_EQ(calculator.expression(), QString());
    EXPECT_EQ(reports.back(), std::make_pair(QString(), QString()));

    // The display shows the expression, a blank when there is none.
    const auto* shown = calculator.findChild<QLabel*>(QStringLiteral("calculatorExpression"));
    EXPECT_EQ(shown->text(), QStringLiteral(" "));

    // Without the click preference the keys are silent.
    calculator.setClickFeedback(false);
    // Drops the clicks of the keys above, which would otherwise hide whether the next key is
    // silent.
    played.clear();
    QTest::keyClicks(&calculator, QStringLiteral("7"));
    EXPECT_TRUE(played.empty());
    EXPECT_EQ(shown->text(), QStringLiteral("7"));
}

TEST_F(ChargeCalculatorTest, LongPressOnDeleteClearsWithoutClick) {
    FakeClock clock;
    ChargeCalculator calculator;
    calculator.resize(250, ChargeCalculator::kHeight);
    calculator.show();
    // Set before the connection, so `reports` holds only what the press causes.
    calculator.setEntry(QStringLiteral("12+3"), Decimal(15));
    std::vector<std::pair<QString, QString>> reports;
    QObject::connect(&calculator, &ChargeCalculator::changed,
                     [&](const std::optional<Decimal>& amount, const QString& expression) {
                         reports.emplace_back(amount ? amount->toString() : QString(), expression);
                     });

    CalcButton* del = keyLabelled(calculator, QStringLiteral("⇐"));
    QTest::mousePress(del, Qt::LeftButton);
    // The time passes while the button is still down, which makes this a long press without real
    // waiting.
    clock.advance(TapArea::longPressMs);
    QTest::mouseRelease(del, Qt::LeftButton);
    // Exactly one report: the release that follows the long press does not add a delete of its
    // own.
    EXPECT_EQ(reports, (std::vector<std::pair<QString, QString>>{{QString(), QString()}}));
    EXPECT_TRUE(played.empty());

    // A short press is a delete.
    calculator.setEntry(QStringLiteral("12+3"), Decimal(15));
    // The clock does not move between press and release, so this stays a short press and takes
    // only the "3".
    QTest::mouseClick(del, Qt::LeftButton);
    EXPECT_EQ(calculator.expression(), QStringLiteral("12+"));
    EXPECT_EQ(played.size(), 1u);
}

TEST_F(ChargeCalculatorTest, OneErrorMessageAtATimeForTwoSeconds) {
    FakeClock clock;
    QWidget window;
    window.resize(360, 640);
    auto* first = new ChargeCalculator(&window);
    auto* second = new ChargeCalculator(&window);
    window.show();
    // Fourteen digits fill the limit, so the next digit is refused.
    first->setEntry(QString(14, QLatin1Char('9')), std::nullopt);
    first->pressKey(CalcKey::num9);
    EXPECT_TRUE(first->hasError());
    QLabel* snack = snackIn(window);
    ASSERT_NE(snack, nullptr);
    EXPECT_EQ(snack->text(), QStringLiteral("Non Supported value"));
    EXPECT_EQ(snack->geometry().bottom() + 1, window.height());

    // Another refusal anywhere while it shows adds nothing.
    second->setEntry(QString(14, QLatin1Char('9')), std::nullopt);
    second->pressKey(CalcKey::num9);
    first->pressKey(CalcKey::num1);
    // Three refusals from two calculators so far, and still a single label in the window.
    EXPECT_EQ(window.findChildren<QLabel*>(QStringLiteral("calculatorErrorSnack")).size(), 1);

    // Checks both sides of the limit: one millisecond before the end the message is there, at the
    // end it is gone.
    clock.advance(ErrorSnackBar::kShowMs - 1);
    EXPECT_TRUE(ErrorSnackBar::isShowing());
    clock.advance(1);
    EXPECT_FALSE(ErrorSnackBar::isShowing());
    // The next refusal shows it again.
    first->pressKey(CalcKey::num1);
    EXPECT_TRUE(ErrorSnackBar::isShowing());
    clock.advance(ErrorSnackBar::kShowMs);
}

TEST_F(ChargeCalculatorTest, Pictures) {
    for (const int height : {ChargeCalculator::kHeight, ChargeCalculator::kHeightWithCategoryBar}) {
        LookGrabs::everyLook(
            QStringLiteral("calculator"), QStringLiteral("calculator_%1").arg(height), [&](Look& look) {
                ChargeCalculator calculator;
                calculator.setTotalHeight(height);
                calculator.resize(250, height);
                // The answer is handed in with the expression: 38 x 2 = 76, and 12.5 more makes
                // 88.5.
                calculator.setEntry(QStringLiteral("12.5+38x2"), Decimal::parse(std::string_view("88.5")));
                look.grab(&calculator);
                look.showsText(QStringLiteral("12.5+38"));
                // Read from the widget inside the callback, so the expected colours are those of
                // the look being drawn.
                const ChargeCalculatorColors colors = ChargeCalculatorColors::fromTheme(&calculator);
                look.hasColourIn(&calculator, colors.digitsBgColor);
                look.hasColourIn(&calculator, colors.operatorsBgColor);
                look.nothingClipped();
            });
    }
    // A long expression keeps its end in sight.
    LookGrabs::everyLook(QStringLiteral("calculator"), QStringLiteral("calculator_long"), [&](Look& look) {
        ChargeCalculator calculator;
        calculator.resize(250, ChargeCalculator::kHeight);
        calculator.setEntry(QStringLiteral("1234567.89+98765432.1x3-45678/9"), std::nullopt);
        look.grab(&calculator);
        // The expression is wider than the display, which shows its end.
        const ChargeCalculatorColors colors = ChargeCalculatorColors::fromTheme(&calculator);
        // Only the display's area is searched, so a key below it cannot supply the colour.
        look.hasColourIn(QRect(0, 0, calculator.width(), calculator.displayHeight()), colors.expressionAnswerColor, 60);
        look.hasColourIn(&calculator, colors.digitsBgColor);
        look.hasColourIn(&calculator, colors.operatorsBgColor);
    });
    // The error message along the bottom of the window.
    FakeClock clock;
    LookGrabs::everyLook(QStringLiteral("calculator"), QStringLiteral("calculator_error"), [&](Look& look) {
        QWidget window;
        window.resize(300, 300);
        auto* calculator = new ChargeCalculator(&window);
        calculator->setGeometry(25, 10, 250, ChargeCalculator::kHeight);
        window.show();
        calculator->setEntry(QString(14, QLatin1Char('9')), std::nullopt);
        calculator->pressKey(CalcKey::num9);
        look.grab(&window);
        look.showsWidget(QStringLiteral("calculatorErrorSnack"));
        look.nothingClipped();
        // The clock outlives each look. Running the message out here lets the next look's refusal
        // show one in its own window, as a message still showing would suppress it.
        clock.advance(ErrorSnackBar::kShowMs);
    });
}

}  // namespace
