/*
 * Checks sharing below the sheets: which targets are offered, what a share does on a desktop and
 * on a phone, and what reaches each application's SDK. A fake SDK takes the place of the phone's,
 * records the calls and gives scripted answers, while SocialShareUtil and the classes for WeChat,
 * QQ and Weibo run as they are. Tests choose the platform with OsScope, run a share to its end
 * with runTask, and compare the result, the toasts and the recorded calls. The fixture supplies
 * application texts in two languages, which QQ and Weibo fall back on when a share has no title of
 * its own.
 */
#include "common/ui/social_share/social_share_qq.h"
#include "common/ui/social_share/social_share_sdk.h"
#include "common/ui/social_share/social_share_util.h"
#include "common/ui/social_share/social_share_wechat.h"
#include "common/ui/social_share/social_share_weibo.h"
#include "common/utils/clipboard/clipboard_util.h"
#include "common/utils/event/event_bus.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/media/image_util.h"
#include "common/ui/router/route_map_base.h"
#include "tests/common/utils/clipboard/forgetful_clipboard.h"
#include "tests/common/utils/media/media_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/log_scope.h"
#include "tests/support/os_scope.h"
#include "tests/support/started_task.h"
#include "tests/support/task_runner.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <vector>

namespace {

// The SDKs of a phone, scripted: whether each application is installed, whether registering works,
// the answers of shares; every call recorded.
class FakeShareSdk : public SocialShareSdk {
public:
    // The call is recorded before the delay, so a registration counts from the moment it is asked
    // for, even while its answer is pending. With no delay set, the clock is not awaited and the
    // task finishes without anyone moving it.
    QCoro::Task<bool> registerApp(SocialShareApp app, SdkRegistration registration) override {
        registrations.push_back({app, registration});
        if (registerDelayMs > 0) {
            co_await Clock::delay(registerDelayMs);
        }
        co_return registers;
    }
    // One flag answers for all applications; the parameter is left unnamed because it makes no
    // difference.
    QCoro::Task<bool> isInstalled(SocialShareApp) override { co_return installed; }
    // The call is recorded whatever the answer is, so a test can tell a share that was refused by
    // the SDK from one that never got there. An answer without a value means the SDK gave none.
    QCoro::Task<std::optional<bool>> shareWebpage(SocialShareApp app, SdkWebpageShare share) override {
        webpages.push_back({app, share});
        co_return answer;
    }
    QCoro::Task<std::optional<bool>> shareImage(SocialShareApp app, SdkImageShare share) override {
        images.push_back({app, share});
        co_return answer;
    }
    // Counts the calls but keeps only the newest handler. The count is what shows whether an
    // application subscribed more than once.
    void subscribeResponses(std::function<void(const SdkResponse&)> handler) override {
        ++subscriptions;
        responses = std::move(handler);
    }

    // The defaults describe a phone where everything works: installed, registering succeeds,
    // shares are answered with true. A test changes just the part it is about, also between two
    // shares.
    bool installed = true;
    bool registers = true;
    int registerDelayMs = 0;
    std::optional<bool> answer = true;
    std::vector<std::pair<SocialShareApp, SdkRegistration>> registrations;
    std::vector<std::pair<SocialShareApp, SdkWebpageShare>> webpages;
    std::vector<std::pair<SocialShareApp, SdkImageShare>> images;
    int subscriptions = 0;
    std::function<void(const SdkResponse&)> responses;
};

// Adds the fake SDK, the language and the application's texts to MediaTest, from which the tests
// also take their folder, file dialogs and toasts.
class SocialShareTest : public MediaTest {
protected:
    // The base is set up first. The title and subtitle are given in both languages because shares
    // to QQ and Weibo are expected to use them when the page has no texts.
    void SetUp() override {
        MediaTest::SetUp();
        LocaleMessages::set(QStringLiteral("APP_TITLE"), {{QStringLiteral("zh"), QStringLiteral("记账本")},
                                                          {QStringLiteral("en"), QStringLiteral("Ledger")}});
        LocaleMessages::set(QStringLiteral("APP_SUBTITLE"), {{QStringLiteral("zh"), QStringLiteral("一起记账")},
                                                             {QStringLiteral("en"), QStringLiteral("Shared books")}});
    }
    // No scope of this fixture removes the Apps service, so it is removed by hand and the next
    // test starts without it. TearDown() runs before the members are destroyed, so the fake SDK is
    // still registered at this point.
    void TearDown() override {
        ServiceRegistry::instance().remove<SocialShareUtil::Apps>(true);
        MediaTest::TearDown();
    }

