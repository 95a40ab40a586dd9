#include "app/core/model/selected_family_and_member.h"

#include "app/core/model/chat/chat_room_directory.h"
#include "app/generated/l10n.h"

namespace {

std::optional<FamilyResponseDetail> detailOf(qint64 familyId) {
    const auto room = ChatRoomDirectory::find(familyId);
    return room ? room->familyDetail() : std::nullopt;
}

}  // namespace

std::optional<QString> SelectedFamilyAndMember::getFamilyName(qint64 familyId, std::optional<qint64>) {
    const auto detail = detailOf(familyId);
    if (!detail) {
        return std::nullopt;
    }
    return detail->familyName();
}

std::optional<QString> SelectedFamilyAndMember::getMemberName(qint64 familyId, std::optional<qint64> memId) {
    const auto detail = detailOf(familyId);
    if (!detail) {
        return std::nullopt;
    }
    const auto member = FamilyResponseDetailExtenstion::findMember(*detail, memId);
    return member ? member->name() : std::nullopt;
}

QString SelectedFamilyAndMember::familyName() const {
    return getFamilyName(_familyId, _memId).value_or(QString());
}

QString SelectedFamilyAndMember::memberName() const {
    if (auto name = getMemberName(_familyId, _memId)) {
        return *name;
    }
    if (_memId.value_or(0) < 1) {
        return S::current()->familyAllMembers();
    }
    return {};
}

QString SelectedFamilyAndMember::toString() const {
    return QStringLiteral("(%1[%2], %3[%4])")
        .arg(familyName())
        .arg(_familyId)
        .arg(memberName(), _memId ? QString::number(*_memId) : QStringLiteral("null"));
}
