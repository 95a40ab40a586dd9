#include "app/core/controller/verify_code_controller.h"

#include "app/generated/l10n.h"
#include "common/ui/toast/error_report.h"
#include "common/utils/http/x_http.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/toast/toast_utils.h"

using Json = nlohmann::ordered_json;

namespace {

// The body is built here and handed over whole, so the phone number and the code's purpose live only
// in the request.
QCoro::Task<ApiResponse<Json>> requestCode(const QString& phone, VerifyCodeUsage usage, const QString& familyName) {
    const std::string type = VerifyCodeController::getVerifyCodeType(usage).toStdString();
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
    ServiceRegistry::instance().put<VerifyCodeControllerBase>(
        std::shared_ptr<VerifyCodeControllerBase>(this, [](VerifyCodeControllerBase*) {}));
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

QCoro::Task<bool> VerifyCodeController::getVerifyCode(QString phone, VerifyCodeUsage usage, TickCallback onTick,
                                                      QString familyName) {
    if (phone.isEmpty()) {
        ToastUtils::waring(S::current()->verifyCodePhoneInvalid());
        co_return false;
    }
    if (isCountingDown()) {
        ToastUtils::waring(S::current()->verifyCodeTooOften());
        co_return false;
    }
    startCountingDown(std::move(onTick));
    // Nothing of this object is touched after the request: it may be gone by then.
    const ApiResponse<Json> response = co_await requestCode(phone, usage, familyName);
    if (response.status()) {
        ToastUtils::toast(S::current()->verifyCodeSent());
    } else {
        ErrorReport::showWithCode(response);
    }
    co_return response.status();
}

void VerifyCodeController::updateCountdownText() {
    _countdownText.set(isCountingDown() ? QString::number(lastGetCountingSeconds()) + QStringLiteral("s")
                                        : initialText());
}
