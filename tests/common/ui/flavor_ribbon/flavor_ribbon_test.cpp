#include "common/ui/flavor_ribbon/flavor_ribbon.h"

#include "common/utils/config/app_env.h"
#include "common/utils/config/flavor_config_util.h"
#include "tests/support/env_scope.h"

#include <QCoreApplication>
#include <QDir>
#include <QLabel>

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
