#pragma once

#include "common/utils/runtime/rx.h"

#include <QString>

// The user's font scaling factor and the font sizes that follow it. Views reading the factor inside a
// reactive view rebuild when it changes; only AppTheme::changeScaleFontSize changes it.
class ScalableFontSize {
public:
    virtual ~ScalableFontSize() = default;

    // Created at first use from the stored preference; 1.0 when none is stored.
    static Rx<double>& scalingFactor();

    static double fs_10() { return 10 * scalingFactorValue(); }
    static double fs_11() { return 11 * scalingFactorValue(); }
    static double fs_12() { return 12 * scalingFactorValue(); }
    static double fs_13() { return 13 * scalingFactorValue(); }
    static double fs_14() { return 14 * scalingFactorValue(); }
    static double fs_15() { return 15 * scalingFactorValue(); }
    static double fs_16() { return 16 * scalingFactorValue(); }
    static double fs_18() { return 18 * scalingFactorValue(); }

    static double scalingFactorValue() { return scalingFactor().value(); }
    // The factor with exactly one decimal: "0.7", "1.0", "1.5".
    static QString scalingFactorText();

protected:
    static void _setScalingFactor(double factor) { scalingFactor().set(factor); }
};
