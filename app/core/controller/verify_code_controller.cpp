/*
 * Requests SMS codes and keeps the button's text in step with the countdown run by the base class.
 * getVerifyCode checks the phone number and the countdown, starts a new countdown and only then
 * awaits the request that requestCode builds. The text is the seconds left while counting down,
 * and otherwise the idle label in the current language.
 */
#include "app/core/controller/verify_code_controller.h"

#include "app/generated/l10n.h"
#include "common/utils/http/x_http.h"

using Json = nlohmann::ordered_json;

namespace {

// The body is built here and handed over whole, so the phone number and the code's purpose live only
// in the request.
QCoro::Task<ApiResponse<Json>> requestCode(const QString& phone, VerifyCodeUsage usage, const QString& familyName) {
    // This is a plain function that returns the post's task, not a coroutine, so its reference
    // parameters are read before anything is suspended.
    const std::string type = VerifyCodeController::getVerifyCodeType(usage).toStdString();
    // Only this usage has its own address and body. A null family name is sent as JSON null, an
    // empty one as an empty text.
    if (usage == VerifyCodeUsage::joinFamilyApply) {
        return XHttp::post<Json>(QStringLiteral("/family/sendApplyValidateSms"),
                                 Json{{"familyCreatorPhone", phone.toStdString()},
                                      {"type", type},
                                      {"familyName", familyName.isNull() ? Json() : Json(familyName.toStdString())}});
    }
    return XHttp::post<Json>(QStringLiteral("/user/sendValidateSms"),
                             Json{{"phoneNumber", phone.toStdString()}, {"type", type}});
}

}  // namespace

VerifyCodeController::VerifyCodeController(QObject* parent)
    : VerifyCodeControllerBase(parent) {
    // Registered without being owned: the base takes it out again when it is destroyed.
    install(this);
}

VerifyCodeController::~VerifyCodeController() = default;

Rx<QString>& VerifyCodeController::countdownText() {
    if (!isCountingDown()) {
        _countdownText.set(initialText());
    }
    return _countdownText;
}

QString VerifyCodeController::initialText() {
    return S::current()->verifyCodeGet();
}

QString VerifyCodeController::getVerifyCodeType(VerifyCodeUsage usage) {
    return QString::number(verifyCodeUsageNumber(usage));
}

QString VerifyCodeController::sentText() const {
    return S::current()->verifyCodeSent();
}

QString VerifyCodeController::refusalText(VerifyCodeError error) const {
    switch (error) {
    case VerifyCodeError::noPhone:
        return S::current()->verifyCodePhoneInvalid();
    case VerifyCodeError::tooOften:
        return S::current()->verifyCodeTooOften();
    // Has no text here, so the caller gets an empty string; the failure from getVerifyCode carries
    // the server's response instead.
    case VerifyCodeError::requestFailed:
        break;
    }
    return {};
}

// The parameters are taken by value because the coroutine's frame must own them while the request
// is pending.
QCoro::Task<VerifyCodeResult> VerifyCodeController::getVerifyCode(QString phone, VerifyCodeUsage usage,
                                                                  TickCallback onTick, QString familyName) {
    using Failed = Failure<VerifyCodeError>;
    if (phone.isEmpty()) {
        co_return VerifyCodeResult::failure(Failed(VerifyCodeError::noPhone));
    }
    if (isCountingDown()) {
        co_return VerifyCodeResult::failure(Failed(VerifyCodeError::tooOften));
    }
    // Has to come before the await: a second call made while the request is pending then gets
    // tooOften.
    startCountingDown(std::move(onTick));
    // Nothing of this object is touched after the request: it may be gone by then.
    const ApiResponse<Json> response = co_await requestCode(phone, usage, familyName);
    if (!response.status()) {
        co_return VerifyCodeResult::failure(Failed(VerifyCodeError::requestFailed, response));
    }
    co_return Done{};
}

void VerifyCodeController::updateCountdownText() {
    _countdownText.set(isCountingDown() ? QString::number(lastGetCountingSeconds()) + QStringLiteral("s")
                                        : initialText());
}
