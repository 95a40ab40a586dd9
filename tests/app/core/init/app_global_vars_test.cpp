/*
 * Checks process-wide application values, the shared pictures, the observer that tells pages they
 * are covered, and the cover laid over a locked application. Much of the state touched here is
 * static or held in registries, so the tests first set a known starting value or install a scoped
 * replacement. Time comes from a fake clock where stamps are compared, which lets them be matched
 * exactly. The picture tests go from asset path to pixels, and the lock tests from the gate to the
 * cover's place among the window's children.
 */
#include "app/core/init/app_global_vars.h"
#include "app/core/init/assets_lib.h"
#include "app/core/init/privacy_gate.h"
#include "app/core/init/route_observer.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/toast/toast_overlay.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/storage/shared_preference_utils.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/log_scope.h"
#include "tests/support/task_runner.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QGuiApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(AppGlobalVars, PutsTheApplicationTextsIntoBothMessageSets) {
    // The returned object is dropped: the call is made for its effect, the texts that the loop
    // then reads through LocaleMessages.
    AppGlobalVars::instance();
    struct Case {
        const char* key;
        QString zh;
        QString en;
    };
    const Case cases[] = {
        {"APP_TITLE", QStringLiteral("Wrenfold"), QStringLiteral("Tallowmere")},
        // Given in Chinese only: English reads the Chinese text.
        {"APP_SUBTITLE", QStringLiteral("便捷的多人聊天式快速记账本"), QStringLiteral("便捷的多人聊天式快速记账本")},
        {"APP_CONTACT_EMAIL", AppGlobalVars::contactEmail, AppGlobalVars::contactEmail},
        {"APP_COPYRIGHT_CN", AppGlobalVars::copyrightZh, AppGlobalVars::copyrightZh},
        {"APP_COPYRIGHT_EN", AppGlobalVars::copyrightEn, AppGlobalVars::copyrightEn},
    };
    for (const Case& c : cases) {
        {
            // The inner braces end the zh scope before the en scope opens, so the two language
            // settings never overlap within one pass.
            LanguageScope zh(QStringLiteral("zh"));
            EXPECT_EQ(LocaleMessages::get(QString::fromLatin1(c.key)), c.zh) << c.key;
        }
        LanguageScope en(QStringLiteral("en"));
        EXPECT_EQ(LocaleMessages::get(QString::fromLatin1(c.key)), c.en) << c.key;
    }
    LanguageScope en(QStringLiteral("en"));
    // Only the two ends of the address are checked, so the host between them may change without
    // touching this test.
    EXPECT_TRUE(LocaleMessages::get(QStringLiteral("LOGO_URL")).endsWith(QStringLiteral("/file/message/icon/system2.png")));
    EXPECT_TRUE(LocaleMessages::get(QStringLiteral("LOGO_URL")).startsWith(QStringLiteral("https://")));
}

TEST(AppGlobalVars, ForegroundReportsTellWhetherTheyChangedAndStampTheTime) {
    FakeClock clock;
    // The flag is static and another test may have left it either way, so this call only fixes the
    // start and its result is ignored.
    AppGlobalVars::setForeGround(true);
    clock.advance(1000);
    EXPECT_FALSE(AppGlobalVars::setForeGround(true));
    // Repeating the same state returns false but still moves the stamp: it must equal the time
    // after the advance, not that of the first call.
    EXPECT_EQ(AppGlobalVars::lastSetForeGroundTime(), clock.now());
    clock.advance(1000);
    EXPECT_TRUE(AppGlobalVars::setForeGround(false));
    EXPECT_FALSE(AppGlobalVars::isForeGround());
    EXPECT_EQ(AppGlobalVars::lastSetForeGroundTime(), clock.now());
    clock.advance(1000);
    EXPECT_TRUE(AppGlobalVars::setForeGround(true));
    EXPECT_FALSE(AppGlobalVars::setForeGround(true));
    EXPECT_EQ(AppGlobalVars::lastSetForeGroundTime(), clock.now());
}

