// The application's one switch: its colours from the theme in both brightnesses, the knob's 200 ms
// slide after a click, Space and the slide a rebuilt page's switch continues.

#include "common/ui/views/kit_switch.h"
#include "tests/support/look_grabs.h"

#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QTest>

namespace {

class KitSwitchTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }

    static void waitMs(int ms) {
        QElapsedTimer waited;
        waited.start();
        while (waited.elapsed() < ms) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
};

// Off and on side by side on the page's white: the knob on is the scheme's secondary colour (blue
// in the light theme built on blue, Material's teal in the dark one) on a track of it at half
// opacity; off, a light knob on a grey track.
TEST_F(KitSwitchTest, TheLookComesFromTheTheme) {
    LookGrabs::everyLook(QStringLiteral("views"), QStringLiteral("kit_switch"), [](Look& look) {
        const ThemeData& theme = AppTheme::instance()->themeData();
        EXPECT_EQ(theme.colorScheme.secondary, look.dark() ? QColor(0x64FFDA) : QColor(0x2196F3));
        QWidget host;
        host.setAutoFillBackground(true);
        QPalette palette = host.palette();
        palette.setColor(QPalette::Window, AppTheme::instance()->c_bg_white());
        host.setPalette(palette);
        auto* row = new QHBoxLayout(&host);
        auto* off = new KitSwitch(false);
        auto* on = new KitSwitch(true);
        row->addWidget(off);
        row->addWidget(on);
        host.show();
        EXPECT_EQ(on->size(), QSize(35, 18));
        look.grab(&host);
        const KitSwitch::Colors onColours = KitSwitch::colorsOf(true, true, theme);
        const KitSwitch::Colors offColours = KitSwitch::colorsOf(false, true, theme);
        look.hasColourAt(on, on->knobRect().center().toPoint(), onColours.knob);
        look.hasColourAt(off, off->knobRect().center().toPoint(), offColours.knob);
        // The track beside the knob: the colour at half opacity over the page.
        const QColor page = AppTheme::instance()->c_bg_white();
        const QColor half = QColor::fromRgbF(float((onColours.knob.redF() + page.redF()) / 2),
                                             float((onColours.knob.greenF() + page.greenF()) / 2),
                                             float((onColours.knob.blueF() + page.blueF()) / 2));
        look.hasColourAt(on, QPoint(5, on->height() / 2), half, 6);
        // The knob stands out from its track in both states.
        EXPECT_NE(onColours.knob, onColours.track);
        EXPECT_NE(offColours.knob.rgb(), offColours.track.rgb());
    });
}

TEST_F(KitSwitchTest, AClickSlidesTheKnobOverTwoHundredMilliseconds) {
    KitSwitch toggle;
    toggle.show();
    int toggled = 0;
    QObject::connect(&toggle, &QAbstractButton::toggled, [&](bool) { ++toggled; });
    EXPECT_EQ(toggle.position(), 0);
    QTest::mouseClick(&toggle, Qt::LeftButton);
    EXPECT_TRUE(toggle.isChecked());
    EXPECT_EQ(toggled, 1);
    waitMs(80);
    EXPECT_GT(toggle.position(), 0);
    EXPECT_LT(toggle.position(), 1);
    waitMs(KitSwitch::kAnimationMs);
    EXPECT_EQ(toggle.position(), 1);
    EXPECT_NEAR(toggle.knobRect().right(), toggle.width() - 1, 0.5);

    // Space toggles it back as it toggles any check box.
    toggle.setFocus();
    QTest::keyClick(&toggle, Qt::Key_Space);
    EXPECT_FALSE(toggle.isChecked());
    waitMs(KitSwitch::kAnimationMs + 60);
    EXPECT_EQ(toggle.position(), 0);

    // Set before it shows, it simply stands there.
    KitSwitch hidden;
    hidden.setChecked(true);
    EXPECT_EQ(hidden.position(), 1);
}

// A page built anew after a toggle makes a new switch; it goes on from where the old one stood.
TEST_F(KitSwitchTest, ASwitchThatReplacesAnotherSlidesOnFromItsPlace) {
    KitSwitch replaced(false);
    replaced.show();
    replaced.click();
    waitMs(60);
    const double left = replaced.position();
    EXPECT_GT(left, 0);
    KitSwitch next(true);
    next.slideFrom(left);
    EXPECT_DOUBLE_EQ(next.position(), left);
    next.show();
    waitMs(KitSwitch::kAnimationMs + 60);
    EXPECT_EQ(next.position(), 1);
}

}  // namespace
