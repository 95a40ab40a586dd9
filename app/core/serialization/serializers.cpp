#include "app/core/serialization/serializers.h"

#include "app/core/network_api/network_api_serializers.h"

void registerAppSerializers(SerializerRegistry& registry) {
    registerNetworkApiSerializers(registry);
}

const SerializerRegistry& serializers() {
    static const SerializerRegistry registry = [] {
        SerializerRegistry r;
        registerAppSerializers(r);
        return r;
    }();
    return registry;
}
