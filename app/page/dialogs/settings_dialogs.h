#pragma once

#include <qcoro/qcorotask.h>

class CommonController;

// The dialogs of the application's settings.
class SettingsDialogs {
public:
    // The font scale as a bottom sheet: every change is applied to the theme at once. Ends when the
    // sheet closes.
    static QCoro::Task<void> showFontScale();
    // The language as a single choice of "auto" and the supported languages, the one in use
    // preselected; a pick goes to `common` (which outlives the choice), closing changes nothing.
    static QCoro::Task<void> showLanguage(CommonController& common);
};
