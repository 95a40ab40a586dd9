#pragma once

#include <QString>

class QToolButton;
class QWidget;

// A text button at the end of an app bar ("保存" / "Save", "确定" / "Confirm"): 15-point text in the
// theme's green, no frame, 16 pixels of room on each side.
QToolButton* buildAppBarTextAction(const QString& text, const QString& objectName, QWidget* parent);
