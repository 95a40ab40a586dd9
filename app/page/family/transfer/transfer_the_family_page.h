#pragma once

#include "app/core/network_api/family/family_response_member.h"
#include "common/ui/form/text_controller.h"
#include "common/utils/runtime/lifetime.h"
#include "common/utils/runtime/rx.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class FamilyConfirmForm;
class FamilyController;

// Handing a ledger to another member ("/family/transfer"): the manager's phone and SMS code, and the
// new manager picked among the ledger's members that belong to a user. The picked name is shown
// whatever its length. Success ends on the home page with the ledger list reloaded.
class TransferTheFamilyPage : public QWidget {
    Q_OBJECT
public:
    explicit TransferTheFamilyPage(FamilyController* families, QWidget* parent = nullptr);

    qint64 familyId() const { return _familyId; }
    FamilyConfirmForm* form() const { return _form; }
    const std::optional<FamilyResponseMember>& chosen() const { return _chosen; }
    const QString& chosenName() const { return _managerName.text(); }
    bool pickerOpen() const { return _pickerOpen.value(); }

    // A tap on the new-manager field and "下一步"; awaitable for tests.
    QCoro::Task<void> pickManager();
    QCoro::Task<void> next();

private:
    FamilyController* _families;
    qint64 _familyId = 0;
    TextController _managerName;
    std::optional<FamilyResponseMember> _chosen;
    Rx<bool> _pickerOpen{false};
    FamilyConfirmForm* _form = nullptr;
    Lifetime _life;
};
