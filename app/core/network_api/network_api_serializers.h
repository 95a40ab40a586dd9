#pragma once

#include "common/utils/data_model/serializer_registry.h"

// Registers the server records and shared enumerations of this area with the application's registry.
void registerNetworkApiSerializers(SerializerRegistry& registry);
