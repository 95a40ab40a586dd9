/*
 * Resolves a selected ledger and member to names for display. The caller passes in the ledger
 * detail, and each lookup first checks that it belongs to the wanted ledger, so a detail of
 * another ledger gives no name instead of a wrong one. The static lookups report a missing name as
 * none, which the other methods turn into a text.
 */
#include "app/core/model/selected_family_and_member.h"

#include "app/generated/l10n.h"

namespace {

// The ledger's detail when it is this pair's ledger.
const FamilyResponseDetail* detailOf(qint64 familyId, const FamilyResponseDetail* detail) {
    return detail != nullptr && detail->familyId() == familyId ? detail : nullptr;
}

}  // namespace

std::optional<QString> SelectedFamilyAndMember::getFamilyName(qint64 familyId, const FamilyResponseDetail* detail) {
    const FamilyResponseDetail* ledger = detailOf(familyId, detail);
    if (ledger == nullptr) {
        return std::nullopt;
    }
    return ledger->familyName();
}

std::optional<QString> SelectedFamilyAndMember::getMemberName(qint64 familyId, std::optional<qint64> memId,
                                                              const FamilyResponseDetail* detail) {
    const FamilyResponseDetail* ledger = detailOf(familyId, detail);
    if (ledger == nullptr) {
        return std::nullopt;
    }
    const auto member = FamilyResponseDetailExtenstion::findMember(*ledger, memId);
    // A member without a name gives none, just like a member that is not found.
    return member ? member->name() : std::nullopt;
}

QString SelectedFamilyAndMember::familyName(const FamilyResponseDetail* detail) const {
    return getFamilyName(_familyId, detail).value_or(QString());
}

QString SelectedFamilyAndMember::memberName(const FamilyResponseDetail* detail) const {
    if (auto name = getMemberName(_familyId, _memId, detail)) {
        return *name;
    }
    // A missing id counts as 0, so null, 0 and negative ids without a name of their own read as
    // all members. An id such as 7 that finds no name gives an empty text instead.
    if (_memId.value_or(0) < 1) {
        return S::current()->familyAllMembers();
    }
    return {};
}

QString SelectedFamilyAndMember::toString(const FamilyResponseDetail* detail) const {
    return QStringLiteral("(%1[%2], %3[%4])")
        .arg(familyName(detail))
        .arg(_familyId)
        .arg(memberName(detail), _memId ? QString::number(*_memId) : QStringLiteral("null"));
}
