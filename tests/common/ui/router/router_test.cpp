// The router: named routes and their parameters, replacing and going back, overlays, awaited results,
// web addresses and launched links, and the names the stack shows.

#include "common/ui/router/wrap_reactive.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/utils/runtime/loading_indicator.h"
#include "common/utils/runtime/pending_wait.h"
#include "tests/common/ui/router/router_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/os_scope.h"
#include "tests/support/task_runner.h"

#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The order matters: the parameters test passes tab=1 and expects Tab::mine, which has the value
// 1.
enum class Tab { ledgers, mine };
}  // namespace
// The unnamed namespace is closed before this macro and opened again after it, so the macro
// expands at global scope.
QB_ENUM_NAMES(Tab, ledgers, mine)

namespace {

// A loading overlay that only remembers whether it is up.
class FakeLoading : public LoadingIndicator {
public:
    // One flag is the whole state: showing twice changes nothing more, and a single hide takes the
    // overlay down however often it was shown.
    void showLoading() override { shown = true; }
    void hideLoading() override { shown = false; }
    bool isShowing() const override { return shown; }
    bool shown = false;
};

}  // namespace

TEST_F(RouterTest, ToNamedSkipsOnlyTheSameNameAndQuery) {
    // The returned task is dropped on purpose: toNamed runs up to its first wait at once, so the
    // page is on the stack when the call returns, without a turn of the event loop.
    open(QStringLiteral("/home"));
    open(QStringLiteral("/chatroom"), {.parameters = {{QStringLiteral("familyId"), 5}}});
    ASSERT_EQ(stackNames(), QStringList({"/home", "/chatroom?familyId=5"}));

    // The same name and query as the page on top: no route is pushed, so there is nothing to wait
    // for and the task comes back finished, with an invalid QVariant as its result.
    auto again = open(QStringLiteral("/chatroom"), {.parameters = {{QStringLiteral("familyId"), 5}}});
    EXPECT_TRUE(again.isReady());
    EXPECT_FALSE(runTask(std::move(again)).isValid());
    EXPECT_EQ(stack->routes().size(), 2);

    // Only the query differs (6 for 5), and that is enough for a second page of the same name.
    open(QStringLiteral("/chatroom"), {.parameters = {{QStringLiteral("familyId"), 6}}});
    ASSERT_EQ(stackNames(), QStringList({"/home", "/chatroom?familyId=5", "/chatroom?familyId=6"}));
    // Each page was built while its own route was current.
    EXPECT_EQ(stack->routes().at(1)->widget()->property("familyId").toLongLong(), 5);
    EXPECT_EQ(stack->routes().at(2)->widget()->property("familyId").toLongLong(), 6);

    // Without parameters the bare name is compared.
    open(QStringLiteral("/a"));
    // An empty parameter list adds no query, so the target is plain "/a", equal to the route on
    // top, and the request is skipped.
    auto sameBare = open(QStringLiteral("/a"), {.parameters = {}});
    EXPECT_TRUE(sameBare.isReady());
    EXPECT_EQ(mirrorNames(), QStringList({"/home", "/chatroom?familyId=5", "/chatroom?familyId=6", "/a"}));
    // The line names the route that was current before the push, so it comes from the opening of
    // /a that went through and not from the skipped one.
    EXPECT_TRUE(logger->lines.contains(QStringLiteral("d: toNamed: /a, current:/chatroom?familyId=6")));
}

// The parameters are a list and not a map, so b stays ahead of a. The space in the value becomes
// %20, and the invalid QVariant still writes its key, as "n=".
TEST_F(RouterTest, ParametersBecomeAnOrderedQueryWithNullAsEmpty) {
    EXPECT_EQ(RouteMapBase::targetText(QStringLiteral("/x"), {{QStringLiteral("b"), 2},
                                                              {QStringLiteral("a"), QStringLiteral("x y")},
                                                              {QStringLiteral("n"), QVariant()}}),
              QStringLiteral("/x?b=2&a=x%20y&n="));
    EXPECT_EQ(RouteMapBase::targetText(QStringLiteral("/x"), {}), QStringLiteral("/x"));
}

