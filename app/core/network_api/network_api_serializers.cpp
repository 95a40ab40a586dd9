/*
 * Fills the given registry in one call: the media, weather and location records and the media list
 * factory directly, then the ledger and charge groups through their own functions, so a caller
 * needs just this entry point.
 */
#include "app/core/network_api/network_api_serializers.h"

#include "app/core/network_api/charge_serializers.h"
#include "app/core/network_api/common_response_media_vo_item.h"
#include "app/core/network_api/common_response_weather.h"
#include "app/core/network_api/family_serializers.h"
#include "app/core/network_api/location_result.h"

void registerNetworkApiSerializers(SerializerRegistry& registry) {
    // Records, one line each.
    registry.addRecord<CommonResponseMediaVOItem>();
    registry.addRecord<CommonResponseWeather>();
    registry.addRecord<LocationResult>();

    // Lists read as whole answers.
    registry.addListFactory<CommonResponseMediaVOItem>();

    registerFamilySerializers(registry);
    registerChargeSerializers(registry);
}
