#pragma once

#include "app/core/controller/common_controller.h"
#include "app/core/controller/family_categories_source.h"
#include "app/core/controller/family_results.h"
#include "app/core/controller/invitation_answers.h"
#include "app/core/controller/invitation_share.h"
#include "app/core/network_api/charge/charge_overview_response_statistics.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/charge_response_category_list.h"
#include "app/core/network_api/common/api_call.h"
#include "app/core/network_api/family/family_api.h"
#include "app/core/network_api/family/family_member_enums.h"
#include "app/core/network_api/family/family_response_detail.h"
#include "app/core/network_api/family/family_response_member.h"
#include "app/core/network_api/family/family_response_member_inviting_message.h"
#include "app/core/room/room_directory.h"
#include "common/utils/convert/enum_lookup.h"
#include "common/utils/http/failure.h"
#include "common/utils/media/selected_file.h"
#include "common/utils/runtime/expected.h"
#include "common/utils/runtime/lifetime.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include "common/utils/runtime/rx.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>

class ChatRoom;

// How an invitation went: to a phone number in the application, or (when the server refuses the
// number and asks for it) as a link the screen shares; the screen tells the refusal and why no link
// went out.
struct FamilyInvitation {
    std::optional<QString> invitedPhone;               // invited in the application
    std::optional<ApiResponseBase> linkInstead;        // the server's refusal, after which a link is offered
    std::optional<InvitationShareRequest> link;        // the link to share instead
    std::optional<Failure<FamilyError>> linkFailed;    // why the link did not go out
    // Whether an invitation or a link went out.
    bool sent() const { return invitedPhone.has_value() || (linkInstead.has_value() && !linkFailed.has_value()); }
};

// Why the chat background did not change: the ledger's reason and, for a picture that did not
// upload (`requestFailed`), the upload's own failure, which has its own words.
class ChatBackgroundFailure : public Failure<FamilyError> {
public:
    ChatBackgroundFailure(FamilyError reason) : Failure(reason) {}
    explicit ChatBackgroundFailure(UploadFailure upload) : Failure(FamilyError::requestFailed), _upload(std::move(upload)) {}
    const std::optional<UploadFailure>& upload() const { return _upload; }

private:
    std::optional<UploadFailure> _upload;
};
using ChatBackgroundResult = Expected<Done, ChatBackgroundFailure>;

class ChargeCategoryApi;
class ChargeOverviewApi;
class ChatRoomCloser;
class ChatRoomDataManager;
class UserController;

// What the family controller works with, handed in by whoever makes it (start-up, or a test with its
// fakes). The rooms are required; an API left empty is the real one; without a closer a gone ledger's
// room is left to its owner, without the common controller no picture uploads, and without the user
// controller no invitation link is made.
struct FamilyServices {
    std::shared_ptr<ChatRoomDataManager> rooms;
    std::shared_ptr<const FamilyApi> api;
    std::shared_ptr<const ChargeCategoryApi> categoryApi;
    std::shared_ptr<const ChargeOverviewApi> overviewApi;
    std::shared_ptr<ChatRoomCloser> closer;
    CommonController* common = nullptr;
    UserController* users = nullptr;
};

// The signed-in user's ledgers as application state: the ledger list, each ledger's detail and
// category tree, each loaded within its own freshness window and kept as rooms in the room data
// manager, and every ledger and member operation of the settings, sharing and joining screens with
// the reload it needs. Server calls go through FamilyApi; an operation answers its failure (with the
// call) and shows nothing. A reload the controller starts after an operation, or on the chat's
// behalf, that nobody awaits is announced with `backgroundFailed` for the home screen to tell.
//
// Views observe `familiesChanged` (every ledger) and `familyChanged` (one ledger's category tree).
// Made at start-up, which hands it to the screens and to the category controller, which reloads
// through it as its FamilyCategoriesSource.
class FamilyController : public QObject, public FamilyCategoriesSource {
    Q_OBJECT
public:
    // The invitation call's code for a phone number that cannot be invited in the application.
    static inline const QString kInviteByLinkCode = QStringLiteral("22222");
    static constexpr qint64 kFamiliesFreshMinutes = 360;
    static constexpr int kDetailFreshMinutes = 6;
    static constexpr int kCategoriesFreshMinutes = 60;

