/*
 * Sends mail either through a composer registered at run time or by turning the request into a
 * mailto: address for the desktop's mail program, and lets a widget open such an address on a
 * click. sendMail() asks composer() for the implementation, awaits its send() and turns a thrown
 * error into a result value. The desktop composer builds its address with mailtoUrl(), a clicked
 * widget builds one with a recipient only, and both escape the recipients through the same helper.
 */
#include "app/utils/mail/mail_util.h"

#include "app/generated/l10n.h"
#include "common/utils/logger/log.h"
#include "common/ui/router/url_util.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"

#include <QEvent>
#include <QMouseEvent>
#include <QWidget>

#include <stdexcept>

namespace {

QString escapedAddresses(const QStringList& addresses) {
    QStringList escaped;
    for (const QString& address : addresses) {
        // Only "@" is left unescaped. A comma inside an entry becomes %2C, so it cannot be taken
        // for the separator: "x,y" and " z " join to "x%2Cy,z".
        escaped.append(QString::fromLatin1(QUrl::toPercentEncoding(address.trimmed(), "@")));
    }
    return escaped.join(QLatin1Char(','));
}

QString escapedText(const QString& text) {
    return QString::fromLatin1(QUrl::toPercentEncoding(text));
}

class DesktopMailComposer : public MailComposer {
public:
    QCoro::Task<MailResponse> send(MailRequest request) override {
        if (!request.attachments.isEmpty()) {
            throw std::runtime_error("the desktop's mail program takes no attachments through a mailto: address");
        }
        const QUrl url = MailUtil::mailtoUrl(request);
        const std::shared_ptr<UrlLauncher> launcher = UrlUtil::launcher();
        if (!launcher || !launcher->canLaunch(url) || !launcher->launch(url, LaunchMode::externalApplication, {})) {
            throw std::runtime_error("no mail program took the mailto: address");
        }
        // The launcher answers only whether it took the address, so sent, saved and cancelled
        // cannot be told apart here.
        co_return MailResponse::unknown;
    }
};

// Opens the mail on a left click inside the watched widget.
class MailtoTap : public QObject {
public:
    MailtoTap(QString address, QWidget* watched) : QObject(watched), _address(std::move(address)) {
        watched->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseButtonRelease) {
            const auto* mouse = static_cast<QMouseEvent*>(event);
            const auto* widget = static_cast<QWidget*>(watched);
            // Qt sends the release to the widget that got the press, so this check lets a person
            // drag off the text to call the mail off. Returning true keeps the release from the
            // widget itself.
            if (mouse->button() == Qt::LeftButton && widget->rect().contains(mouse->position().toPoint())) {
                startGuarded(open(_address), QStringLiteral("MailUtil.wrapMailto"));
                return true;
            }
        }
        return QObject::eventFilter(watched, event);
    }

private:
    // Static and with its own copy of the address, so it can run on after the widget and this
    // filter are gone.
    static QCoro::Task<void> open(QString address) {
        const QString url = QStringLiteral("mailto:") + escapedAddresses({address});
        const bool opened = co_await UrlUtil::launch(url);
        Log::d(QStringLiteral("mailto: ") + address + QStringLiteral(" <- ") +
               (opened ? QStringLiteral("true") : QStringLiteral("false")));
    }

    QString _address;
};

}  // namespace

bool MailUtil::mailComplexSupported() {
#if defined(Q_OS_ANDROID) || defined(Q_OS_IOS)
    return true;
#else
    return false;
#endif
}

QString MailUtil::errorText(MailError error) {
    switch (error) {
    case MailError::composerFailed:
        return S::current()->mailComposerFailed();
    }
    return QString();
}

QCoro::Task<MailResult> MailUtil::sendMail(MailRequest request) {
    // Joined before the request is moved away, for the log line after the send.
    const QString recipients = request.recipients.join(QStringLiteral(", "));
    MailResponse response = MailResponse::cancelled;
    bool failed = false;
    try {
        // What send() throws surfaces at this co_await, so it has to stay inside the try. Only
        // errors derived from std::exception become composerFailed.
        response = co_await composer()->send(std::move(request));
    } catch (const std::exception& error) {
        Log::e(error);
        failed = true;
    }
    if (failed) {
        co_return MailResult::failure(MailError::composerFailed);
    }
    Log::d(recipients + QStringLiteral(" -> ") + enumName(response));
    co_return response;
}

QWidget* MailUtil::wrapMailto(QWidget* text, const QString& address) {
    if (text == nullptr || address.isEmpty()) {
        return text;
    }
    text->setCursor(Qt::PointingHandCursor);
    new MailtoTap(address, text);  // a child of the text: lives as long as it
    return text;
}

QUrl MailUtil::mailtoUrl(const MailRequest& request) {
    QStringList fields;
    // Empty values add no field, so a mail with only the subject "A & B" ends in
    // "?subject=A%20%26%20B", and one with recipients only gets no "?" at all.
    const auto add = [&fields](const char* name, const QString& value) {
        if (!value.isEmpty()) {
            fields.append(QString::fromLatin1(name) + QLatin1Char('=') + value);
        }
    };
    add("cc", escapedAddresses(request.ccRecipients));
    add("bcc", escapedAddresses(request.bccRecipients));
    add("subject", escapedText(request.subject));
    add("body", escapedText(request.body));
    QString text = QStringLiteral("mailto:") + escapedAddresses(request.recipients);
    if (!fields.isEmpty()) {
        text += QLatin1Char('?') + fields.join(QLatin1Char('&'));
    }
    // All parts are ASCII by now, so toLatin1() loses nothing. fromEncoded() takes the percent
    // escapes as they stand instead of escaping them a second time.
    return QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
}

std::shared_ptr<MailComposer> MailUtil::composer() {
    // Looked up on every call, so a composer registered later takes over from the desktop's.
    if (auto registered = ServiceRegistry::instance().findShared<MailComposer>()) {
        return registered;
    }
    static const std::shared_ptr<MailComposer> desktop = std::make_shared<DesktopMailComposer>();
    return desktop;
}
