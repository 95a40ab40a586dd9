/*
 * Stands in for the application around the chat when no other implementation is registered. Many
 * calls do nothing or give an empty answer, and their coroutines finish without suspending, so a
 * caller can await them as usual. The user and ledger answers come from the current profile and
 * the registered room manager, looked up anew on each call because either may be absent. The
 * foreground flag is the one piece of state kept here; connectivity comes from the platform.
 */
#include "app/core/controller/chat_neighbours.h"

#include "app/core/data_manager/chat_room_data_manager.h"
#include "common/utils/logger/log.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <QNetworkInformation>
#include <QObject>

ChatNeighbours::~ChatNeighbours() = default;

ChatNeighbours& ChatNeighbours::instance() {
    static ChatNeighbours fallback;
    // The registry is asked on every call, so an implementation registered later takes over from
    // the fallback.
    return ServiceRegistry::instance().findOr<ChatNeighbours>(fallback);
}

bool ChatNeighbours::isLogined() const {
    const UserProfileBase* profile = UserProfileBase::current();
    return profile != nullptr && profile->getIsLogined() && profile->getUserId() > 0;
}

qint64 ChatNeighbours::userId() const {
    return UserProfileBase::currentUserId();
}

bool ChatNeighbours::isLocalDataExpired() const {
    // Without the user controller's sign-in time the local data counts as old: start-up waits for
    // the server.
    return true;
}

QCoro::Task<void> ChatNeighbours::loadUserProfile(bool) {
    co_return;
}

bool ChatNeighbours::isFamilyInited(qint64 userId) const {
    const auto* rooms = ServiceRegistry::instance().find<ChatRoomDataManager>();
    // Rooms held for another user count as not loaded, so a change of account does not pass for a
    // finished start.
    return rooms != nullptr && rooms->userId() == userId;
}

QCoro::Task<void> ChatNeighbours::initFamilies(qint64 userId) {
    // Shared ownership keeps the room manager alive while the coroutine is suspended in init; a
    // plain pointer could dangle by then.
    if (auto rooms = ServiceRegistry::instance().findShared<ChatRoomDataManager>()) {
        co_await rooms->init(userId);
    }
}

QCoro::Task<void> ChatNeighbours::loadRemoteFamilies(bool) {
    co_return;
}

void ChatNeighbours::refreshFamilyDetail(qint64, int) {}

void ChatNeighbours::refreshFamilyCategories(qint64, int) {}

void ChatNeighbours::processInvitations() {}

void ChatNeighbours::notifyFamilies() {}

QCoro::Task<std::shared_ptr<ChatRoom>> ChatNeighbours::reloadFamilyDetail(qint64 familyId) {
    const auto* rooms = ServiceRegistry::instance().find<ChatRoomDataManager>();
    co_return rooms != nullptr ? rooms->findChatRoom(familyId) : nullptr;
}

void ChatNeighbours::reloadFamilyCategories(qint64) {}

QCoro::Task<bool> ChatNeighbours::handleInvitations() {
    co_return false;
}

void ChatNeighbours::streamTick() {}

QCoro::Task<void> ChatNeighbours::connectStream(std::function<void(const QString&, const QString&)>,
                                                std::function<QList<FamilyMessageRequest>()>) {
    co_return;
}

void ChatNeighbours::disconnectStream() {}

void ChatNeighbours::pingStream(bool) {}

QCoro::Task<void> ChatNeighbours::autoLoadCommon(bool) {
    co_return;
}

QCoro::Task<std::optional<CommonResponseWeather>> ChatNeighbours::getWeather(double, double) {
    co_return std::nullopt;
}

QCoro::Task<std::optional<LocationResult>> ChatNeighbours::locate() {
    co_return std::nullopt;
}

void ChatNeighbours::stopLocation() {}

void ChatNeighbours::clearLocationPermissionMark() {}

bool ChatNeighbours::setForeground(bool foreground) {
    // Compared before the store overwrites the old value. The flag starts true, so a first call
    // with true returns false, and a following call with false returns true.
    const bool changed = _foreground != foreground;
    _foreground = foreground;
    return changed;
}

bool ChatNeighbours::isForeground() const {
    return _foreground;
}

QCoro::Task<QList<ConnectivityKind>> ChatNeighbours::checkConnectivity() {
    co_return co_await NetworkConnectivity::instance()->checkConnectivity();
}

void ChatNeighbours::watchConnectivity(std::function<void(const QList<ConnectivityKind>&)> onChange) {
    // The backend has to be loaded first, since instance() is null until then. On this early
    // return onChange is never called.
    if (!QNetworkInformation::loadDefaultBackend() || QNetworkInformation::instance() == nullptr) {
        Log::d(QStringLiteral("watchConnectivity: the platform reports no connectivity changes"));
        return;
    }
    QNetworkInformation* information = QNetworkInformation::instance();
    // The connection lasts as long as the QNetworkInformation object and no handle is returned, so
    // whatever onChange captures must stay valid that long. Each further call adds another
    // connection.
    QObject::connect(information, &QNetworkInformation::reachabilityChanged, information,
                     [onChange = std::move(onChange)](QNetworkInformation::Reachability reachability) {
                         // Only Disconnected counts as offline: Local, Site and Unknown are all
                         // passed on as a list holding the single kind other.
                         const bool online = reachability != QNetworkInformation::Reachability::Disconnected;
                         onChange({online ? ConnectivityKind::other : ConnectivityKind::none});
                     });
}

std::optional<ChatMessageChargeItem> ChatNeighbours::parseCharge(const QString&, bool, const TextToChargeInputs&) {
    // No sentence parser on this build: nothing reads as a charge.
    return std::nullopt;
}
