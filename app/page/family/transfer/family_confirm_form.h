#pragma once

#include "app/core/controller/family_controller.h"
#include "app/generated/l10n.h"
#include "common/ui/form/text_controller.h"
#include "common/utils/runtime/rx.h"
#include "common/utils/verify_code/verify_code_usage.h"

#include <QList>
#include <QWidget>

#include <functional>

class UserPhone;
class UserPhoneCodeText;

// The form with which the manager confirms handing over or deleting a ledger: the manager's phone,
// the SMS code for `usage`, the caller's own blocks, the notice in the alert colour, "下一步" and
// the line under it.
class FamilyConfirmForm : public QWidget {
    Q_OBJECT
public:
    FamilyConfirmForm(VerifyCodeUsage usage, QList<QWidget*> blocks, QList<S::Text> notice,
                      std::function<void()> onNext, QWidget* parent = nullptr);

    TextController& phone() { return _phone; }
    TextController& code() { return _code; }
    UserPhoneCodeText* codeField() const { return _codeField; }

    // Awaits the confirmed deletion or hand-over and tells how it went: on success the home screen
    // and `done`, the rights error for a user who does not administer the ledger, the server's
    // failure. Told even when the page is gone by then.
    static QCoro::Task<void> reported(QCoro::Task<FamilyResult<>> operation, QString done);

private:
    TextController _phone;
    TextController _code;
    UserPhone* _phoneField = nullptr;
    UserPhoneCodeText* _codeField = nullptr;
    Rx<bool> _buttonLook{true};
};