TEST_F(RouterTest, ReplacingModesEndWithTheNewPageInPlaceOfTheOld) {
    for (RouteMode mode : {RouteMode::offNamed, RouteMode::offAndToNamed}) {
        open(QStringLiteral("/home"));
        // This task is kept, unlike the others, because it stands for a caller still waiting on /a
        // when that page is replaced.
        auto first = open(QStringLiteral("/a"));
        QPointer<QWidget> oldPage = stack->top()->widget();
        open(QStringLiteral("/b"), {.mode = mode});
        EXPECT_EQ(stackNames(), QStringList({"/home", "/b"}));
        EXPECT_EQ(mirrorNames(), QStringList({"/home", "/b"}));
        // Whoever waited for the replaced page gets null; its widget is gone.
        EXPECT_FALSE(runTask(std::move(first)).isValid());
        // Delivers deferred deletions, which plain returns from the navigation calls do not, so
        // the QPointer is read after the old page had its chance to go.
        flush();
        EXPECT_TRUE(oldPage.isNull());
        // Deletes the old stack with its two routes and makes an empty one, so the second mode
        // starts from the same state as the first.
        makeStack();
        // The mirror is reached through static calls and is not a part of one stack, so it is
        // empty here only if the routes of the deleted stack were reported as leaving.
        EXPECT_TRUE(mirrorNames().isEmpty());
    }
}

// A page a change of the window's layout brings back goes in right above the page it belongs over,
// under the pages opened from it, at once; one leaving in place goes without a slide too.
TEST_F(RouterTest, APageInsertedUnderOthersComesBackBetweenThemWithoutASlide) {
    // With slides switched on, the checks below that no transition is running say something about
    // the insertion and the removal themselves.
    PageStack::setTransitionDuration(PageStack::kTransitionMs);
    open(QStringLiteral("/home"));
    open(QStringLiteral("/a"));
    // Ends the slide that opening /a may have started; otherwise isTransitioning() below could be
    // true because of /a and not of the insertion.
    stack->finishTransition();
    PageRoute* home = stack->routes().first();
    QPointer<QWidget> inserted;
    // The builder notes its widget as it runs. The pointer is checked right after the call, so the
    // page has to be built on insertion although it is covered, not when it is first shown.
    stack->insertAbove(home, new PageRoute(RouteKind::page, QStringLiteral("/b"), {}, [&]() -> QWidget* {
        return inserted = new QWidget;
    }, false));
    EXPECT_EQ(stackNames(), QStringList({"/home", "/b", "/a"}));
    EXPECT_EQ(mirrorNames(), QStringList({"/home", "/b", "/a"}));
    EXPECT_FALSE(stack->isTransitioning());
    ASSERT_FALSE(inserted.isNull());
    EXPECT_FALSE(inserted->isVisible());
    // Going back from the top page comes to it.
    stack->pop();
    // Brings the pop to its end state before visibility is read, since a page may still be on its
    // way in while a slide runs.
    stack->finishTransition();
    EXPECT_EQ(stackNames(), QStringList({"/home", "/b"}));
    EXPECT_TRUE(inserted->isVisible());
    // On top of the top page it is a push, in place as well.
    stack->insertAbove(stack->top(), new PageRoute(RouteKind::page, QStringLiteral("/c"), {}, [] { return new QWidget; }, false));
    EXPECT_EQ(mirrorNames(), QStringList({"/home", "/b", "/c"}));
    EXPECT_FALSE(stack->isTransitioning());
    // Leaving in place, a page goes without a slide.
    stack->top()->setLeavesInPlace(true);
    // remove() answers true for a route that was on the stack. The leaves-in-place mark has to be
    // set before this call, as the removal is what reads it.
    EXPECT_TRUE(stack->remove(stack->top()));
    EXPECT_FALSE(stack->isTransitioning());
    EXPECT_EQ(mirrorNames(), QStringList({"/home", "/b"}));
    PageStack::setTransitionDuration(0);
}

