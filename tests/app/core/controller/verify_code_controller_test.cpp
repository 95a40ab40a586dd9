// SMS code requests for every purpose, the resend countdown on the fake clock, and the refusals.

#include "app/core/controller/verify_code_controller.h"
#include "app/generated/l10n.h"
#include "common/ui/form/get_code_button.h"
#include "common/utils/locale/locale_messages.h"
#include "tests/app/core/network_api/api_call_fixture.h"
#include "tests/support/fake_clock.h"

using namespace api_test;

namespace {

// The message set and the catalogue follow the language together, as a language switch does.
void verifyCodeTestLanguage(const char* code) {
    LocaleMessages::setup(QString::fromLatin1(code));
    S::load(CatalogueLocale{QString::fromLatin1(code), std::nullopt, std::nullopt});
}

// One call of the countdown's callback. The first second gives {true, 59}, the last one {false,
// -1}.
struct Tick {
    bool counting;
    int secondsLeft;
    bool operator==(const Tick&) const = default;
};

// Drives the controller the way the code field does. The clock is fake, so a countdown of sixty
// seconds passes at once.
class VerifyCodeControllerTest : public ::testing::Test {
protected:
    VerifyCodeControllerTest() { verifyCodeTestLanguage("zh"); }
    // The language is global, so it is set back for later tests after one that switches to
    // English.
    ~VerifyCodeControllerTest() override { verifyCodeTestLanguage("zh"); }

    // Requests as the code field does: the answer, told through the field's report.
    bool request(VerifyCodeUsage usage, const QString& phone = QStringLiteral("13800000009"),
                 const QString& familyName = {}) {
        // The callback records each tick, and the result goes through told() so that the toast
        // appears as on the real field.
        return told(controller, runTask(controller.getVerifyCode(
            phone, usage, [this](bool counting, int left) { ticks.push_back({counting, left}); }, familyName)));
    }
    // The controller only returns a result; report() turns it into a toast. Static, so that a test
    // can pass a controller of its own.
    static bool told(const VerifyCodeController& by, const VerifyCodeResult& result) {
        GetCodeButton::report(result, by);
        return result.has_value();
    }
    std::vector<RecordedRequest> smsRequests() {
        std::vector<RecordedRequest> out;
        for (auto& r : world.apiRequests()) {
            // The fragment fits both paths in use, sendValidateSms and sendApplyValidateSms, so a
            // request sent to the wrong one is still found and fails at the path check.
            if (r.path.find("ValidateSms") != std::string::npos) {
                out.push_back(std::move(r));
            }
        }
        return out;
    }
    std::vector<QString> toastTexts() const { return world.toasts->texts(); }

    FakeClock clock;
    CapturedLog log;
    ApiWorld world;
    VerifyCodeController controller;
    std::vector<Tick> ticks;
};

}  // namespace

TEST_F(VerifyCodeControllerTest, EachUsageSendsItsTypeToItsPath) {
    struct Row {
        VerifyCodeUsage usage;
        const char* type;
    };
    const Row rows[] = {{VerifyCodeUsage::login, "1"},          {VerifyCodeUsage::editPassword, "2"},
                        {VerifyCodeUsage::forgetPassword, "3"}, {VerifyCodeUsage::removeFamilyMember, "7"},
                        {VerifyCodeUsage::revokeAccount, "8"},  {VerifyCodeUsage::getJdCard, "9"},
                        {VerifyCodeUsage::deleteFamily, "10"},  {VerifyCodeUsage::transferFamily, "11"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        EXPECT_EQ(VerifyCodeController::getVerifyCodeType(row.usage), QString::fromLatin1(row.type));
        // Clears the previous row's request, so exactly one is expected in each round.
        world.server.http().clearRequests();
        EXPECT_TRUE(request(row.usage));
        const auto sent = smsRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, "/api/user/sendValidateSms");
        detail::checkBody(sent[0], Json{{"phoneNumber", "13800000009"}, {"type", row.type}});
        // Lets the countdown run out; the next row would otherwise be refused as too frequent.
        clock.advance(60000);
    }

    // A ledger application goes to the ledger path with the creator's phone and the ledger's name.
    EXPECT_EQ(VerifyCodeController::getVerifyCodeType(VerifyCodeUsage::joinFamilyApply), QStringLiteral("6"));
    // The second round has no name at all, and the key must then be sent as null, not left out or
    // sent as an empty text.
    for (const QString& name : {QStringLiteral("Road trip"), QString()}) {
        world.server.http().clearRequests();
        EXPECT_TRUE(request(VerifyCodeUsage::joinFamilyApply, q(kBobPhone), name));
        const auto sent = smsRequests();
        ASSERT_EQ(sent.size(), 1u);
        EXPECT_EQ(sent[0].path, "/api/family/sendApplyValidateSms");
        const Json familyName = name.isNull() ? Json() : Json(name.toStdString());
        detail::checkBody(sent[0], Json{{"familyCreatorPhone", kBobPhone}, {"type", "6"}, {"familyName", familyName}});
        clock.advance(60000);
    }
    EXPECT_EQ(toastTexts().back(), QStringLiteral("获取手机验证码成功。"));
    EXPECT_TRUE(log.linesWith("13800000009").isEmpty());
    EXPECT_TRUE(log.linesWith(kBobPhone).isEmpty());
}

