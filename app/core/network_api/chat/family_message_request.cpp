/*
 * Builds the JSON entry of one ledger; a direction of prev becomes 2.
 */
#include "app/core/network_api/chat/family_message_request.h"

nlohmann::ordered_json FamilyMessageRequest::toMap() const {
    return nlohmann::ordered_json{
        {"familyId", _familyId}, {"memId", _memId}, {"msgId", _msgId}, {"direction", static_cast<int>(_direction)}};
}