// The first page takes the splash's place at once: no slide, and none of the slide's window-sized
// pictures held at start-up. Pages after it still slide.
TEST_F(RouterTest, TheSplashIsReplacedInPlaceAndLaterPagesSlide) {
    PageStack::setTransitionDuration(PageStack::kTransitionMs);
    open(QStringLiteral("/splash"));
    flush();
    routes.offAllNamed(QStringLiteral("/login"));
    EXPECT_EQ(stackNames(), QStringList({"/login"}));
    EXPECT_FALSE(stack->isTransitioning());
    // Looks for the slide's own widgets as well, since a transition that was started and ended at
    // once would also report that none is running.
    EXPECT_TRUE(stack->findChildren<QWidget*>(QStringLiteral("pageSlide")).isEmpty());
    open(QStringLiteral("/a"));
    // The counterpart of the check above: slides are on in this test, so their absence at the
    // splash came from the replacement and not from the setting.
    EXPECT_TRUE(stack->isTransitioning());
    stack->finishTransition();
    // The duration is set through a static call and outlasts this fixture, so it is put back to 0
    // for the tests that follow.
    PageStack::setTransitionDuration(0);
}

TEST_F(RouterTest, AwaitedToNamedResumesWithTheResultFromTheEventLoop) {
    open(QStringLiteral("/home"));
    QVariant got;
    bool resumed = false;
    // A coroutine lambda reads its captures through the closure object, so the closure is a named
    // local that lives until the task ends; calling a temporary lambda here would leave the
    // captures dangling.
    auto caller = [&]() -> QCoro::Task<void> {
        got = co_await routes.toNamed(QStringLiteral("/a"));
        resumed = true;
    };
    // The body runs at once up to co_await, so /a is already open when back() is called below.
    auto task = caller();
    EXPECT_FALSE(resumed);
    runTask(routes.back(42));
    // back() has returned; the caller resumes from the event loop, not inside it.
    flush();
    EXPECT_TRUE(resumed);
    EXPECT_EQ(got.toInt(), 42);
    EXPECT_EQ(stackNames(), QStringList({"/home"}));
    runTask(std::move(task));
}

TEST_F(RouterTest, BackClosesTheLoadingOverlayFirstAndKeepsTheLastPage) {
    // The fixture registers no loading indicator, and a later test depends on that, so this one
    // brings its own.
    ScopedService<LoadingIndicator> loading(std::make_shared<FakeLoading>());
    open(QStringLiteral("/home"));
    open(QStringLiteral("/a"));
    runTask(RouteMapBase::showLoading());
    EXPECT_TRUE(RouteMapBase::isLoadingShown());
    // One call does both: the overlay goes down and /a is popped, as the two checks after it show.
    runTask(routes.back());
    EXPECT_FALSE(RouteMapBase::isLoadingShown());
    EXPECT_EQ(stackNames(), QStringList({"/home"}));
    // With a single page left, back() still finishes but changes nothing, so the stack cannot be
    // emptied this way.
    runTask(routes.back());
    EXPECT_EQ(stackNames(), QStringList({"/home"}));
}

TEST_F(RouterTest, BackHomeReplacesASinglePageAndPopsDeeperStacks) {
    open(QStringLiteral("/splash"));
    routes.backHome();
    EXPECT_EQ(mirrorNames(), QStringList({"/home"}));

    open(QStringLiteral("/a"));
    open(QStringLiteral("/b"));
    // The names alone could not tell whether /home was kept or built again, so the route object
    // itself is compared afterwards.
    PageRoute* bottom = stack->routes().first();
    routes.backHome();
    EXPECT_EQ(mirrorNames(), QStringList({"/home"}));
    EXPECT_EQ(stack->routes().first(), bottom);
}

TEST_F(RouterTest, PagesBelowWaitHiddenAndOverlaysShowThePageBelow) {
    open(QStringLiteral("/home"));
    QPointer<QWidget> home = stack->top()->widget();
    open(QStringLiteral("/a"));
    QPointer<QWidget> a = stack->top()->widget();
    EXPECT_FALSE(home->isVisible());
    EXPECT_TRUE(a->isVisible());

    auto* dialogContent = new QWidget;
    dialogContent->setMinimumSize(200, 100);
    stack->push(new PageRoute(RouteKind::dialog, QString(), {}, [dialogContent] { return dialogContent; }, false));
    EXPECT_TRUE(a->isVisible());
    EXPECT_TRUE(dialogContent->isVisible());
    // No layout was set, so the dialog is centred. For the 800 by 600 stack the centre is (399,
    // 299); a content of 200 by 100 placed at (300, 250) has the same one. The content's geometry
    // is relative to its parent, which therefore has to start where the stack does.
    EXPECT_EQ(dialogContent->geometry().center(), stack->rect().center());

    stack->pop();
    stack->pop();
    flush();
    EXPECT_TRUE(a.isNull());
    EXPECT_TRUE(home->isVisible());
}