TEST_F(VerifyCodeControllerTest, ButtonCountsDownEverySecondAndASecondRequestWaitsSixtySeconds) {
    EXPECT_EQ(controller.countdownText().value(), QStringLiteral("获取验证码"));
    ASSERT_TRUE(request(VerifyCodeUsage::login));
    // The request itself does not change the text. The first number appears one second later.
    EXPECT_EQ(controller.countdownText().value(), QStringLiteral("获取验证码"));

    for (int second = 1; second <= 59; ++second) {
        clock.advance(1000);
        // Second 1 shows "59s" and second 59 shows "1s"; "60s" and "0s" are never shown.
        ASSERT_EQ(controller.countdownText().value(), QString::number(60 - second) + QStringLiteral("s"));
        ASSERT_EQ(ticks.back(), (Tick{true, 60 - second}));
    }
    // At 59 s the next request is still refused, with a warning and nothing sent.
    world.server.http().clearRequests();
    EXPECT_FALSE(request(VerifyCodeUsage::login));
    EXPECT_TRUE(smsRequests().empty());
    EXPECT_EQ(world.toasts->shown.back().kind, ToastKind::warning);
    EXPECT_EQ(toastTexts().back(), QStringLiteral("获取手机码下码过于频繁"));

    clock.advance(1000);
    // 59 counting ticks and the closing one make 60. The closing tick reports -1, so a listener
    // has to look at the flag before using the number.
    EXPECT_EQ(ticks.size(), 60u);
    EXPECT_EQ(ticks.back(), (Tick{false, -1}));
    EXPECT_EQ(controller.countdownText().value(), QStringLiteral("获取验证码"));
    // The timer has to stop by itself, which the five further seconds without a tick confirm.
    EXPECT_EQ(clock.activeTimers(), 0);
    clock.advance(5000);
    EXPECT_EQ(ticks.size(), 60u);

    EXPECT_TRUE(request(VerifyCodeUsage::login));
    EXPECT_EQ(smsRequests().size(), 1u);
}

TEST_F(VerifyCodeControllerTest, EmptyPhoneIsRefusedWithoutCountdown) {
    EXPECT_FALSE(request(VerifyCodeUsage::login, QString()));
    EXPECT_EQ(toastTexts().back(), QStringLiteral("请输入正确的手机号码"));
    EXPECT_FALSE(controller.isCountingDown());
    // No countdown starts for a phone that was never sent, so the user can correct it and ask
    // again at once.
    EXPECT_EQ(clock.activeTimers(), 0);
    EXPECT_TRUE(smsRequests().empty());
}

TEST_F(VerifyCodeControllerTest, FailedRequestStillCountsDown) {
    world.server.failWithEnvelope("/user/sendValidateSms", 40099, "不行");
    EXPECT_FALSE(request(VerifyCodeUsage::forgetPassword));
    EXPECT_EQ(world.toasts->shown.back().kind, ToastKind::error);
    EXPECT_EQ(toastTexts().back(), QStringLiteral("[40099]: 不行"));
    // The countdown belongs to the attempt, not to its success: a refused request blocks the next
    // one for the same time, as the last line shows.
    clock.advance(1000);
    EXPECT_EQ(controller.countdownText().value(), QStringLiteral("59s"));
    EXPECT_FALSE(request(VerifyCodeUsage::forgetPassword));
}

TEST_F(VerifyCodeControllerTest, EnglishTextsAndTheNewestControllerIsCurrent) {
    verifyCodeTestLanguage("en");
    // Made after the language switch and beside the fixture's controller, whose place as the
    // current instance it takes.
    VerifyCodeController english;
    EXPECT_EQ(VerifyCodeControllerBase::instance(), &english);
    EXPECT_EQ(english.countdownText().value(), QStringLiteral("Get phone code"));
    // The controller shows nothing itself.
    const std::size_t toastsBefore = world.toasts->shown.size();
    // The callback may be null, which means that nobody listens to the ticks.
    const VerifyCodeResult refused = runTask(english.getVerifyCode(QString(), VerifyCodeUsage::login, nullptr));
    EXPECT_EQ(world.toasts->shown.size(), toastsBefore);
    EXPECT_FALSE(told(english, refused));
    EXPECT_EQ(toastTexts().back(), QStringLiteral("Please input correct phone number."));
    // Accepted straight after the refusal, because an empty phone started no countdown. The same
    // call right after this one is refused, since no time has passed on the fake clock.
    EXPECT_TRUE(told(english, runTask(english.getVerifyCode(QStringLiteral("13800000009"), VerifyCodeUsage::login, nullptr))));
    EXPECT_EQ(toastTexts().back(), QStringLiteral("Get phone code success."));
    EXPECT_FALSE(told(english, runTask(english.getVerifyCode(QStringLiteral("13800000009"), VerifyCodeUsage::login, nullptr))));
    EXPECT_EQ(toastTexts().back(), QStringLiteral("Try get phone code too buzy."));
}
