/*
 * Wraps two widget recipes, a queued tap area without feedback and a styled label, so that the
 * parts of the page build them alike.
 */
#include "app/page/charge/detail/charge_detail_views.h"

#include "app/core/theme/app_text_style.h"
#include "common/ui/views/tap_area.h"

#include <QLabel>

QWidget* detailTapArea(QWidget* widget, std::function<void()> onTap) {
    return TapArea::around(widget, {.onTap = std::move(onTap), .feedback = false, .queued = true});
}

QLabel* detailLabel(const QString& text, const AppTextStyle& style, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    style.applyTo(label);
    return label;
}
