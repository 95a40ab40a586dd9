// The defaults of the chat's ports: what a desktop run on its own answers.

#include "app/core/controller/chat_ports.h"

#include "app/core/data_manager/chat_room_data_manager.h"
#include "common/utils/http/connectivity_watch.h"
#include "common/utils/logger/log.h"
#include "common/utils/logger/logged_failure.h"
#include "common/utils/user_profile/user_profile_base.h"

#include <QObject>

namespace {

// Puts an instance of the port's own class into each empty port, so whoever holds completed ports
// needs no null test before a call. The methods below are those classes' answers: server refreshes
// finish at once with Done, location, weather and charge parsing give an empty optional, and
// sign-in checks read the current profile on each call. The ledger lookups work from whatever
// rooms() gives at that moment.
template <typename Port>
void orDefault(std::shared_ptr<Port>& port) {
    if (!port) {
        port = std::make_shared<Port>();
    }
}

}  // namespace

// Callable only on an rvalue, because the ports are moved out into the result. Ports already set
// are kept: a caller that fills only user gets five defaults.
ChatPorts ChatPorts::completed() && {
    orDefault(user);
    orDefault(ledgers);
    orDefault(device);
    orDefault(stream);
    orDefault(common);
    orDefault(parser);
    return std::move(*this);
}

// ---- the signed-in user ----

ChatSignedInUser::~ChatSignedInUser() = default;

bool ChatSignedInUser::isLogined() const {
    const UserProfileBase* profile = UserProfileBase::current();
    // The null test must come first, as the later ones read through the pointer. A profile marked
    // as signed in with user id 0 still counts as signed out.
    return profile != nullptr && profile->getIsLogined() && profile->getUserId() > 0;
}

qint64 ChatSignedInUser::userId() const {
    return UserProfileBase::currentUserId();
}

bool ChatSignedInUser::isLocalDataExpired() const {
    // Without the user controller's sign-in time the local data counts as old: start-up waits for
    // the server.
    return true;
}

QCoro::Task<UserResult<>> ChatSignedInUser::loadUserProfile(bool) {
    co_return Done{};
}

// ---- the ledgers ----

ChatLedgers::~ChatLedgers() = default;

// True only for the user the rooms belong to: rooms of user 7 answer false for user 8.
bool ChatLedgers::isFamilyInited(qint64 userId) const {
    const auto rooms = this->rooms();
    return rooms != nullptr && rooms->userId() == userId;
}

QCoro::Task<FamilyResult<>> ChatLedgers::initFamilies(qint64 userId) {
    if (auto rooms = this->rooms()) {
        co_await rooms->init(userId);
    }
    // Also reached when there are no rooms, so Done alone does not mean isFamilyInited is now
    // true.
    co_return Done{};
}

QCoro::Task<FamilyResult<>> ChatLedgers::loadRemoteFamilies(bool) {
    co_return Done{};
}

QCoro::Task<FamilyResult<>> ChatLedgers::refreshFamilyDetail(qint64, int) {
    co_return Done{};
}

QCoro::Task<FamilyResult<>> ChatLedgers::refreshFamilyCategories(qint64, int) {
    co_return Done{};
}

QCoro::Task<FamilyResult<>> ChatLedgers::processInvitations() {
    co_return Done{};
}

void ChatLedgers::notifyFamilies() {}

QCoro::Task<std::shared_ptr<ChatRoom>> ChatLedgers::reloadFamilyDetail(qint64 familyId) {
    const auto rooms = this->rooms();
    // Answers from the rooms already held, without a fetch; null when there are none.
    co_return rooms != nullptr ? rooms->find(familyId) : nullptr;
}

QCoro::Task<FamilyResult<>> ChatLedgers::reloadFamilyCategories(qint64) {
    co_return Done{};
}

QCoro::Task<FamilyResult<FamilyInvitationAnswers>> ChatLedgers::handleInvitations() {
    co_return FamilyInvitationAnswers{};
}

void ChatLedgers::announceFailure(const Failure<FamilyError>& failure) {
    logFailure(FamilyResult<>::failure(failure), QStringLiteral("a ledger refresh"));
}

// Takes the result in, so a caller can start the task without reading an answer; an exception from
// the task still passes through.
QCoro::Task<void> ChatLedgers::announcedFailure(QCoro::Task<FamilyResult<>> task) {
    const FamilyResult<> result = co_await std::move(task);
    if (!result) {
        announceFailure(result.error());
    }
}

// ---- the device ----

ChatDevice::~ChatDevice() = default;

bool ChatDevice::setForeground(bool foreground) {
    // Compared before the field is overwritten, so a repeated call with the same value returns
    // false.
    const bool changed = _foreground != foreground;
    _foreground = foreground;
    return changed;
}

bool ChatDevice::isForeground() const {
    return _foreground;
}

QCoro::Task<QList<ConnectivityKind>> ChatDevice::checkConnectivity() {
    co_return co_await NetworkConnectivity::instance()->checkConnectivity();
}

void ChatDevice::watchConnectivity(std::function<void(const QList<ConnectivityKind>&)> onChange) {
    ConnectivityWatch* watch = ConnectivityWatch::instance();
    if (watch == nullptr) {
        Log::d(QStringLiteral("watchConnectivity: the platform reports no connectivity changes"));
        return;
    }
    // The watch is sender and context, so the connection lasts as long as the watch, not this
    // device; what onChange captures must stay valid that long. Each call adds another connection.
    QObject::connect(watch, &ConnectivityWatch::changed, watch, std::move(onChange));
}

QCoro::Task<std::optional<LocationResult>> ChatDevice::locate() {
    // With no location, the send queue's fillChargeLocation leaves the message unchanged.
    co_return std::nullopt;
}

void ChatDevice::stopLocation() {}

void ChatDevice::clearLocationPermissionMark() {}

// ---- shared data ----

ChatCommonData::~ChatCommonData() = default;

QCoro::Task<ChatSyncResult<>> ChatCommonData::autoLoadCommon(bool) {
    co_return Done{};
}

QCoro::Task<std::optional<CommonResponseWeather>> ChatCommonData::getWeather(double, double) {
    co_return std::nullopt;
}

// ---- the sentence parser ----

ChatChargeParser::~ChatChargeParser() = default;

std::optional<ChatMessageChargeItem> ChatChargeParser::parseCharge(const QString&, bool, const TextToChargeInputs&) {
    // No sentence parser on this build: nothing reads as a charge.
    return std::nullopt;
}
