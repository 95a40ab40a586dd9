// The toolbox's demos of a phone's services: the privacy screen, the screenshot maker and push.

#include "app/core/init/privacy_gate.h"
#include "app/page/developer/make_screen_shots.h"
#include "app/page/developer/privacy_screen_page.h"
#include "app/page/developer/umeng_push.h"
#include "app/page/user/login_page.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/push/push_bridge.h"
#include "tests/app/page/developer/developer_pages_fixture.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_launcher.h"
#include "tests/support/recording_toast.h"

#include <QFile>
#include <QPushButton>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

// A phone's privacy screen that records what it is asked.
class RecordingPrivacyScreen : public PrivacyScreenService {
public:
    // Holds one entry per call in the order they arrive. A comparison with a one-element list
    // therefore fails on a missing call and also on a second one.
    QStringList calls;
    // Kept apart from `calls` because the button loop clears `calls` before each press. The
    // options of the three enable presses have to outlast that loop for the cover checks after it.
    QList<PrivacyScreenOptions> enabled;
    QCoro::Task<bool> enable(PrivacyScreenOptions options) override {
        // Only the auto-lock time goes into the text, so a request with autoLockSeconds of 2 reads
        // "enable 2". The other options are compared through `enabled`.
        calls << QStringLiteral("enable %1").arg(options.autoLockSeconds);
        enabled << options;
        co_return true;
    }
    QCoro::Task<bool> disable() override {
        calls << QStringLiteral("disable");
        co_return true;
    }
    QCoro::Task<bool> pauseAutoLock() override {
        calls << QStringLiteral("pause");
        co_return true;
    }
    QCoro::Task<bool> resumeAutoLock() override {
        calls << QStringLiteral("resume");
        co_return true;
    }
};

}  // namespace

TEST_F(DeveloperPagesTest, ThePrivacyScreenDemoCallsOneServiceOperationPerButton) {
    ScopedRecordingToast toasts;
    toolbox()->button(QStringLiteral("PrivacyScreen"), QStringLiteral("goto"))->click();
    waitFor(100);
    auto* page = qobject_cast<PrivacyScreenPage*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    // No service on this system: every operation says so and nothing else happens.
    page->button(QStringLiteral("Enable dark"))->click();
    waitFor(50);
    ASSERT_EQ(toasts->shown.size(), 1u);
    EXPECT_EQ(toasts->shown.front().text, QStringLiteral("No privacy screen on this system"));

    // The service is registered while the page is already open, so the presses below reach it only
    // if the page looks the service up when a button is pressed, not when the page is built.
    auto screen = std::make_shared<RecordingPrivacyScreen>();
    ScopedService<PrivacyScreenService> registered{screen};
    // The order of the rows matters twice: the three enable rows fill `enabled` in the order that
    // `covers` expects, and the last row leaves "resume" in `calls` for the check after locking.
    const struct {
        const char* button;
        const char* call;
    } rows[] = {{"Enable extraLight", "enable 2"}, {"Enable light", "enable 2"}, {"Enable dark", "enable 2"},
                {"Disable", "disable"},            {"Pause Auto Lock", "pause"},   {"Resume Auto Lock", "resume"}};
    for (const auto& row : rows) {
        screen->calls.clear();
        page->button(QString::fromLatin1(row.button))->click();
        waitFor(20);
        EXPECT_EQ(screen->calls, QStringList{QString::fromLatin1(row.call)}) << row.button;
    }
    // Each enable button hands the service its own cover: colour, opacity and blur.
    using Blur = PrivacyScreenOptions::Blur;
    // Entry i belongs to the i-th enable row: 0 is "Enable extraLight" with black, 1 is "Enable
    // light" with green and 2 is "Enable dark" with blue at 0.4. Moving a row above means moving
    // its cover here too.
    const struct {
        Qt::GlobalColor colour;
        double opacity;
        Blur blur;
    } covers[] = {{Qt::black, 0.0001, Blur::dark}, {Qt::green, 0.000002, Blur::light}, {Qt::blue, 0.4, Blur::dark}};
    // Stops the test before `at(i)` could run past the end of the list. The first "Enable dark"
    // press is not counted, as no service was registered then.
    ASSERT_EQ(screen->enabled.size(), 3);
    for (int i = 0; i < 3; ++i) {
        const PrivacyScreenOptions& sent = screen->enabled.at(i);
        EXPECT_EQ(sent.background, QColor(covers[i].colour)) << i;
        EXPECT_DOUBLE_EQ(sent.opacity, covers[i].opacity) << i;
        EXPECT_EQ(sent.blur, covers[i].blur) << i;
        EXPECT_FALSE(sent.secureWindow) << i;
        EXPECT_EQ(sent.switcherImage, QStringLiteral("LaunchImage")) << i;
        EXPECT_TRUE(sent.lockOnBackground) << i;
    }
    // The one toast is still that of the press without a service, so none of the six served
    // presses showed another.
    EXPECT_EQ(toasts->shown.size(), 1u);

    // Locking covers the application at once; with the user's lock switch off the cover lets go
    // after its first frame.
    ASSERT_NE(root->privacyGate(), nullptr);
    page->button(QStringLiteral("Lock"))->click();
    // Checked with no wait after the click: `click()` runs its handlers before it returns, so the
    // gate has to be locked inside the handler and not on a later turn of the event loop.
    EXPECT_TRUE(root->privacyGate()->isLocked());
    // The result of the wait is not used. If the cover is still locked when the time is up, the
    // expectation that follows reports it.
    waitFor(2000, [&] { return !root->privacyGate()->isLocked(); });
    EXPECT_FALSE(root->privacyGate()->isLocked());
    // Locking goes through the application's gate, not the system service.
    EXPECT_EQ(screen->calls, QStringList{QStringLiteral("resume")});

    // The launch test hands its fixed address, as it stands, to the system's launcher.
    ScopedRecordingLauncher launcher;
    // The recorder has to be in place before this click, so that the address ends up in `launched`
    // instead of going to the real system.
    page->button(QStringLiteral("Test Native: Url Launch"))->click();
    waitFor(50);
    ASSERT_EQ(launcher->launched.size(), 1u);
    EXPECT_EQ(launcher->launched.front(), QUrl(QString::fromLatin1(PrivacyScreenPage::kLaunchTestUrl)));
}

