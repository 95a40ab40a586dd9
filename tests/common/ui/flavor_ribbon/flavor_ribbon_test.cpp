#include "common/ui/flavor_ribbon/flavor_ribbon.h"

#include "common/utils/config/app_env.h"
#include "common/utils/config/flavor_config_util.h"
#include "tests/support/env_scope.h"

#include <QCoreApplication>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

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

// A control in the corner stays readable and usable: the ribbon draws only its edges over it, steps
// aside for the pointer over it or the keys on it, and lets clicks through to it.
TEST(FlavorRibbon, LeavesTheControlBeneathItReadableAndUsable) {
    EnvScope scope(ribbonSettings("develop"));
    FlavorConfigUtil::config();
    auto* root = new QWidget;
    root->setAutoFillBackground(true);
    auto* cornerButton = new QPushButton(QStringLiteral("Voice"), root);
    cornerButton->setGeometry(0, 260, 80, 40);
    auto* field = new QLineEdit(root);
    field->setGeometry(150, 20, 200, 30);
    std::unique_ptr<QWidget> wrapped(FlavorRibbon::banner(root));
    wrapped->resize(400, 300);
    wrapped->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(wrapped.get()));
    field->setFocus();
    QCoreApplication::processEvents();

    // The corner as the user sees it, against the page alone beneath the ribbon: the share of its
    // pixels the ribbon changes.
    const QRect corner(0, 240, 60, 60);
    const auto changedShare = [&] {
        const QImage shown = wrapped->grab(corner).toImage().convertToFormat(QImage::Format_RGB32);
        const QImage page = root->grab(corner).toImage().convertToFormat(QImage::Format_RGB32);
        int changed = 0;
        for (int y = 0; y < shown.height(); ++y) {
            for (int x = 0; x < shown.width(); ++x) {
                changed += shown.pixel(x, y) != page.pixel(x, y) ? 1 : 0;
            }
        }
        return double(changed) / (shown.width() * shown.height());
    };
    const auto cornerIsThePage = [&] { return changedShare() == 0; };
    // Over the control it draws nothing (not even lines across it); over the bare page it is the
    // whole band with the name.
    EXPECT_TRUE(cornerIsThePage()) << "the ribbon crosses the control beneath it";
    cornerButton->hide();
    wrapped->repaint();
    EXPECT_GT(changedShare(), 0.2);
    // A wide card that takes a tap is a control too, however far it reaches beyond the corner.
    auto* card = new QWidget(root);
    card->setCursor(Qt::PointingHandCursor);
    card->setGeometry(0, 200, 400, 100);
    card->show();
    wrapped->repaint();
    EXPECT_TRUE(cornerIsThePage()) << "the ribbon crosses the card beneath it";
    delete card;
    // So is a wide card the keys choose (a Tab stop with its ring, no pointer of its own) whose
    // corner only reaches into the band's outer edge.
    auto* ribbon = wrapped->findChild<FlavorRibbon*>();
    ASSERT_NE(ribbon, nullptr);
    const int reach = int(ribbon->cornerReach());
    auto* keyCard = new QWidget(root);
    keyCard->setFocusPolicy(Qt::TabFocus);
    keyCard->setGeometry(reach / 2, 0, 400, 300 - reach / 2 + 5);
    keyCard->show();
    wrapped->repaint();
    EXPECT_TRUE(cornerIsThePage()) << "the ribbon crosses the corner of the card the keys choose";
    delete keyCard;
    wrapped->repaint();
    ASSERT_FALSE(cornerIsThePage()) << "the ribbon is drawn over the bare corner at rest";
    // Over the bare corner it steps aside for the pointer, and comes back once it left.
    QTest::mouseMove(root, QPoint(12, 300 - 14));
    EXPECT_TRUE(QTest::qWaitFor(cornerIsThePage, 2000)) << "the pointer over the corner";
    QTest::mouseMove(field, QPoint(10, 10));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !cornerIsThePage(); }, 2000)) << "back once the pointer left";

    // The control beneath takes the clicks made on the band.
    cornerButton->show();
    QCoreApplication::processEvents();
    int clicks = 0;
    QObject::connect(cornerButton, &QPushButton::clicked, [&clicks] { ++clicks; });
    const QPoint onBand = cornerButton->mapFrom(wrapped.get(), QPoint(12, 300 - 14));
    QTest::mouseClick(cornerButton, Qt::LeftButton, {}, onBand);
    EXPECT_EQ(clicks, 1);
}
