/*
 * Shows a card with an icon, a status text and the address, and launches the address in the
 * system's browser. The constructor builds the card and sets the first status, and the first show
 * event starts the launch. The button repeats it through the same coroutine. Each change of state
 * goes through `_setStatus`, which keeps the stored status, the text and the icon in step.
 */
#include "common/ui/web_view/web_view_main.h"

#include "common/ui/form/user_form_submit_button.h"
#include "common/ui/icons/material_icons.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/ui/router/route_params.h"
#include "common/ui/router/url_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/theme/app_theme.h"
#include "common/ui/widget_style/widget_style.h"

#include <QLabel>
#include <QPainter>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The button's look: always the active yellow.
Rx<bool>& activeLook() {
    // Created on the first call and shared by the buttons of all these pages, so it is not tied to
    // the lifetime of one page.
    static Rx<bool> active(true);
    return active;
}

}  // namespace

// The address is trimmed once here, so the check, the label and the launch work on the same text.
// The widgets are made without a parent; the layouts give them one when they are added.
WebViewMain::WebViewMain(QString url, QString title, QWidget* parent)
    : QWidget(parent), _url(url.trimmed()), _title(title.isEmpty() ? LocaleMessages::get(LocaleKey::appTitle()) : title) {
    setObjectName(QStringLiteral("webViewMain"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBarNormal(_title));

    auto* body = new QWidget;
    auto* bodyColumn = new QVBoxLayout(body);
    bodyColumn->setContentsMargins(24, 48, 24, 24);
    bodyColumn->setSpacing(0);
    auto* card = new KitPanel(PaletteColor::c_bg_white, 10);
    card->setObjectName(QStringLiteral("webViewCard"));
    card->setMinimumWidth(280);
    card->setMaximumWidth(520);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(24, 28, 24, 24);
    cardColumn->setSpacing(10);
    _icon = new QLabel;
    _icon->setAlignment(Qt::AlignCenter);
    _icon->setFixedHeight(56);
    cardColumn->addWidget(_icon);
    _statusLabel = new QLabel;
    _statusLabel->setObjectName(QStringLiteral("webViewStatus"));
    _statusLabel->setAlignment(Qt::AlignCenter);
    _statusLabel->setWordWrap(true);
    WidgetStyle::setTextStyle(_statusLabel, TextStyleName::f_15_black80);
    cardColumn->addWidget(_statusLabel);
    auto* address = new QLabel(_url);
    address->setObjectName(QStringLiteral("webViewAddress"));
    address->setAlignment(Qt::AlignCenter);
    address->setWordWrap(true);
    // Shown as text only: an address from outside must not become a link that bypasses the checks.
    address->setTextFormat(Qt::PlainText);
    // Selectable, so the user can still copy an address that was refused or did not open.
    address->setTextInteractionFlags(Qt::TextSelectableByMouse);
    WidgetStyle::setTextStyle(address, TextStyleName::f_12_black40);
    cardColumn->addWidget(address);
    cardColumn->addSpacing(12);
    _openButton = new UserFormSubmitButton(activeLook(), KitText::openAgain.text(),
                                           [this] { startGuarded(openInBrowser(), QStringLiteral("WebViewMain.open")); },
                                           44, 200);
    cardColumn->addWidget(_openButton, 0, Qt::AlignHCenter);
    bodyColumn->addWidget(card, 0, Qt::AlignHCenter);
    bodyColumn->addStretch(1);
    column->addWidget(body, 1);

    // A refused address gets no button: `_url` stays as it is after construction, so another try
    // would be refused again.
    const bool web = isWebAddress(_url);
    _openButton->setVisible(web);
    if (!web) {
        Log::w(QStringLiteral("WebViewMain: refused to open an address that is not a web page"));
    }
    // Needs both labels to exist already. "Opening" only announces the launch here; showEvent
    // starts it.
    _setStatus(web ? Status::opening : Status::refused);
    // The icon's colour follows the brightness.
    AppTheme::listen(this, [this] { _setStatus(_status); });
}

// Reads the arguments of the current route, so it must run while that route is current. An empty
// "url" ends in the refused status.
QWidget* WebViewMain::fromRoute(QWidget* parent) {
    return new WebViewMain(getArguments(QStringLiteral("url")).toString(), getArguments(QStringLiteral("title")).toString(),
                           parent);
}

// The case of the scheme does not matter. A file or mailto address, a bare host name without a
// scheme and an https address without a host all give false. Strict mode makes a malformed address
// invalid, where QUrl's default would try to repair it.
bool WebViewMain::isWebAddress(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    const QString scheme = parsed.scheme().toLower();
    return parsed.isValid() && (scheme == QStringLiteral("https") || scheme == QStringLiteral("http")) &&
           !parsed.host().isEmpty();
}

QCoro::Task<bool> WebViewMain::openInBrowser() {
    // Checked again because this method is public and can be called without the button or
    // showEvent, which skip refused addresses.
    if (!isWebAddress(_url)) {
        _setStatus(Status::refused);
        co_return false;
    }
    _setStatus(Status::opening);
    // The lines after this wait write to the page's members, so the wait goes through the page's
    // own `_life`.
    const bool opened = co_await _life.guard(UrlUtil::launch(_url, LaunchMode::externalApplication, _title));
    _setStatus(opened ? Status::opened : Status::failed);
    co_return opened;
}

void WebViewMain::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A widget can be shown many times; only the first time launches the browser by itself. The
    // flag is set before the launch, so a further show event cannot start a second one.
    if (!_shown) {
        _shown = true;
        if (_status != Status::refused) {
            startGuarded(openInBrowser(), QStringLiteral("WebViewMain.open"));
        }
    }
}

void WebViewMain::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), KitStyle::color(PaletteColor::c_bg_grayF2));
}

// Redraws everything even when the status is unchanged; the theme listener relies on this to get
// the icon in its new colour.
void WebViewMain::_setStatus(Status status) {
    _status = status;
    QString glyph;
    PaletteColor colour = PaletteColor::c_blue1;
    switch (status) {
    case Status::opening:
        glyph = QStringLiteral("open_in_browser");
        _statusLabel->setText(KitText::webOpening.text());
        break;
    case Status::opened:
        glyph = QStringLiteral("open_in_browser");
        _statusLabel->setText(KitText::webOpened.text());
        break;
    case Status::refused:
        glyph = QStringLiteral("link_off");
        colour = PaletteColor::c_red;
        _statusLabel->setText(KitText::webAddressRefused.text());
        break;
    case Status::failed:
        glyph = QStringLiteral("error_outline");
        colour = PaletteColor::c_red;
        _statusLabel->setText(
            KitText::webBrowserFailed.text());
        break;
    }
    // Rendered for at least two pixels per point: a screen with ratio 1 gets a pixmap at 2.0, one
    // with ratio 3 gets it at 3.0.
    _icon->setPixmap(MaterialIcons::pixmap(glyph, 48, KitStyle::color(colour), std::max<qreal>(devicePixelRatioF(), 2.0)));
}