    // A picture file of exactly `size` bytes: a small PNG padded at its end (readers stop at the
    // PNG's end), readable as a file the user picked.
    QString paddedPng(const QString& name, qint64 size) {
        // A 1 x 1 PNG of 70 bytes, for example, gets 30 zero bytes to reach 100. The requested
        // size must not be below that of the PNG itself, which the check guards.
        QByteArray bytes = picture(1, 1, "png");
        EXPECT_LE(bytes.size(), size);
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        const QString path = writeFile(name, bytes);
        LocalFileAccess::grantRead(path);
        return path;
    }

    // Sets the address and nothing else. Title, description and thumbnail stay unset, which the
    // tests of the fallback texts rely on.
    SocialShareWebpage page(QString url = QStringLiteral("https://example.com/invite?code=7")) {
        SocialShareWebpage webpage;
        webpage.data = std::move(url);
        return webpage;
    }

    LanguageScope language{QStringLiteral("zh")};
    // Must be declared before `sdkScope`, whose initializer reads it: members are built in the
    // order of their declaration. Keeping the typed pointer here lets tests script the fake after
    // it is registered.
    std::shared_ptr<FakeShareSdk> sdk = std::make_shared<FakeShareSdk>();
    ScopedService<SocialShareSdk> sdkScope{sdk};
};

TEST_F(SocialShareTest, OfferedTargetsAndTheirOrder) {
    EXPECT_EQ(getShareActions(ShareMediaEnum::url), QList<ShareMethodEnum>{ShareMethodEnum::copyLink});
    EXPECT_EQ(getShareActions(ShareMediaEnum::image), QList<ShareMethodEnum>{ShareMethodEnum::savePicture});
    EXPECT_EQ(getShareActions(ShareMediaEnum::pageImage), QList<ShareMethodEnum>{ShareMethodEnum::savePicture});

    // The entry `none` is dropped and the caller's order is kept: three methods give two rows,
    // with the copy link before WeChat although the full list has them the other way round.
    const QList<ShareActionItem> rows =
        SocialShareUtil::makeActionList({ShareMethodEnum::copyLink, ShareMethodEnum::none, ShareMethodEnum::wechat});
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0], (ShareActionItem{QStringLiteral("assets/images/share_copylink.png"), ShareMethodEnum::copyLink,
                                        QStringLiteral("复制链接")}));
    EXPECT_EQ(rows[1].method, ShareMethodEnum::wechat);
    EXPECT_EQ(rows[1].label, QStringLiteral("微信"));

    // The table follows the language at each read.
    LanguageScope::switchLanguage(QStringLiteral("en"));
    // The labels are read after the switch to English, with no other step in between, so the list
    // cannot be one kept from an earlier read.
    QStringList labels;
    for (const ShareActionItem& item : SocialShareUtil::fullShareList()) {
        labels << item.label;
    }
    EXPECT_EQ(labels, QStringList({"WeChat", "Moments", "QQ", "QQ Zone", "Weibo", "Save Picture", "To moment", "Copy link"}));
}