    explicit FamilyController(FamilyServices services, QObject* parent = nullptr);
    ~FamilyController() override;

    // ---- queries ----
    QList<std::shared_ptr<ChatRoom>> families() const;
    int familyCount() const;
    // The room at `index` of the list (the index must be valid).
    std::shared_ptr<ChatRoom> operator[](int index) const;
    std::shared_ptr<ChatRoom> activeFamily() const;
    // The ledger whose room is open (beside the list on a wide window), kept across restarts.
    std::optional<qint64> activeFamilyId() const;
    void setActiveFamilyId(std::optional<qint64> familyId);
    // True while some ledger has unread messages.
    Rx<bool>& newMessageFlag() const;
    // The ledgers' rooms by id (the room data manager's; an empty directory while none is registered).
    const RoomDirectory& roomDirectory() const;
    std::optional<FamilyResponseMember> findFamilyMember(qint64 familyId, std::optional<qint64> memId) const;
    std::optional<FamilyResponseMember> findMember(std::optional<qint64> memId) const;
    // The ledgers the signed-in user administers.
    int createFamilyCount() const;
    // The big categories of the ledger's cached tree for expense or income; empty when unknown.
    QList<ChargeResponseCategoryItem> getFamilyExpendList(qint64 familyId) const;
    QList<ChargeResponseCategoryItem> getFamilyIncomeList(qint64 familyId) const;
    QList<ChargeResponseCategoryItem> getFamilyChargeKindCategories(qint64 familyId, ChargeKind kind) const;
    // Bound to `userId`, with that user's boxes open in the data manager.
    bool isInited(qint64 userId) const;
    // Every view of the ledgers rebuilds (a page that changed what they show asks for it).
    void notifyListeners();

    qint64 userId() const { return _userId; }
    bool isLoading() const { return _loading; }
    bool isLoaded() const { return _loaded; }
    const QDateTime& lastLoadTime() const { return _lastLoadTime; }

    // ---- lifecycle and loading ----
    // Binds the controller to the user and opens the user's rooms; `storeUnreadable` when the stored
    // ledgers could not be read (logged too, never thrown).
    QCoro::Task<FamilyResult<>> init(qint64 userId);
    // Part of signing out: writes the rooms' caches and forgets that the list was loaded.
    void logout();
    // The ledger list: the number of ledgers. A load while one runs returns at once; a load that is
    // not forced runs only when none succeeded yet, or the last success is more than 360 whole
    // minutes old. A failed load (`requestFailed`, with the call) changes nothing; whether it is told
    // is the caller's choice (start-up stays silent, the screens tell it).
    QCoro::Task<FamilyResult<int>> loadRemoteFamilies(bool forced, std::optional<bool> showLoading = std::nullopt);
    // One ledger's detail, fetched when forced, when the ledger has no room or when the stored one is
    // more than `timeOutMinutes` whole minutes old: the ledger's room. A ledger the server no longer
    // knows for the user reloads the list, closes its room, announces `familyGone` and answers
    // `notFound` with the call; any other failed fetch (`requestFailed`) leaves the room as it is.
    QCoro::Task<FamilyResult<std::shared_ptr<ChatRoom>>> updateFamilyDetailAsync(
        qint64 familyId, bool forced = true, int timeOutMinutes = kDetailFreshMinutes);
    // One ledger's category tree, fetched when forced, when never loaded or when the last request is
    // more than `timeOutMinutes` whole minutes old; otherwise the cached tree (none when the ledger has
    // no room or no tree). A failed fetch (`requestFailed`) keeps the cached tree in the room.
    QCoro::Task<FamilyResult<std::optional<ChargeResponseCategoryList>>> getFamilyCategories(
        qint64 familyId, std::shared_ptr<ChatRoom> chatRoom = nullptr, bool forced = false,
        int timeOutMinutes = kCategoriesFreshMinutes);
    // The ledger's cached category tree; none when it has no room or no tree.
    std::optional<ChargeResponseCategoryList> cachedCategories(qint64 familyId) const;
    // The same for the category controller's reload after a change, which nobody awaits: the tree's
    // root items (the cached ones after a failed fetch, which is announced).
    QCoro::Task<std::optional<ImmutableList<ChargeResponseCategoryItem>>> getFamilyCategories(qint64 familyId,
                                                                                             bool forced) override;
    // Tells the home screen of a failure nobody awaits (a reload after an operation, or one the chat
    // started on its own).
    void announceFailure(const Failure<FamilyError>& failure) { Q_EMIT backgroundFailed(failure); }
    // Tells `familyLost` for the ledgers lost while nobody listened (found by the first list of a
    // start, before the home screen); the home screen asks once it follows the signal.
    void tellUntoldLosses();

