#pragma once

#include "common/utils/runtime/lifetime.h"

#include <QWidget>

#include <qcoro/qcorotask.h>

class FamilyConfirmForm;
class FamilyController;

// Deleting a ledger with all its members, charges and messages ("/family/delete"), confirmed with
// the manager's phone and SMS code. Success ends on the home page without the ledger.
class DeleteTheFamilyPage : public QWidget {
    Q_OBJECT
public:
    explicit DeleteTheFamilyPage(FamilyController* families, QWidget* parent = nullptr);

    qint64 familyId() const { return _familyId; }
    FamilyConfirmForm* form() const { return _form; }
    // "下一步"; awaitable for tests.
    QCoro::Task<void> next();

private:
    FamilyController* _families;
    qint64 _familyId = 0;
    FamilyConfirmForm* _form = nullptr;
    Lifetime _life;
};
