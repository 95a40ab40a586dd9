#pragma once

#include <QString>

#include <functional>

struct AppTextStyle;
class QLabel;
class QWidget;

// Small views that the parts of a charge's detail page share.

// `widget` in a tap area; the action runs once the tap's event is done, as it may rebuild the page.
QWidget* detailTapArea(QWidget* widget, std::function<void()> onTap);
// A label of `text` in `style`.
QLabel* detailLabel(const QString& text, const AppTextStyle& style, QWidget* parent = nullptr);
