#pragma once

#include "common/utils/convert/enum_lookup.h"
#include "common/utils/runtime/expected.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <memory>

class QWidget;

// A mail as the system's mail composer takes it.
struct MailRequest {
    QString subject{};
    QStringList recipients{};
    QStringList ccRecipients{};
    QStringList bccRecipients{};
    QString body{};
    bool isHTML = false;
    QStringList attachments{};  // file paths
};

// How the composer ended: `unknown` when the mail went to a program that reports nothing back
// (the desktop's mail program).
enum class MailResponse { sent, saved, cancelled, unknown };
QB_ENUM_NAMES(MailResponse, sent, saved, cancelled, unknown)

// Why no composer took the mail.
enum class MailError { composerFailed };
QB_ENUM_NAMES(MailError, composerFailed)

using MailResult = Expected<MailResponse, MailError>;

// The system's mail composer: the one registered in the ServiceRegistry, else the desktop's, which
// hands the mail to the mail program as a mailto: address through the URL launcher. A mailto:
// address carries no attachments, so the desktop's refuses a request with any.
class MailComposer {
public:
    virtual ~MailComposer() = default;
    // Throws when no composer can take the request.
    virtual QCoro::Task<MailResponse> send(MailRequest request) = 0;
};

class MailUtil {
public:
    // Whether mail with attachments can be composed here: only on Android and iOS.
    static bool mailComplexSupported();
    // Composes the mail and answers how it ended, or `composerFailed` when no composer took it
    // (logged; the screen that asked tells the user with errorText()).
    static QCoro::Task<MailResult> sendMail(MailRequest request);
    // What a person is told about the failure.
    static QString errorText(MailError error);
    // Makes `text` open a mail to `address` when tapped (through the URL launcher); `text` itself
    // comes back, unchanged for an empty address.
    static QWidget* wrapMailto(QWidget* text, const QString& address);

    // "mailto:" with the recipients, then the copies, the subject and the body as query fields;
    // every part is escaped, so an address cannot add fields of its own.
    static QUrl mailtoUrl(const MailRequest& request);
    // The registered composer, else the desktop's.
    static std::shared_ptr<MailComposer> composer();
};