TEST_F(RouterTest, OverlayPagesPlaceThemselvesCloseOnTheBackdropAndLeaveFromUnderOthers) {
    open(QStringLiteral("/home"));
    auto* content = new QWidget;
    auto* sheet = new PageRoute(RouteKind::bottomSheet, QString(), {}, [content] { return content; }, false);
    // For an area of 800 by 600 this gives y = 600 - 120 = 480 and a width of 800 - 20 = 780, the
    // rectangle expected below. The flag after the function lets a tap beside the sheet close it.
    sheet->setOverlayLayout({[](const QSize& area) { return QRect(10, area.height() - 120, area.width() - 20, 120); },
                             true});
    RouteResult sheetResult = stack->push(sheet);
    EXPECT_EQ(content->geometry(), QRect(10, 480, 780, 120));

    // A press on the content does not close it; a tap on the backdrop does, with null.
    QTest::mouseClick(content, Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_FALSE(sheetResult.isCompleted());
    // The content's parent is the backdrop. The point (400, 100) lies above the sheet, which
    // starts at y = 480.
    QTest::mouseClick(content->parentWidget(), Qt::LeftButton, {}, QPoint(400, 100));
    EXPECT_TRUE(sheetResult.isCompleted());
    EXPECT_EQ(stack->routes().size(), 1);

    // A dialog closed by its own timer while another route lies above it leaves alone.
    auto* lower = new PageRoute(RouteKind::dialog, QString(), {}, [] { return new QWidget; }, false);
    RouteResult lowerResult = stack->push(lower);
    open(QStringLiteral("/a"));
    // Closes the dialog from under /a with 7 as its result, where pop() would have taken the page
    // on top.
    EXPECT_TRUE(stack->remove(lower, 7));
    EXPECT_TRUE(lowerResult.isCompleted());
    EXPECT_EQ(stackNames(), (QStringList{QStringLiteral("/home"), QStringLiteral("/a")}));
    // The route has already left the stack, so a second removal finds nothing and says so with
    // false.
    EXPECT_FALSE(stack->remove(lower));
    flush();
}

// A task awaiting a route's result resumes from the event loop with what the route handed back;
// one still waiting when the application quits ends quietly, and its frame goes.
TEST_F(RouterTest, AwaitedResultsResumeWithTheValueAndEndWhenTheApplicationQuits) {
    open(QStringLiteral("/home"));
    // The optional tells a caller that has not resumed (empty) from one that resumed with a null
    // result (holding an invalid QVariant).
    std::optional<QVariant> answered;
    auto awaitAnswer = [&answered](RouteResult result) -> QCoro::Task<void> { answered = co_await result; };
    startGuarded(awaitAnswer(stack->push(new PageRoute(RouteKind::dialog, QString(), {}, [] { return new QWidget; }, false))),
                 QStringLiteral("answer"));
    stack->pop(QStringLiteral("yes"));
    EXPECT_FALSE(answered) << "not inside the navigation call";
    flush();
    EXPECT_EQ(answered, QVariant(QStringLiteral("yes")));

    // The pointer is moved into the coroutine's parameter, so the frame becomes its sole owner.
    // The weak pointer then expires exactly when the frame is destroyed, which cannot be seen
    // directly.
    auto inFrame = std::make_shared<int>(0);
    const std::weak_ptr<int> frame = inFrame;
    auto awaitForever = [](RouteResult result, std::shared_ptr<int> kept) -> QCoro::Task<void> {
        co_await result;
        ++*kept;
    };
    startGuarded(awaitForever(stack->push(new PageRoute(RouteKind::dialog, QString(), {}, [] { return new QWidget; }, false)),
                              std::move(inFrame)),
                 QStringLiteral("forever"));
    ASSERT_FALSE(frame.expired());
    // Ends the waiting coroutine as quitting does. The state belongs to the process and not to
    // this test, so waiting is opened again on the next line for the tests that follow.
    PendingWait::endAll();
    PendingWait::reopenAfterEndAll();
    EXPECT_TRUE(frame.expired());
    // The route outlives its waiter: closing it completes a result whose awaiting frame is gone,
    // and that must not resume it.
    stack->pop();
    flush();
}

TEST_F(RouterTest, ParametersComeFromTheQueryBeforeTheArguments) {
    QVariantMap arguments{{QStringLiteral("familyId"), 7}, {QStringLiteral("title"), QStringLiteral("Trip")}};
    // familyId is given twice, as 5 in the query and 7 in the arguments, to show which one wins.
    // The name already carries a query, so the parameters have to be added to it and not start a
    // second one.
    open(QStringLiteral("/chatroom?flag="),
         {.arguments = arguments, .parameters = {{QStringLiteral("familyId"), 5}, {QStringLiteral("tab"), 1}}});
    EXPECT_EQ(routeIntParam(QStringLiteral("familyId")), 5);
    EXPECT_EQ(getParam(QStringLiteral("title")).toString(), QStringLiteral("Trip"));
    // getArguments() looks in the arguments alone: it gives 7 where the query has 5, and finds no
    // tab, which is just in the query.
    EXPECT_EQ(getArguments(QStringLiteral("familyId")).toInt(), 7);
    EXPECT_FALSE(getArguments(QStringLiteral("tab")).isValid());
    EXPECT_EQ(routeEnumParam<Tab>(QStringLiteral("tab")), Tab::mine);
    // "Trip" is no name or number of a Tab, so the result is empty and not the first enumerator.
    EXPECT_EQ(routeEnumParam<Tab>(QStringLiteral("title")), std::nullopt);
    // A query parameter with an empty value is still found.
    EXPECT_TRUE(getParam(QStringLiteral("flag"), ValueKind::text).isValid());
    // An integer parameter that is present but empty reads as 0, the same as a missing one;
    // getParam() above is what tells them apart.
    EXPECT_EQ(routeIntParam(QStringLiteral("flag")), 0);
    EXPECT_EQ(routeIntParam(QStringLiteral("missing")), 0);
    EXPECT_TRUE(routeBoolParam(QStringLiteral("missing"), true));
    EXPECT_FALSE(routeBoolParam(QStringLiteral("missing")));

    // An overlay page on top does not change the current route.
    stack->push(new PageRoute(RouteKind::dialog, QStringLiteral("/pick"), QVariantMap{{"familyId", 9}},
                              [] { return new QWidget; }, false));
    EXPECT_EQ(routeIntParam(QStringLiteral("familyId")), 5);

    // Arguments that are not a map have no named entries. The lookup does not fall back to the
    // covered chatroom route, whose arguments do hold a title.
    open(QStringLiteral("/a"), {.arguments = QStringLiteral("not a map")});
    EXPECT_FALSE(getParam(QStringLiteral("title")).isValid());
    EXPECT_FALSE(getArguments(QStringLiteral("title")).isValid());
}

// Web addresses get the minute stamp. The desktop hands every address to the system's browser and
// never shows the web page; on Android and iOS an in-app link (no mode, or the in-app mode) opens the
// web page with the address and the title, and the rest goes to the system.
TEST_F(RouterTest, GotoWebPageHandsAddressesToTheBrowserOnTheDesktopAndToTheWebPageOnPhones) {
    // The seconds are set to 59 to show that they are cut off and not rounded: 09:05:59 gives
    // 202403010905.
    FakeClock clock(QDateTime(QDate(2024, 3, 1), QTime(9, 5, 59)));
    open(QStringLiteral("/home"));
    struct Case {
        const char* system;
        const char* url;
        std::optional<LaunchMode> mode;
        // The address the web page is opened with; empty when the system gets it.
        const char* page;
        // The address the system gets; empty when the web page opens.
        const char* launched;
    };
    // The stamp starts the query where there is none ("?t=") and is added to an existing one
    // ("?x=1&t="). The mailto address is no web address and stays as it is.
    const Case cases[] = {
        {"linux", "https://example.com/a", std::nullopt, "", "https://example.com/a?t=202403010905"},
        {"windows", "http://example.com/a?x=1", LaunchMode::inAppWebView, "", "http://example.com/a?x=1&t=202403010905"},
        {"macos", "https://example.com/b", LaunchMode::platformDefault, "", "https://example.com/b?t=202403010905"},
        {"linux", "mailto:team@example.com", std::nullopt, "", "mailto:team@example.com"},
        {"android", "https://example.com/a", std::nullopt, "https://example.com/a?t=202403010905", ""},
        {"ios", "http://example.com/a?x=1", LaunchMode::inAppWebView, "http://example.com/a?x=1&t=202403010905", ""},
        {"android", "http://example.com/a?x=1", LaunchMode::externalApplication, "",
         "http://example.com/a?x=1&t=202403010905"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.system) + " " + c.url);
        OsScope system(QString::fromLatin1(c.system));
        launcher->opened.clear();
        launcher->modes.clear();
        auto going = routes.gotoWebPage(QString::fromUtf8(c.url), c.mode, QStringLiteral("Title"));
        flush();
        // Unlike toNamed, this task is finished while the page it opened is still on the stack, so
        // a caller is not held until the web page closes.
        EXPECT_TRUE(going.isReady());
        if (*c.page != 0) {
            EXPECT_EQ(stackNames().last(), QStringLiteral("/web"));
            // The address travels in the arguments and not in the query, which is why the route's
            // name above is plain "/web".
            EXPECT_EQ(getArguments(QStringLiteral("url")).toString(), QString::fromUtf8(c.page));
            EXPECT_EQ(getArguments(QStringLiteral("title")).toString(), QStringLiteral("Title"));
            EXPECT_TRUE(launcher->opened.isEmpty());
            // Leaves /home alone on the stack, as the following cases expect.
            runTask(routes.back());
            flush();
        } else {
            EXPECT_EQ(stackNames(), QStringList({"/home"}));
            ASSERT_EQ(launcher->opened.size(), 1);
            EXPECT_EQ(launcher->opened[0], QString::fromUtf8(c.launched));
            // With no mode given, the system is still handed the in-app one.
            EXPECT_EQ(launcher->modes[0], c.mode.value_or(LaunchMode::inAppWebView));
        }
    }
}

