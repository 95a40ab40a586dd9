#include "common/ui/loading/loading_overlay.h"
#include "common/ui/overlays/main_window_overlays.h"
#include "common/ui/toast/toast_overlay.h"
#include "common/utils/runtime/service_registry.h"
#include "tests/support/fake_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(MainWindowOverlays, ToastsAppearOnTheWindowAndTheLoadingOverlayIsRegistered) {
    FakeClock clock;
    QWidget window;
    window.resize(640, 480);
    window.show();
    ScopedService<ToastPresenter> presenterScope{std::shared_ptr<ToastPresenter>()};
    ScopedService<LoadingIndicator> loadingScope{std::shared_ptr<LoadingIndicator>()};

    MainWindowOverlays().install(&window);

    EXPECT_NE(dynamic_cast<PageStackLoadingIndicator*>(LoadingIndicator::current()), nullptr);
    const auto overlay = std::dynamic_pointer_cast<ToastOverlay>(ToastUtils::presenter());
    ASSERT_NE(overlay, nullptr);
    ToastUtils::toast(QStringLiteral("saved"));
    ASSERT_NE(overlay->current(), nullptr);
    EXPECT_EQ(overlay->current()->parentWidget(), &window);
    EXPECT_EQ(overlay->current()->text(), QStringLiteral("saved"));
}

}  // namespace
