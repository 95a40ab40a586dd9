#pragma once

#include "app/core/network_api/family/family_response_create.h"
#include "common/ui/form/text_controller.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QVariantMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

class FamilyController;
class UserPhone;
class UserPhoneCodeText;
class UserText;

// Joining a ledger ("/family/add_join"): the phone number of its manager, its full name and the SMS
// code the server sent to the manager. "下一步" asks the server for the ledger's member slots and
// opens the role page with them.
class JoinTheFamilyPage : public QWidget {
    Q_OBJECT
public:
    explicit JoinTheFamilyPage(FamilyController* families, QWidget* parent = nullptr);

    TextController& phone() { return _phone; }
    TextController& familyName() { return _familyName; }
    TextController& code() { return _code; }
    UserPhone* phoneField() const { return _phoneField; }
    UserText* nameField() const { return _nameField; }
    UserPhoneCodeText* codeField() const { return _codeField; }

    // "下一步": checks the fields in order, then asks the server; awaitable for tests.
    QCoro::Task<void> next();

    // The role page's arguments: the three texts as entered, the ledger id as text and both name
    // lists as JSON texts.
    static QVariantMap roleArguments(const QString& phone, const QString& code, const QString& familyName,
                                     const FamilyResponseJoinMemberList& memberSlots);

private:
    FamilyController* _families;
    TextController _phone;
    TextController _familyName;
    TextController _code;
    UserPhone* _phoneField = nullptr;
    UserText* _nameField = nullptr;
    UserPhoneCodeText* _codeField = nullptr;
    Rx<bool> _buttonLook{true};
    Lifetime _life;
};
