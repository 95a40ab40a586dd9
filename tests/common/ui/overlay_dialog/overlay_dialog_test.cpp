/*
 * Drives OverlayDialog and its manager through their whole life on a FakeClock, so each expected
 * time is exact and no test waits. A dialog handed to OverlayDialogManager::show starts with
 * action none, enters at the first 100 ms tick and leaves when its show time is up, when another
 * dialog is shown or when it is hidden. Its entry goes away once the leaving movement has run. The
 * later tests check the painted shadow, the geometry of the animations, which needs no shown
 * dialog, and the curve of ClockAnimation, again by advancing the clock.
 */
#include "common/ui/style/clock_animation.h"
#include "common/ui/overlay_dialog/overlay_dialog.h"
#include "tests/support/fake_clock.h"
#include "tests/support/started_task.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

class OverlayDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected rectangles below depend on this size: a 150 px wide panel is centred at x =
        // (400 - 150) / 2 = 125.
        window.resize(400, 800);
        window.show();
    }
    void TearDown() override {
        // The manager is reached through static calls and is no member of the fixture, so its
        // layers are cleared here before the next test.
        OverlayDialogManager::hideAll();
        flushEvents();
    }

    // The text is captured by value because the returned builder outlives this call and may run
    // after the argument is gone. Each run creates a new label without a parent.
    static OverlayDialog::ContentBuilder label(const QString& text) {
        return [text](AppTheme*, OverlayDialog*) { return QList<QWidget*>{new QLabel(text)}; };
    }

    // The chat bar's panel: rises from below to the centre and leaves through the top.
    std::unique_ptr<OverlayDialog> chatBarPanel() {
        return std::make_unique<OverlayDialog>(OverlayDialogAnimation::bottomCenterTop, 300, 1000, label("!"), 150,
                                               150,
                                               OverlayDialog::Options{.alignment = Qt::AlignCenter,
                                                                      .barrierPageClickable = true});
    }

    // Declared before the window, so the clock exists before it and is destroyed after it.
    FakeClock clock;
    QWidget window;
};

// Walks one auto-closing panel through its timeline: shown at 0, entered at 100, in place at 400,
// leaving at 1000 and removed at 1300 ms. Both signals are connected before show(), so no change
// can be missed, and each action is stored with its clock time.
TEST_F(OverlayDialogTest, EntersAtTheFirstTickLeavesAtTheShowTimeAndIsRemovedAfterTheMovement) {
    auto dialog = chatBarPanel();
    std::vector<std::pair<qint64, OverlayDialogAction>> actions;
    QObject::connect(dialog.get(), &OverlayDialog::actionChanged, [&](OverlayDialogAction action) {
        actions.emplace_back(clock.elapsedMs(), action);
    });
    bool removed = false;
    qint64 removedAt = -1;
    QObject::connect(dialog.get(), &OverlayDialog::removed, [&] {
        removed = true;
        removedAt = clock.elapsedMs();
    });

    OverlayDialogManager::show(dialog.get(), &window);
    ASSERT_NE(dialog->entry(), nullptr);
    // Inserted below the window.
    EXPECT_EQ(dialog->panel()->geometry(), QRect(125, 800, 150, 150));
    // Showing alone does not start the movement: at 99 ms the action is still none, and the tick
    // at 100 ms turns it to enter.
    clock.advance(99);
    EXPECT_EQ(dialog->action(), OverlayDialogAction::none);
    clock.advance(1);
    EXPECT_EQ(dialog->action(), OverlayDialogAction::enter);
    // Half way through the rise the panel is between its start and its place.
    clock.advance(150);
    // At 250 ms the top must lie strictly between the start, 800, and the resting place, (800 -
    // 150) / 2 = 325. The exact value is left to the curve.
    const int midTop = dialog->panel()->geometry().top();
    EXPECT_LT(midTop, 800);
    EXPECT_GT(midTop, 325);
    clock.advance(150);
    EXPECT_EQ(dialog->panel()->geometry(), QRect(125, 325, 150, 150));

    clock.advance(599);  // 999 ms
    EXPECT_EQ(dialog->action(), OverlayDialogAction::enter);
    clock.advance(1);  // 1000 ms: the tenth tick
    EXPECT_EQ(dialog->action(), OverlayDialogAction::leave);
    EXPECT_FALSE(dialog->isTicking());
    // The leaving movement takes the same 300 ms as the entering one, so the panel is still there
    // at 1299 ms and gone at 1300 ms.
    clock.advance(299);
    EXPECT_FALSE(removed);
    clock.advance(1);  // 1300 ms
    EXPECT_TRUE(removed);
    EXPECT_EQ(removedAt, 1300);
    EXPECT_EQ(dialog->entry(), nullptr);
    // The whole list is compared, so an action signalled twice or at another tick fails too.
    EXPECT_EQ(actions, (std::vector<std::pair<qint64, OverlayDialogAction>>{{100, OverlayDialogAction::enter},
                                                                            {1000, OverlayDialogAction::leave}}));
}

