/*
 * Builds the consent box: a title, a rich text body that scrolls, and two buttons that run the
 * callbacks handed in. The constructor only prepares the body text; the first sizeHint() or
 * showEvent() puts it into the label through _fillBody(). The dialog neither records an answer nor
 * closes itself, as both are left to the callbacks.
 */
#include "app/utils/privacy/privacy_dialog.h"

#include "app/generated/l10n.h"
#include "app/utils/privacy/privacy_utils.h"
#include "common/ui/dialog/custom_dialog.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/link_text.h"
#include "common/ui/widget_style/widget_style.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

QString PrivacyDialog::bodyHtml(const QString& appTitle, const QColor& text, const QColor& link) {
    const auto s = S::current();
    const QString anchor =
        QStringLiteral("<a href=\"agreement\" style=\"color:%1; font-weight:bold; text-decoration:underline\">%2</a>")
            .arg(link.name(), PrivacyUtils::agreementTitle(appTitle).toHtmlEscaped());
    // The title goes in before the escaping, so markup characters in it are escaped along with the
    // sentence.
    const QString welcome = s->privacyWelcome().replace(QStringLiteral("%s"), appTitle).toHtmlEscaped();
    const QString second = s->privacyIntroStart().toHtmlEscaped() + s->privacyIntroThrough().toHtmlEscaped() +
                           anchor + s->privacyIntroEnd().toHtmlEscaped();
    const QString third = s->privacyMoreDetails().toHtmlEscaped() + anchor + s->privacyFullText().toHtmlEscaped();
    // One arg() call with all four values fills the places in a single pass; chained calls would
    // also replace a "%2" that happened to stand in an inserted text.
    return QStringLiteral("<div style=\"color:%1; white-space:pre-wrap\"><p>%2</p><p>%3</p><p>%4</p></div>")
        .arg(text.name(), welcome, second, third);
}

PrivacyDialog::PrivacyDialog(const QString& appTitle, Actions actions, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("privacyDialog"));
    auto* box = new KitPanel(PaletteColor::c_white, 10, this);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(box);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _title = new QLabel(S::current()->privacyDialogTitle());
    _title->setAlignment(Qt::AlignCenter);
    _title->setContentsMargins(20, 20, 20, 8);
    WidgetStyle::setTextStyle(_title, TextStyleName::f_b_17_black80);
    column->addWidget(_title);

    _bodyText = bodyHtml(appTitle, KitStyle::color(PaletteColor::c_black80), KitStyle::color(PaletteColor::c_blue1));
    // The links are the body's only stops for the keys, each ringed as it has them.
    _body = new LinkText;
    _body->setContentsMargins(20, 0, 20, 12);
    WidgetStyle::setTextStyle(_body, TextStyleName::f_14_black80);
    // Both anchors lead to the same page, so the activated address is ignored. Calling an empty
    // std::function would throw, hence the check.
    connect(_body, &LinkText::linkActivated, this, [onLink = actions.onLink](const QString&) {
        if (onLink) {
            onLink();
        }
    });
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("privacyBodyScroll"));
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidget(_body);
    // QScrollArea::setWidget() switches the body's background filling on, so it can only be
    // switched off after that call; otherwise the white box would be painted over.
    scroll->viewport()->setAutoFillBackground(false);
    _body->setAutoFillBackground(false);
    // The only stretch in the column: when the height is capped, the body gives way while title
    // and buttons keep their size.
    column->addWidget(scroll, 1);
    column->addWidget(CustomDialog::divider(false));

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(0);
    _disagree = CustomDialog::button(S::current()->disagree(), TextStyleName::f_17_black60, actions.onDisagree);
    _agree = CustomDialog::button(S::current()->agree(), TextStyleName::f_17_blue1, actions.onAgree);
    buttons->addWidget(_disagree, 1);
    buttons->addWidget(CustomDialog::divider(true));
    buttons->addWidget(_agree, 1);
    column->addLayout(buttons);
}

// Whichever of sizeHint() and showEvent() comes first fills the label; later calls find it filled
// and do nothing. It can be const because only the label changes, not the pointer to it.
void PrivacyDialog::_fillBody() const {
    if (_body->isEmpty()) {
        _body->setHtml(_bodyText);
    }
}

void PrivacyDialog::showEvent(QShowEvent* event) {
    _fillBody();
    QWidget::showEvent(event);
}

QSize PrivacyDialog::sizeHint() const {
    // heightForWidth() needs the text in place, or the dialog would be measured with an empty
    // body.
    _fillBody();
    // The whole text when there is room for it; the route caps the height and the body scrolls.
    const int bodyHeight = _body->heightForWidth(kWidth);
    // The 1 is the divider line. With a title of 50, a body of 400 and buttons of 48, the dialog
    // asks for 499.
    return {kWidth, _title->sizeHint().height() + bodyHeight + 1 + CustomDialog::kButtonHeight};
}