TEST(AppGlobalVars, TrackingStatusIsStoredByItsQualifiedName) {
    // The preference store has to be open before a status is written or read; runTask drives the
    // coroutine to its end first.
    runTask(SharedPreferenceUtils::init());
    AppGlobalVars::setTrackingStatus(TrackingStatus::denied);
    EXPECT_EQ(SharedPreferenceUtils::getString(SharedPreferenceUtils::kKeyTrackingStatus),
              std::optional<QString>(QStringLiteral("TrackingStatus.denied")));
    EXPECT_EQ(AppGlobalVars::getTrackingStatus(), std::optional(TrackingStatus::denied));
    struct Case {
        const char* stored;
        std::optional<TrackingStatus> read;
    };
    // Reading is more lenient than writing: the qualified and the bare name both give the status,
    // while an unknown name gives no value instead of falling back to some default.
    const Case cases[] = {
        {"TrackingStatus.authorized", TrackingStatus::authorized},
        {"authorized", TrackingStatus::authorized},
        {"notSupported", TrackingStatus::notSupported},
        {"TrackingStatus.sometimes", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SharedPreferenceUtils::set(SharedPreferenceUtils::kKeyTrackingStatus, QString::fromLatin1(c.stored));
        EXPECT_EQ(AppGlobalVars::getTrackingStatus(), c.read) << c.stored;
    }
    SharedPreferenceUtils::close();
}

TEST(AppGlobalVars, TheTabColumnIsAThirdOfTheWindowAtMost350) {
    // A third of the width, capped: 900 / 3 = 300, 1050 / 3 = 350 just reaches the cap, and 1280 /
    // 3, about 427, is cut to 350.
    const std::pair<double, double> cases[] = {{900, 300}, {1050, 350}, {1280, 350}, {600, 200}, {0, 0}};
    for (const auto& [window, column] : cases) {
        EXPECT_DOUBLE_EQ(AppGlobalVars::tabletLeftWidth(window), column) << window;
    }
    QWidget top;
    top.resize(900, 600);
    QWidget child(&top);
    // The widget overload measures the top-level window, not the widget passed in: the child was
    // never sized, and 300 is a third of the parent's 900.
    EXPECT_DOUBLE_EQ(AppGlobalVars::tabletLeftWidth(&child), 300);
    EXPECT_FALSE(AppGlobalVars::keyboardVisible().value());
}

TEST(AssetsLib, FillsTheKitsTableWithTheSharedPictures) {
    AssetsLib& lib = AssetsLib::instance();
    EXPECT_EQ(AssetsLibBase::instance(), &lib);
    int fields = 0;
// Expanded once for each name in the field list, so it both checks the path and counts the fields.
// A picture added to the list also needs the expected count below raised.
#define QB_CHECK_ASSET(name)                                                                  \
    ++fields;                                                                                 \
    EXPECT_TRUE(lib.name.startsWith(QStringLiteral("assets/images/")) && lib.name.endsWith(QStringLiteral(".png"))) \
        << #name;
    QB_ASSETS_LIB_FIELDS(QB_CHECK_ASSET)
#undef QB_CHECK_ASSET
    EXPECT_EQ(fields, 19);
    EXPECT_EQ(lib.resLogo, QStringLiteral("assets/images/logo.png"));
    EXPECT_EQ(lib.resShareSavePicture, QStringLiteral("assets/images/share_savePicture.png"));
    EXPECT_EQ(lib.resShareCopyLink, QStringLiteral("assets/images/share_copylink.png"));
    // The label has no parent to delete it, so the test takes ownership.
    std::unique_ptr<QLabel> logo(AssetsLib::resLogoImage());
    EXPECT_EQ(logo->size(), QSize(56, 56));
    // An asset that is not there, or a path out of the assets, draws nothing.
    EXPECT_TRUE(AssetsLib::picture(QStringLiteral("assets/images/none_such.png"), QSize(10, 10)).isNull());
    EXPECT_TRUE(AssetsLib::picture(QStringLiteral("assets/../../etc/passwd"), QSize(10, 10)).isNull());
}

// A drawing and a bitmap of the same 40 x 20 shape (a blue bar, left half red) in an assets folder
// of their own: the drawing is painted at the size asked for, the bitmap decoded and scaled.
TEST(AssetsLib, DrawsDrawingsAndBitmapsAtTheSizeShownInTheirAspectRatio) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // QFile creates the file but not the folders above it, so they must exist before the open
    // below.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("assets/images")));
    QFile drawing(folder.filePath(QStringLiteral("assets/images/bar.svg")));
    ASSERT_TRUE(drawing.open(QIODevice::WriteOnly));
    drawing.write(R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20" viewBox="0 0 40 20">)"
                  R"(<rect width="40" height="20" fill="#0000FF"/><rect width="20" height="20" fill="#FF0000"/></svg>)");
    // Closing flushes the drawing to disk before it is read back by its path.
    drawing.close();
    QImage bitmap(40, 20, QImage::Format_ARGB32);
    bitmap.fill(QColor(0, 0, 255));
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 20; ++x) {
            bitmap.setPixelColor(x, y, QColor(255, 0, 0));
        }
    }
    ASSERT_TRUE(bitmap.save(folder.filePath(QStringLiteral("assets/images/bar.png"))));
    // Declared after the folder and so destroyed before it: the root is not left pointing at a
    // deleted directory.
    ScopedService<AssetsRoot> root{std::make_shared<AssetsRoot>(AssetsRoot{folder.path()})};

    struct Case {
        const char* asset;
        QSize size;
        qreal ratio;
        QSize pixels;
    };
    // The 40 x 20 shape is fitted inside the box, then multiplied by the ratio. For 30 x 30 at 2.0
    // the scale is min(30/40, 30/20) = 0.75, giving 30 x 15 logical and 60 x 30 real pixels.
    const Case cases[] = {
        {"assets/images/bar.svg", QSize(10, 10), 1.0, QSize(10, 5)},
        // Sharp at the screen's ratio: twice the pixels, the same logical size.
        {"assets/images/bar.svg", QSize(10, 10), 2.0, QSize(20, 10)},
        // Larger than drawn: a drawing has no pixels to run out of.
        {"assets/images/bar.svg", QSize(400, 100), 1.0, QSize(200, 100)},
        {"assets/images/bar.png", QSize(10, 10), 1.0, QSize(10, 5)},
        {"assets/images/bar.png", QSize(30, 30), 2.0, QSize(60, 30)},
    };
    for (const Case& c : cases) {
        const QString asset = QString::fromLatin1(c.asset);
        EXPECT_EQ(AssetsLib::pictureSize(asset), QSize(40, 20)) << c.asset;
        const QPixmap picture = AssetsLib::picture(asset, c.size, c.ratio);
        // Fatal on a mismatch, because the pixel reads below compute their positions from this
        // size.
        ASSERT_EQ(picture.size(), c.pixels) << c.asset << " at " << c.ratio;
        EXPECT_DOUBLE_EQ(picture.devicePixelRatio(), c.ratio) << c.asset;
        const QImage image = picture.toImage();
        // Sampling at a quarter and three quarters of the width stays clear of the middle edge,
        // where scaling may blend red and blue. At 10 pixels wide these are columns 2 and 7, with
        // the edge at 5.
        const int midY = image.height() / 2;
        EXPECT_EQ(image.pixelColor(image.width() / 4, midY).rgb(), QColor(255, 0, 0).rgb()) << c.asset;
        EXPECT_EQ(image.pixelColor(image.width() * 3 / 4, midY).rgb(), QColor(0, 0, 255).rgb()) << c.asset;
    }
    EXPECT_FALSE(AssetsLib::pictureSize(QStringLiteral("assets/images/none_such.svg")).isValid());
    EXPECT_TRUE(AssetsLib::picture(QStringLiteral("assets/images/none_such.svg"), QSize(10, 10)).isNull());
    // The drawing exists here; it is the default QSize, which is invalid, that yields the null
    // picture.
    EXPECT_TRUE(AssetsLib::picture(QStringLiteral("assets/images/bar.svg"), QSize()).isNull());
}

