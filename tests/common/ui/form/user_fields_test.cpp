/*
 * Drives the form fields and their buttons with simulated keys, clicks and direct calls, and
 * checks what they store, show, focus and report. Fields work on text controllers that each test
 * creates, and sit in a shown host window whose focus widget tells where the focus went. Toasts
 * land in a recorder that the tests read back. For code requests a test first registers a fake
 * controller, then presses the button; the fake notes the request and either refuses it or starts
 * the countdown that the button's text follows.
 */
#include "common/ui/form/get_code_button.h"
#include "common/ui/form/text_controller.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_phone_code_text.h"
#include "common/ui/form/user_form_phone_number_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/form/user_phone.h"
#include "common/ui/form/user_phone_code_text.h"
#include "common/ui/form/user_text.h"
#include "common/ui/form/user_text_with_suffix_icon.h"
#include "common/ui/style/focus_ring.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/validation/input_validators.h"
#include "common/utils/verify_code/verify_code_controller_base.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/task_runner.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// The verification-code controller as the application's behaves towards the fields: it refuses a
// bad number and a second request during the countdown, with its own words for the field to show.
class FakeVerifyCode : public VerifyCodeControllerBase {
public:
    struct Request {
        QString phone;
        VerifyCodeUsage usage;
        QString familyName;
    };

    QCoro::Task<VerifyCodeResult> getVerifyCode(QString phone, VerifyCodeUsage usage, TickCallback onTick,
                                                QString familyName) override {
        // Noted before either refusal, so a refused request still counts. That is how a test tells
        // a number stopped by the button from one refused here.
        requests.push_back({phone, usage, familyName});
        // Comes before the number check: during a countdown even a malformed number is answered
        // with tooOften.
        if (isCountingDown()) {
            co_return VerifyCodeResult::failure(VerifyCodeError::tooOften);
        }
        // The validator returns a message for a bad number and nothing for a good one, so a value
        // here means refusal.
        if (phoneNumberValidator(phone)) {
            co_return VerifyCodeResult::failure(VerifyCodeError::noPhone);
        }
        startCountingDown(std::move(onTick));
        // Has to follow the start: before it isCountingDown() is still false and the idle label
        // would be written instead of the seconds.
        updateCountdownText();
        co_return Done{};
    }
    QString refusalText(VerifyCodeError error) const override {
        // Any error but tooOften gets the wrong-number text. It differs from the message the
        // button shows for its own check, so a toast reveals who refused.
        return error == VerifyCodeError::tooOften ? QStringLiteral("获取手机码下码过于频繁")
                                                  : QStringLiteral("请输入正确的手机号码");
    }
    Rx<QString>& countdownText() override { return _text; }

    std::vector<Request> requests;

protected:
    void updateCountdownText() override {
        // Gives "60s" with 60 seconds left, and the idle label when no countdown runs.
        _text.set(isCountingDown() ? QString::number(lastGetCountingSeconds()) + QStringLiteral("s") : QStringLiteral("获取验证码"));
    }

private:
    // Starts with the same label that updateCountdownText writes when idle, so there is a text
    // before the first request.
    Rx<QString> _text{QStringLiteral("获取验证码")};
};

class FieldTest : public ::testing::Test {
protected:
    void SetUp() override {
        host.resize(400, 300);
        // The layout must exist before the first add(), which puts widgets into it.
        new QVBoxLayout(&host);
        host.show();
    }

    // Hands the widget back with its own type, so a field can be created, added and used in one
    // expression. The host becomes its parent and deletes it unless the test does so earlier.
    template <typename W>
    W* add(W* widget) {
        host.layout()->addWidget(widget);
        // The host is already visible, and a layout shows a child added then only later, from the
        // event loop.
        widget->show();
        return widget;
    }

    QWidget host;
    ScopedRecordingToast toasts;
    // The messages compared below are the Chinese ones.
    LanguageScope language{QStringLiteral("zh")};
};

