#include "common/ui/toast/toast_overlay.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/fake_clock.h"

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

namespace {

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

TEST_F(ToastOverlayTest, KindsChooseColourAndTimeShownOnTheClock) {
    struct Case {
        ToastKind kind;
        void (*show)();
        int ms;
        QColor colour;
    };
    const Case cases[] = {
        {ToastKind::error, [] { ToastUtils::error(QStringLiteral("内部错误：boom")); }, 10000, QColor(0xF4, 0x43, 0x36)},
        {ToastKind::plain, [] { ToastUtils::toast(QStringLiteral("saved")); }, 2000, QColor::fromRgba(0xFF424242)},
        {ToastKind::warning, [] { ToastUtils::waring(QStringLiteral("careful")); }, 3000, QColor::fromRgba(0xFF424242)},
    };
    for (const Case& c : cases) {
        c.show();
        ToastBubble* bubble = overlay->current();
        ASSERT_NE(bubble, nullptr);
        EXPECT_EQ(bubble->kind(), c.kind);
        EXPECT_EQ(bubble->background(), c.colour);
        EXPECT_EQ(bubble->geometry().center(), window.rect().center());
        clock.advance(c.ms - 1);
        EXPECT_EQ(overlay->current(), bubble);
        clock.advance(1);
        EXPECT_EQ(overlay->current(), nullptr);
        EXPECT_TRUE(bubble->isFadingOut());
    }
}

TEST_F(ToastOverlayTest, ANewToastReplacesTheShownOneAndLongTextWraps) {
    ToastUtils::toast(QStringLiteral("first"));
    ToastBubble* first = overlay->current();
    const QString longText = QString(QStringLiteral("一段很长的提示文字，")).repeated(20);
    ToastUtils::toast(longText);
    ToastBubble* second = overlay->current();
    ASSERT_NE(second, first);
    EXPECT_TRUE(first->isFadingOut());
    EXPECT_EQ(second->text(), longText);
    // Wrapped within the window rather than running off it.
    EXPECT_LT(second->width(), window.width());
    EXPECT_GT(second->height(), second->fontMetrics().height() * 2);

    // The picture, once faded in: a grey rounded bubble with white text.
    auto* effect = qobject_cast<QGraphicsOpacityEffect*>(second->graphicsEffect());
    ASSERT_TRUE(QTest::qWaitFor([&] { return effect->opacity() >= 1.0; }, 2000));
    QImage image = window.grab().toImage();
    const QPoint corner = second->geometry().topLeft() + QPoint(4, second->height() / 2);
    EXPECT_EQ(QColor(image.pixel(corner)), QColor::fromRgba(0xFF424242));
    image.save(QString::fromLocal8Bit(qgetenv("QB_TEST_OUTPUT")) + QStringLiteral("/toast_long.png"));
}

TEST_F(ToastOverlayTest, WithoutAWindowNothingIsShown) {
    auto orphan = std::make_shared<ToastOverlay>(nullptr);
    orphan->show(QStringLiteral("x"), ToastKind::plain, 2000);
    EXPECT_EQ(orphan->current(), nullptr);
}

}  // namespace
