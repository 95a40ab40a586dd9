/*
 * Looks values up on the main stack's top page at the moment of the call, so the same name can
 * give another answer after navigation. The typed readers run `getParamValue` through a conversion
 * and supply their own fallback, while `getArguments` skips the query altogether.
 */
#include "common/ui/router/route_params.h"

#include "common/ui/router/page_stack.h"

namespace {
const PageRoute* currentRoute() {
    const PageStack* stack = PageStack::main();
    return stack == nullptr ? nullptr : stack->currentPage();
}

bool isMap(const QVariant& value) {
    return value.typeId() == QMetaType::QVariantMap || value.typeId() == QMetaType::QVariantHash;
}
}  // namespace

QVariant getParamValue(const QString& name) {
    const PageRoute* route = currentRoute();
    if (route == nullptr) {
        return {};
    }
    for (const auto& [key, value] : route->parameters()) {
        if (key == name) {
            // The first entry with the name wins and the arguments are not consulted. A null text
            // becomes an empty one, because null is what callers get for a name found nowhere.
            return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
        }
    }
    if (isMap(route->arguments())) {
        return route->arguments().toMap().value(name);
    }
    return {};
}

QVariant getParam(const QString& name, ValueKind kind) {
    return convertValue(kind, getParamValue(name));
}

qint64 routeIntParam(const QString& name) {
    return intValue(getParam(name, ValueKind::integer), 0);
}

bool routeBoolParam(const QString& name, bool defaultValue) {
    return boolValue(getParam(name, ValueKind::boolean), defaultValue);
}

QVariant getArguments(const QString& name) {
    const PageRoute* route = currentRoute();
    if (route == nullptr || !isMap(route->arguments())) {
        return {};
    }
    const QVariantMap map = route->arguments().toMap();
    return map.contains(name) ? map.value(name) : QVariant();
}