    // ---- ledger operations ----
    // The new ledger (its id), or the failed call; the list is reloaded after a success.
    QCoro::Task<FamilyResult<FamilyResponseCreate>> createFamily(
        QString currency, QString familyName, QString name, int timeZone, std::optional<qint64> atId = std::nullopt,
        std::optional<QList<qint64>> categoryIds = std::nullopt);
    QCoro::Task<FamilyResult<>> updateFamily(std::optional<QString> animation, std::optional<QString> coverImage,
                                             qint64 familyId, std::optional<QString> familyName);
    QCoro::Task<FamilyResult<>> updateFamilyCover(std::optional<QString> animation,
                                                  std::optional<QString> coverImage, qint64 familyId);
    struct FamilyOptions {
        std::optional<QString> currency;
        std::optional<bool> optionForbidEditOthersChargeItem;
        std::optional<bool> optionForbidMemberEditSetting;
        std::optional<bool> optionOnlyCreatorInvite;
        bool showLoading = false;
        std::optional<StatisticsRangeType> statisticsRangeType;
        std::optional<int> timeZone;
    };
    QCoro::Task<FamilyResult<>> updateFamilyOption(qint64 familyId, FamilyOptions options);
    // The statistics ranges a ledger may have, in the order they are offered.
    static const QList<StatisticsRangeType>& statisticsRanges();
    // Saves the range the user chose; `notChosen` when it is the ledger's range already.
    QCoro::Task<FamilyResult<>> changeStatisticsRangeType(qint64 familyId, StatisticsRangeType range);
    // A ledger's currency may change only while nothing is booked in it (`currencyLocked`); the
    // all-time totals are asked for when the cached ones show nothing (`statisticsUnavailable`).
    QCoro::Task<FamilyResult<>> canChangeCurrencyType(qint64 familyId);
    QCoro::Task<FamilyResult<>> familySort(QList<qint64> familyIds);
    QCoro::Task<FamilyResult<>> deleteFamily(qint64 familyId, QString phone, QString verifyCode);
    QCoro::Task<FamilyResult<>> transferFamily(qint64 familyId, qint64 newAdminMemberId, QString phone,
                                               QString verifyCode);
    QCoro::Task<FamilyResult<>> familyMemberLeave(qint64 familyId);
    // Leaves the ledger; its room goes when the server agreed.
    QCoro::Task<FamilyResult<>> unfollowFamily(qint64 familyId);
    // Deleting or handing over a ledger the user administers: refused, sending nothing, without the
    // ledger's detail (`notFound`), for a user who does not administer it (`notPermitted`) or for an
    // invalid phone number; on success its chat room is closed (the screen goes home).
    QCoro::Task<FamilyResult<>> deleteOwnFamily(qint64 familyId, QString phone, QString code);
    QCoro::Task<FamilyResult<>> transferOwnFamily(qint64 familyId, QString phone, QString code,
                                                  qint64 newAdminMemberId);
    QCoro::Task<FamilyResult<>> familyMemberDisbind(qint64 familyId, qint64 memId);