TEST_F(DeveloperPagesTest, TheScreenshotMakerFramesTheSignInPageAndWritesNothing) {
    toolbox()->button(QString(), QStringLiteral("make Screen shots"))->click();
    waitFor(100);
    auto* maker = qobject_cast<MakeScreenShots*>(stack()->currentPage()->widget());
    ASSERT_NE(maker, nullptr);
    SimpleScreenShot* frame = maker->frame();
    EXPECT_NE(qobject_cast<LoginPage*>(frame->child()), nullptr);
    // Qt reports a widget as visible only when its ancestors are shown too, so this also covers
    // the frame and the page around the sign-in form.
    EXPECT_TRUE(frame->child()->isVisible());
    EXPECT_FALSE(frame->flag());
    EXPECT_DOUBLE_EQ(frame->scale(), 0.8);
    EXPECT_EQ(frame->orientation(), Qt::Vertical);
    EXPECT_EQ(frame->device(), QStringLiteral("iphone14promax"));
    // After the first frame the locale is the page's.
    EXPECT_EQ(frame->localeName(), QStringLiteral("zh_CN"));
    // Where a backslash is not a path separator, this is a plain relative file name, so the check
    // then looks in the working directory of the test run.
    EXPECT_FALSE(QFile::exists(QStringLiteral("d:\\xxxx.png")));
}

TEST_F(DeveloperPagesTest, ThePushPageShowsEachEventAndListensOnlyWhileOpen) {
    toolbox()->button(QStringLiteral("友盟推送"), QStringLiteral("弹出"))->click();
    waitFor(100);
    // A QPointer turns null when its widget is destroyed. The check after leaving depends on that,
    // since a raw pointer would keep its old value.
    QPointer<UmengPush> page = qobject_cast<UmengPush*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->listens());
    // Without a push service the alias and tag calls answer nothing.
    page->button(QStringLiteral("addTags"))->click();
    waitFor(20);
    EXPECT_EQ(page->result(), QStringLiteral("null"));
    // A message replaces whatever the field shows.
    eventBus().fireMessage<XEvent::pushMessage>(QStringLiteral("hello from push"));
    waitFor(20);
    EXPECT_EQ(page->result(), QStringLiteral("hello from push"));
    // The expected size is the page's own constant, so the limit can change without touching this
    // test as long as 150 characters are enough to reach it.
    eventBus().fireMessage<XEvent::pushMessage>(QString(150, QLatin1Char('x')));
    waitFor(20);
    EXPECT_EQ(page->result().size(), UmengPush::kResultMaxLength);
    page->button(QStringLiteral("getDeviceToken"))->click();
    // Only the prefix is compared, so the token itself may be anything. The field still holds a
    // row of x until the answer comes, so the old text cannot end the wait early.
    waitFor(200, [&] { return page->result().startsWith(QStringLiteral("token:")); });
    EXPECT_TRUE(page->result().startsWith(QStringLiteral("token:")));
    // Leaving the page ends both subscriptions: a later message reaches nothing.
    backToToolbox();
    waitFor(50);
    EXPECT_TRUE(page.isNull());
    // No expectation follows, because there is no page left to ask. A subscription that outlived
    // the page would show itself by running its handler on a destroyed object.
    eventBus().fireMessage<XEvent::pushMessage>(QStringLiteral("after"));
    waitFor(20);
}

