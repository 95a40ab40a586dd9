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
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// One invitation dialog at a time. A list announced while one is open (an invitation pushed while the
// user reads the ones found at start) waits for it: a second dialog on top would answer the first
// one's invitations too, and the first, answered behind it, would then be refused by the server.
// The list held is announced again once the open one is answered, so only what is still unanswered
// is asked. Kept for the process, not the home page: a trip home makes a new one.
struct HomeInvitationAsk {
    bool open = false;
    QPointer<FamilyController> heldFrom;
    QList<FamilyResponseMemberInvitingMessage> held;
};

HomeInvitationAsk& homeInvitationAsk() {
    static HomeInvitationAsk ask;
    return ask;
}

// Ends the open ask, however its task ends, and hands on what came meanwhile.
struct HomeInvitationAskEnd {
    HomeInvitationAskEnd() = default;
    HomeInvitationAskEnd(const HomeInvitationAskEnd&) = delete;
    HomeInvitationAskEnd& operator=(const HomeInvitationAskEnd&) = delete;
    ~HomeInvitationAskEnd() {
        HomeInvitationAsk& ask = homeInvitationAsk();
        ask.open = false;
        const QPointer<FamilyController> from = std::exchange(ask.heldFrom, nullptr);
        QList<FamilyResponseMemberInvitingMessage> held = std::exchange(ask.held, {});
        if (!from.isNull() && !held.isEmpty()) {
            QMetaObject::invokeMethod(
                from.data(), [from, held = std::move(held)] { from->announceInvitations(held); }, Qt::QueuedConnection);
        }
    }
};

// Asks the user about the invitations and hands the answers in; what failed is told.
QCoro::Task<void> homeAnswerInvitations(QPointer<FamilyController> families, QPointer<ChatController> chat,
                                        QList<FamilyResponseMemberInvitingMessage> invitations) {
    const HomeInvitationAskEnd askEnd;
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
    // A ledger that stops being the user's closes and leaves the list; without a word the user would
    // not know why it vanished. Ledgers lost together (one list no longer names several) are told in
    // one toast, a line each: a toast takes the place of the one before it. Told from the
    // controller's queue: the trip home that follows a loss makes a new home page and lets go of
    // this one.
    auto lostLines = std::make_shared<QStringList>();
    QObject::connect(&families, &FamilyController::familyLost, context,
                     [&families, lostLines](qint64, const QString& familyName) {
                         lostLines->append(QString(S::current()->familyNoLongerMember())
                                               .replace(QStringLiteral("%s"), familyName));
                         if (lostLines->size() > 1) {
                             return;
                         }
                         QMetaObject::invokeMethod(
                             &families,
                             [lostLines] {
                                 ToastUtils::waring(lostLines->join(QLatin1Char('\n')));
                                 lostLines->clear();
                             },
                             Qt::QueuedConnection);
                     });
    QObject::connect(&families, &FamilyController::invitationsWaiting, context,
                     [controller = QPointer<FamilyController>(&families), chat = QPointer<ChatController>(chat)](
                         const QList<FamilyResponseMemberInvitingMessage>& invitations) {
                         HomeInvitationAsk& ask = homeInvitationAsk();
                         if (ask.open) {
                             ask.heldFrom = controller;
                             ask.held = invitations;
                             return;
                         }
                         ask.open = true;
                         startGuarded(homeAnswerInvitations(controller, chat, invitations),
                                      QStringLiteral("FamilyController.processMyInvitingMessage"));
                     });
    // Ledgers lost while no home screen listened (found by the first list of a start).
    families.tellUntoldLosses();
}
