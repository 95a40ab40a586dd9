/*
 * Keeps the user's consent for the current run and shows what asks for it: the consent dialog, the
 * tick row and the agreement page. Each answer, from a dialog button or from the tick, goes
 * through setAgreePrivacy(), which updates the shared observable, starts storing the answer and
 * may start push. An agree callback given to showPrivacyDialog() takes the place of that step. The
 * dialog is opened from the event loop, so callers get control back before it is on screen.
 */
#include "app/utils/privacy/privacy_utils.h"

#include "app/generated/l10n.h"
#include "app/utils/privacy/privacy_dialog.h"
#include "common/ui/dialog/dialog_route.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/flow_layout.h"
#include "common/ui/views/icon_button_checked_circle.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/push/push_util.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "common/ui/widget_style/widget_style.h"

#include <QApplication>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <memory>

namespace {

constexpr double kPrivacyDialogHeightRate = 0.8;
constexpr int kPrivacyDialogMargin = 30;

// Centred, as wide as the dialog wants and the window allows, at most 0.8 of its height.
QRect privacyDialogPlace(const QSize& area, const QWidget* dialog) {
    // The fallback size serves while no dialog exists. For an area of 340 x 500 and a wanted size
    // of 300 x 520, the width becomes min(300, 280) = 280 and the height min(520, 400) = 400,
    // placed at (30, 50).
    const QSize wanted = dialog != nullptr ? dialog->sizeHint() : QSize(PrivacyDialog::kWidth, 300);
    // An area narrower than both margins gives width 0 instead of a negative one.
    const int width = std::min(wanted.width(), std::max(0, area.width() - 2 * kPrivacyDialogMargin));
    const int height = std::min(wanted.height(), int(area.height() * kPrivacyDialogHeightRate));
    return QRect((area.width() - width) / 2, (area.height() - height) / 2, width, height);
}

QCoro::Task<void> openPrivacyDialog(std::function<void()> onAgreeCallback) {
    const QString title = PrivacyUtils::appTitle();
    // The dialog waits for the package information, as the title on a phone comes from it.
    if (AppGlobalVarsBase* vars = AppGlobalVarsBase::instance()) {
        auto packageName = vars->getPackageName();
        co_await std::move(packageName);
    }
    // The layout is set up before the dialog is built, so both closures share this holder: `build`
    // fills it and `place` reads it. The QPointer turns null when the widget is deleted, which
    // sends privacyDialogPlace() back to its fallback size.
    auto dialog = std::make_shared<QPointer<QWidget>>();
    OverlayLayout layout;
    // Only the buttons answer: a tap beside the dialog does nothing.
    layout.dismissOnBarrierTap = false;
    layout.place = [dialog](const QSize& area) { return privacyDialogPlace(area, *dialog); };
    std::function<QWidget*(const DialogCloser&)> build = [title, dialog, onAgreeCallback](const DialogCloser& closer) {
        PrivacyDialog::Actions actions;
        actions.onDisagree = [closer] {
            PrivacyUtils::setAgreePrivacy(false);
            closer.close();
        };
        actions.onAgree = [closer, onAgreeCallback] {
            // A given callback has to record the consent and close the dialog itself; it gets no
            // closer, and the return skips both steps below.
            if (onAgreeCallback) {
                onAgreeCallback();
                return;
            }
            PrivacyUtils::setAgreePrivacy(true);
            closer.close();
        };
        // The dialog stays open behind the agreement page, so the question still waits for an
        // answer.
        actions.onLink = [title] { startGuarded(PrivacyUtils::gotoPrivacyPage(title), QStringLiteral("gotoPrivacyPage")); };
        auto* made = new PrivacyDialog(title, std::move(actions));
        *dialog = made;
        return made;
    };
    auto shown = pushDialogRoute(RouteKind::dialog, QStringLiteral("privacyDialog"), std::move(build), std::move(layout));
    co_await std::move(shown);
}

}  // namespace

Rx<bool>& PrivacyUtils::isAgreePrivacy() {
    // Never read from the stored answer: consent is asked again in every run.
    static Rx<bool> agreed(false);
    return agreed;
}

QString PrivacyUtils::appTitle() {
    return LocaleMessages::get(LocaleKey::appTitle());
}

QString PrivacyUtils::agreementTitle(const QString& appTitle) {
    return S::current()->agreementTitle().replace(QStringLiteral("%s"), appTitle);
}

void PrivacyUtils::showPrivacyDialogIfNeeded(QWidget* context) {
    // The lambda captures nothing and takes the widget as a parameter: parameters are copied into
    // the coroutine, while captures would live in `steps`, which is gone once this function
    // returns.
    auto steps = [](QWidget* context) -> QCoro::Task<void> {
        auto prompt = tryShowAppTrackingPrompt();
        co_await std::move(prompt);
        // Asked after the wait, so that consent given in the meantime keeps the dialog away.
        if (isAgreePrivacyValue()) {
            co_return;
        }
        // An empty callback selects the standard agree action, which records the consent and
        // closes.
        std::function<void()> none;
        auto shown = showPrivacyDialog(context, std::move(none));
        co_await std::move(shown);
    };
    startGuarded(steps(context), QStringLiteral("showPrivacyDialogIfNeeded"));
}

