#pragma once

#include "common/utils/data_model/serializer_registry.h"

// The application's one registry of record readers and writers, built on first use and the same for
// the whole run. The application shell hands it to the serializer utility at start-up.
const SerializerRegistry& serializers();

// Fills `registry` with every record, enumeration and list/map factory of the application.
void registerAppSerializers(SerializerRegistry& registry);
