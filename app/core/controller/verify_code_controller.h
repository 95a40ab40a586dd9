#pragma once

#include "common/utils/runtime/rx.h"
#include "common/utils/verify_code/verify_code_controller_base.h"

#include <QString>

#include <qcoro/qcorotask.h>

// Requests SMS verification codes for every purpose that needs one and drives the resend countdown
// the phone-code fields show. The newest instance installs itself as the base type's instance; the
// fields reach it only through VerifyCodeControllerBase::instance().
//
// A request starts the 60 s countdown before it is sent and the countdown runs on when the request
// fails, so at most one request goes out per 60 s. Neither the phone number nor the body is logged.
class VerifyCodeController : public VerifyCodeControllerBase {
    Q_OBJECT
public:
    explicit VerifyCodeController(QObject* parent = nullptr);
    ~VerifyCodeController() override;

    // Done when the server accepted the request. Refused locally, with nothing sent, for an empty
    // phone and while counting down. `familyName` goes only with a ledger application (null when
    // not given).
    QCoro::Task<VerifyCodeResult> getVerifyCode(QString phone, VerifyCodeUsage usage, TickCallback onTick,
                                                QString familyName = {}) override;
    // "获取手机验证码成功。"; the refusals "请输入正确的手机号码" and "获取手机码下码过于频繁".
    QString sentText() const override;
    QString refusalText(VerifyCodeError error) const override;
    // "获取验证码" / "Get phone code", or the seconds left ("59s") while counting down.
    // Read in the current language while no countdown runs (the controller is made before the
    // catalogue is loaded, and the language can change).
    Rx<QString>& countdownText() override;

    // The `type` the server receives for a usage ("1" login ... "11" transferFamily).
    static QString getVerifyCodeType(VerifyCodeUsage usage);
    // The text of the code button when no countdown runs, in the current language.
    static QString initialText();

protected:
    void updateCountdownText() override;

private:
    Rx<QString> _countdownText;
};
