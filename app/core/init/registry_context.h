#pragma once

#include "app/core/controller/app_context.h"

// The services found in the registry as they are now: for a test that plants its own controllers and
// builds a screen without start-up. Start-up fills its context as it makes each service.
AppContext registryContext();
