#pragma once

#include "app/core/network_api/family/family_response_member.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QMap>
#include <QWidget>

#include <qcoro/qcorotask.h>

class FamilyController;
class QLabel;
class UrlImage;

// Unbinding the users of several members of a ledger at once ("/chatroom/settings/remove_member"):
// the ledger's members bound to a user other than the manager's, each with a check mark, and the
// action "解除(n)". The members stay in the ledger. Only the ledger's manager uses it: anyone else
// is told so and sent back, and the right is checked again when the request runs.
class RemoveMemberPage : public QWidget {
    Q_OBJECT
public:
    explicit RemoveMemberPage(FamilyController* families, QWidget* parent = nullptr);

    qint64 familyId() const { return _familyId; }
    const QList<FamilyResponseMember>& candidates() const { return _candidates; }
    const QList<qint64>& selection() const { return _selection; }
    QString actionText() const;
    // A tap on the row of `memId`.
    void toggle(qint64 memId);
    // The action; awaitable for tests.
    QCoro::Task<void> doSubmit();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void _refresh();
    // The manager of the page's ledger; anyone else is told so.
    bool _checkIsAdmin() const;

    qint64 _familyId = 0;
    // The ledgers' controller, found once as the page is made.
    FamilyController* _families = nullptr;
    QList<FamilyResponseMember> _candidates;
    QList<qint64> _selection;
    QLabel* _action = nullptr;
    QMap<qint64, UrlImage*> _checks;
    bool _leaving = false;
    Lifetime _life;
};