TEST_F(RouterTest, LaunchHandsOnlyAllowedSchemesToTheSystem) {
    struct Case {
        const char* url;
        bool opened;
    };
    const Case cases[] = {
        {"https://example.com/x", true},  {"http://example.com", true},      {"mailto:a@example.com", true},
        {"tel:+8612345678", true},        {"file:///etc/passwd", false},     {"javascript:alert(1)", false},
        {"quillbook://open?id=1", false}, {"smb://server/share", false},     {"https://", false},
        {"geo:31.2,121.4", false},        {"HTTPS://EXAMPLE.COM/UP", true},
    };
    for (const Case& c : cases) {
        toasts->shown.clear();
        const QString url = QString::fromUtf8(c.url);
        EXPECT_EQ(runTask(UrlUtil::launch(url)), c.opened) << c.url;
        if (c.opened) {
            EXPECT_TRUE(toasts->shown.empty()) << c.url;
        } else {
            ASSERT_EQ(toasts->shown.size(), 1u) << c.url;
            EXPECT_EQ(toasts->shown[0].text, QStringLiteral("暂不能处理这条链接:") + url);
            EXPECT_EQ(toasts->shown[0].kind, ToastKind::error);
        }
    }
    // Five of the addresses above are marked as opened, so the refused ones did not reach the
    // launcher at all.
    EXPECT_EQ(launcher->opened.size(), 5);

    toasts->shown.clear();
    // An empty address fails quietly: there is no link to name in a message, so no toast is shown.
    EXPECT_FALSE(runTask(UrlUtil::launch(QString())));
    EXPECT_TRUE(toasts->shown.empty());

    // The same geo address was refused in the table above, so its success now comes from this
    // call.
    UrlUtil::allowScheme(QStringLiteral("geo"));
    EXPECT_TRUE(runTask(UrlUtil::launch(QStringLiteral("geo:31.2,121.4"))));

    // An allowed scheme is not enough: when the system reports that it cannot open the address,
    // the user gets the same message as for a refused scheme.
    launcher->canOpen = false;
    EXPECT_FALSE(runTask(UrlUtil::launch(QStringLiteral("https://example.com"))));
    EXPECT_EQ(toasts->texts().back(), QStringLiteral("暂不能处理这条链接:https://example.com"));
}

