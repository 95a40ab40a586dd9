#pragma once

#include "app/core/network_api/charge/chat_enums.h"
#include "common/utils/theme/text_style.h"

#include <QString>

class QLabel;
class QWidget;

// A label in one of the theme's text styles (font and colour), as the category pages show text.
QLabel* categoryLabel(const QString& text, const TextStyle& style, QWidget* parent);

// A charge kind as the category routes carry it ("expense", "income"), and back from the current
// route's `type` (expense when missing or neither).
QString chargeKindRouteName(ChargeKind kind);
ChargeKind routeChargeKind();