// The first panel would stay until 1000 ms on its own, but the second show at 200 ms makes it
// leave at once.
TEST_F(OverlayDialogTest, ASecondShowMakesTheFirstLeave) {
    auto first = chatBarPanel();
    auto second = std::make_unique<OverlayDialog>(OverlayDialogAnimation::fadeInOut, 200, 1400, label("voice"), 110,
                                                  300, OverlayDialog::Options{.autoClose = false,
                                                                              .backgroundColor = QColor(0, 0, 0, 51)});
    OverlayDialogManager::show(first.get(), &window);
    clock.advance(200);
    OverlayDialogManager::show(second.get(), &window);
    EXPECT_EQ(first->action(), OverlayDialogAction::leave);
    // layers() drops a dialog as soon as it starts to leave, while its entry is only checked to be
    // gone after the 300 ms movement.
    EXPECT_EQ(OverlayDialogManager::layers(), QList<OverlayDialog*>{second.get()});
    clock.advance(300);
    EXPECT_EQ(first->entry(), nullptr);
    EXPECT_EQ(second->action(), OverlayDialogAction::enter);

    // Without auto-close it stays however long it takes, until hidden.
    clock.advance(60000);
    EXPECT_EQ(second->action(), OverlayDialogAction::enter);
    EXPECT_TRUE(second->isTicking());
    // Hiding follows the same path as being replaced: the action and layers() change at once, and
    // the entry goes after this dialog's own 200 ms.
    OverlayDialogManager::hide(second.get());
    EXPECT_EQ(second->action(), OverlayDialogAction::leave);
    EXPECT_TRUE(OverlayDialogManager::layers().isEmpty());
    clock.advance(200);
    EXPECT_EQ(second->entry(), nullptr);
    // Hiding again changes nothing.
    OverlayDialogManager::hide(second.get());
    EXPECT_EQ(second->action(), OverlayDialogAction::leave);
}

TEST_F(OverlayDialogTest, ABarrierClosesOnATapWhileABarrierlessPanelLetsThePageBelowWork) {
    auto* button = new QPushButton(QStringLiteral("below"), &window);
    button->setGeometry(10, 10, 100, 40);
    button->show();
    int clicks = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });

    // This panel sets barrierPageClickable, so the click reaches the button and the panel stays
    // entered.
    auto bare = chatBarPanel();
    OverlayDialogManager::show(bare.get(), &window);
    clock.advance(100);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(bare->action(), OverlayDialogAction::enter);

    auto boxed = std::make_unique<OverlayDialog>(OverlayDialogAnimation::topCenterBottom, 300, 5000, label("boxed"),
                                                 100, 200);
    OverlayDialogManager::show(boxed.get(), &window);
    clock.advance(100);
    // The point is left of the box, whose 200 px are centred from x = 100 to 300. The same numbers
    // lie inside the button's rectangle, so an unchanged click count shows that the tap closed the
    // dialog without also pressing the button.
    QTest::mouseClick(boxed->entry(), Qt::LeftButton, {}, QPoint(20, 20));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(boxed->action(), OverlayDialogAction::leave);
}

