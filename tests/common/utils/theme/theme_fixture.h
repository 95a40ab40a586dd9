#pragma once

#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "tests/common/utils/storage/storage_fixture.h"
#include "tests/support/task_runner.h"

#include <QApplication>
#include <QPalette>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// Colours written AARRGGBB, as the tables give them.
inline QString argbText(const QColor& colour) {
    return QString::number(colour.rgba(), 16).toUpper().rightJustified(8, u'0');
}

class ThemeTestVars : public AppGlobalVarsBase {};

// Opens the factor setter to the tests.
struct FontScaling : ScalableFontSize {
    using ScalableFontSize::_setScalingFactor;
};

// Fresh preferences in a temporary folder for every test; the system brightness is whatever the test
// says through the device preview's checker. Leaves the application's palette and style sheet as
// they were.
class ThemeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        PreferenceOptions options;
        options.folder = dir.path();
        options.develop = false;
        runTask(SharedPreferenceUtils::init(options));
        FontScaling::_setScalingFactor(1.0);
        savedPalette = QApplication::palette();
        savedFont = QApplication::font();
        // The preview's checker is asked only once start-up has reached data loading.
        vars = std::make_unique<ThemeTestVars>();
        vars->changeAppLifeStage(AppLifeStage::dataLoading);
        setSystemLight(true);
    }

    void TearDown() override {
        DeviceInfoUtil::instance().isSystemBrightnessLightChecker = {};
        ServiceRegistry::instance().reset(true);
        qApp->setStyleSheet(QString());
        QApplication::setPalette(savedPalette);
        QApplication::setFont(savedFont);
        FontScaling::_setScalingFactor(1.0);
        SharedPreferenceUtils::close();
        vars.reset();
    }

    void setSystemLight(bool light) {
        DeviceInfoUtil::instance().isSystemBrightnessLightChecker = [light](const QObject*) {
            return std::optional<bool>(light);
        };
    }

    QTemporaryDir dir;
    QPalette savedPalette;
    QFont savedFont;
    std::unique_ptr<ThemeTestVars> vars;
};
