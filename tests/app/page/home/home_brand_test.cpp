// The brand picture of the two-pane home's empty right pane: it lies on the pane's own ground in
// both themes, without a glow of another colour around it.

#include "app/page/home/my_home_page.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/look_grabs.h"

#include <QCoreApplication>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(HomeBrandPicture, LiesOnThePanesGroundWithoutAHaloInBothThemes) {
    LookGrabs::setUp();
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    LookGrabs::everyLook(QStringLiteral("home"), QStringLiteral("brand_pane"), [](Look& look) {
        HomeRightPane pane;
        pane.resize(600, 600);
        pane.setBrandSide(300);
        QCoreApplication::processEvents();
        ASSERT_EQ(pane.brandRect(), QRectF(150, 150, 300, 300));
        look.grab(&pane);
        const QColor ground = look.picture().pixelColor(5, 5);
        // The drawing is 300 units wide, shown at 300 px from (150, 150).
        const auto at = [](int x, int y) { return QPoint(150 + x, 150 + y); };
        // The logo's green tile is there ...
        const QColor tile = look.picture().pixelColor(at(100, 100));
        EXPECT_GT(tile.green(), tile.red() + 60) << tile.name().toStdString();
        // ... on the pane's ground: beside it, where a glow would lie, the ground shows unchanged.
        for (const QPoint unit : {QPoint(230, 110), QPoint(120, 40), QPoint(45, 150)}) {
            look.hasColourAt(at(unit.x(), unit.y()), ground, 3);
        }
    });
    LookGrabs::tearDown();
}

}  // namespace