// A box with a background colour casts its shadow (half-black, 4 px down) whether it moves or fades.
TEST_F(OverlayDialogTest, ABoxWithAColourCastsItsShadowMovingOrFading) {
    for (const auto animation : {OverlayDialogAnimation::topCenterBottom, OverlayDialogAnimation::fadeInOut}) {
        SCOPED_TRACE(int(animation));
        auto dialog = std::make_unique<OverlayDialog>(
            animation, 200, 5000, label("voice"), 110, 300,
            OverlayDialog::Options{.autoClose = false, .backgroundColor = QColor(Qt::white)});
        OverlayDialogManager::show(dialog.get(), &window);
        // The first tick at 100 ms plus 200 ms of movement ends at 300 ms, so the picture is taken
        // with the box at rest.
        clock.advance(400);  // entered, moved or faded in
        ASSERT_EQ(dialog->action(), OverlayDialogAction::enter);
        const QImage shot = window.grab().toImage();
        const QRectF box = dialog->panelRect(QSizeF(window.size()), OverlayDialogAction::enter);
        // Sampled while the dialog is up and far from the 300 x 110 box, so whatever the overlay
        // paints over the window is in both colours compared.
        const QColor ground = shot.pixelColor(5, 5);
        const int x = int(box.center().x());
        // The box ends at y = 455: 3 px below it the shadow must be clearly darker than the
        // ground, and 24 px below it must have faded out completely.
        EXPECT_LT(shot.pixelColor(x, int(box.bottom()) + 3).lightness(), ground.lightness() - 20);
        EXPECT_EQ(shot.pixelColor(x, int(box.bottom()) + 24), ground);
        EXPECT_EQ(shot.pixelColor(x, int(box.center().y())), QColor(Qt::white));
        OverlayDialogManager::hideAll();
        // Longer than the 200 ms leaving movement, so the dialog is finished before the loop
        // destroys it and shows the next one.
        clock.advance(300);
    }
}

TEST_F(OverlayDialogTest, PositionsOfEveryAnimation) {
    struct Case {
        OverlayDialogAnimation animation;
        // Indexed by the numeric value of OverlayDialogAction: 0 is none (the start), 1 is enter
        // (the resting place) and 2 is leave (the end). Renumbering the enum breaks the table.
        std::array<QRectF, 3> rects;
        std::array<double, 3> opacity;
    };
    // A 150 x 100 panel on a 400 x 800 window.
    const Case cases[] = {
        {OverlayDialogAnimation::topCenterTop, {{{125, -100, 150, 100}, {125, 350, 150, 100}, {125, -100, 150, 100}}}, {1, 1, 1}},
        {OverlayDialogAnimation::topCenterBottom, {{{125, -100, 150, 100}, {125, 350, 150, 100}, {125, 800, 150, 100}}}, {1, 1, 1}},
        {OverlayDialogAnimation::bottomCenterTop, {{{125, 800, 150, 100}, {125, 350, 150, 100}, {125, -100, 150, 100}}}, {1, 1, 1}},
        {OverlayDialogAnimation::leftCenterRight, {{{-150, 350, 150, 100}, {125, 350, 150, 100}, {400, 350, 150, 100}}}, {1, 1, 1}},
        {OverlayDialogAnimation::fadeInOut, {{{125, 350, 150, 100}, {125, 350, 150, 100}, {125, 350, 150, 100}}}, {0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.animation));
        // The height comes before the width: 100, 150 gives a panel 150 wide and 100 high, centred
        // at ((400 - 150) / 2, (800 - 100) / 2) = (125, 350).
        const OverlayDialog dialog(c.animation, 300, 1000, label("x"), 100, 150);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(dialog.panelRect(QSizeF(400, 800), OverlayDialogAction(i)), c.rects[i]);
            EXPECT_DOUBLE_EQ(dialog.panelOpacity(OverlayDialogAction(i)), c.opacity[i]);
        }
    }
    // A dialog that was never shown has action none, so the first of the three positions is
    // picked.
    EXPECT_DOUBLE_EQ(chatBarPanel()->actionPos({-150, 125, 400}), -150);
}

TEST(ClockAnimation, FollowsTheFastOutSlowInCurveOnTheClock) {
    FakeClock clock;
    ClockAnimation animation;
    // Starts outside the animated range, so reading 0.0 straight after animate() proves that the
    // start value is delivered at once, before the clock moves.
    double value = -1;
    animation.animate(0.0, 100.0, 300, [&](const QVariant& v) { value = v.toDouble(); });
    EXPECT_DOUBLE_EQ(value, 0.0);
    clock.advance(144);
    // The curve is ahead of a straight line half way: fast out.
    EXPECT_GT(value, 60.0);
    EXPECT_LT(value, 100.0);
    // 144 + 160 = 304 ms is past the 300 ms duration: the value must stop exactly at 100 and the
    // animation must end.
    clock.advance(160);
    EXPECT_DOUBLE_EQ(value, 100.0);
    EXPECT_FALSE(animation.isRunning());
}

}  // namespace
