#include "common/ui/views/click_utils.h"
#include "common/ui/views/screen_once.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_toast.h"
#include "tests/support/language_scope.h"

#include <QPainter>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

class ClickUtilsTest : public ::testing::Test {
protected:
    void SetUp() override { ClickUtils::reset(); }
    void TearDown() override { ClickUtils::reset(); }

    FakeClock clock;
    ScopedRecordingToast toasts;
    LanguageScope language{QStringLiteral("zh")};
};

TEST_F(ClickUtilsTest, SecondBackPressCountsWithinTwoSecondsInclusive) {
    struct Case {
        const char* name;
        qint64 afterUs;
        bool lets;
    };
    const Case cases[] = {
        {"at once", 1, true},
        {"exactly 2 s", 2000000, true},
        {"2.000001 s", 2000001, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClickUtils::reset();
        toasts->shown.clear();
        EXPECT_FALSE(ClickUtils::exitBy2Click());
        EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("再按一次将退出应用")});
        clock.advanceUs(c.afterUs);
        EXPECT_EQ(ClickUtils::exitBy2Click(), c.lets);
        EXPECT_EQ(toasts->shown.size(), c.lets ? 1u : 2u);
    }
    // An open drawer lets the back action through at once, without a toast.
    ClickUtils::reset();
    toasts->shown.clear();
    EXPECT_TRUE(ClickUtils::exitBy2Click(true));
    EXPECT_TRUE(toasts->shown.empty());
    LanguageScope english(QStringLiteral("en"));
    EXPECT_FALSE(ClickUtils::exitBy2Click());
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("Click once more to quit app."));
}

TEST_F(ClickUtilsTest, TheEleventhTapWithinTwoSecondsOfTheFirstTriggers) {
    std::vector<bool> answers;
    for (int tap = 1; tap <= 12; ++tap) {
        answers.push_back(ClickUtils::checkMultiClick());
        clock.advance(100);
    }
    std::vector<bool> expected(10, false);
    expected.push_back(true);   // the eleventh
    expected.push_back(true);   // and every later one inside the window
    EXPECT_EQ(answers, expected);
    EXPECT_EQ(toasts->texts(), (std::vector<QString>{QStringLiteral("已触发"), QStringLiteral("已触发")}));

    // Counted taps do not move the window: 3 s after the first, a tap starts again at 0.
    clock.advance(3000 - 1200);
    EXPECT_FALSE(ClickUtils::checkMultiClick());
    EXPECT_EQ(ClickUtils::count(), 0);

    // A back press handled by the double-press guard moves the same time stamp.
    clock.advance(5000);
    ClickUtils::exitBy2Click();
    EXPECT_EQ(ClickUtils::windowStartUs(), clock.elapsedUs());
    EXPECT_FALSE(ClickUtils::checkMultiClick());
    EXPECT_EQ(ClickUtils::count(), 1);
}

TEST_F(ClickUtilsTest, WithAScreenTheTriggerFiresOncePerScreenInstance) {
    QWidget footer;
    std::vector<bool> answers;
    for (int tap = 1; tap <= 13; ++tap) {
        answers.push_back(ClickUtils::checkMultiClick(&footer));
    }
    EXPECT_EQ(std::count(answers.begin(), answers.end(), true), 1);
    EXPECT_TRUE(answers[10]);
    EXPECT_EQ(toasts->shown.size(), 1u);
    // A new screen instance (the page opened again) can fire it again.
    QWidget reopened;
    EXPECT_TRUE(ClickUtils::checkMultiClick(&reopened));
}

// A screen that, like the home page when signed out, wants its notice once, from its drawing.
class SignedOutScreen : public QWidget {
public:
    int notices = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ScreenOnce::run(this, "signedOutGuard", [this] { ++notices; });
    }
};

TEST(ScreenOnce, RepaintsDoNotRepeatWhatAScreenDoesOnce) {
    SignedOutScreen screen;
    screen.resize(100, 100);
    for (int i = 0; i < 5; ++i) {
        screen.repaint();
        (void)screen.grab();
    }
    EXPECT_EQ(screen.notices, 1);
    SignedOutScreen another;
    another.resize(10, 10);
    (void)another.grab();
    EXPECT_EQ(another.notices, 1);
    EXPECT_FALSE(ScreenOnce::claim(nullptr, "x"));
}

}  // namespace
