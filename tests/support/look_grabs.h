#pragma once

#include "common/utils/storage/shared_preference_utils.h"
#include "common/utils/theme/app_theme.h"
#include "tests/support/language_scope.h"
#include "tests/support/task_runner.h"

#include <QCursor>
#include <QDir>
#include <QImage>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

// Pictures of screens for a person to look at, in Chinese and English, light and dark, saved under
// build/test-output/<folder>. Link the storage and theme areas.
class LookGrabs {
public:
    // Preferences of their own (the theme stores its mode) and the application theme, light.
    static void setUp() {
        // No hover looks from a pointer resting on the windows.
        QCursor::setPos(QPoint(-5000, -5000));
        static QTemporaryDir preferences;
        PreferenceOptions options;
        options.folder = preferences.path();
        options.develop = false;
        runTask(SharedPreferenceUtils::init(options));
        if (AppTheme::instance() == nullptr) {
            AppTheme::install(materialColors().front(), ThemeMode::light);
        }
    }
    static void tearDown() {
        if (AppTheme* theme = AppTheme::instance()) {
            theme->changeThemeMode(ThemeMode::light);
        }
        SharedPreferenceUtils::close();
    }

    static QString folder(const QString& name) {
        const QString root = qEnvironmentVariable("QB_TEST_OUTPUT", QDir::tempPath());
        const QString dir = QDir(root).filePath(name);
        QDir().mkpath(dir);
        return dir;
    }

    // Runs `shoot` in every language and brightness and saves what it returns as
    // <folder>/<name>_<language>_<light|dark>.png; the picture must not be one flat colour.
    static void everyLook(const QString& folderName, const QString& name, const std::function<QImage()>& shoot) {
        for (const char* language : {"zh", "en"}) {
            for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
                LanguageScope scope(QString::fromLatin1(language));
                AppTheme::instance()->changeThemeMode(mode);
                const QImage picture = shoot();
                const QString file =
                    QDir(folder(folderName))
                        .filePath(QStringLiteral("%1_%2_%3.png")
                                      .arg(name, QLatin1String(language),
                                           mode == ThemeMode::dark ? QStringLiteral("dark") : QStringLiteral("light")));
                ASSERT_FALSE(picture.isNull()) << file.toStdString();
                ASSERT_TRUE(picture.save(file)) << file.toStdString();
                EXPECT_TRUE(isVaried(picture)) << file.toStdString();
            }
        }
        AppTheme::instance()->changeThemeMode(ThemeMode::light);
    }

    static bool isVaried(const QImage& picture) {
        const QColor corner = picture.pixelColor(0, 0);
        for (int y = 0; y < picture.height(); y += 5) {
            for (int x = 0; x < picture.width(); x += 5) {
                if (picture.pixelColor(x, y) != corner) {
                    return true;
                }
            }
        }
        return false;
    }
};
