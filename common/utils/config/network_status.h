#pragma once

#include "common/utils/convert/enum_lookup.h"

// Whether the server can be reached.
enum class NetworkStatus { connecting, ready, failed };
QB_ENUM_NAMES(NetworkStatus, connecting, ready, failed)
