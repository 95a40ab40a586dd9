/*
 * Shows the lock page and chooses its button from two facts: whether the authentication has passed
 * and whether the device can authenticate. The first showing starts authenticate() by itself, and
 * the unlock button runs it again. authenticate() settles the device answer, then leaves the
 * prompt and the opening of the gate to LocalAuthUtil. The result comes back through
 * authenticateState(), whose change makes _refresh() set both buttons anew.
 */
#include "app/page/mine/privacy_screen_locked_page.h"

#include "app/core/init/assets_lib.h"
#include "app/generated/l10n.h"
#include "app/page/mine/privacy_lock.h"
#include "common/ui/start/app_start_base.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

const QString kLockedPageLogo = QStringLiteral("assets/launcher/logo320.png");

QPushButton* lockedPageButton(const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setCursor(Qt::PointingHandCursor);
    button->setFixedSize(200, 44);
    return button;
}

}  // namespace

PrivacyScreenLockedPage::PrivacyScreenLockedPage(AppStartBase* shell, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("privacyScreenLockedPage"));
    setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(this);
    // One part of the free height goes above the logo and two below the buttons, so the content
    // sits over the middle.
    column->addStretch(1);
    auto* logo = new QLabel;
    logo->setPixmap(AssetsLib::picture(kLockedPageLogo, QSize(120, 120), devicePixelRatioF()));
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(32);
    _unlock = lockedPageButton(S::current()->authenticateUnlock(), QStringLiteral("privacyUnlock"));
    connect(_unlock, &QPushButton::clicked, this, [this] { startGuarded(authenticate(), QStringLiteral("unlock")); });
    column->addWidget(_unlock, 0, Qt::AlignHCenter);
    _signOut = lockedPageButton(S::current()->privacyLockedSignOut(), QStringLiteral("privacySignOut"));
    connect(_signOut, &QPushButton::clicked, this, [start = shell] {
        if (start != nullptr) {
            // The cover goes with the signed-in session.
            PrivacyScreenUtil::unlock();
            startGuarded(start->doUserLogout(), QStringLiteral("sign out from the lock"));
        }
    });
    column->addWidget(_signOut, 0, Qt::AlignHCenter);
    column->addStretch(2);
    connect(&LocalAuthUtil::authenticateState(), &RxBase::changed, this, [this] { _refresh(); });
    _refresh();
}

QCoro::Task<void> PrivacyScreenLockedPage::authenticate() {
    const bool supported = co_await _life.guard(LocalAuthUtil::checkDeviceSupported());
    // With the switch off the device does not matter: tryShowAuthenticate() passes without a
    // prompt, so signing out is not offered.
    _deviceSupported = supported || !LocalAuthUtil::enabled();
    _refresh();
    co_await _life.guard(LocalAuthUtil::tryShowAuthenticate());
}

void PrivacyScreenLockedPage::_refresh() {
    const bool passed = LocalAuthUtil::isAuthenticateSuccess();
    // At most one button shows: none after a pass, otherwise unlock or sign out. _deviceSupported
    // starts as true, so unlock stands there until the device has answered.
    _unlock->setVisible(!passed && _deviceSupported);
    _signOut->setVisible(!passed && !_deviceSupported);
}

void PrivacyScreenLockedPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Hiding and showing the page again does not start a second prompt; the button is there for
    // that.
    if (_firstShown) {
        return;
    }
    _firstShown = true;
    // Once, after the first frame.
    QTimer::singleShot(0, this, [this] { startGuarded(authenticate(), QStringLiteral("lock page")); });
}

void PrivacyScreenLockedPage::keyPressEvent(QKeyEvent* event) {
    // The lock refuses the back action.
    event->accept();
}

void PrivacyScreenLockedPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitStyle::color(PaletteColor::c_bg_white));
}
