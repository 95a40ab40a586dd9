#pragma once

#include <qcoro/qcorotask.h>

#include <vector>

class AppShell;

// One step of the wiring at start-up: the name it is logged by ("onAppInit: <name>") and the named
// function that makes and registers the service.
struct ServiceEntry {
    const char* name;
    QCoro::Task<void> (*make)(AppShell& start);
};

// The application's services in the order start-up makes them. An entry hands the services it makes
// the earlier ones they use (found in the ServiceRegistry here, in the root), so the order is binding. "Permanent" registrations survive every
// route change. The table lives in app_services.cpp; a service that is not built yet has its place
// there as a commented line, which whoever builds it turns into its entry.
const std::vector<ServiceEntry>& appServiceEntries();
