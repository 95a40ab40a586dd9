#pragma once

#include "common/ui/dialog/dialog_route.h"
#include "common/ui/form/text_controller.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class UserPhoneCodeText;

// The sheet that removes a member after the manager confirmed with the SMS code sent to their own
// phone: a title with a close cross, the warning, the manager's number, the code field and
// "确定". A failed removal keeps the sheet open for another try.
class FamilyController;

class FamilyDeleteMemberDialog : public QWidget {
    Q_OBJECT
public:
    FamilyDeleteMemberDialog(FamilyController* families, qint64 familyId, qint64 memId, QString phone,
                             DialogCloser closer, QWidget* parent = nullptr);

    // `OperationEnum::delete_` once the member was removed, else `OperationEnum::none`. The code goes
    // to the manager's own number, `phone`.
    static QCoro::Task<OperationEnum> show(FamilyController* families, QString phone, qint64 familyId, qint64 memId);

    TextController& code() { return _code; }
    UserPhoneCodeText* codeField() const { return _codeField; }
    // "确定"; awaitable for tests.
    QCoro::Task<void> confirm();

private:
    FamilyController* _families;
    qint64 _familyId;
    qint64 _memId;
    TextController _phone;
    TextController _code;
    UserPhoneCodeText* _codeField = nullptr;
    DialogCloser _closer;
    Rx<bool> _buttonLook{true};
    Lifetime _life;
};
