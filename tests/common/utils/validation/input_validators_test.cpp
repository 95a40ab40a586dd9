/*
 * Checks the form validators, which return no value for accepted input and the message to show for
 * rejected input. Most messages follow the language held globally by LocaleMessages, so tests
 * start in Chinese and switch to English partway. A recording toast is in place throughout the
 * fixture, and each of its tests ends by checking that nothing was shown: the return value is the
 * only report. The last test instead drives the phone number formatter through a QLineEdit, by
 * typing and by inserting text.
 */
#include "common/utils/validation/input_validators.h"

#include "common/utils/locale/locale_messages.h"
#include "common/utils/validation/phone_number_input_formatter.h"
#include "tests/support/recording_toast.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

class ValidatorsTest : public ::testing::Test {
protected:
    void SetUp() override { LocaleMessages::setup(QStringLiteral("zh")); }
    // The language outlives the test object, so a test that ends in English has to be undone here
    // for whatever runs next.
    void TearDown() override { LocaleMessages::setup(QStringLiteral("zh")); }
    ScopedRecordingToast toasts;
};

TEST_F(ValidatorsTest, PhoneNumbers) {
    const struct {
        QString text;
        bool valid;
    } cases[] = {
        {QStringLiteral("13812345678"), true},
        {QStringLiteral("19912345678"), true},
        {QStringLiteral("12812345678"), false},   // second digit 2
        {QStringLiteral(" 13812345678"), false},  // trimmed length is 11, but the pattern fails
        {QStringLiteral("13812345678\n"), false}, // "$" alone would let the newline through
        {QStringLiteral("1381234567"), false},    // ten digits
        {QStringLiteral("138123456789"), false},
        {QStringLiteral("1381234567a"), false},
        {QStringLiteral("１３８１２３４５６７８"), false},  // full-width digits are not \d here
        {QString(), false},
    };
    // Both functions run over the same table, so the plain yes or no and the presence of a message
    // cannot drift apart.
    for (const auto& c : cases) {
        EXPECT_EQ(checkPhoneNumberValid(c.text), c.valid) << c.text.toStdString();
        EXPECT_EQ(phoneNumberValidator(c.text).has_value(), !c.valid) << c.text.toStdString();
    }
    EXPECT_EQ(phoneNumberValidator(QStringLiteral("1")), QStringLiteral("请输入正确的手机号码"));
    LocaleMessages::setup(QStringLiteral("en"));
    EXPECT_EQ(phoneNumberValidator(QStringLiteral("1")), QStringLiteral("Please input correct phone number."));
    EXPECT_TRUE(toasts->shown.empty());
}

