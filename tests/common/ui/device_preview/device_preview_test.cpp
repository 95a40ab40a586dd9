/*
 * Checks the device preview from the rules that switch it on to the picture files it saves. The
 * fixture wraps a small sample application through DevicePreviewUtil and keeps it in one window;
 * the tests then change the host's store and read back the screen size, the device information and
 * the captured bytes. The host, the preview's flags and the checkers are reached through static
 * calls and a singleton, so they outlive a test unless TearDown puts them back. Device records,
 * file names and painted frames are checked without a window.
 */
#include "common/ui/device_preview/device_preview_host.h"
#include "common/ui/device_preview/device_preview_screenshot.h"
#include "common/ui/device_preview/device_preview_util.h"
#include "common/ui/device_preview/preview_device.h"
#include "common/ui/device_preview/user_preview_section.h"
#include "common/ui/style/kit_panel.h"
#include "common/ui/style/kit_style.h"
#include "common/ui/views/app_bar_normal.h"
#include "common/utils/config/app_global_vars_base.h"
#include "common/utils/locale/locale_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/platform_import/device_info_util.h"
#include "common/utils/platform_import/platform_import_base.h"
#include "common/ui/router/page_stack.h"
#include "common/ui/router/page_stack_navigator_observer.h"
#include "common/ui/widget_style/widget_style.h"
#include "tests/support/env_scope.h"
#include "tests/support/fake_clock.h"
#include "tests/support/look_grabs.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/started_task.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

class PreviewVars : public AppGlobalVarsBase {};

// Decodes the bytes instead of trusting a stated size. Bytes that are no picture give a null image
// of size 0 x 0, so a failed capture shows up as a wrong size.
QSize pictureSize(const QByteArray& bytes) {
    return QImage::fromData(bytes).size();
}

// A page of the application: its app bar and a few cards.
QWidget* samplePage() {
    auto* page = new QWidget;
    // Lets the style paint the background of this plain widget. The grey set next is the colour
    // that the Pictures test looks for.
    page->setAttribute(Qt::WA_StyledBackground);
    WidgetStyle::setBackground(page, PaletteColor::c_bg_grayF2);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new AppBarNormal(zhEn(QStringLiteral("我们家"), QStringLiteral("Our home")), {.showLeading = false}));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(12, 12, 12, 12);
    body->setSpacing(8);
    const QList<std::pair<QString, QString>> rows = {
        {zhEn(QStringLiteral("午饭"), QStringLiteral("Lunch")), QStringLiteral("-35.00")},
        {zhEn(QStringLiteral("超市"), QStringLiteral("Groceries")), QStringLiteral("-128.40")},
        {zhEn(QStringLiteral("工资"), QStringLiteral("Salary")), QStringLiteral("+8,000.00")},
        {zhEn(QStringLiteral("电费"), QStringLiteral("Electricity")), QStringLiteral("-96.20")}};
    // The sign at the front of the amount picks its style: "+8,000.00" gets f_15_blue1, the three
    // amounts with a minus get f_b_15_red.
    for (const auto& [title, amount] : rows) {
        auto* card = new KitPanel(PaletteColor::c_bg_white, 8);
        auto* line = new QHBoxLayout(card);
        line->setContentsMargins(14, 12, 14, 12);
        auto* name = new QLabel(title);
        WidgetStyle::setTextStyle(name, TextStyleName::f_15_black80);
        auto* value = new QLabel(amount);
        WidgetStyle::setTextStyle(value, amount.startsWith(u'+') ? TextStyleName::f_15_blue1 : TextStyleName::f_b_15_red);
        line->addWidget(name);
        // The stretch takes the spare width, which keeps the name at the left edge of the card and
        // the amount at the right.
        line->addStretch(1);
        line->addWidget(value);
        body->addWidget(card);
    }
    // Takes the height left under the last card; without it the cards would share that height and
    // grow with the window.
    body->addStretch(1);
    column->addLayout(body, 1);
    return page;
}

// The application's root for the host: a page stack with the sample page.
QWidget* sampleApp() {
    auto* stack = new PageStack;
    // The route gets the function that builds the page, not a finished page.
    stack->push(new PageRoute(RouteKind::page, QStringLiteral("/home"), {}, &samplePage, true));
    return stack;
}

