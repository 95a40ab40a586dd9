#include "app/core/controller/invitation_share.h"

#include "app/generated/l10n.h"
#include "common/ui/dialog/message_dialog_util.h"
#include "common/ui/social_share/social_share_util.h"
#include "common/utils/config/app_env.h"
#include "common/utils/locale/kit_texts.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/logger/log.h"
#include "common/utils/platform_import/platform_util.h"
#include "common/utils/runtime/service_registry.h"

#include <QUrl>

#include <memory>

namespace {

// The catalogue's "%s" places filled in order; the values are taken as they are.
QString invitationShareFill(QString text, std::initializer_list<QString> values) {
    qsizetype from = 0;
    for (const QString& value : values) {
        const qsizetype at = text.indexOf(QStringLiteral("%s"), from);
        if (at < 0) {
            break;
        }
        text.replace(at, 2, value);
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

InvitationShare& InvitationShare::current() {
    static DefaultInvitationShare fallback;
    return ServiceRegistry::instance().findOr<InvitationShare>(fallback);
}

QString InvitationShare::getInviteAddFamilyUrl(const QString& inviteCode) {
    // The web page is a hash route under the pages' base: "<base>/#/inviteAddFamily?inviteCode=...".
    return AppEnv::instance().expandHomeUrl(QStringLiteral("/inviteAddFamily?inviteCode=") +
                                            QString::fromLatin1(QUrl::toPercentEncoding(inviteCode)));
}

QCoro::Task<std::optional<QString>> DefaultInvitationShare::showInviteRole(QString familyName, QString memberName) {
    Q_UNUSED(familyName);
    Q_UNUSED(memberName);
    Log::w(QStringLiteral("showInviteRole: no phone-invitation sheet is registered"));
    co_return std::nullopt;
}

QCoro::Task<InvitationShareResult> DefaultInvitationShare::showInviteRoleToPlatfromDialog(
    InvitationShareRequest request) {
    if (!PlatformUtil::isNativeMobile()) {
        if (!SocialShareUtil::copyLink(request.url)) {
            co_return InvitationShareResult::failure(InvitationShareError::notCopied);
        }
        co_return Done{};
    }
    const QList<ShareMethodEnum> methods{ShareMethodEnum::wechat, ShareMethodEnum::qq, ShareMethodEnum::copyLink};
    QList<ShareActionItem> rows = SocialShareUtil::makeActionList(methods);
    const auto chosen = co_await SocialShareUtil::showShareMomentDialog(std::move(rows));
    if (!chosen || !chosen->value) {
        co_return InvitationShareResult::failure(InvitationShareError::notChosen);
    }
    co_await SocialShareUtil::shareWebpage(webpageOf(request), chosen->value->action);
    co_return Done{};
}

QCoro::Task<void> DefaultInvitationShare::showSendInvitationDialog() {
    co_await MessageDialogUtil::showSuccessDialog(S::current()->familyInvitationSent());
}
