#pragma once

class QWidget;

// A read-only text view of the recent log lines (`Log::lastLogs`); the developer test page shows it
// in a dialog.
QWidget* lastLogsView(QWidget* parent = nullptr);