// Writes down each callback by name in the order it arrives, so a test can compare the whole
// sequence.
class Watcher : public RouteAware {
public:
    void didPush() override { events << QStringLiteral("push"); }
    void didPop() override { events << QStringLiteral("pop"); }
    void didPushNext() override { events << QStringLiteral("pushNext"); }
    void didPopNext() override { events << QStringLiteral("popNext"); }
    QStringList events;
};

// Gives a bare pointer that the tests hand to the stack and never delete themselves.
PageRoute* page(const char* name) {
    return new PageRoute(RouteKind::page, QString::fromLatin1(name), {}, [] { return new QWidget; }, true);
}

TEST(RouteObserver, TellsAPageWhenItIsCoveredAndUncovered) {
    PageStack stack;
    auto observer = std::make_shared<RouteObserver>();
    stack.addObserver(observer);
    PageRoute* first = page("/a");
    stack.push(first);
    Watcher watcher;
    // The page was already on the stack before the watcher subscribed, yet "push" is still
    // expected ahead of "pushNext".
    observer->subscribe(&watcher, first);
    stack.push(page("/b"));
    stack.pop();
    EXPECT_EQ(watcher.events, QStringList({"push", "pushNext", "popNext"}));
    // The observer was given a plain pointer, and the watcher is destroyed before observer and
    // stack, so it must be unsubscribed by then. The push after this covers the page again but
    // adds no event.
    observer->unsubscribe(&watcher);
    stack.push(page("/c"));
    EXPECT_EQ(watcher.events.size(), 3);
}

