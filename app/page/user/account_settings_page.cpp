/*
 * Builds the account screen from one optional profile record and refreshes that record from the
 * server. `loadProfile` runs on opening and on each profile change event; a successful answer
 * replaces the record and schedules a rebuild, so that `buildBody` can create the widgets again
 * from it. The rows only open other routes, while the logout button asks first and leaves the
 * sign-out itself to the start object. Both coroutines wait through `_life`, since the page may be
 * closed before an answer comes.
 */
#include "app/page/user/account_settings_page.h"

#include "app/core/controller/user_controller.h"
#include "app/generated/l10n.h"
#include "app/page/mine/mine_tile.h"
#include "app/page/widgets/user_icon_view.h"
#include "common/ui/dialog/show_dialog.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/start/app_start_base.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/views/tap_area.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* accountBlockTitle(const QString& text) {
    auto* label = new QLabel(text);
    label->setContentsMargins(16, 16, 16, 8);
    WidgetStyle::setTextStyle(label, TextStyleName::f_14_black60);
    return label;
}

}  // namespace

AccountSettingsPage::AccountSettingsPage(UserController* user, AppStartBase* shell, QWidget* parent)
    : MinePageFrame(QStringLiteral("accountSettingsPage"), parent), _user(user), _shell(shell) {
    // Takes the profile already held, so there is something to show until the server answers.
    if (user != nullptr) {
        _shown = user->getUserResponseProfile();
    }
    // The event serves only as a signal: its value is ignored and the whole record is fetched
    // again.
    _profileChanged = eventBus().onMessage<XEvent::userProfileChanged>(this, [this](const EventMessage<qint64>&) {
        startGuarded(loadProfile(), QStringLiteral("account profile"));
    });
    startGuarded(loadProfile(), QStringLiteral("account profile"));
}

AccountSettingsPage::~AccountSettingsPage() {
    // The handler captures the page, so it must not be called any more once the page is being
    // destroyed.
    _profileChanged.cancel();
}

QString AccountSettingsPage::title() const {
    return S::current()->accountSettingsTitle();
}

// Reads the label, not the record, so a long nickname comes back shortened, as displayed. Before
// the first build there is no label and the result is empty.
QString AccountSettingsPage::shownNickname() const {
    auto* label = qobject_cast<QLabel*>(_nickname);
    return label != nullptr ? label->text() : QString();
}

// Without a signed-in user nothing is fetched and the page stays as it is.
QCoro::Task<void> AccountSettingsPage::loadProfile() {
    UserController* user = _user;
    if (user == nullptr || !user->isLogined()) {
        co_return;
    }
    // The server's record as it came: a name changed on another device shows here, whatever the
    // stored profile kept. The stored profile follows the answer too.
    const UserResult<UserResponseProfile> fetched =
        co_await _life.guard(ErrorReport::reported(user->fetchUserResponseProfile()));
    // After a failed fetch the record shown so far is kept and no rebuild is scheduled.
    if (!fetched) {
        co_return;
    }
    _shown = *fetched;
    scheduleRebuild();
}

// Creates new widgets on each run and points the row, name and logout members at them, so the
// accessors give the widgets of the latest build.
void AccountSettingsPage::buildBody(QVBoxLayout* column) {
    // Either the record or the field within it can be absent; both cases end as an empty string.
    const QString nickname = _shown ? _shown->nickname().value_or(QString()) : QString();
    const QString icon = _shown ? _shown->icon().value_or(QString()) : QString();

    column->addWidget(accountBlockTitle(S::current()->accountSettingsPersonal()));
    auto* identity = new QWidget;
    auto* profileLine = new QHBoxLayout(identity);
    profileLine->setContentsMargins(0, 0, 0, 0);
    profileLine->setSpacing(8);
    auto* name = new QLabel(nickname);
    name->setObjectName(QStringLiteral("accountNickname"));
    // By default QLabel guesses the format, and a nickname that looks like HTML would be rendered
    // as such instead of being shown as typed.
    name->setTextFormat(Qt::PlainText);
    name->setMaximumWidth(180);
    name->setText(QFontMetrics(name->font()).elidedText(nickname, Qt::ElideRight, 180));
    WidgetStyle::setTextStyle(name, TextStyleName::f_15_black80);
    _nickname = name;
    QWidget* avatar = new UserIconView(icon);
    profileLine->addWidget(avatar);
    profileLine->addWidget(name);
    // The avatar and the name lead the row; its own title stays empty.
    _profileRow = new MineTile({.title = QString(),
                                .leading = identity,
                                .onTap = [] { openMineRoute(QStringLiteral("/user/profile_editor")); }});
    _profileRow->setObjectName(QStringLiteral("accountProfileRow"));
    _profileRow->setFixedHeight(64);
    _passwordRow = new MineTile({.title = S::current()->accountSettingsChangePassword(),
                                 .line = false,
                                 .onTap = [] { openMineRoute(QStringLiteral("/user/change_password")); }});
    auto* personal = mineTileGroup({_profileRow, _passwordRow});
    column->addWidget(personal);
    column->addSpacing(16);
    _cancelRow = new MineTile({.title = S::current()->accountSettingsCancelAccount(),
                               .line = false,
                               .onTap = [] { openMineRoute(QStringLiteral("/user/cancel_account")); }});
    column->addWidget(mineTileGroup({_cancelRow}));
    column->addSpacing(60);

    auto* logoutText = new QLabel(S::current()->accountSettingsLogout());
    logoutText->setAlignment(Qt::AlignCenter);
    logoutText->setFixedHeight(50);
    WidgetStyle::setTextStyle(logoutText, TextStyleName::f_b_17_red);
    auto* logoutPanel = new KitPanel(PaletteColor::c_bg_white, 8);
    auto* logoutLine = new QVBoxLayout(logoutPanel);
    logoutLine->setContentsMargins(0, 0, 0, 0);
    logoutLine->addWidget(logoutText);
    // A tap handler is a plain function and cannot await, so the coroutine is handed to
    // `startGuarded`.
    _logout = new TapArea(logoutPanel, {.onTap = [this] { startGuarded(logout(), QStringLiteral("logout")); }, .radius = 8});
    _logout->setObjectName(QStringLiteral("accountLogout"));
    _logout->setCursor(Qt::PointingHandCursor);
    column->addWidget(_logout);
    column->addStretch(1);
    column->setContentsMargins(column->contentsMargins() + QMargins(12, 0, 12, 0));
}

// Only asks the question. The sign-out begins in `onConfirm`, so closing the dialog without
// confirming leaves the user signed in.
QCoro::Task<void> AccountSettingsPage::logout() {
    CustomDialogOptions options;
    options.mainText = S::current()->accountSettingsLogoutQuestion();
    // Captures the start object and not the page, because signing out replaces the page and the
    // handler must not depend on it.
    options.onConfirm = [start = _shell](const DialogCloser&) {
        // The dialog goes with the rest of the stack when the sign-in page replaces it.
        if (start != nullptr) {
            // Started as a task of its own, outside `_life`, so the sign-out is not tied to the
            // page that it removes.
            startGuarded(start->doUserLogout(), QStringLiteral("doUserLogout"));
        }
    };
    co_await _life.guard(ShowDialog::showCustomDialog(std::move(options)));
}
