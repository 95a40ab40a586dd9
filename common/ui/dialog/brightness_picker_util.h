#pragma once

#include "common/ui/dialog/dialog_presenter.h"

class BrightnessPickerUtil {
public:
    // Follow the system, light or dark; the chosen mode (or, when closed, the current one again) is
    // applied and stored.
    static QCoro::Task<void> showBrightnessPicker();
};
