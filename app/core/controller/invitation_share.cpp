/*
 * Builds the texts and the link of a ledger invitation and converts a finished request into the
 * form the share targets take. The texts come from the current language's catalogue, with their
 * places filled by one shared helper.
 */
#include "app/core/controller/invitation_share.h"

#include "app/generated/l10n.h"
#include "common/utils/config/app_env.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"

#include <QUrl>

namespace {

// The catalogue's "%s" places filled in order; the values are taken as they are.
QString invitationShareFill(QString text, std::initializer_list<QString> values) {
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0) {
            // Surplus values are dropped; surplus places stay in the text as "%s".
            break;
        }
        text.replace(at, 2, value);
        // The search goes on behind the inserted value. With "%s invites you to %s", the nickname
        // "A%sB" moves it to 4, so the family name fills the second place and not the nickname's
        // own "%s".
        from = at + value.size();
    }
    return text;
}

}  // namespace

QString InvitationShare::inviteTitle() {
    return invitationShareFill(S::current()->familyInviteShareTitle(), {LocaleMessages::get(LocaleKey::appTitle())});
}

QString InvitationShare::inviteDescription(const QString& nickName, const QString& familyName) {
    return invitationShareFill(S::current()->familyInviteShareDescription(), {nickName, familyName});
}

QString InvitationShare::invitedPhoneText(const QString& phone) {
    return invitationShareFill(S::current()->familyInvitedPhone(), {phone});
}

SocialShareWebpage InvitationShare::webpageOf(const InvitationShareRequest& request) {
    SocialShareWebpage webpage;
    webpage.data = request.url;
    webpage.title = request.title;
    webpage.description = request.description;
    if (!request.thumbnail.isEmpty()) {
        webpage.thumbnail = request.thumbnail;
    }
    return webpage;
}

// Encoding keeps the code whole inside the query: "a&b" travels as "a%26b" and does not start a
// second parameter.
QString InvitationShare::getInviteAddFamilyUrl(const QString& inviteCode) {
    // The web page is a hash route under the pages' base: "<base>/#/inviteAddFamily?inviteCode=...".
    return AppEnv::instance().expandHomeUrl(QStringLiteral("/inviteAddFamily?inviteCode=") +
                                            QString::fromLatin1(QUrl::toPercentEncoding(inviteCode)));
}
