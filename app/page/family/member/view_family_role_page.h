#pragma once

#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/family/family_response_member_inviting_message.h"
#include "app/page/family/kit/family_member_rules.h"
#include "common/utils/runtime/lifetime.h"

#include <QList>
#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <optional>

class AppBarNormal;
class FamilyController;
class QVBoxLayout;

// One member of a ledger ("/chatroom/member_view"): its picture, name, phone, role, birthday and
// status, and for the manager and the member's own user its invitation records. The manager edits
// any member, unbinds another user's member and invites into a member without a user; a user edits
// and leaves through their own member. The member is looked up afresh at every redraw, so edits and
// reloads show at once; the rights are checked again when an action runs.
class ViewFamilyRolePage : public QWidget {
    Q_OBJECT
public:
    explicit ViewFamilyRolePage(FamilyController* families, QWidget* parent = nullptr);

    qint64 memId() const { return _memId; }
    qint64 familyId() const { return _familyId; }
    std::optional<FamilyResponseMember> member() const;
    std::optional<FamilyResponseDetail> ledger() const;
    FamilyMemberRules rules() const;
    const std::optional<QList<FamilyResponseMemberInvitedRecord>>& records() const { return _records; }

    // The invitation records: only for the manager and the member's own user; a load that is not
    // forced runs once.
    QCoro::Task<void> loadRemote(bool forced);
    // The buttons and the edit action; awaitable for tests.
    QCoro::Task<void> disBindMember();
    QCoro::Task<void> callMemberInvite();
    QCoro::Task<void> editMember();

    // The invitation-record table of `member` (all records without one); null when nothing shows.
    static QWidget* buildMemberInvitingRecordList(const QList<FamilyResponseMemberInvitedRecord>& records,
                                                  const std::optional<FamilyResponseMember>& member);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    FamilyController* _families;
    void _rebuild();
    void _sizeButtons();

    qint64 _memId = 0;
    qint64 _familyId = 0;
    QString _nameParam;
    QString _birthdayParam;
    std::optional<QList<FamilyResponseMemberInvitedRecord>> _records;
    QVBoxLayout* _outer = nullptr;
    QPointer<QWidget> _content;
    Lifetime _life;
};