TEST_F(SocialShareTest, DesktopDispatchPerTarget) {
    // Covers the fixture's SDK with an empty pointer, so this test finds none, as on a desktop.
    // The fixture's `sdk` still exists and is used at the end to show that no share arrived there.
    ScopedService<SocialShareSdk> desktop(std::shared_ptr<SocialShareSdk>{});
    const QString picturePath = writeFile(QStringLiteral("receipt.png"), picture(40, 30, "png"));
    LocalFileAccess::grantRead(picturePath);
    // A folder the save dialog offers exists.
    QDir().mkpath(dir.filePath(QStringLiteral("export")));
    dialogs->saveAnswer = dir.filePath(QStringLiteral("export/saved.png"));
    const QString refusal = QStringLiteral("不支持的平台");
    // The expected outcome of sharing a page and a picture to one target. An empty text stands for
    // no toast at all.
    struct Row {
        ShareMethodEnum method;
        bool webpageResult;
        bool imageResult;
        // The toast each share shows: the refusal, the copy's success, or none.
        QString webpageToast;
        QString imageToast;
    };
    // Two combinations succeed: saving a picture and copying a page's link. The application
    // targets fail with the refusal toast, while `none` and the pairs that do not fit, such as
    // saving a page, return false without a word.
    const std::vector<Row> table = {
        {ShareMethodEnum::none, false, false, {}, {}},
        {ShareMethodEnum::wechat, false, false, refusal, refusal},
        {ShareMethodEnum::weChatMoments, false, false, refusal, refusal},
        {ShareMethodEnum::qq, false, false, refusal, refusal},
        {ShareMethodEnum::qqZones, false, false, refusal, refusal},
        {ShareMethodEnum::weibo, false, false, refusal, refusal},
        {ShareMethodEnum::savePicture, false, true, {}, {}},
        {ShareMethodEnum::copyLink, true, false, QStringLiteral("复制成功"), {}},
    };
    // Each row makes two shares, so sixteen run in all, and just one of them, savePicture with a
    // picture, may ask the save dialog. The toasts are cleared before each share, so a toast is
    // matched to the share that showed it.
    for (const Row& row : table) {
        const std::string what = enumText(row.method).toStdString();
        toasts->shown.clear();
        EXPECT_EQ(runTask(SocialShareUtil::shareWebpage(page(), row.method)), row.webpageResult) << what;
        EXPECT_EQ(toasts->texts(), row.webpageToast.isEmpty() ? std::vector<QString>{} : std::vector<QString>{row.webpageToast})
            << what;
        toasts->shown.clear();
        SocialShareImage image;
        image.data = picturePath;
        EXPECT_EQ(runTask(SocialShareUtil::shareImage(image, row.method)), row.imageResult) << what;
        EXPECT_EQ(toasts->texts(), row.imageToast.isEmpty() ? std::vector<QString>{} : std::vector<QString>{row.imageToast})
            << what;
    }
    // Saving asked where, proposing a time-stamped name, and wrote the picture's bytes.
    ASSERT_EQ(dialogs->saveSuggestions.size(), 1U);
    EXPECT_TRUE(dialogs->saveSuggestions.front().endsWith(QStringLiteral(".jpg")));
    EXPECT_EQ(readFile(dialogs->saveAnswer), readFile(picturePath));
    // Just one share in the table copies a link, so the clipboard has to hold the page's address,
    // query included.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://example.com/invite?code=7"));

    // The refusal is an error toast; the copy's success a success toast.
    toasts->shown.clear();
    runTask(SocialShareUtil::shareImage(SocialShareImage{picturePath}, ShareMethodEnum::wechat));
    runTask(SocialShareUtil::shareWebpage(page(), ShareMethodEnum::copyLink));
    ASSERT_EQ(toasts->shown.size(), 2U);
    EXPECT_EQ(toasts->shown[0].kind, ToastKind::error);
    EXPECT_EQ(toasts->shown[1].kind, ToastKind::success);

    // The in-app target exists in the table only.
    for (bool webpage : {true, false}) {
        // runTask passes on the exception thrown inside the share's coroutine. The failure line
        // after it is reached only when nothing was thrown. One pass covers the page and the other
        // the picture.
        try {
            webpage ? runTask(SocialShareUtil::shareWebpage(page(), ShareMethodEnum::inApp))
                    : runTask(SocialShareUtil::shareImage(SocialShareImage{picturePath}, ShareMethodEnum::inApp));
            ADD_FAILURE() << "inApp shared";
        } catch (const UnimplementedShareError& error) {
            EXPECT_STREQ(error.what(), "未实现的方法");
        }
    }
    // Nothing reached an SDK.
    EXPECT_TRUE(sdk->webpages.empty());
    EXPECT_TRUE(sdk->images.empty());
}

