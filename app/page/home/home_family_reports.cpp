#include "app/page/home/home_family_reports.h"

#include "app/core/controller/chat_controller.h"
#include "app/core/controller/family_controller.h"
#include "app/generated/l10n.h"
#include "app/page/dialogs/page_dialogs.h"
#include "common/ui/router/route_map_base.h"
#include "common/ui/toast/error_report.h"
#include "common/ui/toast/toast_utils.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/runtime/loading_indicator.h"

#include <QPointer>

#include <algorithm>

namespace {

// Asks the user about the invitations and hands the answers in; what failed is told.
QCoro::Task<void> homeAnswerInvitations(QPointer<FamilyController> families, QPointer<ChatController> chat,
                                        QList<FamilyResponseMemberInvitingMessage> invitations) {
    const std::optional<InvitationAnswers> answers = co_await PageDialogs::askInvitations(std::move(invitations));
    if (!answers || families.isNull()) {
        co_return;
    }
    const qsizetype agreed = std::count_if(answers->begin(), answers->end(), [](const auto& answer) { return answer.second; });
    const FamilyInvitationAnswers answered = co_await LoadingIndicator::during(families->processMyInvitingMessage(*answers));
    for (const Failure<FamilyError>& refused : answered.refused) {
        ErrorReport::show(refused);
    }
    // A ledger joined: its last messages and totals load now, not when its room first opens, and the
    // live stream asks for it from now on.
    if (agreed > answered.refused.size()) {
        if (!chat.isNull()) {
            logFailure(co_await chat->sync().loadRemote(true), QStringLiteral("the load after joining a ledger"));
        }
    }
}

}  // namespace

void followFamilyReports(FamilyController& families, ChatController* chat, QObject* context) {
    QObject::connect(&families, &FamilyController::backgroundFailed, context,
                     [](const Failure<FamilyError>& failure) { ErrorReport::show(failure); });
    QObject::connect(&families, &FamilyController::familyGone, context, [] {
        if (RouteMapBase* routes = RouteMapBase::instance()) {
            routes->backHome();
        }
    });
    // The server only refuses with its "wrong ledger" message (kFamilyGoneMessage) for a ledger that
    // is no longer the user's; its room closes and it leaves the list, and without a word the user
    // would not know why it vanished.
    QObject::connect(&families, &FamilyController::familyLost, context, [](qint64, const QString& familyName) {
        ToastUtils::waring(QString(S::current()->familyNoLongerMember()).replace(QStringLiteral("%s"), familyName));
    });
    QObject::connect(&families, &FamilyController::invitationsWaiting, context,
                     [controller = QPointer<FamilyController>(&families), chat = QPointer<ChatController>(chat)](
                         const QList<FamilyResponseMemberInvitingMessage>& invitations) {
                         startGuarded(homeAnswerInvitations(controller, chat, invitations),
                                      QStringLiteral("FamilyController.processMyInvitingMessage"));
                     });
}
