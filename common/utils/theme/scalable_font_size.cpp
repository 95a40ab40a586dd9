#include "common/utils/theme/scalable_font_size.h"

#include "common/utils/logger/log.h"
#include "common/utils/storage/shared_preference_utils.h"

#include <stdexcept>

namespace {

double storedScaling() {
    try {
        return SharedPreferenceUtils::getFontScaling();
    } catch (const std::logic_error& error) {
        // Only a start-up out of order gets here; text stays readable at the normal size.
        Log::w(QStringLiteral("font scaling read before the preferences were loaded: %1")
                   .arg(QString::fromUtf8(error.what())));
        return 1.0;
    }
}

}  // namespace

Rx<double>& ScalableFontSize::scalingFactor() {
    static Rx<double> factor(storedScaling());
    return factor;
}

QString ScalableFontSize::scalingFactorText() {
    return QString::number(scalingFactorValue(), 'f', 1);
}
