#pragma once

#include "tests/server/server_context.h"

namespace qbtest {

// Exchange rates, the icon catalogue, weather, image and video uploads, and the pictures of icons,
// covers and uploads served back under the server's own address.
void installCommonEndpoints(ServerContext& context);

}  // namespace qbtest
