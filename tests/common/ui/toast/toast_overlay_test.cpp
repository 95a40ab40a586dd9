/*
 * Checks the toast overlay on a real window: which bubble is current, how it looks and when it
 * goes. The static toast calls reach the overlay through the service registry, and the tests then
 * read the current bubble from the overlay itself. Display time runs on a fake clock that the
 * tests move by hand, while the fade-in is waited for in real time.
 */
#include "common/ui/toast/toast_overlay.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/fake_clock.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace {

// The overlay is declared after the window it points to and the registration after the overlay, so
// they are released in the opposite order and the window goes last.
class ToastOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        window.resize(900, 600);
        window.show();
    }

    FakeClock clock;
    QWidget window;
    std::shared_ptr<ToastOverlay> overlay = std::make_shared<ToastOverlay>(&window);
    ScopedService<ToastPresenter> registered{overlay};
};

TEST_F(ToastOverlayTest, EachKindHasItsColourAndStaysItsTimeOnTheClock) {
    struct Case {
        const char* name;
        std::function<void()> show;
        ToastKind kind;
        int ms;
        QColor colour;
    };
    // The value is read as alpha, red, green, blue: fully opaque, with 0x42 for each colour.
    const QColor grey = QColor::fromRgba(0xFF424242);
    const Case cases[] = {
        {"toast", [] { ToastUtils::toast(QStringLiteral("saved")); }, ToastKind::plain, 2000, grey},
        {"toast 5000", [] { ToastUtils::toast(QStringLiteral("saved"), 5000); }, ToastKind::plain, 5000, grey},
        {"waring", [] { ToastUtils::waring(QStringLiteral("careful")); }, ToastKind::warning, 3000, grey},
        {"success", [] { ToastUtils::success(QStringLiteral("done")); }, ToastKind::success, 2000, QColor(0x8B, 0xC3, 0x4A)},
        {"error", [] { ToastUtils::error(QStringLiteral("内部错误：boom")); }, ToastKind::error, 10000, QColor(0xF4, 0x43, 0x36)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.show();
        ToastBubble* bubble = overlay->current();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->kind(), c.kind);
        EXPECT_EQ(bubble->background(), c.colour);
        EXPECT_EQ(bubble->geometry().center(), window.rect().center());
        // Tests both sides of the limit: a 2000 ms toast is still current at 1999 ms and no longer
        // at 2000.
        clock.advance(c.ms - 1);
        EXPECT_EQ(overlay->current(), bubble);
        clock.advance(1);
        EXPECT_EQ(overlay->current(), nullptr);
        // A bubble stops being current at once but still exists while it fades, so the pointer can
        // be used here.
        EXPECT_TRUE(bubble->isFadingOut());
    }
}

TEST_F(ToastOverlayTest, ErrorsThatTranslateToNothingShowNothingAndDebugAndCheckOnlyLog) {
    struct Case {
        const char* name;
        QString text;
    };
    const Case cases[] = {
        {"null", QString()},
        {"empty", QStringLiteral("")},
        // A known error whose message is the empty text.
        {"translated to empty", QStringLiteral("ClientException with SocketException: reset by peer")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ToastUtils::error(c.text);
        EXPECT_EQ(overlay->current(), nullptr);
    }
    ToastUtils::debug(QStringLiteral("only logged"));
    // A failed condition, the case in which a toast could be expected.
    ToastUtils::check(false, QStringLiteral("only logged"));
    EXPECT_EQ(overlay->current(), nullptr);
    // A known error with a message shows the message, not the technical text.
    ToastUtils::error(QStringLiteral("SocketException: Connection refused (OS Error)"));
    ASSERT_NE(overlay->current(), nullptr);
    // Only asks that the text differs and is not empty, so the wording of the translation can
    // change.
    EXPECT_NE(overlay->current()->text(), QStringLiteral("SocketException: Connection refused (OS Error)"));
    EXPECT_FALSE(overlay->current()->text().isEmpty());
}

TEST_F(ToastOverlayTest, ANewToastReplacesTheShownOneAndLongTextWraps) {
    ToastUtils::toast(QStringLiteral("first"));
    ToastBubble* first = overlay->current();
    // 10 characters repeated 20 times make 200, too long for one line in a window 900 wide.
    const QString longText = QString(QStringLiteral("一段很长的提示文字，")).repeated(20);
    ToastUtils::toast(longText);
    ToastBubble* second = overlay->current();
    ASSERT_NE(second, first);
    EXPECT_TRUE(first->isFadingOut());
    EXPECT_EQ(second->text(), longText);
    // Wrapped within the window rather than running off it.
    EXPECT_LT(second->width(), window.width());
    // Taller than two lines of its font, so the text really wrapped and was not just cut to the
    // width.
    EXPECT_GT(second->height(), second->fontMetrics().height() * 2);

    // The picture, once faded in: a grey rounded bubble with white text.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(second->graphicsEffect());
    // The exact colour can be compared only at full opacity. The fake clock stands still during
    // this wait, so the toast's 2000 ms do not run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return effect->opacity() >= 1.0; }, 2000));
    QImage image = window.grab().toImage();
    // Four pixels in from the left edge at half height: clear of the rounded corners and before
    // the text begins.
    const QPoint corner = second->geometry().topLeft() + QPoint(4, second->height() / 2);
    EXPECT_EQ(QColor(image.pixel(corner)), QColor::fromRgba(0xFF424242));
    image.save(QString::fromLocal8Bit(qgetenv("QB_TEST_OUTPUT")) + QStringLiteral("/toast_long.png"));
}

TEST_F(ToastOverlayTest, WithoutAWindowNothingIsShown) {
    // Not registered, so show() is called on it directly; the static calls would go to the
    // fixture's overlay.
    auto orphan = std::make_shared<ToastOverlay>(nullptr);
    orphan->show(QStringLiteral("x"), ToastKind::plain, 2000);
    EXPECT_EQ(orphan->current(), nullptr);
}

}  // namespace