// Gives each test a build define of true, Chinese as the language, recorded toasts and a place for
// one window. Members are destroyed in reverse order, so window stands last: its widgets go before
// the language, the services and the vars they may still use.
class DevicePreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    void TearDown() override {
        // The window goes first, and the host inside it, so that the resets below do not act on a
        // live preview.
        window.reset();
        // An empty function means no checker is installed. The visibility test expects exactly
        // that after a wrap that did nothing, so a checker left over from another test would fail
        // it.
        DeviceInfoUtil::instance().isLandscapeChecker = {};
        DeviceInfoUtil::instance().isSystemBrightnessLightChecker = {};
        DevicePreviewUtil::setPreviewDarkMode(false);
        DevicePreviewUtil::setUseJpgScreenshots(true);
        LocalFileAccess::reset();
    }

    // The application wrapped as the entry wraps it, in a shown window of `size`.
    QWidget* wrapInWindow(QSize size, ScreenshotCallback onScreenshot = {}) {
        // The assignment destroys the window of an earlier call, with its host, before the new
        // host is made below. A test may therefore wrap several times, but pointers into the
        // former window are dead afterwards.
        window = std::make_unique<QWidget>();
        window->resize(size);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        QWidget* wrapped = DevicePreviewUtil::wrapDevicePreview(sampleApp(), std::move(onScreenshot));
        // The layout makes the wrapped widget a child of the window, which then owns it; the
        // returned pointer is only for looking.
        layout->addWidget(wrapped);
        window->show();
        // Showing and laying out rely on events, so they are worked off before a caller reads
        // sizes.
        flushEvents();
        return wrapped;
    }

    // Needs a host, so wrapInWindow has to run first. The whole record is read, changed in one
    // field and written back, because setData takes a full record: a fresh one would lose the
    // chosen device and orientation.
    void setEnabled(bool on) {
        DevicePreviewData data = DevicePreviewUtil::host()->store().data();
        data.isEnabled = on;
        DevicePreviewUtil::host()->store().setData(data);
        flushEvents();
    }

    PreviewVars vars;
    // Makes the preview visible whatever the system and environment are. The visibility test lays
    // other values over this one within its own scopes.
    ScopedService<DevicePreviewUtil::BuildDefine> define{
        std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{true})};
    LanguageScope language{QStringLiteral("zh")};
    ScopedRecordingToast toasts;
    std::unique_ptr<QWidget> window;
};

// The define has three states. False switches the preview off, true switches it on, and an empty
// value leaves the decision to the system and the environment.
TEST_F(DevicePreviewTest, VisibilityFollowsTheDefineElseDevelopDesktopRuns) {
    {
        ScopedService<DevicePreviewUtil::BuildDefine> off(
            std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{false}));
        EXPECT_FALSE(DevicePreviewUtil::isVisible());
        auto* app = new QWidget;
        // With the preview off the very same widget comes back. No host has taken it over, so the
        // test deletes it itself.
        EXPECT_EQ(DevicePreviewUtil::wrapDevicePreview(app), app);
        delete app;
        EXPECT_FALSE(DeviceInfoUtil::instance().isLandscapeChecker);
        EXPECT_FALSE(DeviceInfoUtil::instance().isSystemBrightnessLightChecker);
        // This stage lies past the splash, so the answers below can only come from the define and
        // not from a start that is still under way.
        vars.changeAppLifeStage(AppLifeStage::homeShowed);
        EXPECT_FALSE(DevicePreviewUtil::isEnabled());
        EXPECT_EQ(DevicePreviewUtil::isLandscapeChecker(nullptr), std::nullopt);
        EXPECT_EQ(DevicePreviewUtil::isSystemBrightnessLightChecker(nullptr), std::nullopt);
        EXPECT_EQ(DevicePreviewUtil::bottomPanelOffset(), 0.0);
    }
    ScopedService<DevicePreviewUtil::BuildDefine> none(
        std::make_shared<DevicePreviewUtil::BuildDefine>(DevicePreviewUtil::BuildDefine{std::nullopt}));
    struct Row {
        const char* system;
        const char* env;
        bool visible;
    };
    // With no define, both conditions must hold: a desktop system and the develop environment. The
    // row linux with test fails only the second, android with develop only the first.
    const std::vector<Row> table = {{"linux", "develop", true}, {"windows", "develop", true}, {"macos", "develop", true},
                                    {"linux", "test", false},   {"linux", "product", false}, {"android", "develop", false},
                                    {"ios", "develop", false}};
    for (const Row& row : table) {
        // Both scopes end with their row, so no row runs under the system or environment of the
        // one before.
        OsScope system{QString::fromLatin1(row.system)};
        EnvScope env(QString::fromLatin1(row.env), QStringLiteral("http://127.0.0.1:9"));
        EXPECT_EQ(DevicePreviewUtil::isVisible(), row.visible) << row.system << " " << row.env;
    }
}

