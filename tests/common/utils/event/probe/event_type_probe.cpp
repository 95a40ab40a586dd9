// Parsed, never built, by check_event_types.cmake: each CASE does one wrong thing with the bus, which
// must not compile.
#include "common/utils/event/event_bus.h"

void probeEventTypes(EventBus& bus, QObject* context) {
#if CASE_wrongFire
    // The user's id fired as a text.
    bus.fireMessage<XEvent::userProfileChanged>(QStringLiteral("42"));
#elif CASE_wrongListen
    // The user's id heard as a text.
    bus.onMessage<XEvent::userProfileChanged>(context, [](const EventMessage<QString>&) {});
#elif CASE_unbound
    // The location event is bound beside the location record, which this file does not include.
    bus.onMessage<XEvent::location>(context, [](const auto&) {});
#endif
}