// For each row builds a field, parks the focus elsewhere, runs the check and compares the result,
// the toast and the focus.
TEST_F(FieldTest, CheckValidatorUsesTheCheckOrTheLengthAndFocusesTheFailingField) {
    TextController text;
    struct Case {
        const char* name;
        // A factory, not a finished field, so that each field is built only after the shared
        // controller holds the text of its row.
        std::function<UserTextBase*()> make;
        QString value;
        bool passes;
        QString toast;
        ToastKind kind;
    };
    // Failures by length give a warning that names the lower bound: "123" has three digits where
    // the code field wants 4. Failures by a field's own check give an error: "12345678901" has
    // eleven digits but a 2 in second place. A field without a controller fails even with no
    // bounds set.
    const Case cases[] = {
        {"min 2, empty", [&] { return new UserText(&text, QStringLiteral("hint"), {.minLength = 2}); }, QString(), false,
         QStringLiteral("输入文字太短，需不小于2"), ToastKind::warning},
        {"no bounds always passes", [&] { return new UserText(&text, QStringLiteral("hint")); }, QString(), true, {}, {}},
        {"code of 3 digits", [&] { return new UserPhoneCodeText(&text, QStringLiteral("code"), nullptr, VerifyCodeUsage::login); },
         QStringLiteral("123"), false, QStringLiteral("输入文字太短，需不小于4"), ToastKind::warning},
        {"phone second digit 2", [&] { return new UserPhone(&text, QStringLiteral("phone")); }, QStringLiteral("12345678901"),
         false, QStringLiteral("请输入正确的手机号码"), ToastKind::error},
        {"phone 139...", [&] { return new UserPhone(&text, QStringLiteral("phone")); }, QStringLiteral("13912345678"), true,
         {}, {}},
        {"no controller", [] { return new UserText(nullptr, QStringLiteral("hint")); }, QString(), false,
         QStringLiteral("请为需要检查的文本框配置Controller"), ToastKind::error},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder lives through all rows, so toasts of the row before have to go first.
        toasts->shown.clear();
        text.setText(c.value);
        UserTextBase* field = add(c.make());
        auto* other = add(new QLineEdit);
        // With the focus parked on another widget, finding it in the field afterwards proves that
        // the check moved it.
        other->setFocus();
        EXPECT_EQ(field->checkValidator(), c.passes);
        if (c.passes) {
            EXPECT_TRUE(toasts->shown.empty());
        } else {
            // Ends the test if there is no toast, since the next lines read the first one.
            ASSERT_EQ(toasts->shown.size(), 1u);
            EXPECT_EQ(toasts->shown[0].text, c.toast);
            EXPECT_EQ(toasts->shown[0].kind, c.kind);
            if (field->controller() != nullptr) {
                // The host's focusWidget() is the child that last asked for the focus, so this
                // holds even if the window is not the active one.
                EXPECT_EQ(host.focusWidget(), field->editor());
            }
        }
        delete field;
        delete other;
    }
}

// Both fields would fail, the empty name with its minimum of 1 and the phone "123". One toast, the
// name's, shows that the search ended before the phone was checked.
TEST_F(FieldTest, TheFirstFailingFieldOfAScreenIsTheOnlyOneReported) {
    TextController name;
    TextController phone(QStringLiteral("123"));
    auto* form = add(new QWidget);
    auto* layout = new QVBoxLayout(form);
    layout->addWidget(new UserText(&name, QStringLiteral("name"), {.minLength = 1}));
    layout->addWidget(new UserPhone(&phone, QStringLiteral("phone")));
    EXPECT_FALSE(checkViewsValidator(form));
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("输入文字太短，需不小于1")});
}

TEST_F(FieldTest, CodeFieldsTakeFourDigitsOnlyAndTheClearButtonFollowsReadOnly) {
    TextController code;
    auto* field = add(new UserPhoneCodeText(&code, QStringLiteral("code"), nullptr, VerifyCodeUsage::login));
    QTest::keyClicks(field->lineEdit(), QStringLiteral("1a2b345"));
    // Of "1a2b345" the letters are dropped, leaving 12345, and the fifth digit no longer fits.
    EXPECT_EQ(code.text(), QStringLiteral("1234"));
    EXPECT_EQ(field->clearButton(), nullptr);

    TextController text(QStringLiteral("x"));
    // An editable field has the button, a read-only one does not, and showClear brings it back for
    // a read-only one.
    EXPECT_NE(add(new UserText(&text, QString()))->clearButton(), nullptr);
    EXPECT_EQ(add(new UserText(&text, QString(), {.readOnly = true}))->clearButton(), nullptr);
    EXPECT_NE(add(new UserText(&text, QString(), {.readOnly = true, .showClear = true}))->clearButton(), nullptr);
}

