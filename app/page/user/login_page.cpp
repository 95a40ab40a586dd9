/*
 * Signs a user in by phone code or by password on a single form. `_mode` decides which fields are
 * visible, which checks apply, which tab is marked and which request is sent; the constructor
 * builds the widgets for both modes once, and `_applyMode` shows those that fit. A submission goes
 * from the button or the Enter key to `login`, which checks the form, and on to `_submitIn`, which
 * checks consent, sends the request and hands over to the start object. The typed text is read
 * from `_phone`, `_code` and `_password`, which the fields share with the page.
 */
#include "app/page/user/login_page.h"

#include "app/core/controller/user_controller.h"
#include "app/core/init/assets_lib.h"
#include "app/generated/l10n.h"
#include "app/page/user/sign_in_form.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/form/base_validator.h"
#include "common/ui/form/user_form_password_text.h"
#include "common/ui/form/user_form_phone_code_text.h"
#include "common/ui/form/user_form_phone_number_text.h"
#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/tablet/padding_widget.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/views/click_utils.h"
#include "common/ui/views/tap_area.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/ui/router/route_map_base.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/service_registry.h"
#include "common/ui/start/app_start_base.h"
#include "common/ui/widget_style/widget_style.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/validation/input_validators.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

const QString kLoginBackground = QStringLiteral("assets/images/login_bg.svg");
constexpr int kLoginColumnMargin = 30;
// Only the ratio of width to height matters here; `resizeEvent` applies it to the size of the
// page.
constexpr int kLoginBackgroundWidth = 375;
constexpr int kLoginBackgroundHeight = 260;

// One mode tab: the current one in the dark text colour with a short bar under it, the other grey.
class LoginModeTab : public QWidget {
public:
    // `current` is asked at each paint instead of its answer being stored, so the tab has no state
    // to keep in step with the page. It must not be empty, as `paintEvent` calls it unchecked.
    LoginModeTab(QString text, std::function<bool()> current, QWidget* parent = nullptr)
        : QWidget(parent), _text(std::move(text)), _current(std::move(current)) {
        setFixedHeight(40);
        setAccessibleName(_text);
    }

    // Measured in the style of the current tab whatever the mode, so the tabs do not shift when
    // the mode changes.
    QSize sizeHint() const override {
        const QFontMetrics metrics(KitStyle::text(TextStyleName::f_b_17_black80).font());
        return {metrics.horizontalAdvance(_text) + 8, 40};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const bool current = _current();
        const TextStyle style = KitStyle::text(current ? TextStyleName::f_b_17_black80 : TextStyleName::f_17_black60);
        painter.setFont(style.font());
        painter.setPen(current ? style.color : KitStyle::color(PaletteColor::c_black40));
        painter.drawText(QRect(0, 0, width(), 30), Qt::AlignCenter, _text);
        if (current) {
            // Centred under the text: in a tab 80 wide the bar runs from x 28 to 52, and from y 33
            // to 36 of the 40. The radius is half the bar's height, which rounds its ends fully.
            const QRectF bar(width() / 2.0 - 12, 33, 24, 3);
            painter.setPen(Qt::NoPen);
            painter.setBrush(KitStyle::color(PaletteColor::c_yellow));
            painter.drawRoundedRect(bar, 1.5, 1.5);
        }
    }

private:
    QString _text;
    std::function<bool()> _current;
};

QWidget* loginTabArea(LoginModeTab* tab, std::function<void()> onTap) {
    auto* area = new TapArea(tab, {.onTap = std::move(onTap), .feedback = false});
    area->setCursor(Qt::PointingHandCursor);
    return area;
}

}  // namespace

