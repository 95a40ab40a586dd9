/*
 * Checks looping decoration widgets against a fake clock, so that progress after a given time can
 * be compared with known figures. A widget's loop starts when the widget is shown and stops when
 * it is hidden. The tests therefore show the window, let settle() deliver the pending events, and
 * only then advance the clock. The last test draws the same widgets for each look and grabs the
 * result.
 */
#include "app/page/widgets/animated_decorations.h"
#include "tests/support/fake_clock.h"
#include "tests/support/look_grabs.h"

#include "app/core/theme/app_theme_extension.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/runtime/service_registry.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// Handling one event may post another, so three passes are made before any state is read.
void settle() {
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
    }
}

TEST(AnimationLoopTest, ProgressRepeatsAndReportsOnlyChanges) {
    FakeClock clock;
    std::vector<double> seen;
    AnimationLoop loop(1000, [&](double p) { seen.push_back(p); });
    loop.start();
    clock.advance(250);
    EXPECT_NEAR(loop.progress(), 0.25, 0.02);
    // 250 + 1000 = 1250 ms is 1.25 turns of 1000 ms; the whole turn drops out and 0.25 remains.
    clock.advance(1000);
    EXPECT_NEAR(loop.progress(), 0.25, 0.02);  // a turn later, the same place
    const size_t reports = seen.size();
    // Only neighbours are compared, since the same value may rightly come back a turn later.
    for (size_t i = 1; i < seen.size(); ++i) {
        EXPECT_NE(seen[i], seen[i - 1]);
    }
    loop.stop();
    clock.advance(500);
    EXPECT_EQ(seen.size(), reports);
    EXPECT_FALSE(loop.isRunning());
}

TEST(AnimatedDecorationsTest, TheyRunOnlyWhileShown) {
    FakeClock clock;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* circle = new AnimationGradientCircle(0, new QLabel(QStringLiteral("1")));
    auto* rectangle = new AnimationGradientRectangle(new QLabel(QStringLiteral("2")));
    AttentionRow* attention = AnimationWraper::wrapAnimationFadeInFadeOut(new QLabel(QStringLiteral("记一笔")));
    // The layout makes the window the parent of these widgets, so they are hidden with it and
    // deleted with it.
    column->addWidget(circle);
    column->addWidget(rectangle);
    column->addWidget(attention);
    // Nothing ticks before the first show.
    EXPECT_EQ(circle->loop(), nullptr);
    EXPECT_EQ(rectangle->loop(), nullptr);

    window.show();
    settle();
    ASSERT_NE(circle->loop(), nullptr);
    EXPECT_TRUE(circle->loop()->isRunning());
    EXPECT_TRUE(rectangle->loop()->isRunning());
    EXPECT_TRUE(attention->loop()->isRunning());
    EXPECT_EQ(circle->size(), QSize(60, 60));
    // A first argument of 8 adds 24 on either side, 108 in all, while 0 above leaves the plain 60.
    EXPECT_EQ(AnimationGradientCircle(8, nullptr).width(), 60 + 2 * 24);

    // 1250 ms is a quarter of the 5 s turn, but one whole turn and a quarter of the 1 s one, so
    // both read 0.25.
    clock.advance(1250);
    EXPECT_NEAR(circle->progress(), 0.25, 0.02);     // 5 s a turn
    EXPECT_NEAR(rectangle->progress(), 0.25, 0.02);  // 1 s a turn
    EXPECT_NEAR(attention->loop()->progress(), 0.625, 0.02);
    EXPECT_NEAR(attention->opacity(), AttentionRow::fadeAt(attention->loop()->progress()), 1e-9);

    window.hide();
    settle();
    EXPECT_FALSE(circle->loop()->isRunning());
    EXPECT_FALSE(rectangle->loop()->isRunning());
    EXPECT_FALSE(attention->loop()->isRunning());
    // A hidden row goes back to fully opaque instead of keeping the opacity it had in mid-fade.
    EXPECT_EQ(attention->opacity(), 1.0);
    const double stoppedAt = circle->progress();
    clock.advance(700);
    EXPECT_EQ(circle->progress(), stoppedAt);

    // Shown again: they start over.
    window.show();
    settle();
    EXPECT_TRUE(circle->loop()->isRunning());
    // An exact comparison works because the clock has not moved since the window was shown again.
    EXPECT_EQ(circle->progress(), 0.0);
}

TEST(AnimatedDecorationsTest, FadeEasesOutFromTransparent) {
    // The three points fit 1 - (1 - p)²: halfway gives 1 - 0.25 = 0.75.
    const std::pair<double, double> cases[] = {{0, 0}, {0.5, 0.75}, {1, 1}};
    for (const auto& [progress, opacity] : cases) {
        EXPECT_DOUBLE_EQ(AttentionRow::fadeAt(progress), opacity);
    }
}

// The outlines a quarter turn in, for a person to look at.
TEST(AnimatedDecorationsLook, Grabs) {
    LookGrabs::setUp();
    FakeClock clock;
    LookGrabs::everyLook(QStringLiteral("animated_decorations"), QStringLiteral("decorations"), [&](Look& look) {
        const AppThemeExtension& ext = getAppThemeExt();
        QWidget sheet;
        sheet.setAutoFillBackground(true);
        QPalette palette = sheet.palette();
        palette.setColor(QPalette::Window, ext.white);
        sheet.setPalette(palette);
        auto* row = new QHBoxLayout(&sheet);
        const bool zh = LocaleMessages::isCurrentZh();
        auto label = [&](const QString& text) {
            auto* l = new QLabel(text);
            QPalette p = l->palette();
            p.setColor(QPalette::WindowText, ext.black06);
            l->setPalette(p);
            return l;
        };
        row->addWidget(new AnimationGradientCircle(0, label(QStringLiteral("A"))));
        row->addWidget(new AnimationGradientCircle(6, label(QStringLiteral("B"))));
        row->addWidget(new AnimationGradientRectangle(label(QStringLiteral("C"))));
        row->addWidget(AnimationWraper::wrapAnimationFadeInFadeOut(label(zh ? QStringLiteral("记一笔 ✎") : QStringLiteral("Charge ✎"))));
        sheet.resize(420, 110);
        sheet.show();
        settle();
        // The loops run only once shown, so the clock moves after settle(): 300 ms is 0.3 of the
        // rectangle's turn and 0.06 of the circle's.
        clock.advance(300);
        look.grab(&sheet);
        look.showsTexts({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                         zh ? QStringLiteral("记一笔") : QStringLiteral("Charge")});
        look.hasBackground(&sheet, ext.white);
        look.nothingClipped();
    });
    LookGrabs::tearDown();
}

}  // namespace