TEST_F(DevicePreviewTest, SwitchesPastTheSplashAndTheBottomOffset) {
    // One pixel under the limit of 700 at which a window stops counting as small.
    wrapInWindow(QSize(699, 800));
    ASSERT_NE(DevicePreviewUtil::host(), nullptr);
    ASSERT_TRUE(DeviceInfoUtil::instance().isLandscapeChecker);

    // Until the splash has passed the preview counts as switched off.
    for (AppLifeStage stage : {AppLifeStage::none, AppLifeStage::showing, AppLifeStage::showSplash}) {
        // An empty optional means that the preview has no answer, which differs from answering
        // false. Here the checker must stay empty even though a host exists and the define is
        // true.
        vars.changeAppLifeStage(stage);
        EXPECT_FALSE(DevicePreviewUtil::isEnabled()) << enumText(stage).toStdString();
        EXPECT_EQ(DevicePreviewUtil::isLandscapeChecker(nullptr), std::nullopt);
    }
    vars.changeAppLifeStage(AppLifeStage::dataLoading);
    EXPECT_TRUE(DevicePreviewUtil::isEnabled());
    // Now there is an answer: false for landscape, as the preview starts in portrait, and true for
    // light, as dark mode is off.
    EXPECT_EQ(DevicePreviewUtil::isLandscapeChecker(nullptr), std::optional<bool>(false));
    EXPECT_EQ(DevicePreviewUtil::isSystemBrightnessLightChecker(nullptr), std::optional<bool>(true));
    DevicePreviewUtil::setPreviewDarkMode(true);
    EXPECT_EQ(DevicePreviewUtil::isSystemBrightnessLightChecker(nullptr), std::optional<bool>(false));
    // The device information asks the checkers.
    DevicePreviewData data = DevicePreviewUtil::host()->store().data();
    data.orientation = PreviewOrientation::landscape;
    DevicePreviewUtil::host()->store().setData(data);
    EXPECT_TRUE(DevicePreviewUtil::isLandscape());
    // The window is 699 wide and 800 high, so its own shape would say portrait. The answer true
    // shows that the device information follows the preview's checker.
    EXPECT_TRUE(DeviceInfoUtil::instance().isLandscape());
    EXPECT_FALSE(DeviceInfoUtil::instance().isSystemBrightnessLight());
    // A view of the application finds the host's store through the stage.
    EXPECT_EQ(&DevicePreviewUtil::getStore(DevicePreviewUtil::host()->appRoot()), &DevicePreviewUtil::host()->store());

    // Switched on, no window gets the tool bar's room; switched off, a window under 700 does.
    struct Row {
        int width;
        bool on;
        double offset;
    };
    // The first two rows share the width 699, so the switch alone turns 0 into 52. The widths 699
    // and 700 stand on both sides of the limit: 699 is under 700 and gets the room, 700 does not.
    for (const Row& row : {Row{699, true, 0}, Row{699, false, 52}, Row{700, false, 0}, Row{1200, false, 0}}) {
        window->resize(row.width, 800);
        setEnabled(row.on);
        EXPECT_EQ(DevicePreviewUtil::isSmall(), row.width < 700);
        EXPECT_EQ(DevicePreviewUtil::bottomPanelOffset(), row.offset) << row.width << " " << row.on;
    }
    // The last row left the preview switched off. The orientation in the store is still landscape,
    // but a preview that is off gives no answer at all.
    EXPECT_FALSE(DevicePreviewUtil::isLandscapeChecker(nullptr).has_value());

    // A second wrap replaces the kept host and installs the checkers again.
    DevicePreviewHost* first = DevicePreviewUtil::host();
    // Emptied by hand, so that the check after the second wrap proves a new installation and not
    // the one from the first.
    DeviceInfoUtil::instance().isLandscapeChecker = {};
    auto* second = DevicePreviewUtil::wrapDevicePreview(new QWidget);
    EXPECT_EQ(DevicePreviewUtil::host(), second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(DeviceInfoUtil::instance().isLandscapeChecker);
    // This host was never given a parent, so the test has to delete it. Deleting the kept host
    // clears host() and does not bring the first one back; from then on getStore() throws and
    // isEnabled() is false.
    delete second;
    EXPECT_EQ(DevicePreviewUtil::host(), nullptr);
    EXPECT_THROW(DevicePreviewUtil::getStore(), std::logic_error);
    EXPECT_FALSE(DevicePreviewUtil::isEnabled());
}

// Compares each record with the store size and with the outline of its screen. The outline is in
// the units of the frame, the screen size in logical pixels, so the two are compared by shape and
// not by length.
TEST(PreviewDeviceTest, RecordsAndOutlines) {
    struct Row {
        PreviewDevice device;
        const char* identifier;
        QSize store;
        QSizeF outline;
    };
    const std::vector<Row> table = {
        {ios_iphone_8_plus(), "ios_phone_iphone-8-plus", QSize(1242, 2208), QSizeF(782.5, 1391.5)},
        {ios_iphone_14_pro_max(), "ios_phone_iphone-14-pro-max", QSize(1290, 2796), QSizeF(782.2, 1691.6)},
    };
    for (const Row& row : table) {
        const PreviewDevice& d = row.device;
        EXPECT_EQ(d.identifier.toString(), QString::fromLatin1(row.identifier));
        // Logical size times pixel ratio must give the store size exactly: for the iPhone 8 Plus,
        // 414 x 736 times 3 is 1242 x 2208.
        EXPECT_EQ((d.screenSize * d.pixelRatio).toSize(), row.store) << row.identifier;
        const QRectF outline = d.screenPath.boundingRect();
        EXPECT_NEAR(outline.width(), row.outline.width(), 0.1) << row.identifier;
        EXPECT_NEAR(outline.height(), row.outline.height(), 0.1) << row.identifier;
        EXPECT_TRUE(QRectF(QPointF(0, 0), d.frameSize).contains(outline)) << row.identifier;
        const double aspect = outline.width() / outline.height();
        const double screenAspect = d.screenSize.width() / d.screenSize.height();
        // A larger difference would stretch the application inside its frame. For the 14 Pro Max,
        // 782.2 / 1691.6 is about 0.4624 and 430 / 932 about 0.4614, which is 0.22 percent apart
        // and within the 0.3 allowed.
        EXPECT_LT(std::abs(aspect / screenAspect - 1), 0.003) << row.identifier;
        // Under this rule an area enclosed twice counts as outside. Both contains() and fillPath()
        // follow it, so another rule could change which points belong to the screen.
        EXPECT_EQ(d.screenPath.fillRule(), Qt::OddEvenFill);
        // The record's outline is the one shared outline of the device.
        EXPECT_EQ(d.screenPath, row.identifier == std::string_view("ios_phone_iphone-8-plus") ? iphone8PlusScreenPath()
                                                                                            : iphone14ProMaxScreenPath());
        // No built-in device of the preview has these names.
        EXPECT_NE(d.identifier.name, ios_ipad_pro_12_9_gen2().identifier.name);
    }
    // The 14 Pro Max's notch is cut out of its screen; its rounded corners too.
    const QPainterPath& notched = iphone14ProMaxScreenPath();
    // At x 438 the point at y 60 is outside and the one at y 120 inside, so the notch ends between
    // them. At x 200 the height 60 is inside already, so the notch does not span the whole width.
    EXPECT_FALSE(notched.contains(QPointF(438, 60)));
    EXPECT_TRUE(notched.contains(QPointF(438, 120)));
    EXPECT_TRUE(notched.contains(QPointF(200, 60)));
    EXPECT_FALSE(notched.contains(QPointF(47, 41)));
    EXPECT_EQ(ios_iphone_8_plus().safeAreas, QMarginsF(0, 20, 0, 0));
    EXPECT_EQ(ios_iphone_14_pro_max().safeAreas, QMarginsF(0, 47, 0, 34));
    // The margins are left, top, right, bottom. Turned, the 47 from the top stands on both sides
    // and the bottom goes from 34 to 21, so these values cannot be had by rotating the portrait
    // ones.
    EXPECT_EQ(ios_iphone_14_pro_max().rotatedSafeAreas, QMarginsF(47, 0, 47, 21));
}

// The frames as they are painted, for a person to look at; each covers its frame and keeps the
// screen's place dark.
TEST(PreviewDeviceTest, FramePictures) {
    for (const PreviewDevice& device : DevicePreviewUtil::devices()) {
        const double scale = 0.5;
        // Half the size of the frame plus 20 pixels, which leaves a margin of 10 on each side.
        QImage picture((device.frameSize * scale).toSize() + QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        picture.fill(QColor(0xE9, 0xEC, 0xEF));
        QPainter painter(&picture);
        // Moved before scaling, so the margin is 10 pixels of the picture; the other way round it
        // would shrink to 5. The screen centre below is worked out in the same order: times 0.5,
        // then plus 10.
        painter.translate(10, 10);
        painter.scale(scale, scale);
        device.framePainter(painter, device.frameSize);
        const QString file = QDir(LookGrabs::folder(QStringLiteral("device_preview")))
                                 .filePath(QStringLiteral("frame_%1.png").arg(device.identifier.name));
        const QPointF screenCentre = device.screenPath.boundingRect().center() * scale + QPointF(10, 10);
        // Read before the shading is painted, which would lighten this very spot.
        EXPECT_LT(picture.pixelColor(screenCentre.toPoint()).lightness(), 60) << file.toStdString();
        // This pixel lies in the margin. It must keep the fill colour, or the painter has drawn
        // outside its frame.
        EXPECT_EQ(picture.pixelColor(2, 2), QColor(0xE9, 0xEC, 0xEF)) << file.toStdString();
        // Where the application goes, shaded.
        painter.setRenderHint(QPainter::Antialiasing);
        // The colour is partly transparent, so the frame stays visible beneath and a shifted
        // outline can be seen.
        painter.fillPath(device.screenPath, QColor(80, 140, 220, 110));
        painter.end();
        ASSERT_TRUE(picture.save(file));
    }
}

TEST_F(DevicePreviewTest, ScreenshotNamesAndStoreSizes) {
    const QString folder = QStringLiteral("/shots");
    // A listed device gives language, store size name and route, joined by underscores; the last
    // argument chooses between jpg and png.
    EXPECT_EQ(DevicePreviewUtil::screenshotFileName(folder, ios_iphone_14_pro_max(), QStringLiteral("/home"), QStringLiteral("zh"), true),
              QStringLiteral("/shots/zh_06.7_home.jpg"));
    // The slash and the question mark of the route are dropped, while the equals sign stays:
    // "/chatroom?familyId=5" becomes "chatroomfamilyId=5".
    EXPECT_EQ(DevicePreviewUtil::screenshotFileName(folder, ios_iphone_8_plus(), QStringLiteral("/chatroom?familyId=5"),
                                                    QStringLiteral("en"), false),
              QStringLiteral("/shots/en_05.5_chatroomfamilyId=5.png"));
    PreviewDevice other = ios_iphone_8_plus();
    // Devices are looked up by this name, so renaming a copy is enough to make it one without a
    // store size. Its files then lose the language and size parts.
    other.identifier.name = QStringLiteral("pixel-7");
    EXPECT_EQ(DevicePreviewUtil::screenshotFileName(folder, other, QStringLiteral("/home"), QStringLiteral("zh"), true),
              QStringLiteral("/shots/home.jpg"));
    // An empty route would leave a name with nothing before the extension, so "screen" stands in.
    EXPECT_EQ(DevicePreviewUtil::screenshotFileName(folder, other, QString(), QStringLiteral("zh"), true),
              QStringLiteral("/shots/screen.jpg"));

    const QList<ScreenShotDevice>& sizes = DevicePreviewUtil::screenshotDevices();
    // Asserted, because the loop below indexes both lists up to 3. The order counts too, as rows
    // are matched by position.
    ASSERT_EQ(sizes.size(), 3);
    struct Row {
        const char* name;
        int width;
        int height;
        PreviewOrientation orientation;
    };
    const std::vector<Row> rows = {{"05.5", 1242, 2208, PreviewOrientation::portrait},
                                   {"06.7", 1290, 2796, PreviewOrientation::portrait},
                                   {"12.9", 2732, 2048, PreviewOrientation::landscape}};
    for (int i = 0; i < 3; ++i) {
        const ScreenShotDevice& entry = sizes[i];
        EXPECT_EQ(entry.name, QString::fromLatin1(rows[i].name));
        EXPECT_EQ(QSize(entry.width, entry.height), QSize(rows[i].width, rows[i].height));
        EXPECT_EQ(entry.orientation, rows[i].orientation);
        // The capture of the previewed screen already has the store size.
        const QSizeF screen = entry.orientation == PreviewOrientation::landscape ? entry.device.screenSize.transposed()
                                                                                 : entry.device.screenSize;
        // Screen sizes are kept in portrait, so a landscape entry is turned first: 1366 x 1024
        // times 2 gives 2732 x 2048.
        EXPECT_EQ((screen * entry.device.pixelRatio).toSize(), QSize(entry.width, entry.height));
        EXPECT_EQ(DevicePreviewUtil::findDevice(entry.device.identifier.name)->name, entry.name);
    }
    EXPECT_FALSE(DevicePreviewUtil::findDevice(QStringLiteral("pixel-7")).has_value());
}

TEST_F(DevicePreviewTest, SavingChecksTheFolderAndTheWrite) {
    QTemporaryDir dir;
    PageStack stack;
    // saveScreenshot is given no route, yet the expected names end in "home": that part comes from
    // the route pushed here.
    stack.push(new PageRoute(RouteKind::page, QStringLiteral("/home"), {}, [] { return new QWidget; }, true));
    QImage capture(1290, 2796, QImage::Format_RGB32);
    capture.fill(QColor(0x29, 0xD0, 0x8B));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    capture.save(&buffer, "PNG");
    const DeviceScreenshot shot{ios_iphone_14_pro_max(), png};

    // Neither of the two levels exists yet, so saving has to create the whole path.
    const QString folder = dir.filePath(QStringLiteral("shots/store"));
    EXPECT_TRUE(runTask(DevicePreviewUtil::saveScreenshot(folder, shot)));
    const QString jpg = QDir(folder).filePath(QStringLiteral("zh_06.7_home.jpg"));
    ASSERT_TRUE(QFileInfo::exists(jpg));
    // The shot holds PNG bytes, so a jpeg here means that the picture was encoded again and not
    // merely given another extension.
    EXPECT_EQ(QImageReader(jpg).format(), QByteArray("jpeg"));
    EXPECT_EQ(QImageReader(jpg).size(), QSize(1290, 2796));
    // The format toggled, the next one is a PNG beside it under the same name.
    DevicePreviewUtil::setUseJpgScreenshots(false);
    EXPECT_TRUE(runTask(DevicePreviewUtil::saveScreenshot(folder, shot)));
    EXPECT_TRUE(QFileInfo::exists(QDir(folder).filePath(QStringLiteral("zh_06.7_home.png"))));
    EXPECT_TRUE(QFileInfo::exists(jpg));

    // Another device: the route and extension alone, at the capture's size.
    PreviewDevice other = ios_iphone_8_plus();
    other.identifier.name = QStringLiteral("pixel-7");
    EXPECT_TRUE(runTask(DevicePreviewUtil::saveScreenshot(folder, DeviceScreenshot{other, png})));
    // This is the size of the shared capture and not the 1242 x 2208 of the copied device: nothing
    // is scaled to fit the record.
    EXPECT_EQ(QImageReader(QDir(folder).filePath(QStringLiteral("home.png"))).size(), QSize(1290, 2796));

    // Failures are said, and nothing is reported as saved.
    toasts->shown.clear();
    // Opening for writing creates an ordinary file. No folder can be made beneath it, so the save
    // fails at the folder, before any picture is written.
    QFile blocker(dir.filePath(QStringLiteral("a-file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(runTask(DevicePreviewUtil::saveScreenshot(dir.filePath(QStringLiteral("a-file/shots")), shot)));
    ASSERT_EQ(toasts->shown.size(), 1U);
    EXPECT_EQ(toasts->shown.back().kind, ToastKind::error);
    EXPECT_TRUE(toasts->shown.back().text.startsWith(QStringLiteral("无法创建截图文件夹")));

    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("zh_06.7_home.png"))) ||
                QFileInfo(QDir(folder).filePath(QStringLiteral("zh_06.7_home.png"))).isFile());
    QFile::remove(QDir(folder).filePath(QStringLiteral("zh_06.7_home.png")));
    // A folder now bears the picture's own name. The target folder itself exists, so that check
    // passes and only the write can fail, which has a message of its own.
    ASSERT_TRUE(QDir().mkpath(QDir(folder).filePath(QStringLiteral("zh_06.7_home.png"))));
    EXPECT_FALSE(runTask(DevicePreviewUtil::saveScreenshot(folder, shot)));
    EXPECT_TRUE(toasts->shown.back().text.startsWith(QStringLiteral("截图保存失败")));

    // Here folder and name are fine but the bytes cannot be decoded, the third kind of failure.
    // Each of the three has shown exactly one toast.
    EXPECT_FALSE(runTask(DevicePreviewUtil::saveScreenshot(folder, DeviceScreenshot{other, QByteArray("not a picture")})));
    EXPECT_TRUE(toasts->shown.back().text.startsWith(QStringLiteral("截图无法读取")));
    EXPECT_EQ(toasts->shown.size(), 3U);
}

TEST_F(DevicePreviewTest, HostShowsTheDeviceScreenAndTakesItsScreenshots) {
    // Stands in for real time, so the waits between captures pass only when the loop below moves
    // the clock.
    FakeClock clock;
    // The store screenshots are a section of the Windows preview only.
    {
        OsScope onLinux(QStringLiteral("linux"));
        wrapInWindow(QSize(1400, 900));
        EXPECT_EQ(DevicePreviewUtil::host()->findChild<DevicePreviewScreenshot*>(), nullptr);
    }
    // In force before the second wrap, because the sections differ by system: the host built under
    // linux has no screenshot section to find.
    OsScope onWindows(QStringLiteral("windows"));
    std::vector<DeviceScreenshot> shots;
    // Writes no file; the captures are collected in the order in which they are taken, which the
    // size checks rely on.
    wrapInWindow(QSize(1400, 900), [&](QWidget*, DeviceScreenshot shot) -> QCoro::Task<void> {
        shots.push_back(std::move(shot));
        co_return;
    });
    DevicePreviewHost* host = DevicePreviewUtil::host();
    ASSERT_NE(host, nullptr);
    // The first device, portrait, at its logical size.
    EXPECT_EQ(host->selectedDevice().identifier.name, QStringLiteral("iphone-8-plus"));
    EXPECT_EQ(host->screen()->size(), QSize(414, 736));
    EXPECT_EQ(host->toolPanel()->width(), DevicePreviewHost::kPanelWidth);
    host->store().selectDevice(QStringLiteral("iphone-14-pro-max"));
    // 932 is taller than the 900 of the window, so the screen keeps the device's logical size
    // whatever room the stage has.
    EXPECT_EQ(host->screen()->size(), QSize(430, 932));
    EXPECT_EQ(pictureSize(host->screenshot().bytes), QSize(1290, 2796));

    // The user section: the dark-mode row says nothing will change while the theme is fixed.
    auto* user = host->findChild<UserPreviewSection*>();
    ASSERT_NE(user, nullptr);
    AppTheme::instance()->changeThemeMode(ThemeMode::light);
    // The switch still takes effect in the store and the utility; only the application's look
    // stays as it is, which is what the toast tells the user.
    user->toggleDarkMode();
    EXPECT_TRUE(host->store().data().isDarkMode);
    EXPECT_TRUE(DevicePreviewUtil::previewDarkMode());
    EXPECT_EQ(PreviewSection::subtitleOf(user->row(QStringLiteral("theme-brightness")))->text(), QStringLiteral("Dark"));
    ASSERT_EQ(toasts->shown.size(), 1U);
    EXPECT_EQ(toasts->shown[0].text, QStringLiteral("当前不是【跟随系统】模式，界面不会发生变化"));
    AppTheme::instance()->changeThemeMode(ThemeMode::system);
    user->toggleDarkMode();
    EXPECT_FALSE(DevicePreviewUtil::previewDarkMode());
    // Still the one toast from before: in system mode the change can be seen, so nothing needs
    // saying.
    EXPECT_EQ(toasts->shown.size(), 1U);
    AppTheme::instance()->changeThemeMode(ThemeMode::light);
    // Always on top shows the new state at once.
    user->toggleAlwaysOnTop();
    EXPECT_EQ(PreviewSection::titleOf(user->row(QStringLiteral("desktop-always-on-top")))->text(),
              QStringLiteral("窗口始终在上[true]"));
    // The slider scales the fonts.
    user->fontSlider()->setValue(12);
    EXPECT_EQ(ScalableFontSize::scalingFactorText(), QStringLiteral("1.2"));
    EXPECT_EQ(PreviewSection::subtitleOf(user->row(QStringLiteral("app-scale-font-size-factor")))->text(), QStringLiteral("1.2"));
    // Ten is a factor of 1.0. The scale is reached through static calls and would otherwise carry
    // over into the captures and later tests.
    user->fontSlider()->setValue(10);

    // Every store size in turn: each device in its orientation, settled before the capture.
    host->store().selectDevice(QStringLiteral("iphone-8-plus"));
    DevicePreviewData data = host->store().data();
    // Landscape on purpose: the first store size is portrait, 1242 x 2208, so the run has to set
    // the orientation itself and cannot rely on what it finds.
    data.orientation = PreviewOrientation::landscape;
    host->store().setData(data);
    auto* section = host->findChild<DevicePreviewScreenshot*>();
    ASSERT_NE(section, nullptr);
    // Started without waiting for the end, so that the busy state and the disabled row can be seen
    // while the run is under way.
    auto run = StartedTask<void>::start(section->takeMultipleScreenshots());
    EXPECT_TRUE(section->isBusy());
    EXPECT_FALSE(section->row(QStringLiteral("single-screenshot"))->isEnabled());
    // Each turn lets time pass and then works off the events that this sets free. The limit of 12
    // turns makes a run that hangs fail at the next assertion instead of blocking the test.
    for (int i = 0; i < 12 && !run.done(); ++i) {
        clock.advance(1000);
        flushEvents();
    }
    ASSERT_TRUE(run.done());
    // Being done does not yet mean success: an exception that ended the run comes out here.
    run.rethrow();
    EXPECT_FALSE(section->isBusy());
    ASSERT_EQ(shots.size(), 3U);
    EXPECT_EQ(pictureSize(shots[0].bytes), QSize(1242, 2208));
    EXPECT_EQ(pictureSize(shots[1].bytes), QSize(1290, 2796));
    EXPECT_EQ(pictureSize(shots[2].bytes), QSize(2732, 2048));
    EXPECT_EQ(shots[2].device.identifier.name, ios_ipad_pro_12_9_gen2().identifier.name);
    // The run stays on its last device and does not go back to the iPhone 8 Plus. The screen is
    // therefore 1366 x 1024, half of the 2732 x 2048 captured.
    EXPECT_EQ(host->store().data().orientation, PreviewOrientation::landscape);
    EXPECT_EQ(host->screen()->size(), QSize(1366, 1024));

    // Switched off, the application fills the stage.
    setEnabled(false);
    EXPECT_EQ(host->screen()->size(), host->stage()->viewport()->size());
}

// The host around a sample page: portrait, landscape, and a small window with its tool bar.
TEST_F(DevicePreviewTest, Pictures) {
    // The sample page in the device's frame, with its cards whole.
    const auto shoot = [this](Look& look, QSize size, std::function<void(DevicePreviewHost&)> arrange,
                              const QStringList& texts) {
        // Built anew in each call, so no look is grabbed from widgets made for another one.
        wrapInWindow(size);
        DevicePreviewHost* host = DevicePreviewUtil::host();
        host->store().selectDevice(QStringLiteral("iphone-14-pro-max"));
        // An empty function counts as false; the portrait and small window cases pass none and
        // keep the starting orientation.
        if (arrange) {
            arrange(*host);
        }
        // The device and orientation have just changed, so the layout must settle before the grab.
        flushEvents();
        look.grab(window.get());
        look.showsTexts(texts);
        // The page inside the device's screen, on its own grey.
        look.hasColourIn(window.get(), KitStyle::color(PaletteColor::c_bg_grayF2), 2);
        look.nothingClipped();
        window.reset();
    };
    LookGrabs::everyLook(QStringLiteral("device_preview"), QStringLiteral("host_portrait"), [&](Look& look) {
        shoot(look, QSize(1280, 960), {}, {QStringLiteral("UserDefinedTools"), QStringLiteral("iPhone 14 Pro Max")});
    });
    LookGrabs::everyLook(QStringLiteral("device_preview"), QStringLiteral("host_landscape"), [&](Look& look) {
        shoot(look, QSize(1280, 760),
              [](DevicePreviewHost& host) {
                  DevicePreviewData data = host.store().data();
                  data.orientation = PreviewOrientation::landscape;
                  host.store().setData(data);
              },
              {QStringLiteral("UserDefinedTools")});
    });
    // 560 is under the limit of 700, so this is the small layout, and the text to look for is
    // "Tools" instead of the panel's "UserDefinedTools".
    LookGrabs::everyLook(QStringLiteral("device_preview"), QStringLiteral("host_small_window"),
                         [&](Look& look) { shoot(look, QSize(560, 860), {}, {QStringLiteral("Tools")}); });
}

}  // namespace
