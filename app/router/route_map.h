#pragma once

#include "app/core/init/app_context.h"
#include "app/core/network_api/charge/charge_response_category_item.h"
#include "app/core/network_api/charge/chat_enums.h"
#include "app/core/network_api/family/family_response_member.h"
#include "common/ui/router/route_map_base.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class ChatRoomInfo;

// The application's named routes and the helpers that open a screen with the parameters it reads.
//
// Each row of the table (route_map.cpp) names a route and the page it builds. A screen that is not
// built yet shows a placeholder page with the route's title and the keys its screen will read; when
// the screen lands, its row builds the screen instead (`screen<LoginPage>()` for `placeholder(...)`).
// A screen reads its own parameters when it is made: the query first, then the argument map, with
// "1" / "true" read as true and digits as numbers (getParam, routeIntParam, routeBoolParam).
//
// The developer routes exist only outside product builds: a product build has no such page, and
// opening one opens nothing.
class RouteMap : public RouteMapBase {
public:
    // The table of the run environment in force; registers itself as the route table unless one is
    // registered already. Its screens get their services from `context`, which outlives the table.
    explicit RouteMap(const AppContext& context);
    // Takes back the hooks it registered: they hand out its context.
    ~RouteMap() override;

    // The application's table, made once by start-up with the services of the run and kept for it.
    static RouteMap& make(const AppContext& context);

    // The routes of the table (for the current environment), in table order, building their screens
    // with the services of `context` (which outlives the pages).
    static QList<RoutePage> getPages(const AppContext& context);

    // The services the table hands its screens.
    const AppContext& context() const { return *_context; }

    // ---- navigation helpers

    // The category editor for `category` of ledger `familyId`, below `parent`. Not awaited.
    static void gotoEditCategory(const ChargeResponseCategoryItem& category, qint64 familyId,
                                 const ChargeResponseCategoryItem& parent);
    // The category editor adding a sub-category of the parent. Not awaited.
    static void gotoAddCategory(ChargeKind kind, qint64 familyId, const QString& parentIconUrl, qint64 parentId,
                                const QString& parentName);
    // The member view; nothing (null) without opening anything when no ledger of the user has the
    // member.
    static QCoro::Task<QVariant> gotoFamilyMemberView(qint64 memId);
    // Adding a member to ledger `familyId`.
    static QCoro::Task<QVariant> gotoFamilyMemberAdd(qint64 familyId);
    // Editing `member`; its details travel along so the screen shows them at once.
    static QCoro::Task<QVariant> gotoFamilyMemberEdit(const FamilyResponseMember& member);
    // The detail page of a charge message: `message` travels in the argument map (the message's
    // fields as a map, see ChargeDetailRules::messageArgument); `id` is `dbId` when given, else the
    // message's server id `messageDbId`. Not awaited.
    static void gotoChargeDetailPage(const QVariant& message, const std::optional<QString>& messageDbId,
                                     const std::optional<QString>& dbId = std::nullopt,
                                     const std::optional<qint64>& familyId = std::nullopt);
    // The detail of a charge message in a bottom sheet over the current page (0.6 of its height), the
    // detail built with the message and without the way to the filtered list; gives what the sheet
    // closes with. Nothing opens (null) when `message` does not read as a message.
    // `services` builds the detail (the chat loads a charge it has only the id of); `room` is the
    // message's room when the caller has it (else the chat's room of the ledger).
    static QCoro::Task<QVariant> showChargeDetailBottomDialog(const AppContext& services, const QVariant& message,
                                                              std::shared_ptr<const ChatRoomInfo> room = nullptr);
    // The share of the page's height the charge detail sheet opens at.
    static constexpr double chargeDetailSheetRate = 0.6;
    // The project or shop list of a ledger, for editing or (forSelect) for choosing one.
    static QCoro::Task<QVariant> gotoChargeProjectSetting(qint64 familyId, std::optional<bool> forSelect = std::nullopt,
                                                          std::optional<QString> selected = std::nullopt);
    static QCoro::Task<QVariant> gotoChargeShopSetting(qint64 familyId, std::optional<bool> forSelect = std::nullopt,
                                                       std::optional<QString> selected = std::nullopt);

private:
    const AppContext* _context;
    // Each hook this table registered, removed again when it goes (unless replaced meanwhile).
    std::vector<std::function<void()>> _withdrawHooks;

    template <typename Hook, typename Make>
    void _offerHook(Make make);

    static QCoro::Task<QVariant> _textListEditor(qint64 familyId, QString field, std::optional<bool> forSelect,
                                                 std::optional<QString> selected);
};