TEST_F(RouterTest, RouteDisplayNames) {
    struct Case {
        RouteKind kind;
        QString name;
        QVariant arguments;
        bool pageDefinition;
        const char* shown;
    };
    // A null name shows as "null" and an empty one as nothing. Arguments are put after "?" and
    // drop the kind's prefix, so a nameless dialog with 3 is "/null?3" and not "/Dialog:null?3". A
    // route from the page table shows its name without the arguments.
    const Case cases[] = {
        {RouteKind::dialog, QString(), {}, false, "/Dialog:null"},
        {RouteKind::bottomSheet, QStringLiteral(""), {}, false, "/BottomSheet:"},
        {RouteKind::popMenu, QString(), {}, false, "/PopMenu:null"},
        {RouteKind::page, QString(), {}, false, "/null"},
        {RouteKind::dialog, QStringLiteral("confirm"), QVariantMap{{"a", 1}}, false, "/confirm?{a: 1}"},
        {RouteKind::dialog, QString(), 3, false, "/null?3"},
        {RouteKind::page, QStringLiteral("/a?x=1"), QVariantMap{{"a", 1}}, true, "/a?x=1"},
    };
    for (const Case& c : cases) {
        // The builder is empty because the route is asked for its name and is not put on a stack,
        // so no widget is built.
        PageRoute route(c.kind, c.name, c.arguments, PageRoute::Builder(), c.pageDefinition);
        EXPECT_EQ(PageStackNavigatorObserver::getRouteName(&route), QString::fromUtf8(c.shown)) << c.shown;
    }
}