namespace {

// A phone's push service that records the alias and tag calls and answers each with its name.
class AliasRecordingPushBridge : public DesktopPushBridge {
public:
    QStringList calls;
    QCoro::Task<QVariant> alias(AliasCall call, QString alias, QString type) override {
        // Indexed by the enum's integer value, so the names must stand in the order in which
        // AliasCall declares its values. The same holds for the names in `tags`.
        const char* names[] = {"add", "remove", "set"};
        calls << QStringLiteral("%1 %2 %3").arg(QLatin1String(names[int(call)]), alias, type);
        co_return QVariant(QStringLiteral("alias ok"));
    }
    QCoro::Task<QVariant> tags(TagsCall call, QStringList tags) override {
        const char* names[] = {"add", "remove", "getAll"};
        calls << QStringLiteral("%1 [%2]").arg(QLatin1String(names[int(call)]), tags.join(QLatin1Char(',')));
        // The list answer lets the test see how the page prints a list: "[myTag1, myTag2]" with a
        // space after the comma, whereas the recorded calls join their tags with a bare comma.
        co_return call == TagsCall::getAll ? QVariant(QStringList{QStringLiteral("myTag1"), QStringLiteral("myTag2")})
                                           : QVariant(true);
    }
};

}  // namespace

TEST_F(DeveloperPagesTest, ThePushPageAsksTheServiceForItsAliasesAndTags) {
    // Set before the page is opened, so the page is built and used as on a phone. Being declared
    // first, it is also undone last, after the bridge's registration has ended.
    OsScope phone(QStringLiteral("android"));
    auto bridge = std::make_shared<AliasRecordingPushBridge>();
    ScopedService<PushBridge> registered{bridge};
    toolbox()->button(QStringLiteral("友盟推送"), QStringLiteral("弹出"))->click();
    waitFor(100);
    QPointer<UmengPush> page = qobject_cast<UmengPush*>(stack()->currentPage()->widget());
    ASSERT_NE(page, nullptr);
    // Each row follows one press both ways. "addTags" must reach the bridge as "add
    // [myTag1,myTag2,myTag3]", and its answer of true must appear as "true". "getAllTags" passes
    // no tags, hence the empty brackets in "getAll []".
    const struct {
        const char* button;
        const char* call;
        const char* shown;
    } rows[] = {{"addAlias", "add myAlias SINA_WEIBO", "alias ok"},
                {"removeAlias", "remove myAlias SINA_WEIBO", "alias ok"},
                {"setAlias", "set myAlias SINA_WEIBO", "alias ok"},
                {"addTags", "add [myTag1,myTag2,myTag3]", "true"},
                {"removeTags", "remove [myTag1,myTag2,myTag3]", "true"},
                {"getAllTags", "getAll []", "[myTag1, myTag2]"}};
    for (const auto& row : rows) {
        bridge->calls.clear();
        page->button(QString::fromLatin1(row.button))->click();
        // Two waits, because the bridge records a call before it answers. The first ends once the
        // call has arrived, and the second gives the page time to take the answer and write it to
        // its field.
        waitFor(200, [&] { return !bridge->calls.isEmpty(); });
        waitFor(20);
        EXPECT_EQ(bridge->calls, QStringList{QString::fromLatin1(row.call)}) << row.button;
        EXPECT_EQ(page->result(), QString::fromLatin1(row.shown)) << row.button;
    }
    // Leaves the page while the bridge is still registered, since the scoped objects end only when
    // the test body returns.
    backToToolbox();
}