TEST_F(SocialShareTest, CopyCountsOnlyWhenTheClipboardReadsItBack) {
    EXPECT_TRUE(SocialShareUtil::copyLink(QStringLiteral("https://example.com/a")));
    // The toasts are not cleared between the two copies, so the list below shows each success in
    // the language that was current when its copy was made.
    LanguageScope::switchLanguage(QStringLiteral("en"));
    EXPECT_TRUE(SocialShareUtil::copyLink(QStringLiteral("https://example.com/b")));
    EXPECT_EQ(toasts->texts(), (std::vector<QString>{QStringLiteral("复制成功"), QStringLiteral("Copy success")}));
    // An empty text leaves the clipboard holding nothing: no success to tell.
    toasts->shown.clear();
    EXPECT_FALSE(SocialShareUtil::copyLink(QString()));
    EXPECT_TRUE(toasts->shown.empty());

    // A clipboard that does not keep the copy: no success is told, and no toast at all; the page's
    // share still counts as handed over.
    toasts->shown.clear();
    ScopedService<SystemClipboard> forgetful(std::make_shared<ForgetfulClipboard>());
    EXPECT_FALSE(SocialShareUtil::copyLink(QStringLiteral("https://example.com/c")));
    EXPECT_TRUE(runTask(SocialShareUtil::shareWebpage(page(), ShareMethodEnum::copyLink)));
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(SocialShareTest, CheckOnAPhone) {
    // With the platform set to a phone, check() asks the fake SDK. An application that is not
    // installed leaves just a debug log, whereas a refused registration is told to the user with a
    // toast.
    OsScope android(QStringLiteral("android"));
    auto logger = std::make_shared<RecordingLogger>();
    LogScope logs(true, logger);
    SocialShareQQ qq;

    sdk->installed = false;
    EXPECT_FALSE(runTask(qq.check()));
    EXPECT_TRUE(toasts->shown.empty());
    EXPECT_TRUE(logger->texts(LogLevel::debug).contains(QStringLiteral("未安装应用: QQ")));

    // WeChat registers at its first init; a refused registration fails the check.
    sdk->installed = true;
    sdk->registers = false;
    // The ids have to be well formed here: a malformed one yields no registration to send, as the
    // last test of the file shows.
    ScopedService<SocialShareSettings> settings(std::make_shared<SocialShareSettings>(SocialShareSettings{
        QStringLiteral("wx0123456789abcdef"), QStringLiteral("1234567890"), QStringLiteral("2345678901"),
        QStringLiteral("links.example.com")}));
    SocialShareWechat wechat;
    // The refused init and the check after it must give one toast between them, since the list
    // compared below holds exactly one text.
    runTask(wechat.init());
    EXPECT_FALSE(runTask(wechat.check()));
    EXPECT_EQ(toasts->texts(), std::vector<QString>{QStringLiteral("初使分享应用失败：微信")});

    // The same object is checked again without a new init by the test. It must succeed now, so an
    // earlier refusal is not remembered as final.
    sdk->registers = true;
    toasts->shown.clear();
    EXPECT_TRUE(runTask(wechat.check()));
    EXPECT_TRUE(toasts->shown.empty());
}

TEST_F(SocialShareTest, WechatRegistersOnceAndSharesToItsScenes) {
    OsScope ios(QStringLiteral("ios"));
    // Time moves only when the test advances this clock, so a delayed registration stays pending
    // for as long as the test needs.
    FakeClock clock;
    ScopedService<SocialShareSettings> settings(std::make_shared<SocialShareSettings>(SocialShareSettings{
        QStringLiteral("wx0123456789abcdef"), {}, {}, QStringLiteral("links.example.com")}));
    // Keeps the first registration open while the other inits arrive. Without the delay it could
    // finish at once and nothing would overlap.
    sdk->registerDelayMs = 100;
    SocialShareWechat* wechat = SocialShareUtil::wechat();
    // getApp started an init; start-up starts another; they join.
    SocialShareUtil::init();
    // This init is started and not run to its end: its result depends on the delay, which passes
    // only with the advance that follows.
    auto third = StartedTask<bool>::start(wechat->init());
    clock.advance(100);
    flushEvents();
    ASSERT_TRUE(third.done());
    EXPECT_TRUE(third.value());
    // Three overlapping inits must lead to one registration and one subscription. A later init on
    // the registered object adds none either.
    ASSERT_EQ(sdk->registrations.size(), 1U);
    EXPECT_EQ(sdk->registrations[0].second.appId, QStringLiteral("wx0123456789abcdef"));
    EXPECT_EQ(sdk->registrations[0].second.universalLink, QStringLiteral("https://links.example.com/app/"));
    EXPECT_EQ(sdk->subscriptions, 1);
    runTask(wechat->init());
    EXPECT_EQ(sdk->registrations.size(), 1U);

    const QString thumbnail = writeFile(QStringLiteral("thumb.jpg"), picture(600, 400, "jpeg"));
    LocalFileAccess::grantRead(thumbnail);
    SocialShareWebpage webpage = page();
    webpage.thumbnail = thumbnail;
    webpage.description = QStringLiteral("来记账");
    EXPECT_TRUE(runTask(SocialShareUtil::shareWebpage(webpage, ShareMethodEnum::weChatMoments)));
    EXPECT_TRUE(runTask(SocialShareUtil::shareWebpage(page(), ShareMethodEnum::wechat)));
    ASSERT_EQ(sdk->webpages.size(), 2U);
    // The reference stays valid because no further page is shared in this test; a push_back could
    // move the vector's elements.
    const SdkWebpageShare& moments = sdk->webpages[0].second;
    // Moments is sent as scene 1 and a chat as scene 0. The title stays empty here: unlike QQ and
    // Weibo below, WeChat does not get the application's title as a substitute.
    EXPECT_EQ(moments.scene, 1);
    EXPECT_EQ(moments.title, QString());
    EXPECT_EQ(moments.description, QStringLiteral("来记账"));
    EXPECT_TRUE(moments.compressThumbnail);
    // The preview goes as it is: 240 x 240 shrinks nothing without a maximum size.
    EXPECT_EQ(moments.thumbnailBytes, readFile(thumbnail));
    EXPECT_EQ(sdk->webpages[1].second.scene, 0);
    // A page without a thumbnail carries no value at all, not an empty array of bytes.
    EXPECT_FALSE(sdk->webpages[1].second.thumbnailBytes.has_value());

    // No answer from the SDK is no share.
    sdk->answer = std::nullopt;
    SocialShareImage image;
    image.data = thumbnail;
    EXPECT_FALSE(runTask(SocialShareUtil::shareImage(image, ShareMethodEnum::wechat)));
    ASSERT_EQ(sdk->images.size(), 1U);
    // The file is named thumb.jpg but the suffix is .jpeg, so it is not copied from the file's
    // name. The share was recorded although it returns false, because the missing answer came from
    // the SDK.
    EXPECT_EQ(sdk->images[0].second.suffix, QStringLiteral(".jpeg"));
    EXPECT_EQ(sdk->images[0].second.bytes, readFile(thumbnail));
    // A picture that cannot be read is not handed over.
    image.data = QVariant();
    EXPECT_FALSE(runTask(SocialShareUtil::shareImage(image, ShareMethodEnum::weChatMoments)));
    EXPECT_EQ(sdk->images.size(), 1U);
}

// A route table with two known routes. Their builders return null because no page is opened here;
// the test needs only the names. The table registers itself when built, so it is created before
// the first response is handled and kept until the test ends.
class PageTable : public RouteMapBase {
public:
    PageTable()
        : RouteMapBase({{QStringLiteral("/home"), [](QWidget*) -> QWidget* { return nullptr; }},
                        {QStringLiteral("/chatroom"), [](QWidget*) -> QWidget* { return nullptr; }}},
                       RouteNames{}) {
        registerInstance(this);
    }
};

TEST_F(SocialShareTest, WechatExtraMessageReachesTheRouteGateOnlyForOurRoutes) {
    PageTable routes;
    std::vector<QVariantMap> gates;
    // Declared after `gates`, so it is destroyed before the vector that the handler writes to.
    QObject context;
    eventBus().onMessage<XEvent::routeGate>(
        &context, [&](const EventMessage<QVariantMap>& m) { gates.push_back(m.data); });
    SocialShareWechat wechat;
    // Feeds one response straight to the WeChat object, without the SDK, and flushes events so
    // that a message it sends has arrived before the caller checks.
    const auto respond = [&](SdkResponse::Kind kind, std::optional<QString> ext) {
        wechat.wechatResponse(SdkResponse{kind, std::move(ext)});
        flushEvents();
    };
    // Three responses that must change nothing: an empty text, a missing one, and a valid route
    // that comes with the wrong kind of response.
    respond(SdkResponse::Kind::launchFromWechat, QString());
    respond(SdkResponse::Kind::launchFromWechat, std::nullopt);
    respond(SdkResponse::Kind::other, QStringLiteral("/chatroom?familyId=3"));
    EXPECT_TRUE(gates.empty());
    EXPECT_EQ(wechat.wechatExtinfo(), QString());

    // The text is neither empty nor missing here, but it names no route of the table, so it must
    // not raise the event.
    respond(SdkResponse::Kind::showMessageFromWechat, QStringLiteral("file:///etc/passwd"));
    EXPECT_TRUE(gates.empty());
    respond(SdkResponse::Kind::launchFromWechat, QStringLiteral("/chatroom?familyId=3"));
    // This is the fifth response and the first to get through. The table lists /chatroom without a
    // query, and the event still carries the whole text with familyId=3.
    ASSERT_EQ(gates.size(), 1U);
    EXPECT_EQ(gates[0].value(QStringLiteral("url")).toString(), QStringLiteral("/chatroom?familyId=3"));
    EXPECT_EQ(wechat.wechatExtinfo(), QStringLiteral("/chatroom?familyId=3"));
}

TEST_F(SocialShareTest, QqDefaultsAndScenes) {
    OsScope android(QStringLiteral("android"));
    // Stands in for the upload of a preview. QQ takes the thumbnail as an address, so the hook has
    // to be asked for a remote one, and it maps /pictures/cover.png to cover.png on its own host.
    ScopedService<MakeImageUriHook> hook(std::make_shared<MakeImageUriHook>(MakeImageUriHook{
        [](QString text, bool mustRemote) -> QCoro::Task<std::optional<QUrl>> {
            EXPECT_TRUE(mustRemote);
            co_return QUrl(QStringLiteral("https://cdn.example.com/") + QFileInfo(text).fileName());
        }}));
    SocialShareWebpage webpage = page();
    webpage.thumbnail = QStringLiteral("/pictures/cover.png");
    EXPECT_TRUE(runTask(SocialShareUtil::shareWebpage(webpage, ShareMethodEnum::qqZones)));
    // The share returns before QQ has answered, so events are flushed before the recorded calls
    // are read.
    flushEvents();
    ASSERT_EQ(sdk->webpages.size(), 1U);
    // This reference may be used only until the next page share: recording that one can move the
    // vector's elements.
    const SdkWebpageShare& zone = sdk->webpages[0].second;
    EXPECT_EQ(zone.title, QStringLiteral("记账本"));
    EXPECT_EQ(zone.description, QStringLiteral("一起记账"));
    EXPECT_EQ(zone.scene, 1);
    EXPECT_EQ(zone.url, QStringLiteral("https://example.com/invite?code=7"));
    EXPECT_EQ(zone.thumbnailUrl, QUrl(QStringLiteral("https://cdn.example.com/cover.png")));

    // Handed over without waiting for QQ's answer.
    sdk->answer = false;
    // A title given by the caller is kept and the application's title is not used. The false
    // answer scripted just above must not show in the result.
    webpage.title = QStringLiteral("加入我们家");
    webpage.thumbnail = QVariant();
    EXPECT_TRUE(runTask(SocialShareUtil::shareWebpage(webpage, ShareMethodEnum::qq)));
    flushEvents();
    ASSERT_EQ(sdk->webpages.size(), 2U);
    EXPECT_EQ(sdk->webpages[1].second.title, QStringLiteral("加入我们家"));
    EXPECT_EQ(sdk->webpages[1].second.scene, 0);

    // Pictures go as a local file and into chats, also when the zone was chosen.
    const QString path = paddedPng(QStringLiteral("bill.png"), 2000);
    EXPECT_TRUE(runTask(SocialShareUtil::shareImage(SocialShareImage{path}, ShareMethodEnum::qqZones)));
    ASSERT_EQ(sdk->images.size(), 1U);
    EXPECT_EQ(sdk->images[0].second.fileUrl, QUrl::fromLocalFile(path));
    EXPECT_EQ(sdk->images[0].second.scene, 0);
    // Bytes without a file are written to a cache file first.
    SocialShareImage inMemory;
    // The picture is given as bytes and not as a path. The file made for it must end in .jpg,
    // which fits the JPEG data.
    inMemory.data = picture(8, 8, "jpeg");
    EXPECT_TRUE(runTask(SocialShareUtil::shareImage(inMemory, ShareMethodEnum::qq)));
    ASSERT_EQ(sdk->images.size(), 2U);
    EXPECT_TRUE(sdk->images[1].second.fileUrl->toLocalFile().endsWith(QStringLiteral(".jpg")));
}

TEST_F(SocialShareTest, WeiboSizeThresholds) {
    OsScope android(QStringLiteral("android"));
    // 10 * 1024 * 1024 bytes.
    constexpr qint64 tenMiB = 10485760;
    struct Case {
        qint64 size;
        bool byAddress;
    };
    // Takes both sides of both limits. Files from 101 to 10485759 bytes go by address, while 100
    // bytes and exactly 10 MiB go as bytes.
    const std::vector<Case> cases = {{100, false}, {101, true}, {tenMiB - 1, true}, {tenMiB, false}};
    for (const Case& c : cases) {
        // Cleared in each pass, so the one recorded image belongs to the current case.
        sdk->images.clear();
        const QString path = paddedPng(QStringLiteral("w%1.png").arg(c.size), c.size);
        EXPECT_TRUE(runTask(SocialShareUtil::shareImage(SocialShareImage{path}, ShareMethodEnum::weibo))) << c.size;
        ASSERT_EQ(sdk->images.size(), 1U) << c.size;
        const SdkImageShare& shared = sdk->images[0].second;
        EXPECT_EQ(shared.text, QStringLiteral("记账本"));
        if (c.byAddress) {
            EXPECT_EQ(shared.fileUrl, QUrl::fromLocalFile(path)) << c.size;
            EXPECT_FALSE(shared.bytes.has_value()) << c.size;
        } else {
            ASSERT_TRUE(shared.bytes.has_value()) << c.size;
            EXPECT_FALSE(shared.fileUrl.has_value()) << c.size;
            // The 100 byte file fits as it is. The 10 MiB file is far above the limit and has to
            // be made smaller first, and the result must still decode as a picture, which cutting
            // off its end would not ensure.
            EXPECT_LE(shared.bytes->size(), SocialShareWeibo::kPictureMaxBytes) << c.size;
            EXPECT_FALSE(QImage::fromData(*shared.bytes).isNull()) << c.size;
        }
    }

    // A picture larger than 1.9 MiB is made smaller until it fits.
    QImage noise(1800, 1800, QImage::Format_RGB32);
    // A fixed seed gives the same pixels on each run. Noise hardly compresses, so 1800 x 1800
    // pixels with three bytes of colour, about 9.7 million bytes, stay large after encoding. The
    // unsigned arithmetic wraps around by definition.
    quint32 seed = 7;
    for (int y = 0; y < noise.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(noise.scanLine(y));
        for (int x = 0; x < noise.width(); ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Shifting by 8 drops the lowest bits, which vary least in such a generator, and
            // leaves 24 bits for red, green and blue. The top byte makes the pixel opaque.
            line[x] = 0xff000000u | (seed >> 8);
        }
    }
    const QByteArray big = ImageUtil::encodeImageBytes(noise, true, 90, 1);
    // Makes sure the input is really over the limit; otherwise the shrinking below would have
    // nothing to do and would prove nothing.
    ASSERT_GT(big.size(), SocialShareWeibo::kPictureMaxBytes);
    const auto shrunk = SocialShareWeibo::shrinkToBytes(big, SocialShareWeibo::kPictureMaxBytes);
    ASSERT_TRUE(shrunk.has_value());
    EXPECT_LE(shrunk->size(), SocialShareWeibo::kPictureMaxBytes);
    EXPECT_TRUE(ImageUtil::isPngImage(*shrunk));
    // Bytes that are no picture cannot be scaled, so the result is empty and not the first 100
    // bytes.
    EXPECT_FALSE(SocialShareWeibo::shrinkToBytes(QByteArray(3000, 'x'), 100).has_value());

    // A web page: the preview shrunk to 80 x 80 when larger than 32 KiB; the application's texts by
    // default.
    const QString cover = writeFile(QStringLiteral("cover.jpg"), picture(1200, 900, "jpeg", 95));
    // The preview has to be over the limit before sharing, or the sizes checked below would not
    // show that it was shrunk.
    ASSERT_GT(readFile(cover).size(), SocialShareWeibo::kThumbnailMaxBytes);
    LocalFileAccess::grantRead(cover);
    SocialShareWebpage webpage = page();
    webpage.thumbnail = cover;
    EXPECT_TRUE(runTask(SocialShareUtil::shareWebpage(webpage, ShareMethodEnum::weibo)));
    ASSERT_EQ(sdk->webpages.size(), 1U);
    const SdkWebpageShare& shared = sdk->webpages[0].second;
    EXPECT_EQ(shared.title, QStringLiteral("记账本"));
    EXPECT_EQ(shared.description, QStringLiteral("一起记账"));
    const QImage preview = QImage::fromData(*shared.thumbnailBytes);
    // Both sides are upper limits: 1200 x 900 scaled with its proportions kept would give 80 x 60.
    // The bytes have to fit their own limit as well.
    EXPECT_LE(preview.width(), 80);
    EXPECT_LE(preview.height(), 80);
    EXPECT_LE(shared.thumbnailBytes->size(), SocialShareWeibo::kThumbnailMaxBytes);
}

// Needs no fixture: the registrations are worked out from the settings alone, with no service or
// SDK involved.
TEST(SocialShareSettingsTest, MalformedIdsRegisterNothing) {
    const SocialShareSettings good{QStringLiteral("wxABCDEF0123456789"), QStringLiteral("1234567890"),
                                   QStringLiteral("0987654321"), QStringLiteral("links.example.com")};
    ASSERT_TRUE(good.qqRegistration().has_value());
    EXPECT_EQ(good.qqRegistration()->universalLink, QStringLiteral("https://links.example.com/app/qq_conn/1234567890"));
    EXPECT_TRUE(good.qqRegistration()->permissionGranted);
    EXPECT_EQ(good.weiboRegistration()->universalLink, QStringLiteral("https://links.example.com/app/weibo/0987654321"));
    EXPECT_EQ(good.weiboRegistration()->scope, QStringLiteral("all"));

    // Starts from the valid settings and spoils three fields: a WeChat id that is too short, a QQ
    // id with characters other than digits, and a host with a path behind it. The Weibo id is left
    // valid, so its missing registration is due to the host alone.
    SocialShareSettings bad = good;
    bad.wechatAppId = QStringLiteral("wx0123");
    bad.qqAppId = QStringLiteral("12345/../x");
    bad.universalLinkHost = QStringLiteral("evil.example.com/path?");
    EXPECT_FALSE(bad.wechatRegistration().has_value());
    EXPECT_FALSE(bad.qqRegistration().has_value());
    EXPECT_FALSE(bad.weiboRegistration().has_value());
    // Settings that were never filled in count as malformed too and give no registration.
    EXPECT_FALSE(SocialShareSettings{}.wechatRegistration().has_value());
}

}  // namespace
