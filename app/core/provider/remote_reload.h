#pragma once

#include <functional>

// How the failed-network bar asks for a reload of the user's data (the chat controller's forced
// remote load). Registered in the ServiceRegistry by the owner of that load; without one a tap only
// logs.
struct RemoteReload {
    std::function<void(bool forced)> loadRemote;
};
