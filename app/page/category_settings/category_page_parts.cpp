#include "app/page/category_settings/category_page_parts.h"

#include "common/ui/router/route_params.h"

#include <QLabel>

QLabel* categoryLabel(const QString& text, const TextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setFont(style.font());
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, style.color);
    label->setPalette(pal);
    return label;
}

QString chargeKindRouteName(ChargeKind kind) {
    return kind == ChargeKind::income ? QStringLiteral("income") : QStringLiteral("expense");
}

ChargeKind routeChargeKind() {
    return routeEnumParam<ChargeKind>(QStringLiteral("type"), {ChargeKind::expense, ChargeKind::income})
        .value_or(ChargeKind::expense);
}