// Both limits are inclusive: 6 and 20 characters pass, 5 and 21 fail. An empty password counts as
// too short and is not skipped.
TEST_F(ValidatorsTest, Passwords) {
    const QString zh = QStringLiteral("密码长度在6到20位!");
    EXPECT_EQ(passwordValidator(QStringLiteral("12345")), zh);
    EXPECT_EQ(passwordValidator(QStringLiteral("123456")), std::nullopt);
    EXPECT_EQ(passwordValidator(QString(20, u'x')), std::nullopt);
    EXPECT_EQ(passwordValidator(QString(21, u'x')), zh);
    EXPECT_EQ(passwordValidator(QString()), zh);
    // Code units: three characters outside the basic plane are six units.
    EXPECT_EQ(passwordValidator(QStringLiteral("😀😀😀")), std::nullopt);
    LocaleMessages::setup(QStringLiteral("en"));
    EXPECT_EQ(passwordValidator(QStringLiteral("1")), QStringLiteral("Password length in 6 to 20 digits!"));
    EXPECT_TRUE(doPasswordsMatch(QStringLiteral("abc123"), QStringLiteral("abc123")));
    EXPECT_FALSE(doPasswordsMatch(QStringLiteral("abc123"), QStringLiteral("abc124")));
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(ValidatorsTest, LengthGivesTheFirstFailingBound) {
    EXPECT_EQ(lengthValidator(QStringLiteral("a"), 2, 10), QStringLiteral("输入文字太短，需不小于2"));
    EXPECT_EQ(lengthValidator(QStringLiteral("abcdefghijk"), 2, 10), QStringLiteral("输入文字太长，需不超过10"));
    EXPECT_EQ(lengthValidator(QStringLiteral("ab"), 2, 10), std::nullopt);
    // Length is counted in characters here, not bytes: two Chinese characters meet a limit of
    // exactly 2, though they take six bytes in UTF-8.
    EXPECT_EQ(lengthValidator(QStringLiteral("中文"), 2, 2), std::nullopt);
    // Called without bounds, the validator accepts even 500 characters.
    EXPECT_EQ(lengthValidator(QString(500, u'x')), std::nullopt);
    // The minimum is tested first even when the bounds contradict each other.
    EXPECT_EQ(lengthValidator(QStringLiteral("abc"), 5, 1), QStringLiteral("输入文字太短，需不小于5"));
    LocaleMessages::setup(QStringLiteral("en"));
    EXPECT_EQ(lengthValidator(QStringLiteral("a"), 2, 10), QStringLiteral("Text too short. Must longer than 2"));
    EXPECT_EQ(lengthValidator(QStringLiteral("abcdefghijk"), 2, 10), QStringLiteral("Text too long. No more than 10"));
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(ValidatorsTest, NotEmptyAndCantExist) {
    const QString message = QStringLiteral("请输入名称");
    EXPECT_EQ(notEmptyValidator(QVariant(), message), message);
    EXPECT_EQ(notEmptyValidator(QString(), message), message);
    // A numeric zero counts as empty, whereas a single space and false, checked below, count as
    // filled in.
    EXPECT_EQ(notEmptyValidator(0.0, message), message);
    EXPECT_EQ(notEmptyValidator(QStringLiteral(" "), message), std::nullopt);
    EXPECT_EQ(notEmptyValidator(false, message), std::nullopt);

    const QStringList names{QStringLiteral("早餐"), QStringLiteral("午餐")};
    EXPECT_EQ(cantExistValidator(names, QStringLiteral("午餐")), QStringLiteral("午餐已存在于列表中"));
    EXPECT_EQ(cantExistValidator(names, QStringLiteral("晚餐")), std::nullopt);
    // Entries may be variants of another type; the matching value is turned into text for the
    // message.
    EXPECT_EQ(cantExistValidator(QVariantList{1, 2}, QVariant(2)), QStringLiteral("2已存在于列表中"));
    LocaleMessages::setup(QStringLiteral("en"));
    // This message stays Chinese although the language is now English.
    EXPECT_EQ(cantExistValidator(names, QStringLiteral("早餐")), QStringLiteral("早餐已存在于列表中"));
    EXPECT_TRUE(toasts->shown.empty());
}

// A missing value is refused only when there is a minimum; with no minimum, everything in the
// table passes. The message writes the minimum with at least one decimal, so 0 appears as 0.0 and
// 1234567 without an exponent.
TEST_F(ValidatorsTest, RangeWritesTheMinimumAsADouble) {
    // NaN is expected to pass: each ordered comparison with it is false, so it never counts as
    // below the minimum.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct {
        std::optional<double> value;
        std::optional<double> min;
        std::optional<QString> message;
    } cases[] = {
        {5.0, 0.0, std::nullopt},
        {0.0, 0.0, std::nullopt},
        {-1.0, 0.0, QStringLiteral("必须大于等于最小值0.0")},
        {12.0, 12.5, QStringLiteral("必须大于等于最小值12.5")},
        {0.1, 0.3, QStringLiteral("必须大于等于最小值0.3")},
        {1.0, 1234567.0, QStringLiteral("必须大于等于最小值1234567.0")},
        {-5.0, -2.0, QStringLiteral("必须大于等于最小值-2.0")},
        {std::nullopt, 0.0, QStringLiteral("不允许为空")},
        {std::nullopt, std::nullopt, std::nullopt},
        {-100.0, std::nullopt, std::nullopt},
        {nan, 0.0, std::nullopt},
    };
    LocaleMessages::setup(QStringLiteral("en"));  // Chinese only, in both languages
    for (const auto& c : cases) {
        EXPECT_EQ(rangeValidator(c.value, c.min), c.message);
    }
    EXPECT_TRUE(toasts->shown.empty());
}

// Amounts compare exactly: one cent below a bound of fourteen digits is below it, which doubles
// cannot tell.
TEST_F(ValidatorsTest, RangeOnExactAmounts) {
    // Parsing from text keeps the amounts out of double altogether. Near 10 to the 14th
    // neighbouring doubles are more than 0.01 apart, so .98 and .99 could not be told apart
    // reliably.
    const auto money = [](const char* text) { return Decimal::parse(std::string_view(text)); };
    const struct {
        std::optional<Decimal> value;
        std::optional<Decimal> min;
        std::optional<QString> message;
    } cases[] = {
        {money("5"), money("0"), std::nullopt},
        {money("0.00"), money("0"), std::nullopt},
        {money("-0.01"), money("0"), QStringLiteral("必须大于等于最小值0.0")},
        {money("12.00"), money("12.50"), QStringLiteral("必须大于等于最小值12.5")},
        {money("99999999999999.98"), money("99999999999999.99"), QStringLiteral("必须大于等于最小值99999999999999.99")},
        {money("99999999999999.99"), money("99999999999999.99"), std::nullopt},
        {std::nullopt, money("0"), QStringLiteral("不允许为空")},
        {money("-3"), std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        // The message drops trailing zeros but keeps one decimal: a minimum of 12.50 is written
        // 12.5, and 0 is written 0.0.
        EXPECT_EQ(rangeValidator(c.value, c.min), c.message);
    }
    EXPECT_TRUE(toasts->shown.empty());
}

// The bound is exclusive: 29 is the largest count accepted, and 30 itself is already refused.
TEST_F(ValidatorsTest, MaxCountIsThirty) {
    EXPECT_EQ(maxCountValidator(0), std::nullopt);
    EXPECT_EQ(maxCountValidator(29), std::nullopt);
    EXPECT_EQ(maxCountValidator(30), QStringLiteral("最大数量为30个。"));
    LocaleMessages::setup(QStringLiteral("en"));
    EXPECT_EQ(maxCountValidator(31), QStringLiteral("Max count is 30."));
    EXPECT_TRUE(toasts->shown.empty());
}

TEST(PhoneNumberInputFormatter, DropsEverythingButDigits) {
    QLineEdit edit;
    // The line edit is passed as the validator's parent, since setValidator() does not take
    // ownership.
    edit.setValidator(phoneNumberInputFormatter(&edit));
    // Keys arrive one at a time, and the rejected ones leave the text as it was.
    QTest::keyClicks(&edit, QStringLiteral("1a3-8 9"));
    EXPECT_EQ(edit.text(), QStringLiteral("1389"));
    // Inserted text is filtered, not refused as a whole: "(00)x1" adds 001 at the cursor, which
    // ends after the seventh digit.
    edit.insert(QStringLiteral("(00)x1"));
    EXPECT_EQ(edit.text(), QStringLiteral("1389001"));
    EXPECT_EQ(edit.cursorPosition(), 7);
}

}  // namespace
