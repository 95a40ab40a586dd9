#pragma once

#include "common/utils/data_model/serializer_registry.h"

// The ledger records, the currency and the chat and charge enumerations.
void registerFamilySerializers(SerializerRegistry& registry);