TEST_F(FieldTest, ClearingEmptiesWithoutOnChangedAndFocusesTheField) {
    TextController text(QStringLiteral("abc"));
    QStringList changes;
    auto* field = add(new UserText(&text, QString(), {.onChanged = [&](const QString& t) { changes << t; }}));
    // The cursor stands at the end of the given text, so the key makes "abcd" and reports one
    // change.
    QTest::keyClick(field->lineEdit(), Qt::Key_D);
    EXPECT_EQ(changes, QStringList{QStringLiteral("abcd")});
    QTest::mouseClick(field->clearButton(), Qt::LeftButton);
    EXPECT_EQ(text.text(), QString());
    EXPECT_EQ(field->lineEdit()->text(), QString());
    // Still the one change from the typed letter: the clear button emptied both the controller and
    // the field without a report.
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(host.focusWidget(), field->lineEdit());
}

TEST_F(FieldTest, FormFieldsCheckWhileTypingAndShowTheMessageUnderThem) {
    TextController password;
    Rx<bool> visible(false);
    auto* field = add(new UserFormPasswordText(&password, visible));
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(field->lineEdit()->placeholderText(), QStringLiteral("请输入您的密码"));
    // Nothing shown before the user has typed.
    EXPECT_EQ(field->errorText(), QString());
    // Five characters are one short of the lower bound, so the message appears; the sixth, typed
    // next, removes it.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("12345"));
    EXPECT_EQ(field->errorText(), QStringLiteral("密码长度在6到20位!"));
    QTest::keyClick(field->lineEdit(), Qt::Key_6);
    EXPECT_EQ(field->errorText(), QString());
    // 20 at most can be typed, and 20 pass.
    QTest::keyClicks(field->lineEdit(), QString(20, QChar('x')));
    // Six characters were there already, so of the 20 typed only 14 went in.
    EXPECT_EQ(password.text().size(), 20);
    EXPECT_TRUE(field->checkValidator());
    // The eye shows the text and flips the value.
    QTest::mouseClick(field->eyeButton(), Qt::LeftButton);
    // The click writes to the value the test passed in, so whoever shares it sees the change.
    EXPECT_TRUE(visible.value());
    EXPECT_EQ(field->lineEdit()->echoMode(), QLineEdit::Normal);

    TextController phone;
    auto* phoneField = add(new UserFormPhoneNumberText(&phone));
    EXPECT_EQ(phoneField->lineEdit()->placeholderText(), QStringLiteral("请输入手机号码"));
    EXPECT_EQ(phoneField->findChild<QLabel*>(QStringLiteral("phonePrefix"))->text(), QStringLiteral("+86"));
    // Nobody has typed here: an explicit check shows the message even on an untouched field.
    EXPECT_FALSE(phoneField->checkValidator());
    EXPECT_EQ(phoneField->errorText(), QStringLiteral("请输入正确的手机号码"));
}

