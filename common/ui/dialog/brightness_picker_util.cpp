/*
 * Forwards to the DialogPresenter that is current at the call.
 */
#include "common/ui/dialog/brightness_picker_util.h"

QCoro::Task<void> BrightnessPickerUtil::showBrightnessPicker() {
    return DialogPresenter::current().showBrightnessPicker();
}