LoginPage::LoginPage(UserController* user, AppStartBase* shell, QWidget* parent)
    : QWidget(parent), _user(user), _shell(shell) {
    setObjectName(QStringLiteral("loginPage"));
    setFocusPolicy(Qt::StrongFocus);
    const auto s = S::current();

    // Gives the focus a place to go when a text field should lose it, see `_closeKeyboard`. With a
    // size of zero it is neither seen nor clicked.
    _keyboardSink = new QWidget(this);
    _keyboardSink->setObjectName(QStringLiteral("loginKeyboardSink"));
    _keyboardSink->setFocusPolicy(Qt::StrongFocus);
    _keyboardSink->setFixedSize(0, 0);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("loginScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    _column = new QWidget;
    _column->setObjectName(QStringLiteral("loginColumn"));
    scroll->setWidget(_column);
    // The page's own background shows through: setWidget made the column opaque.
    _column->setAutoFillBackground(false);
    auto* column = new QVBoxLayout(_column);
    column->setSpacing(0);

    // Logo and title.
    column->addSpacing(56);
    auto* logo = AssetsLib::resLogoImage();
    column->addWidget(logo, 0, Qt::AlignHCenter);
    column->addSpacing(12);
    auto* title = new QLabel(LocaleMessages::get(LocaleKey::appTitle()));
    title->setObjectName(QStringLiteral("loginTitle"));
    title->setAlignment(Qt::AlignCenter);
    WidgetStyle::setTextStyle(title, TextStyleName::f_b_20_black80);
    column->addWidget(title);
    column->addSpacing(36);

    // The mode tabs.
    auto* tabs = new QHBoxLayout;
    tabs->setSpacing(28);
    tabs->addStretch(1);
    // Both tabs get a question about `_mode`, not its value, so a repaint is enough for them to
    // follow a change.
    auto* codeTab = new LoginModeTab(s->loginByPhone(), [this] { return _mode == Mode::loginByCode; });
    auto* passwordTab = new LoginModeTab(s->loginByPassword(), [this] { return _mode == Mode::loginByPwd; });
    _codeTab = loginTabArea(codeTab, [this] { setMode(Mode::loginByCode); });
    _codeTab->setObjectName(QStringLiteral("loginByCodeTab"));
    _passwordTab = loginTabArea(passwordTab, [this] { setMode(Mode::loginByPwd); });
    _passwordTab->setObjectName(QStringLiteral("loginByPwdTab"));
    tabs->addWidget(_codeTab);
    tabs->addWidget(_passwordTab);
    tabs->addStretch(1);
    column->addLayout(tabs);
    column->addSpacing(20);

    // The form: every field stays in it; a hidden field's check passes in the other mode.
    const SignInForm signIn = buildSignInForm(QStringLiteral("loginForm"), &_phone, &_code, VerifyCodeUsage::login,
                                              [this] { return _mode == Mode::loginByCode; });
    // The parts are kept because other methods need them: `login` validates the form, `_applyMode`
    // hides the code field, and the Enter key is connected on the phone and code fields below.
    _form = signIn.form;
    QVBoxLayout* form = signIn.column;
    _phoneField = signIn.phone;
    _codeField = signIn.code;

    UserFormPasswordText::Options passwordOptions;
    // No value means no error. In code mode the hidden password field has to pass, or it would
    // block the form with a message the user cannot see.
    passwordOptions.validator = [this](const QString& text) -> std::optional<QString> {
        return _mode == Mode::loginByPwd ? passwordValidator(text) : std::nullopt;
    };
    _passwordField = new UserFormPasswordText(&_password, _passwordVisible, passwordOptions);
    form->addWidget(_passwordField);

    // A widget rather than a bare layout, so that `_applyMode` can hide the whole row with one
    // call.
    _forgetRow = new QWidget;
    auto* forget = new QHBoxLayout(_forgetRow);
    forget->setContentsMargins(0, 0, 4, 0);
    forget->addStretch(1);
    auto* forgetText = new QLabel(s->forgetPassword());
    WidgetStyle::setTextStyle(forgetText, TextStyleName::f_14_blue1);
    _forgetLink = new TapArea(forgetText, {.onTap = [this] {
                                               startGuarded(gotoForgetPassword(), QStringLiteral("gotoForgetPassword"));
                                           },
                                           .feedback = false});
    _forgetLink->setObjectName(QStringLiteral("forgetPasswordLink"));
    _forgetLink->setCursor(Qt::PointingHandCursor);
    forget->addWidget(_forgetLink);
    form->addWidget(_forgetRow);
    column->addWidget(_form);
    column->addSpacing(16);

    column->addWidget(PrivacyUtils::rowCheckAgreePrivacy(this));
    column->addSpacing(16);

    _submit = new UserFormSubmitButton(_buttonActive, s->login(), [this] {
        startGuarded(login(), QStringLiteral("login"));
    });
    _submit->setObjectName(QStringLiteral("loginButton"));
    column->addWidget(_submit);
    // Enter in a field presses the button, as a desktop form's default button.
    for (UserFormTextBase* field : {static_cast<UserFormTextBase*>(_phoneField), static_cast<UserFormTextBase*>(_codeField),
                                    static_cast<UserFormTextBase*>(_passwordField)}) {
        // Goes through `click` instead of calling `login`, so a disabled button ignores Enter as
        // well.
        connect(field->lineEdit(), &QLineEdit::returnPressed, _submit, &QAbstractButton::click);
    }
    column->addSpacing(14);

    auto* hint = new QLabel(s->newPhoneAutoRegister());
    hint->setObjectName(QStringLiteral("autoRegisterHint"));
    hint->setAlignment(Qt::AlignCenter);
    hint->setWordWrap(true);
    WidgetStyle::setTextStyle(hint, TextStyleName::f_12_black40);
    _autoRegisterHint = hint;
    column->addWidget(_autoRegisterHint);
    column->addStretch(1);
    // Room for the picture at the bottom.
    column->addSpacing(120);

    // Has to come after the widgets are built: it touches both tabs, the code and password fields,
    // the forget row and the hint.
    _applyMode();
    // Sets the margins for the width the page has now; `resizeEvent` does it again for each later
    // width.
    _layoutColumn();
    PrivacyUtils::showPrivacyDialogIfNeeded(this);
}

LoginPage::~LoginPage() = default;

void LoginPage::setMode(Mode mode) {
    // A tab pressed from the keyboard keeps the focus; a tap closes the keyboard of the field in use.
    if (qobject_cast<QLineEdit*>(QApplication::focusWidget()) != nullptr) {
        _closeKeyboard();
    }
    // Choosing the current tab again may still have closed the keyboard above, but changes nothing
    // else.
    if (_mode == mode) {
        return;
    }
    _mode = mode;
    _applyMode();
}

// Brings the widgets in line with `_mode`. Fields are hidden, not removed, so what was typed is
// still there after switching back. The tabs need only a repaint because they ask for the mode
// while painting.
void LoginPage::_applyMode() {
    const bool byCode = _mode == Mode::loginByCode;
    _codeField->setVisible(byCode);
    _passwordField->setVisible(!byCode);
    _forgetRow->setVisible(!byCode);
    _autoRegisterHint->setVisible(byCode);
    _codeTab->update();
    _passwordTab->update();
}

// An on-screen keyboard belongs to the focused text field, so moving the focus to a widget that
// takes no text closes it.
void LoginPage::_closeKeyboard() {
    _keyboardSink->setFocus(Qt::OtherFocusReason);
}

// The form is checked before consent is asked about and before anything is sent. The mode is
// passed on by value, so the request matches the mode in which the fields were checked.
QCoro::Task<void> LoginPage::login() {
    if (!checkViewsValidator(_form)) {
        co_return;
    }
    auto submission = _submitIn(_mode);
    co_await std::move(submission);
}

// Stops in turn at missing consent, a request already running and a missing controller.
// `_submitting` is set only past these, so none of the early returns can leave it set.
QCoro::Task<void> LoginPage::_submitIn(Mode mode) {
    // Without consent nothing is sent, and the keyboard stays where it is.
    if (!PrivacyUtils::checkAgreePrivacy()) {
        ToastUtils::toast(PrivacyUtils::consentRequestText());
        co_return;
    }
    // The button and Enter in a field both lead here, so a second press during a request is
    // dropped.
    if (_submitting) {
        co_return;
    }
    UserController* user = _user;
    if (user == nullptr) {
        Log::e(QStringLiteral("login: there is no user controller"));
        co_return;
    }
    _closeKeyboard();
    // Set before the wait begins: events are handled during the wait, and another press must
    // already find the flag.
    _submitting = true;
    const QString phone = _phone.text();
    // Both requests give the same kind of result, so the wait and the error handling below serve
    // both modes.
    auto request = mode == Mode::loginByCode ? user->loginByPhone(phone, _code.text())
                                             : user->loginByPassword(phone, _password.text());
    // The code after the wait uses the page without checking that it still exists, so the wait has
    // to go through `_life`.
    const UserResult<> signedIn = co_await _life.guard(LoadingIndicator::during(std::move(request)));
    // Cleared before the result is looked at: after a failure the user can try again, and after a
    // success the page may be replaced before there is another chance.
    _submitting = false;
    if (!signedIn) {
        ErrorReport::showWithCode(signedIn.error());
        co_return;
    }
    ToastUtils::toast(S::current()->loginSuccess());
    if (AppStartBase* start = _shell) {
        // Replaces the whole stack, this page included: nothing of it is touched afterwards.
        auto home = start->doAfterUserLogined();
        co_await std::move(home);
    } else {
        Log::e(QStringLiteral("login: start-up is not registered; staying on the sign-in page"));
    }
}

// Carries the phone number over only if it passes the check; a half-typed one is passed as an
// empty string, so the next page does not start with an invalid number.
QCoro::Task<void> LoginPage::gotoForgetPassword() {
    const QString phone = _phone.text();
    QVariantMap arguments{{QStringLiteral("phoneNumber"), checkPhoneNumberValid(phone) ? phone : QString()}};
    RouteMapBase* routes = RouteMapBase::instance();
    if (routes == nullptr) {
        co_return;
    }
    ToNamedOptions options;
    options.arguments = arguments;
    auto open = routes->toNamed(QStringLiteral("/user/forget_password"), std::move(options));
    co_await std::move(open);
}

// Returns false while the two presses are not complete, and true once the window has been asked to
// close.
bool LoginPage::handleBack() {
    if (!ClickUtils::exitBy2Click()) {
        return false;
    }
    // The only page on the stack: leaving it leaves the application.
    if (QWidget* top = window()) {
        top->close();
    }
    return true;
}

void LoginPage::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Back) {
        handleBack();
        // Accepted whatever `handleBack` returned, so that a first press does not travel on to the
        // parent widget.
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void LoginPage::mousePressEvent(QMouseEvent* event) {
    // A tap beside the fields closes the keyboard.
    _closeKeyboard();
    QWidget::mousePressEvent(event);
}

void LoginPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    _layoutColumn();
    // As wide as the page, but in a wide window no taller than a third of it: the form stays clear.
    QSize size(width(), width() * kLoginBackgroundHeight / kLoginBackgroundWidth);
    // A page of 1200 by 600 first gives 1200 by 832; that is over 200, a third of the height, so
    // the size becomes 288 by 200. A page of 375 by 800 is taller than wide and keeps its 375 by
    // 260.
    if (width() > height() && size.height() > height() / 3) {
        size = QSize(height() / 3 * kLoginBackgroundWidth / kLoginBackgroundHeight, height() / 3);
    }
    // Rendered on resize for the screen's pixel ratio, so that painting only has to place it. An
    // empty size leaves a null pixmap, which `paintEvent` skips.
    _background = size.isEmpty() ? QPixmap() : AssetsLib::picture(kLoginBackground, size, devicePixelRatioF());
}

// Runs again on every resize because the side margin depends on the width. The fixed margin of 30
// is added to it: a side margin of 100 gives 130 on the left and on the right.
void LoginPage::_layoutColumn() {
    const int side = TabletLayout::sideMargin(width(), TabletLayout::isTabletUIMode(this));
    _column->layout()->setContentsMargins(side + kLoginColumnMargin, 0, side + kLoginColumnMargin, 0);
}

void LoginPage::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitStyle::color(PaletteColor::c_bg_white));
    if (!_background.isNull()) {
        // The pixmap's size is in device pixels: 750 by 520 at ratio 2 is drawn as 375 by 260,
        // centred and flush with the bottom edge. The source rectangle passed below stays in
        // device pixels, as `drawPixmap` expects.
        const QSizeF size = QSizeF(_background.size()) / _background.devicePixelRatioF();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawPixmap(QRectF(QPointF((width() - size.width()) / 2, height() - size.height()), size), _background,
                           QRectF(_background.rect()));
    }
}