TEST_F(FieldTest, GetCodeChecksThePhoneExceptForTheOwnNumberUsagesAndFocusesTheCodeField) {
    FakeClock clock;
    auto controller = std::make_shared<FakeVerifyCode>();
    // No controller is passed to the field below, so the button's request reaches the fake through
    // this registration.
    ScopedService<VerifyCodeControllerBase> registered(controller);
    // The flag says whether the request got as far as the controller; an empty toast means that
    // none may appear.
    struct Case {
        const char* name;
        VerifyCodeUsage usage;
        QString phone;
        bool requested;
        QString toast;
    };
    // The order of the rows matters. They share one controller, and the good number starts its
    // countdown, which the last row needs to be refused as too early. A row added after the good
    // number would meet that running countdown as well.
    const Case cases[] = {
        {"login, malformed number", VerifyCodeUsage::login, QStringLiteral("1234"), false, QStringLiteral("请输入手机号码")},
        {"revoke account, empty number: the controller refuses", VerifyCodeUsage::revokeAccount, QString(), true,
         QStringLiteral("请输入正确的手机号码")},
        {"remove member skips the check", VerifyCodeUsage::removeFamilyMember, QString(), true,
         QStringLiteral("请输入正确的手机号码")},
        {"jd card skips the check", VerifyCodeUsage::getJdCard, QString(), true, QStringLiteral("请输入正确的手机号码")},
        {"login, good number", VerifyCodeUsage::login, QStringLiteral("13800000001"), true, QString()},
        {"again during the countdown", VerifyCodeUsage::login, QStringLiteral("13800000001"), true,
         QStringLiteral("获取手机码下码过于频繁")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        toasts->shown.clear();
        // Only the notes are cleared, so that entry 0 belongs to this row; the countdown goes on.
        controller->requests.clear();
        TextController phone(c.phone);
        TextController code;
        TextController family(QStringLiteral("我们家"));
        auto* field = add(new UserPhoneCodeText(&code, QStringLiteral("code"), &phone, c.usage, &family));
        auto* other = add(new QLineEdit);
        other->setFocus();
        // press() returns a task, which has to run before its outcome can be read below.
        runTask(field->getCodeButton()->press());
        EXPECT_EQ(controller->requests.size(), c.requested ? 1u : 0u);
        if (c.requested) {
            EXPECT_EQ(controller->requests[0].phone, c.phone);
            EXPECT_EQ(controller->requests[0].familyName, QStringLiteral("我们家"));
            // However the request ended, the code field has the focus.
            EXPECT_EQ(host.focusWidget(), field->lineEdit());
        } else {
            // A number stopped by the button's own check leaves the focus away from the code
            // field.
            EXPECT_NE(host.focusWidget(), field->lineEdit());
        }
        EXPECT_EQ(toasts->texts(), c.toast.isEmpty() ? std::vector<QString>{} : std::vector<QString>{c.toast});
        // Deleted while the controllers of this row, to which it has pointers, still exist.
        delete field;
        delete other;
    }
    EXPECT_TRUE(GetCodeButton::checksPhoneNumber(VerifyCodeUsage::forgetPassword));
    EXPECT_FALSE(GetCodeButton::checksPhoneNumber(VerifyCodeUsage::revokeAccount));
}

TEST_F(FieldTest, TheCodeButtonFollowsTheCountdownText) {
    FakeClock clock;
    auto controller = std::make_shared<FakeVerifyCode>();
    ScopedService<VerifyCodeControllerBase> registered(controller);
    TextController phone(QStringLiteral("13800000001"));
    TextController code;
    auto* field = add(new UserFormPhoneCodeText(TextStyleName::f_15_blue1, &code, &phone, VerifyCodeUsage::login));
    // Measured before the press, to compare with the width during the countdown: "59s" is shorter
    // than the idle label, so a button that kept its old width would fail.
    const int idleWidth = field->getCodeButton()->sizeHint().width();
    runTask(field->getCodeButton()->press());
    EXPECT_EQ(controller->countdownText().value(), QStringLiteral("60s"));
    // One second on the fake clock takes the text from "60s" to "59s" without real waiting.
    clock.advance(1000);
    EXPECT_EQ(controller->countdownText().value(), QStringLiteral("59s"));
    EXPECT_LT(field->getCodeButton()->sizeHint().width(), idleWidth);
    // The code form field's own check: not empty once trimmed.
    code.setText(QStringLiteral("  "));
    EXPECT_FALSE(field->checkValidator());
    EXPECT_EQ(field->errorText(), QStringLiteral("请输入手机验证码"));
}

TEST_F(FieldTest, SubmitButtonPressesInBothLooksAndSelectorsRunTheirTap) {
    Rx<bool> active(false);
    int presses = 0;
    auto* button = add(new UserFormSubmitButton(active, QStringLiteral("登录"), [&] { ++presses; }));
    // Clicked once while inactive and once while active; both count, so the value changes the look
    // and does not block the press.
    QTest::mouseClick(button, Qt::LeftButton);
    active.set(true);
    EXPECT_TRUE(button->isActiveLook());
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(button->height(), 50);

    Rx<bool> open(false);
    int taps = 0;
    TextController chosen(QStringLiteral("CNY"));
    auto* selector = add(new UserTextWithSuffixIcon(&chosen, QStringLiteral("币种"), open, [&] { ++taps; }));
    EXPECT_TRUE(selector->lineEdit()->isReadOnly());
    EXPECT_EQ(selector->clearButton(), nullptr);
    // The click lands on the text, not on the icon, and still runs the tap.
    QTest::mouseClick(selector->lineEdit(), Qt::LeftButton);
    EXPECT_EQ(taps, 1);
}

// By the keys: a read-only field that opens a chooser opens it for Enter, Space and Down (not for other
// keys, and an editable field never), with the ring round it; the password's eye is the stop after its
// field and Enter flips it.
TEST_F(FieldTest, ChooserFieldsOpenByTheKeysWithTheRingAndThePasswordsEyeIsReached) {
    FocusRing::install();
    // Without an active window a focus request does not reach QApplication::focusWidget(), which
    // the Tab loop below reads.
    QApplication::setActiveWindow(&host);
    Rx<bool> open(false);
    int taps = 0;
    TextController chosen;
    auto* selector = add(new UserTextWithSuffixIcon(&chosen, QStringLiteral("类别"), open, [&] { ++taps; }));
    UserText::Options birthday;
    birthday.readOnly = true;
    birthday.onTap = [&] { ++taps; };
    TextController day;
    auto* dayField = add(new UserText(&day, QStringLiteral("生日"), birthday));
    UserText::Options editable;
    // The editable field gets a tap handler too, so its zero taps below come from being editable
    // and not from a missing handler.
    editable.onTap = [&] { ++taps; };
    TextController name;
    auto* nameField = add(new UserText(&name, QStringLiteral("称呼"), editable));
    TextController password;
    Rx<bool> visible(false);
    auto* passwordField = add(new UserFormPasswordText(&password, visible));
    QCoreApplication::processEvents();

    struct Case {
        QLineEdit* field;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        int taps;
    };
    // Down opens with and without Alt. Key_Enter with the keypad modifier is the key of the number
    // pad, a different code from Key_Return.
    const Case cases[] = {
        {selector->lineEdit(), Qt::Key_Return, Qt::NoModifier, 1}, {selector->lineEdit(), Qt::Key_Space, Qt::NoModifier, 1},
        {selector->lineEdit(), Qt::Key_Down, Qt::NoModifier, 1},   {selector->lineEdit(), Qt::Key_Down, Qt::AltModifier, 1},
        {selector->lineEdit(), Qt::Key_A, Qt::NoModifier, 0},      {selector->lineEdit(), Qt::Key_Up, Qt::NoModifier, 0},
        {dayField->lineEdit(), Qt::Key_Enter, Qt::KeypadModifier, 1}, {nameField->lineEdit(), Qt::Key_Space, Qt::NoModifier, 0},
        {nameField->lineEdit(), Qt::Key_Return, Qt::NoModifier, 0},
    };
    for (const Case& c : cases) {
        // All fields count into the same variable, so each row starts from zero.
        taps = 0;
        QTest::keyClick(c.field, c.key, c.modifiers);
        EXPECT_EQ(taps, c.taps) << c.field->placeholderText().toStdString() << " " << c.key;
    }
    // The space sent to the editable field went into its text instead of opening anything, and
    // Return added nothing.
    EXPECT_EQ(name.text(), QStringLiteral(" "));

    // Tab from the field before: the chooser fields get the ring, the editable one shows its caret,
    // the password's eye comes after its field.
    selector->lineEdit()->setFocus(Qt::OtherFocusReason);
    // Both lists grow together: the same index gives the focus and the ring after the same Tab.
    QList<QWidget*> stops;
    QList<QWidget*> rings;
    for (int i = 0; i < 4; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCoreApplication::processEvents();
        stops << QApplication::focusWidget();
        rings << FocusRing::shownOn();
    }
    EXPECT_EQ(stops, (QList<QWidget*>{dayField->lineEdit(), nameField->lineEdit(), passwordField->lineEdit(),
                                      passwordField->eyeButton()}));
    EXPECT_EQ(rings, (QList<QWidget*>{dayField->lineEdit(), nullptr, nullptr, passwordField->eyeButton()}));
    // The last Tab left the focus on the eye. Return turns the value on and Space turns it off
    // again, so both keys flip it.
    QTest::keyClick(passwordField->eyeButton(), Qt::Key_Return);
    EXPECT_TRUE(visible.value());
    QTest::keyClick(passwordField->eyeButton(), Qt::Key_Space);
    EXPECT_FALSE(visible.value());
}

}  // namespace
