// The walk over every route of the route table, the room opened with its pill, and the location
// demo pushed from the developer toolbox.

#include "tests/app/walk/walk_steps.h"

namespace app_walk {

// ---- every route

// The ledgers the home list shows, in its order; none without the home page.
HomeLedgerList homeLedgers() {
    const MyHomePage* home = homePage();
    return home != nullptr && home->tabHome() != nullptr ? home->tabHome()->model()->ledgers() : HomeLedgerList();
}

// What the walk hands every route, as its query and as its argument map: a value for each key a
// screen of the route table reads, taken from the demo where it matters. A screen that reads a
// key not listed here gets its line here.
QVariantMap routeValues() {
    const HomeLedgerList ledgers = homeLedgers();
    qint64 familyId = 0;
    qint64 memberId = 0;
    QString familyName;
    QString messageId;
    if (!ledgers.isEmpty() && ledgers.first() != nullptr) {
        familyId = ledgers.first()->familyId();
        familyName = ledgers.first()->familyName();
        // The charge detail loads the ledger's last message by its server id.
        if (const auto last = ledgers.first()->lastMessage(); last && last->dbId()) {
            messageId = *last->dbId();
        }
        if (const auto detail = ledgers.first()->familyDetail()) {
            memberId = FamilyResponseDetailExtenstion::myMemberId(*detail);
        }
    }
    return QVariantMap{
        {QStringLiteral("familyId"), familyId},
        {QStringLiteral("memId"), memberId},
        {QStringLiteral("familyName"), familyName},
        {QStringLiteral("from"), QStringLiteral("group")},
        {QStringLiteral("url"), QStringLiteral("http://127.0.0.1/")},
        {QStringLiteral("title"), QStringLiteral("walk")},
        {QStringLiteral("phoneNumber"), QStringLiteral("13800000001")},
        {QStringLiteral("field"), QStringLiteral("project")},
        {QStringLiteral("forSelect"), false},
        {QStringLiteral("type"), QStringLiteral("out")},
        {QStringLiteral("dateRangeType"), 2},
        {QStringLiteral("action"), QStringLiteral("edit")},
        {QStringLiteral("id"), messageId},
        // The role page of joining a ledger reads what the join page found.
        {QStringLiteral("familyCreatorPhone"), QStringLiteral("13800000002")},
        {QStringLiteral("validateCode"), QStringLiteral("1234")},
        {QStringLiteral("usedNames"), QStringLiteral("[\"Bob\"]")},
        {QStringLiteral("notUsedNames"), QStringLiteral("[\"Guest\"]")},
    };
}

QCoro::Task<void> openRouteForWalk(QString name, ToNamedOptions options) {
    co_await RouteMapBase::instance()->toNamed(std::move(name), std::move(options));
}

// The ledger with more than ten new messages (the demo's road trip, whose photos Alice has not
// seen) opened as a page of its own: the room shows its pill, its texts read where the page sits.
void walkRoomWithPill() {
    qint64 familyId = 0;
    for (const auto& ledger : homeLedgers()) {
        if (ledger != nullptr && ledger->newMsgCount() > 10) {
            familyId = ledger->familyId();
        }
    }
    if (familyId == 0) {
        fail(QStringLiteral("no ledger with more than ten new messages"));
        return;
    }
    const QString room = QStringLiteral("/chatroom");
    ToNamedOptions options;
    options.parameters = {{QStringLiteral("familyId"), familyId}};
    startGuarded(openRouteForWalk(room, options), QStringLiteral("walk the room with its pill"));
    if (!waitFor([&] { return routeName() == room; }, QStringLiteral("the room of ledger %1").arg(familyId))) {
        backHome(room);
        return;
    }
    auto* page = dynamic_cast<ChatRoomPage*>(topWidget());
    page = page != nullptr ? page : visibleChild<ChatRoomPage>(topWidget());
    if (page == nullptr || !waitFor([&] { return page->jumper()->isVisible(); }, QStringLiteral("the new-messages pill"))) {
        fail(QStringLiteral("ledger %1 opened without its new-messages pill").arg(familyId));
    }
    settle(100);
    backHome(routeName());
}

void walkRoutes() {
    // The sign-in and splash pages are walked by signing in; home is where every route starts.
    const QStringList walkedOtherwise = {QStringLiteral("/splash"), QStringLiteral("/home"), QStringLiteral("/login")};
    const QVariantMap values = routeValues();
    ToNamedOptions options;
    options.arguments = values;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        options.parameters.append({it.key(), it.value()});
    }
    for (const RoutePage& page : RouteMapBase::instance()->pages()) {
        if (walkedOtherwise.contains(page.name)) {
            continue;
        }
        startGuarded(openRouteForWalk(page.name, options), QStringLiteral("walk ") + page.name);
        if (!waitFor([&] { return routeName() == page.name; }, page.name)) {
            backHome(page.name);
            continue;
        }
        settle(50);
        probeTaps(page.name);
        pressTabsAndChips(topWidget(), page.name);
        escapeBack();
        if (!onHomeAlone()) {
            backHome(page.name);
        }
    }
}

// ---- the location demo, pushed from the developer toolbox without a route

void walkLocationDemo() {
    const QString toolbox = QStringLiteral("/setting/local_test_page");
    startGuarded(openRouteForWalk(toolbox, {}), QStringLiteral("walk toolbox"));
    if (!waitFor([&] { return routeName() == toolbox; }, toolbox)) {
        backHome(toolbox);
        return;
    }
    if (auto* page = qobject_cast<LocalTestPage*>(topWidget())) {
        // The page builds its rows once shown: the button of the rows on the screen.
        const auto open = [page] { return page->button(QStringLiteral("百度地图"), QStringLiteral("打开")); };
        waitFor([&] { return open() != nullptr && open()->isVisible(); }, QStringLiteral("the toolbox's rows"));
        tap(open());
    }
    if (waitFor([] { return routeName() == QStringLiteral("baiduMapHome"); }, QStringLiteral("baiduMapHome"))) {
        tap(visibleChild<TapArea>(topWidget()));
        if (waitFor([] { return routeName() == QStringLiteral("seriesLocationPage"); }, QStringLiteral("seriesLocationPage"))) {
            auto* series = qobject_cast<SeriesLocationPage*>(topWidget());
            tap(series != nullptr ? series->startButton() : nullptr);
            tap(series != nullptr ? series->stopButton() : nullptr);
        }
    }
    backHome(routeName());
}

}  // namespace app_walk