TEST(PrivacyGate, CoversTheApplicationWhileLocked) {
    PrivacyGate gate(new QWidget);
    gate.resize(300, 200);
    EXPECT_FALSE(gate.isLocked());
    gate.lock();
    ASSERT_TRUE(gate.isLocked());
    EXPECT_EQ(gate.cover()->geometry(), gate.rect());
    EXPECT_TRUE(gate.cover()->testAttribute(Qt::WA_StyledBackground));
    gate.unlock();
    EXPECT_FALSE(gate.isLocked());

    // The lock page of the privacy utilities, when there is one.
    ScopedService<PrivacyGate::LockPage> lockPage(std::make_shared<PrivacyGate::LockPage>(PrivacyGate::LockPage{[] {
        auto* page = new QLabel(QStringLiteral("locked"));
        page->setObjectName(QStringLiteral("lockPage"));
        return page;
    }}));
    // The lock page was registered after the gate was built, so the gate has to look it up when
    // locking, not in its constructor.
    gate.lock();
    ASSERT_TRUE(gate.isLocked());
    EXPECT_EQ(gate.cover()->objectName(), QStringLiteral("lockPage"));
}

// The lock lies over the window's toasts, those shown before it and after it; the application's
// state changes are logged.
TEST(PrivacyGate, TheLockCoversTheToastsAndLogsTheApplicationsState) {
    FakeClock clock;
    QWidget window;
    window.resize(400, 300);
    auto* column = new QVBoxLayout(&window);
    // The top margin moves the gate away from the window's origin, so a cover placed in the gate's
    // own coordinates would fail the geometry check below.
    column->setContentsMargins(0, 40, 0, 0);
    auto* gate = new PrivacyGate(new QWidget);
    column->addWidget(gate);
    window.show();
    ToastOverlay toasts(&window);
    toasts.show(QStringLiteral("before"), ToastKind::plain, 2000);
    gate->lock();
    ASSERT_TRUE(gate->isLocked());
    toasts.show(QStringLiteral("after"), ToastKind::plain, 2000);
    // Qt keeps child widgets in stacking order, the topmost last. Looking at direct children only
    // also requires the cover to belong to the window itself, beside the toasts, not to the gate.
    const QList<QWidget*> stacked = window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    ASSERT_FALSE(stacked.isEmpty());
    EXPECT_EQ(stacked.last(), gate->cover());
    EXPECT_EQ(gate->cover()->geometry(), QRect(gate->mapTo(&window, QPoint(0, 0)), gate->size()));
    gate->unlock();

    LogScope log;
    // Emitted by hand, so no real suspension is needed; the gate is unlocked by now, which shows
    // that logging does not depend on the lock.
    Q_EMIT qApp->applicationStateChanged(Qt::ApplicationSuspended);
    EXPECT_EQ(LogScope::lines().filter(QStringLiteral("privacy screen: application state ApplicationSuspended")).size(), 1);
}

}  // namespace
