#include "app/core/controller/verify_code_controller.h"

#include "common/utils/http/x_http.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/toast/toast_utils.h"

using Json = nlohmann::ordered_json;

namespace {

QString inLanguage(const char* zh, const char* en) {
    return LocaleMessages::isCurrentZh() ? QString::fromUtf8(zh) : QString::fromUtf8(en);
}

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
    : VerifyCodeControllerBase(parent), _countdownText(initialText()) {
    // Registered without being owned: the base takes it out again when it is destroyed.
    ServiceRegistry::instance().put<VerifyCodeControllerBase>(
        std::shared_ptr<VerifyCodeControllerBase>(this, [](VerifyCodeControllerBase*) {}));
}

VerifyCodeController::~VerifyCodeController() = default;

QString VerifyCodeController::initialText() {
    return inLanguage("获取验证码", "Get phone code");
}

QString VerifyCodeController::getVerifyCodeType(VerifyCodeUsage usage) {
    return QString::number(verifyCodeUsageNumber(usage));
}

QCoro::Task<bool> VerifyCodeController::getVerifyCode(QString phone, VerifyCodeUsage usage, TickCallback onTick,
                                                      QString familyName) {
    if (phone.isEmpty()) {
        ToastUtils::waring(inLanguage("请输入正确的手机号码", "Please input correct phone number."));
        co_return false;
    }
    if (isCountingDown()) {
        ToastUtils::waring(inLanguage("获取手机码下码过于频繁", "Try get phone code too buzy."));
        co_return false;
    }
    startCountingDown(std::move(onTick));
    // Nothing of this object is touched after the request: it may be gone by then.
    const ApiResponse<Json> response = co_await requestCode(phone, usage, familyName);
    if (response.status()) {
        ToastUtils::toast(inLanguage("获取手机验证码成功。", "Get phone code success."));
    } else {
        ToastUtils::error(response.errorMessage());
    }
    co_return response.status();
}

void VerifyCodeController::updateCountdownText() {
    _countdownText.set(isCountingDown() ? QString::number(lastGetCountingSeconds()) + QStringLiteral("s")
                                        : initialText());
}