QCoro::Task<void> PrivacyUtils::tryShowAppTrackingPrompt() {
    // Only iOS asks for tracking, and this build has no tracking service to ask.
    if (PlatformUtil::isIOS()) {
        Log::d(QStringLiteral("tryShowAppTrackingPrompt: no tracking service on this build"));
    }
    co_return;
}

QCoro::Task<void> PrivacyUtils::showPrivacyDialog(QWidget* context, std::function<void()> onAgreeCallback) {
    Q_UNUSED(context);
    // A moment later: a page that asks while it is being built is on the stack by then.
    QTimer::singleShot(0, qApp, [onAgreeCallback = std::move(onAgreeCallback)] {
        startGuarded(openPrivacyDialog(onAgreeCallback), QStringLiteral("showPrivacyDialog"));
    });
    co_return;
}

void PrivacyUtils::setAgreePrivacy(bool agreed) {
    // The observable changes first, so views follow at once without waiting for the storage.
    isAgreePrivacy().set(agreed);
    startGuarded(SharedPreferenceUtils::saveIsAgreePrivacy(agreed), QStringLiteral("saveIsAgreePrivacy"));
    // The stored answer decides here, not `agreed`, so this check has to stay behind the start of
    // the save.
    if (SharedPreferenceUtils::isAgreePrivacy()) {
        startGuarded(PushUtil::enablePush(), QStringLiteral("enablePush"));
    }
}

bool PrivacyUtils::checkAgreePrivacy() {
    return isAgreePrivacyValue();
}

QString PrivacyUtils::consentRequestText() {
    const auto s = S::current();
    // Uses the same texts as the dialog's agree button and the row's link, so the message names
    // what the user sees on screen.
    return s->pleaseFirst() + s->agree() + s->userAgreementPrivacy();
}

QWidget* PrivacyUtils::rowCheckAgreePrivacy(QWidget* context) {
    // Made without a parent: whoever calls this puts the row into a layout or otherwise takes it
    // over.
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("privacyAgreeRow"));
    // One line while it fits; the link moves to a line of its own in a narrow window.
    auto* layout = new FlowLayout({}, row);
    // The tick gets the shared observable, so consent given in the dialog can show here too. A tap
    // stores the opposite of the current value: with true, it records a refusal.
    auto* tick = new IconButtonCheckedCircle(KitStyle::color(PaletteColor::c_blue1), isAgreePrivacy(),
                                             [] { setAgreePrivacy(!isAgreePrivacyValue()); },
                                             KitStyle::color(PaletteColor::c_black40));
    tick->setObjectName(QStringLiteral("privacyAgreeTick"));
    layout->addWidget(tick);
    auto* checkText = new QLabel(S::current()->checkToAgree());
    WidgetStyle::setTextStyle(checkText, TextStyleName::f_12_black40);
    layout->addWidget(checkText);
    auto* linkText = new QLabel(S::current()->userAgreementPrivacy());
    WidgetStyle::setTextStyle(linkText, TextStyleName::f_12_blue1);
    linkText->setCursor(Qt::PointingHandCursor);
    // The link opens the consent dialog rather than the agreement page; that page is one step
    // further, behind the links in the dialog's body.
    auto* link = new TapArea(linkText, {.onTap = [context] {
                                            std::function<void()> none;
                                            startGuarded(showPrivacyDialog(context, std::move(none)),
                                                         QStringLiteral("showPrivacyDialog"));
                                        },
                                        .feedback = false});
    link->setObjectName(QStringLiteral("privacyAgreeLink"));
    layout->addWidget(link);
    return row;
}

QCoro::Task<void> PrivacyUtils::gotoPrivacyPage(QString title) {
    // The title is a parameter by value because the coroutine may still run after the caller's
    // string is gone.
    const QString shownTitle = agreementTitle(title.isEmpty() ? appTitle() : title);
    const AppGlobalVarsBase* vars = AppGlobalVarsBase::instance();
    RouteMapBase* routes = RouteMapBase::instance();
    // Without the settings there is no address, and without the route table no way to open it; the
    // tap is then logged and has no other effect.
    if (vars == nullptr || routes == nullptr) {
        Log::e(QStringLiteral("gotoPrivacyPage: start-up has not made the settings and the route table yet"));
        co_return;
    }
    auto open = routes->gotoWebPage(vars->agreementUrl, std::nullopt, shownTitle);
    co_await std::move(open);
}
