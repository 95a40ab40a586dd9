#pragma once

#include "app/core/network_api/family/family_response_detail.h"

#include <QString>

#include <optional>

// A ledger chosen together with one of its members, or with all of them (no member id, or one
// below 1). Equal when ledger and member agree, an unset member counting as 0.
class SelectedFamilyAndMember {
public:
    explicit SelectedFamilyAndMember(qint64 familyId, std::optional<qint64> memId = std::nullopt)
        : _familyId(familyId), _memId(memId) {}

    qint64 familyId() const { return _familyId; }
    const std::optional<qint64>& memId() const { return _memId; }

    // The names read from the ledger's detail (`detail`; one of another ledger, or none, knows no
    // name). The ledger's name, else "".
    QString familyName(const FamilyResponseDetail* detail) const;
    // The member's name; for all members the all-members text; else "".
    QString memberName(const FamilyResponseDetail* detail) const;

    // None when the detail is not the ledger's or does not list the member.
    static std::optional<QString> getFamilyName(qint64 familyId, const FamilyResponseDetail* detail);
    static std::optional<QString> getMemberName(qint64 familyId, std::optional<qint64> memId,
                                                const FamilyResponseDetail* detail);

    bool operator==(const SelectedFamilyAndMember& other) const {
        return _familyId == other._familyId && _memId.value_or(0) == other._memId.value_or(0);
    }
    qint64 hashCode() const { return _familyId * 1000 + _memId.value_or(0); }
    // "(ledger name[id], member name[id])".
    QString toString(const FamilyResponseDetail* detail) const;

private:
    qint64 _familyId;
    std::optional<qint64> _memId;
};

inline size_t qHash(const SelectedFamilyAndMember& value, size_t seed = 0) noexcept {
    return size_t(value.hashCode()) ^ seed;
}