TEST_F(RouterTest, StackTextIncludesOverlaysFromTheSplashOn) {
    vars.changeAppLifeStage(AppLifeStage::showing);
    open(QStringLiteral("/splash"));
    // In this stage the published text stays empty, although the same change is logged with its
    // count and names.
    EXPECT_EQ(PageStackNavigatorObserver::pageStacks().value(), QString());
    EXPECT_TRUE(logger->lines.contains(QStringLiteral("d: pageStacks[1]: /splash || ")));

    vars.changeAppLifeStage(AppLifeStage::showSplash);
    stack->push(new PageRoute(RouteKind::dialog, QString(), {}, [] { return new QWidget; }, false));
    // The text is made from the whole stack at the push, so the splash opened in the earlier stage
    // is in it too.
    EXPECT_EQ(PageStackNavigatorObserver::pageStacks().value(), QStringLiteral("/splash || /Dialog:null || "));
    EXPECT_EQ(PageStackNavigatorObserver::length(), 2);
}

TEST_F(RouterTest, AFailingStackListenerIsLoggedAndTheOthersRun) {
    int calls = 0;
    // The failing listener is added first, so the count of the second shows that the exception did
    // not stop the round.
    PageStackNavigatorObserver::addListener([] { throw std::runtime_error("listener broke"); });
    PageStackNavigatorObserver::addListener([&] { ++calls; });
    open(QStringLiteral("/home"));
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(logger->lines.contains(QStringLiteral("e: page stack listener failed: listener broke")));
}

TEST_F(RouterTest, WithoutALoadingIndicatorTheLoadingCallsDoNothing) {
    open(QStringLiteral("/home"));
    // The task still runs to its end without an indicator, so callers need not ask whether one is
    // registered.
    runTask(RouteMapBase::showLoading());
    EXPECT_FALSE(RouteMapBase::isLoadingShown());
    runTask(RouteMapBase::hideLoading());
    EXPECT_EQ(stackNames(), QStringList({"/home"}));
}

TEST(WrapReactive, RebuildsOnceForChangesOfValuesTheBuilderRead) {
    Rx<int> count(1);
    Rx<QString> unread(QStringLiteral("x"));
    // Declared after the two values, so the view goes before the values it watches. Its builder
    // reads count and not unread, and that reading is what ties the view to count.
    auto view = std::unique_ptr<ReactiveView>(wrapReactive([&] {
        auto* label = new QLabel(QString::number(count.value()));
        return label;
    }));
    EXPECT_EQ(view->buildCount(), 1);
    unread = QStringLiteral("y");
    // Two changes before the event loop turns lead to one rebuild, which reads the latest value:
    // the build count goes from 1 to 2 and the label shows 3.
    count = 2;
    count = 3;
    QCoreApplication::processEvents();
    EXPECT_EQ(view->buildCount(), 2);
    EXPECT_EQ(qobject_cast<QLabel*>(view->content())->text(), QStringLiteral("3"));
    // Changed again after the rebuild, since the second build settles anew which values the view
    // depends on.
    unread = QStringLiteral("z");
    QCoreApplication::processEvents();
    EXPECT_EQ(view->buildCount(), 2);
}