    // ---- member operations ----
    QCoro::Task<FamilyResult<>> memberAdd(qint64 familyId, QString name, FamilyMemberType type, QString birthday,
                                          std::optional<SelectedFile> icon = std::nullopt);
    QCoro::Task<FamilyResult<>> memberUpdate(qint64 familyId, qint64 memId, QString name, FamilyMemberType type,
                                             QString birthday, std::optional<SelectedFile> icon = std::nullopt);
    QCoro::Task<FamilyResult<>> memberDelete(qint64 familyId, qint64 memId, QString validateCode);
    QCoro::Task<FamilyResult<>> memberDeleteMany(QList<qint64> memIds);
    QCoro::Task<FamilyResult<>> memberInvite(qint64 master, std::optional<qint64> target, QString phone,
                                             std::optional<QString> inviteMsg);
    QCoro::Task<FamilyResult<>> memberApply(QString familyCreatorPhone, QString validateCode, QString familyName,
                                            std::optional<QString> memberName);
    // The members the server lists for joining, none when its answer lists none; or the failed call.
    QCoro::Task<FamilyResult<FamilyResponseJoinMemberList>> getJoinFamilyMemList(QString familyCreatorPhone,
                                                                                 QString validateCode,
                                                                                 QString familyName);
    QCoro::Task<FamilyResult<ImmutableList<FamilyResponseMemberInvitedRecord>>> familyInvitedRecord(qint64 familyId);
    QCoro::Task<FamilyResult<FamilyResponseSettingResouces>> getFamilySettingResources();

    // ---- chat background ----
    // Uploads the picture the user picked and keeps its address as the ledger's local chat background.
    QCoro::Task<ChatBackgroundResult> changeChatBackground(qint64 familyId, SelectedFile picked);
    bool clearChatBackground(qint64 familyId);

