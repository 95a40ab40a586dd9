/*
 * Checks what installing the overlays on a window sets up: a toast presenter, a loading indicator
 * and the showing of pushed messages from the event bus. Both tests first scope the two services
 * to null, so what they find afterwards comes from install().
 */
#include "common/ui/loading/loading_overlay.h"
#include "common/ui/overlays/main_window_overlays.h"
#include "common/ui/toast/toast_overlay.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/fake_clock.h"
#include "tests/support/recording_toast.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(MainWindowOverlays, ToastsAppearOnTheWindowAndTheLoadingOverlayIsRegistered) {
    FakeClock clock;
    QWidget window;
    window.resize(640, 480);
    window.show();
    ScopedService<ToastPresenter> presenterScope{std::shared_ptr<ToastPresenter>()};
    ScopedService<LoadingIndicator> loadingScope{std::shared_ptr<LoadingIndicator>()};

    // The installer is a temporary that is gone after this statement, so everything checked below
    // has to work without it.
    MainWindowOverlays().install(&window);

    EXPECT_NE(dynamic_cast<PageStackLoadingIndicator*>(LoadingIndicator::current()), nullptr);
    const auto overlay = std::dynamic_pointer_cast<ToastOverlay>(ToastUtils::presenter());
    ASSERT_NE(overlay, nullptr);
    ToastUtils::toast(QStringLiteral("saved"));
    ASSERT_NE(overlay->current(), nullptr);
    EXPECT_EQ(overlay->current()->parentWidget(), &window);
    EXPECT_EQ(overlay->current()->text(), QStringLiteral("saved"));
}

TEST(MainWindowOverlays, APushedMessageIsShownAsAPlainToastWhileTheWindowLives) {
    ScopedService<ToastPresenter> presenterScope{std::shared_ptr<ToastPresenter>()};
    ScopedService<LoadingIndicator> loadingScope{std::shared_ptr<LoadingIndicator>()};
    auto window = std::make_unique<QWidget>();
    MainWindowOverlays().install(window.get());
    // Must come after install(), which registers a presenter of its own.
    ScopedRecordingToast toasts;  // in place of the window's overlay

    eventBus().fireMessage<XEvent::pushMessage>(QStringLiteral("记账提醒"));
    // Lets the event loop run before the check, so a queued delivery is counted as well.
    QCoreApplication::processEvents();
    ASSERT_EQ(toasts->shown.size(), 1U);
    EXPECT_EQ(toasts->shown.front().text, QStringLiteral("记账提醒"));
    EXPECT_EQ(toasts->shown.front().kind, ToastKind::plain);

    // Destroying the window must end the subscription: the second message leaves the count at 1.
    window.reset();
    eventBus().fireMessage<XEvent::pushMessage>(QStringLiteral("after"));
    QCoreApplication::processEvents();
    EXPECT_EQ(toasts->shown.size(), 1U);
}

}  // namespace
