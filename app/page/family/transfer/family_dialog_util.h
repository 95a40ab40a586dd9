#pragma once

#include "app/core/model/selected_family_and_member.h"
#include "app/core/network_api/family/family_response_detail.h"

#include <QList>

#include <qcoro/qcorotask.h>

#include <optional>

// The ledger-and-member choice as a bottom sheet (`SelectFamilyMemberDialog`).
class FamilyDialogUtil {
public:
    // The tapped row's pair; else (closed) the first current choice, or none without one.
    static QCoro::Task<std::optional<SelectedFamilyAndMember>> showSelectFamilyAndMemberDialog2(
        QList<FamilyResponseDetail> families, QList<SelectedFamilyAndMember> selected);
};
