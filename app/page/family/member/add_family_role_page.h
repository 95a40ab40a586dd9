#pragma once

#include "app/core/network_api/family/family_member_enums.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/page/family/kit/family_member_rules.h"
#include "common/ui/form/text_controller.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/operation/operation_enum.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class FamilyController;
class UrlImage;
class UserController;
class UserText;

// Adding a member to a ledger or editing one ("/chatroom/member_add"): its picture, name (1 to 18
// characters), birthday and member type; in edit mode the manager also removes it, confirmed with
// the SMS code. Adding needs the right to add members, editing the manager or the member's own user.
// A save closes the page with `OperationEnum::refresh`.
class AddFamilyRolePage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kNameMax = 18;

    AddFamilyRolePage(FamilyController* families, UserController* user, QWidget* parent = nullptr);

    // The `type` parameter: an index 0 to 3, else a type's name; family when unreadable.
    static FamilyMemberType typeOfParameter(const QVariant& value);

    OperationEnum action() const { return _action; }
    qint64 familyId() const { return _familyId; }
    qint64 memId() const { return _memId; }
    FamilyMemberType type() const { return _type.value(); }
    TextController& name() { return _name; }
    TextController& birthday() { return _birthday; }
    UserText* nameField() const { return _nameField; }
    const std::optional<SelectedFile>& file() const { return _file; }
    FamilyMemberRules rules() const;

    // The actions of the page; awaitable for tests.
    QCoro::Task<void> submit();
    QCoro::Task<void> deleteMember();
    QCoro::Task<void> chooseType();
    QCoro::Task<void> chooseBirthday();
    QCoro::Task<void> chooseAvatar();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FamilyController* _families;
    UserController* _user;
    std::optional<FamilyResponseDetail> _ledger() const;

    OperationEnum _action = OperationEnum::add;
    qint64 _memId = 0;
    qint64 _familyId = 0;
    TextController _name;
    TextController _birthday;
    TextController _typeText;
    Rx<FamilyMemberType> _type{FamilyMemberType::family};
    Rx<bool> _typeSheetOpen{false};
    std::optional<SelectedFile> _file;
    UserText* _nameField = nullptr;
    UrlImage* _avatar = nullptr;
    QWidget* _submitButton = nullptr;
    Rx<bool> _buttonLook{true};
    Lifetime _life;
};
