#include "common/ui/flavor_ribbon/flavor_ribbon.h"

#include "common/utils/config/app_env.h"
#include "common/utils/config/flavor_config_util.h"
#include "tests/support/env_scope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>

#include <cmath>

#include <gtest/gtest.h>

#include <memory>

namespace {
AppEnvSettings ribbonSettings(const QString& envText, const QString& hide = {}) {
    const QString loopback = QStringLiteral("http://127.0.0.1:18765");
    return {envText, hide, loopback, loopback, QStringLiteral("https://api.example.com")};
}
}  // namespace

TEST(FlavorRibbon, BannerOnlyInDevelopBuildsShowingTheDebugConfiguration) {
    {
        EnvScope scope(ribbonSettings("develop"));
        FlavorConfigUtil::config();
        auto* root = new QLabel(QStringLiteral("root"));
        std::unique_ptr<QWidget> wrapped(FlavorRibbon::banner(root));
        ASSERT_NE(wrapped.get(), root);
        EXPECT_EQ(root->parentWidget(), wrapped.get());
        auto* ribbon = wrapped->findChild<FlavorRibbon*>();
        ASSERT_NE(ribbon, nullptr);
        EXPECT_EQ(ribbon->text(), QStringLiteral("develop"));
        wrapped->resize(400, 300);
        wrapped->show();
        QCoreApplication::processEvents();
        EXPECT_EQ(ribbon->geometry().bottomLeft(), QPoint(0, 299));
        // Slim, in the corner: it lies over whatever page is shown, so it takes no more of it than
        // the name needs, and the name is whole across it.
        const QImage picture = wrapped->grab().toImage();
        const double reach = ribbon->cornerReach();
        EXPECT_LE(reach, 56);
        const auto red = [&](int x, int fromBottom) {
            const QColor c = picture.pixelColor(x, 299 - fromBottom);
            return c.red() > 150 && c.green() < 150;
        };
        int redPixels = 0;
        for (int y = 0; y < 300; ++y) {
            for (int x = 0; x < 400; ++x) {
                if (red(x, 299 - y)) {
                    ++redPixels;
                    EXPECT_LE(x + (299 - y), reach + 2) << x << "," << y;
                }
            }
        }
        EXPECT_GT(redPixels, 150);
        QFont font = ribbon->font();
        font.setPixelSize(9);
        font.setBold(true);
        // The band crosses the corner at its middle line with room for the name.
        const double middle = reach / std::sqrt(2.0) - 6;
        EXPECT_GE(2 * (middle - 6), QFontMetricsF(font).horizontalAdvance(ribbon->text()));
        if (const QString out = qEnvironmentVariable("QB_TEST_OUTPUT"); !out.isEmpty()) {
            QDir().mkpath(out);
            wrapped->grab().save(out + QStringLiteral("/flavor_banner.png"));
        }
    }
    for (const auto& settings : {ribbonSettings("product"), ribbonSettings("develop", "true")}) {
        EnvScope scope(settings);
        FlavorConfigUtil::config();
        QLabel root;
        EXPECT_EQ(FlavorRibbon::banner(&root), &root);
    }
}
