#pragma once

#include "common/utils/data_model/serializer_registry.h"

// Registers the category, icon, upload, statistics, chart, user and invitation records, and the
// lists read as whole answers, with the application's registry.
void registerChargeSerializers(SerializerRegistry& registry);
