#pragma once

#include "app/core/model/chat/chat_member.h"
#include "app/core/model/chat/chat_message_charge_item.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/network_api/chat/family_message_request.h"
#include "app/core/network_api/common/common_response_weather.h"
#include "app/core/network_api/common/api_call.h"
#include "app/core/network_api/common/location_result.h"
#include "common/utils/http/network_connectivity.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

class ChatRoom;

// What a sentence is parsed against when it is turned into a charge: the ledger's category tree and
// members, today's date and the ledger's recent projects and shops.
struct TextToChargeInputs {
    std::optional<ChargeResponseCategoryList> categories;
    QList<ChatMember> members;
    QDate today;
    QStringList projects;
    QStringList shops;
};

// What the chat controller asks of the parts of the application around it: the signed-in user, the
// ledger list, the event stream, icons and weather, the device's position, the foreground state and
// the sentence parser. The application shell registers the implementation that forwards to its
// controllers; this default answers for a desktop run on its own: the signed-in user from the
// registered profile, the ledger rooms opened from the user's cache, no event stream, no position,
// no weather and no parser. Tests replace it with ScopedService<ChatNeighbours>.
class ChatNeighbours {
public:
    virtual ~ChatNeighbours();

    // ---- the signed-in user ----
    virtual bool isLogined() const;
    virtual qint64 userId() const;
    // True when the user did not sign in during this run, or signed in seven days ago or more: the
    // start then waits for the server.
    virtual bool isLocalDataExpired() const;
    // Refreshes the user's profile without an error toast.
    virtual QCoro::Task<void> loadUserProfile(bool forced);

    // ---- the ledgers ----
    // Whether the ledger list of `userId` is loaded (its rooms are open).
    virtual bool isFamilyInited(qint64 userId) const;
    // Opens the user's room boxes and reads the cached ledger list.
    virtual QCoro::Task<void> initFamilies(qint64 userId);
    // The ledger list from the server (no error toast, no overlay).
    virtual QCoro::Task<void> loadRemoteFamilies(bool forced);
    // Started without waiting: the ledger's detail or category tree when older than the minutes.
    virtual void refreshFamilyDetail(qint64 familyId, int timeOutMinutes);
    virtual void refreshFamilyCategories(qint64 familyId, int timeOutMinutes);
    // Started without waiting: the invitations waiting for the user.
    virtual void processInvitations();
    // The ledger list's screens rebuild.
    virtual void notifyFamilies();
    // The ledger's detail fetched now; its room, none when the ledger is gone.
    virtual QCoro::Task<std::shared_ptr<ChatRoom>> reloadFamilyDetail(qint64 familyId);
    // Started without waiting: the ledger's category tree, fetched now.
    virtual void reloadFamilyCategories(qint64 familyId);
    // Shows the invitations waiting for the user; whether any were handled.
    virtual QCoro::Task<bool> handleInvitations();

    // ---- the event stream ----
    // The 500 ms tick of the stream's supervisor.
    virtual void streamTick();
    // Connects the stream (or pings it when connected) for the ledgers `ledgers` gives at each
    // connect; its events reach `onEvent` by name and data.
    virtual QCoro::Task<void> connectStream(std::function<void(const QString& event, const QString& data)> onEvent,
                                            std::function<QList<FamilyMessageRequest>()> ledgers);
    virtual void disconnectStream();
    // Started without waiting: a presence ping; `disconnect` reports the user offline.
    virtual void pingStream(bool disconnect);

    // ---- icons, exchange rates and weather ----
    virtual QCoro::Task<void> autoLoadCommon(bool forced);
    virtual QCoro::Task<std::optional<CommonResponseWeather>> getWeather(double latitude, double longitude);

    // ---- the device's position ----
    // The position now; none where the platform has no location service (the desktop).
    virtual QCoro::Task<std::optional<LocationResult>> locate();
    virtual void stopLocation();
    // Lets the next location request ask for permission again.
    virtual void clearLocationPermissionMark();

    // ---- the application ----
    // Records whether the application is in the foreground; whether that changed.
    virtual bool setForeground(bool foreground);
    virtual bool isForeground() const;
    // The platform's connection kinds now, and their changes.
    virtual QCoro::Task<QList<ConnectivityKind>> checkConnectivity();
    virtual void watchConnectivity(std::function<void(const QList<ConnectivityKind>&)> onChange);

    // ---- the charge entry ----
    // A sentence ("早餐 15") as a charge; none when it does not read as one.
    virtual std::optional<ChatMessageChargeItem> parseCharge(const QString& text, bool checkFormat,
                                                             const TextToChargeInputs& inputs);

    // The registered implementation, else the default.
    static ChatNeighbours& instance();

private:
    bool _foreground = true;
};
