/*
 * Builds a column of buttons that each start one action: opening a fixed address, enabling the
 * privacy screen with one of three looks, disabling it, locking, or pausing and resuming the
 * automatic lock. Apart from the address and the lock, a click passes through run() to
 * callService(), which looks up the current service, awaits the call and shows a toast if it did
 * not succeed. No result is kept on the page.
 */
#include "app/page/developer/privacy_screen_page.h"

#include "app/page/developer/button_lookup.h"
#include "app/page/mine/privacy_lock.h"
#include "common/ui/router/url_util.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QFrame>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using ServiceCall = std::function<QCoro::Task<bool>(PrivacyScreenService&)>;

// One call of the service; a system without the service, or one that refuses, is told on screen.
QCoro::Task<void> callService(ServiceCall call) {
    // The service is looked up at each call instead of being stored, and may be null. The && then
    // skips the call and leaves done false, so a missing service and a refused call reach the same
    // toast.
    PrivacyScreenService* service = PrivacyScreenService::current();
    const bool done = service != nullptr && co_await call(*service);
    if (!done) {
        ToastUtils::waring(QStringLiteral("No privacy screen on this system"));
    }
}

// Returns without waiting for the result. The call is moved into the coroutine's frame, which
// keeps its captured options alive until the service has answered.
void run(const QString& what, ServiceCall call) {
    startGuarded(callService(std::move(call)), QStringLiteral("PrivacyScreenPage ") + what);
}

QFrame* divider() {
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

}  // namespace

QList<std::pair<QString, PrivacyScreenOptions>> PrivacyScreenPage::demoLooks() {
    const auto look = [](Qt::GlobalColor colour, double opacity, PrivacyScreenOptions::Blur blur) {
        return PrivacyScreenOptions{.autoLockSeconds = kDemoAutoLockSeconds,
                                    .background = QColor(colour),
                                    .opacity = opacity,
                                    .blur = blur};
    };
    // The opacities span a wide range: 0.0001 and 0.000002 leave the colour practically invisible,
    // while 0.4 tints clearly. The order here is also the order of the buttons.
    return {{QStringLiteral("Enable extraLight"), look(Qt::black, 0.0001, PrivacyScreenOptions::Blur::dark)},
            {QStringLiteral("Enable light"), look(Qt::green, 0.000002, PrivacyScreenOptions::Blur::light)},
            {QStringLiteral("Enable dark"), look(Qt::blue, 0.4, PrivacyScreenOptions::Blur::dark)}};
}

PrivacyScreenPage::PrivacyScreenPage(QWidget* parent) : MinePageFrame(QStringLiteral("privacyScreenPage"), parent) {}

QString PrivacyScreenPage::title() const {
    return QStringLiteral("Plugin example app");
}

// Searches the buttons gathered by buildBody(), so there is nothing to find before the body has
// been built.
QPushButton* PrivacyScreenPage::button(const QString& text) const {
    return buttonLabelled(_buttons, text);
}

void PrivacyScreenPage::buildBody(QVBoxLayout* column) {
    // Starts the list afresh, so a repeated build does not leave pointers to earlier buttons in
    // it.
    _buttons.clear();
    // Adds 16 to each margin the frame already set instead of replacing it.
    column->setContentsMargins(column->contentsMargins() + QMargins(16, 16, 16, 16));
    column->setSpacing(10);
    // Puts the button both in the layout and in the lookup list; one added to the column directly
    // would be missed by button().
    const auto add = [&](const QString& text, std::function<void()> onTap) {
        auto* button = new QPushButton(text);
        connect(button, &QPushButton::clicked, this, std::move(onTap));
        _buttons.append(button);
        column->addWidget(button);
    };
    // The fixed address as it stands, straight to the system's launcher (not through the web route,
    // which stamps the minute on it).
    add(QStringLiteral("Test Native: Url Launch"), [] {
        // A system that cannot open it says so itself.
        startGuarded(UrlUtil::launch(QString::fromLatin1(kLaunchTestUrl), LaunchMode::externalApplication),
                     QStringLiteral("PrivacyScreenPage url"));
    });
    column->addWidget(divider());
    // The three looks differ in colour and blur only where the system draws them.
    for (const auto& entry : demoLooks()) {
        // Text and options are captured by copy because the list from demoLooks() is gone once the
        // loop ends, long before a click.
        add(entry.first, [look = entry.first, options = entry.second] {
            run(look, [options](PrivacyScreenService& service) { return service.enable(options); });
        });
    }
    add(QStringLiteral("Disable"),
        [] { run(QStringLiteral("disable"), [](PrivacyScreenService& service) { return service.disable(); }); });
    column->addWidget(divider());
    // Goes through the shared utility, not through run(), so this button raises no toast from
    // callService().
    add(QStringLiteral("Lock"), [] { PrivacyScreenUtil::lock(); });
    add(QStringLiteral("Pause Auto Lock"),
        [] { run(QStringLiteral("pause"), [](PrivacyScreenService& service) { return service.pauseAutoLock(); }); });
    add(QStringLiteral("Resume Auto Lock"),
        [] { run(QStringLiteral("resume"), [](PrivacyScreenService& service) { return service.resumeAutoLock(); }); });
    column->addStretch(1);
}
