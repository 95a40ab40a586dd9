#pragma once

#include "app/core/model/selected_family_and_member.h"
#include "app/core/network_api/family/family_response_detail.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

// The picker of one member in one of several ledgers. The application utilities register theirs in
// the ServiceRegistry under this type; until then `current()` answers with the default below.
class FamilyMemberPicker {
public:
    virtual ~FamilyMemberPicker() = default;

    // The chosen ledger and member; none when closed without a choice.
    virtual QCoro::Task<std::optional<SelectedFamilyAndMember>> showSelectFamilyAndMemberDialog2(
        QList<FamilyResponseDetail> families, QList<SelectedFamilyAndMember> selected) = 0;

    static FamilyMemberPicker& current();
};

// The default: the kit's text chooser with one row per member (after its ledger's name when there
// are several ledgers), the first preselected member ticked.
class DefaultFamilyMemberPicker : public FamilyMemberPicker {
public:
    QCoro::Task<std::optional<SelectedFamilyAndMember>> showSelectFamilyAndMemberDialog2(
        QList<FamilyResponseDetail> families, QList<SelectedFamilyAndMember> selected) override;
};