    // ---- invitations, sharing and the new administrator ----
    // The invitations waiting for the user (often none); `requestFailed` when they could not be read.
    QCoro::Task<FamilyResult<QList<FamilyResponseMemberInvitingMessage>>> myInvitingMessages();
    // Sends the answers the user gave to the invitations waiting (true: agree), one after another (a
    // refused answer does not stop the others), then reloads the list; no answers send nothing.
    QCoro::Task<FamilyInvitationAnswers> processMyInvitingMessage(InvitationAnswers answers);
    // Tells the home screen of invitations nobody asked about yet (the chat or the start-up found
    // them); it asks the user and hands the answers to `processMyInvitingMessage`.
    // Those answered or being answered are left out (each answer's notice reads the list again).
    void announceInvitations(const QList<FamilyResponseMemberInvitingMessage>& invitations);
    // The ledger the user invites into: the given detail, else the cached one; `notFound` without
    // the detail or without a member of the user in it.
    FamilyResult<FamilyResponseDetail> invitingLedger(qint64 familyId,
                                                      const std::optional<FamilyResponseDetail>& given) const;
    // Invites the phone number of the invitation sheet's answer (the JSON text of {"phone": ...,
    // "message": ...}) into a member slot (none: a new member); `invalidPhone` when the answer has no
    // number. When the server refuses the number and asks for a link, the invitation link to share
    // instead comes back (or why there is none).
    QCoro::Task<FamilyResult<FamilyInvitation>> memberInviteByLocalApp(
        qint64 familyId, std::optional<FamilyResponseMember> member, QString sheet,
        std::optional<FamilyResponseDetail> familyDetail = std::nullopt);
    // The invitation link for sharing by social media: the server's invitation code for the slot.
    QCoro::Task<FamilyResult<InvitationShareRequest>> memberInviteBySocialMedia(
        qint64 familyId, std::optional<FamilyResponseMember> member,
        std::optional<FamilyResponseDetail> familyDetail = std::nullopt);
    // The link to the invitation code with the texts the receiving application shows.
    InvitationShareRequest gotoInviteToPlatfrom(std::optional<FamilyResponseMember> member, bool socialMedia,
                                                QString inviteCode, const FamilyResponseDetail& familyDetail) const;
    // The members who may become the ledger's new administrator, as the ledger's detail with only
    // them: active members bound to a user who do not administer it. `notFound` without the ledger's detail,
    // `noCandidates` when nobody can.
    FamilyResult<FamilyResponseDetail> transferCandidates(qint64 familyId) const;

Q_SIGNALS:
    // Every observer rebuilds.
    void familiesChanged();
    // The observers of one ledger (its category tree changed).
    void familyChanged(qint64 familyId);
    // A failure nobody awaits; the home screen tells the user.
    void backgroundFailed(const Failure<FamilyError>& failure);
    // The server no longer knows the ledger for the user: its room is closed and the list reloaded;
    // the window goes home.
    void familyGone(qint64 familyId);
    // A ledger stopped being the user's without the user leaving it here (a manager removed the
    // user, or deleted the ledger; also while the application was closed): its room is closed; the
    // user is told, by name, once for each time the ledger goes.
    // Departure: told so also when the server answered "familyId不正确", not left to the server's raw words (or
    // nothing on a quiet call): those would be all the user learns while the ledger vanishes.
    void familyLost(qint64 familyId, const QString& familyName);
    // Invitations wait for the user's answers; the home screen asks.
    void invitationsWaiting(const QList<FamilyResponseMemberInvitingMessage>& invitations);

private:
    ChatRoomDataManager* _manager() const;
    // Done when the user administers the ledger and the phone number is one.
    FamilyResult<> _mayChangeFamily(qint64 familyId, const QString& phone) const;
    void _afterFamilyGone(qint64 familyId);
    // The server refused the ledger's detail as no longer the user's: the list again, then the loss
    // is told (once, whichever answer of the same loss comes first).
    QCoro::Task<void> _confirmLoss(qint64 familyId);
    // The ledger is no longer the user's: its room closes, the user is told (unless they are leaving
    // it here) and the window goes home; nothing when this loss was handled already.
    void _ledgerLost(qint64 familyId, const QString& familyName);
    // The ledgers a new list no longer names are lost (those the user leaves here aside); a ledger
    // listed again may be lost again.
    void _followListChange(const QList<std::shared_ptr<ChatRoom>>& before);
    // The user leaves the ledger from here (leave, delete, hand over, unbind their own member): the
    // mark, which the operation takes back when it failed.
    quint64 _markDeparting(qint64 familyId);
    void _unmarkDeparting(qint64 familyId, quint64 mark);
    const FamilyApi& _api() const;
    void _notifyAll();
    // The link to a new invitation code from the user's own member of the ledger.
    QCoro::Task<FamilyResult<InvitationShareRequest>> _inviteLink(qint64 familyId, qint64 masterMemId,
                                                                  std::optional<FamilyResponseMember> member,
                                                                  bool socialMedia, FamilyResponseDetail detail);
    std::optional<FamilyResponseDetail> _cachedDetail(qint64 familyId) const;
    // Sends a ledger update; on success a detail refresh.
    QCoro::Task<FamilyResult<>> _saveFamily(qint64 familyId, FamilyUpdateFields fields, bool showLoading);
    QCoro::Task<FamilyResult<int>> _loadFamilies(std::optional<bool> showLoading);
    // The list again after an operation changed it; a failure is announced.
    QCoro::Task<void> _reloadFamiliesAfter();
    // The server took the user's own leave: the list again, the ledger's room closed when open and
    // the ledger off the list (stored list too) whether or not the list loaded.
    QCoro::Task<void> _afterOwnLeave(qint64 familyId);
    // The ledger's detail again after an operation changed it; a failure is announced.
    QCoro::Task<void> _reloadDetailAfter(qint64 familyId);

    FamilyServices _services;
    qint64 _userId = 0;
    bool _loading = false;
    bool _loaded = false;
    QDateTime _lastLoadTime;
    // Ledgers the user is leaving, deleting or handing over from this client (by the mark of the
    // latest departure): their loss is no news.
    QHash<qint64, quint64> _departing;
    // The user's member in each of those ledgers when the departure began (0 when unknown): listed
    // again under another one, the user is back and a loss is news again.
    QHash<qint64, qint64> _departedAs;
    quint64 _departures = 0;
    // Ledgers whose loss was handled, until a list or a detail gives them to the user again.
    QSet<qint64> _lost;
    // Invitations answered (or being answered) in this run: never asked about again.
    QSet<qint64> _answered;
    // Ledgers whose refused detail is being confirmed by a new list.
    QSet<qint64> _confirming;
    // Losses found while nothing followed `familyLost`.
    QList<std::pair<qint64, QString>> _untoldLosses;
    // A list asked for while one loads: it follows that one (whose answer may predate a loss).
    bool _listAgain = false;
    Lifetime _life;
};
