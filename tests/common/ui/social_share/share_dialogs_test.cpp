/*
 * Drives the share sheets through their widgets and checks both what they look like and what their
 * coroutines return. A test opens a sheet in a StackWindow by starting its task without waiting,
 * flushes events so the sheet appears, taps a cell or a closing area, and then reads the finished
 * task's value. Services such as the file dialogs are swapped for fakes, so a choice can be
 * followed down to the saved bytes. The theme, the service registry and the file access grants
 * outlive a single test, so tests that change them put them back. The last test grabs pictures of
 * the sheets and checks that their texts are shown whole.
 */
#include "common/ui/medias/gallery/gallery_page.h"
#include "common/ui/medias/gallery/gallery_share.h"
#include "common/ui/medias/gallery/image_gallery.h"
#include "common/ui/medias/gallery/swiper_header.h"
#include "common/ui/medias/gallery/zoomable_image_view.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/social_share/share_action_page.h"
#include "common/ui/social_share/share_moment_dialog.h"
#include "common/ui/social_share/share_task_type_dialog.h"
#include "common/ui/social_share/social_share_util.h"
#include "common/ui/style/kit_style.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/runtime/guarded_task.h"
#include "common/ui/widget_style/widget_style.h"
#include "tests/common/utils/media/fake_file_dialogs.h"
#include "tests/server/loopback_server.h"
#include "common/utils/locale/kit_texts.h"
#include "tests/support/look_grabs.h"
#include "tests/support/os_scope.h"
#include "tests/support/recording_toast.h"
#include "tests/support/stack_window.h"
#include "tests/support/started_task.h"

#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// Holds what the tests share: the bundle's artwork, the Chinese language that the literal labels
// are compared in, and a toast recorder. These are members, so they are set up before SetUp() runs
// and released after TearDown().
class ShareDialogsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }
    // LocalFileAccess is reached through static calls and has no object that a test could own.
    // Resetting it before and after a test keeps a path granted in one test from being readable in
    // the next.
    void SetUp() override { LocalFileAccess::reset(); }
    void TearDown() override { LocalFileAccess::reset(); }

    // Clicks the middle of the widget and flushes events, so a task that waits for the click can
    // go on before the caller looks at it. The assertion leaves only this helper when the widget
    // is null: the calling test records the failure and continues with its next line.
    static void tap(QWidget* widget) {
        ASSERT_NE(widget, nullptr);
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        flushEvents();
    }

    // The artwork the build renders into the bundle.
    ScopedService<AssetsRoot> assets{std::make_shared<AssetsRoot>(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)})};
    LanguageScope language{QStringLiteral("zh")};
    ScopedRecordingToast toasts;
};

// The targets' icons are pictures of the image view: the dark theme darkens them to 0.8.
TEST_F(ShareDialogsTest, ShareIconsAreDarkenedInTheDarkTheme) {
    // The page is built anew after each theme change, so both passes start from icons made under
    // the theme they check.
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        AppTheme::instance()->changeThemeMode(mode);
        ShareActionPage page(SocialShareUtil::fullShareList(), {});
        page.resize(420, 120);
        page.show();
        flushEvents();
        for (const QWidget* cell : page.cells()) {
            const auto* icon = cell->findChild<UrlImage*>(QStringLiteral("shareIcon"));
            ASSERT_NE(icon, nullptr);
            ASSERT_EQ(icon->state(), UrlImage::State::image);
            EXPECT_EQ(icon->darkened(), mode == ThemeMode::dark);
            // An opaque pixel of the icon as loaded and as drawn.
            const QImage loaded = icon->image().convertToFormat(QImage::Format_ARGB32);
            const QImage drawn = icon->renderedImage().convertToFormat(QImage::Format_ARGB32);
            // Starts at the centre. If that pixel is not opaque, the loop walks the middle row
            // from x = 0 and stops with `at` on the first opaque pixel. If the row has none, `at`
            // ends on the last column and the assertion after the loop fails, so a transparent
            // pixel is never compared.
            QPoint at(loaded.width() / 2, loaded.height() / 2);
            for (int x = 0; x < loaded.width() && loaded.pixelColor(at).alpha() < 255; ++x) {
                at.setX(x);
            }
            ASSERT_EQ(loaded.pixelColor(at).alpha(), 255) << cell->accessibleName().toStdString();
            const QColor source = loaded.pixelColor(at);
            const QColor shown = drawn.pixelColor(at);
            // In the dark theme a channel of 200 is expected at 160, in the light theme at 200.
            // The tolerance of 3 absorbs the rounding of the drawing.
            const double k = mode == ThemeMode::dark ? 0.8 : 1.0;
            EXPECT_NEAR(shown.red(), source.red() * k, 3) << cell->accessibleName().toStdString();
            EXPECT_NEAR(shown.green(), source.green() * k, 3) << cell->accessibleName().toStdString();
            EXPECT_NEAR(shown.blue(), source.blue() * k, 3) << cell->accessibleName().toStdString();
        }
    }
    // The theme belongs to a process-wide instance, so light is put back for the tests that run
    // after this one.
    AppTheme::instance()->changeThemeMode(ThemeMode::light);
}

TEST_F(ShareDialogsTest, ShareSheetCellsAndChoice) {
    // A wide and a narrow window go through the same checks, because the cell width is worked out
    // from the page's width.
    for (const QSize window : {QSize(1000, 700), QSize(420, 800)}) {
        StackWindow screen(window);
        // The dialog's task ends only when the user chooses or closes the sheet. It is therefore
        // started and left pending while the test works the sheet, and asked for its value after
        // the tap.
        auto chosen = StartedTask<std::optional<OperationValue<ShareUrlAction>>>::start(
            SocialShareUtil::showShareMomentDialog(SocialShareUtil::fullShareList()));
        flushEvents();
        auto* sheet = screen.shown<ShareMomentDialog>();
        ASSERT_NE(sheet, nullptr);
        ShareActionPage* page = sheet->actionPage();
        ASSERT_EQ(page->cells().size(), 8);
        // Six cells fill the row; the seventh and eighth are reached by scrolling.
        const int cell = ShareActionPage::cellWidth(page->width());
        EXPECT_EQ(page->cells()[0]->geometry(), QRect(0, 0, cell, 82));
        EXPECT_EQ(page->cells()[7]->x(), 7 * cell);
        EXPECT_TRUE(page->scrollArea()->horizontalScrollBar()->isVisible());
        EXPECT_GT(page->scrollArea()->horizontalScrollBar()->maximum(), 0);
        EXPECT_EQ(page->cells()[0]->findChild<QLabel*>(QStringLiteral("shareLabel"))->text(), QStringLiteral("微信"));
        const auto* icon = page->cells()[0]->findChild<UrlImage*>(QStringLiteral("shareIcon"));
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->state(), UrlImage::State::image);
        EXPECT_EQ(icon->size(), QSize(42, 42));

        // The last cell lies outside the visible part of the row at first, so it is scrolled into
        // view before the click, as a user has to do.
        page->scrollArea()->ensureWidgetVisible(page->cells()[7]);
        flushEvents();
        tap(page->cells()[7]);
        ASSERT_TRUE(chosen.done());
        // The outer optional tells whether anything was chosen; the value inside carries the
        // operation and the action. Cell 7 is the last entry of the full list, the copy link
        // target.
        ASSERT_TRUE(chosen.value().has_value());
        EXPECT_EQ(chosen.value()->operation, OperationEnum::submit);
        EXPECT_EQ(chosen.value()->value, ShareUrlAction{ShareMethodEnum::copyLink});
    }

    // One target: one cell a sixth of the row wide, at its start, and no scrolling.
    StackWindow screen(QSize(420, 800));
    auto cancelled = StartedTask<std::optional<OperationValue<ShareUrlAction>>>::start(
        SocialShareUtil::showShareMomentDialog(SocialShareUtil::makeActionList({ShareMethodEnum::copyLink})));
    flushEvents();
    auto* sheet = screen.shown<ShareMomentDialog>();
    ASSERT_NE(sheet, nullptr);
    ShareActionPage* page = sheet->actionPage();
    ASSERT_EQ(page->cells().size(), 1);
    // The 16 is taken off the page's width before dividing, and the division drops the remainder:
    // a page 404 wide gives (404 - 16) / 6 = 64.
    EXPECT_EQ(page->cells()[0]->geometry(), QRect(0, 0, (page->width() - 16) / 6, 82));
    EXPECT_FALSE(page->scrollArea()->horizontalScrollBar()->isVisible());
    // The sheet hugs the window's width less 8 on each side.
    EXPECT_EQ(sheet->panel()->width(), sheet->width() - 16);
    tap(sheet->cancelRow());
    // Cancelling ends the task with an empty optional, not with a value that holds some other
    // operation.
    ASSERT_TRUE(cancelled.done());
    EXPECT_FALSE(cancelled.value().has_value());

    // The strip below the panel closes it too.
    auto stripped = StartedTask<std::optional<OperationValue<ShareUrlAction>>>::start(
        SocialShareUtil::showShareMomentDialog(SocialShareUtil::fullShareList()));
    flushEvents();
    // The sheet is looked up again because a new one was opened; the pointer from the cancelled
    // sheet must not be reused.
    tap(screen.shown<ShareMomentDialog>()->bottomStrip());
    ASSERT_TRUE(stripped.done());
    EXPECT_FALSE(stripped.value().has_value());
}

TEST_F(ShareDialogsTest, PictureShareSavesThroughTheSaveDialog) {
    QTemporaryDir dir;
    auto dialogs = std::make_shared<FakeFileDialogs>();
    // Replaces the system's save dialog for this test: the fake answers with `saveAnswer` and
    // records the suggested names, so nothing waits for a real window.
    ScopedService<FileDialogs> dialogScope(dialogs);
    const QString source = dir.filePath(QStringLiteral("receipt.png"));
    QImage receipt(30, 20, QImage::Format_RGB32);
    receipt.fill(Qt::darkCyan);
    ASSERT_TRUE(receipt.save(source));
    LocalFileAccess::grantRead(source);
    // The target has another name and folder than the source, so the comparison of bytes below
    // reads two different files.
    dialogs->saveAnswer = dir.filePath(QStringLiteral("saved/receipt-copy.png"));
    QDir().mkpath(dir.filePath(QStringLiteral("saved")));

    StackWindow screen(QSize(420, 800));
    auto shared = StartedTask<std::optional<bool>>::start(SocialShareUtil::showShareImageDialog(source));
    flushEvents();
    auto* sheet = screen.shown<ShareMomentDialog>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->actionPage()->items(), SocialShareUtil::makeActionList({ShareMethodEnum::savePicture}));
    tap(sheet->actionPage()->cells()[0]);
    // tap() has flushed once already. This second round gives the saving that follows the choice a
    // chance to finish before the task is checked.
    flushEvents();
    ASSERT_TRUE(shared.done());
    // The result has three outcomes: true when the picture was saved, false when the sheet was
    // closed without a choice, and no value when no sheet could be opened. The last two are
    // checked further down.
    EXPECT_EQ(shared.value(), std::optional<bool>(true));
    ASSERT_EQ(dialogs->saveSuggestions.size(), 1U);
    QFile saved(dialogs->saveAnswer);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    QFile original(source);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    // The whole contents are compared, so saving has to copy the file's bytes; encoding the
    // picture again could change them.
    EXPECT_EQ(saved.readAll(), original.readAll());

    // Closed without a choice: false, nothing saved; an unreadable picture: no sheet at all.
    auto closed = StartedTask<std::optional<bool>>::start(SocialShareUtil::showShareImageDialog(source));
    flushEvents();
    tap(screen.shown<ShareMomentDialog>()->cancelRow());
    ASSERT_TRUE(closed.done());
    EXPECT_EQ(closed.value(), std::optional<bool>(false));
    auto unreadable = StartedTask<std::optional<bool>>::start(SocialShareUtil::showShareImageDialog(QVariant()));
    flushEvents();
    ASSERT_TRUE(unreadable.done());
    EXPECT_EQ(unreadable.value(), std::nullopt);
    // Only the window's first page is left on the stack, so both sheets opened before are gone and
    // the unreadable picture pushed nothing.
    EXPECT_EQ(screen.stack()->routes().size(), 1);
}

TEST_F(ShareDialogsTest, TheGallerysShareButtonOffersSavingThePicture) {
    // As the application starts: the gallery's share button gets its sheet.
    ServiceRegistry::instance().remove<GalleryShareService>(true);
    // The service was removed just above, so the lookup that follows succeeds only if init()
    // registers it.
    SocialShareUtil::init();
    ASSERT_NE(ServiceRegistry::instance().find<GalleryShareService>(), nullptr);
    // The picture comes from a server on this machine, so the gallery gets a web address while the
    // test stays independent of the network.
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    const QString address = QString::fromStdString(server.rootUrl()) + QStringLiteral("/static/covers/3.svg");
    ImageItemList items;
    items.add(std::make_shared<ImageItem>(address, std::nullopt, QString()));

    // Opens the gallery, waits for its picture, taps the share button and returns the sheet, or
    // null when it does not appear. It uses EXPECT and an explicit return because gtest's ASSERT
    // macros need a function that returns void.
    const auto openSheet = [&](StackWindow& screen) -> ShareMomentDialog* {
        ImageGallery* gallery = gotoImageGallery(items, 0);
        EXPECT_NE(gallery, nullptr);
        if (gallery == nullptr) {
            return nullptr;
        }
        // Once the gallery shows its picture.
        const auto shown = [&] {
            // The page and its view may not exist yet while the gallery is loading, so they are
            // fetched again and checked for null at each poll.
            const GalleryPage* page = gallery->page(0);
            return page != nullptr && page->pictureView() != nullptr &&
                   page->pictureView()->state() == ZoomableImageView::State::image;
        };
        QElapsedTimer waited;
        waited.start();
        // The picture arrives over HTTP, which one flush of events cannot be relied on to finish.
        // The loop keeps the event loop turning for up to five seconds and leaves as soon as the
        // picture is shown.
        while (!shown() && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        EXPECT_TRUE(shown());
        tap(gallery->header()->shareButton());
        // The timer is not restarted, so the 8000 ms count from the start of the first wait. If
        // the picture took 2000 ms, about 6000 remain for the sheet.
        while (screen.shown<ShareMomentDialog>() == nullptr && waited.elapsed() < 8000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(5);
        }
        return screen.shown<ShareMomentDialog>();
    };
    {
        // The inner block closes this window before the looks below open windows of their own.
        StackWindow screen(QSize(420, 800));
        ShareMomentDialog* sheet = openSheet(screen);
        ASSERT_NE(sheet, nullptr);
        // A picture is saved; a picture on the web has no link to copy here.
        EXPECT_EQ(sheet->actionPage()->items(), SocialShareUtil::makeActionList({ShareMethodEnum::savePicture}));
        tap(sheet->cancelRow());
        EXPECT_TRUE(toasts->texts().empty());
        // The sheet is gone, the gallery stays.
        EXPECT_EQ(screen.shown<ShareMomentDialog>(), nullptr);
        EXPECT_NE(screen.shown<ImageGallery>(), nullptr);
    }
    // Window, gallery and sheet are built inside the callback, so a look starts from fresh
    // widgets. The expected texts are read there too, at the time the look is taken.
    LookGrabs::everyLook(QStringLiteral("social_share"), QStringLiteral("gallery_share_sheet"), [&](Look& look) {
        StackWindow screen(QSize(420, 800));
        ShareMomentDialog* sheet = openSheet(screen);
        ASSERT_NE(sheet, nullptr);
        look.grab(&screen.window());
        look.showsTexts({KitText::shareSavePicture.text(), KitText::cancelLower.text()});
        look.nothingClipped();
        // Ends the pending sheet while its window still exists.
        tap(sheet->cancelRow());
    });
    // init() registered the service in the shared registry and no scope removes it, so the test
    // does so itself.
    ServiceRegistry::instance().remove<GalleryShareService>(true);
}

// Follows the list of share types from the items passed in to the type returned. Rows keep the
// order of the items, so tapping row 1 must give the second item's type.
TEST_F(ShareDialogsTest, ShareTypeSheet) {
    const QList<ShareTypeItem> items = {{ShareTypeEnum::toSocialPlatform, QStringLiteral("分享链接邀请")},
                                        {ShareTypeEnum::toLocalApp, QStringLiteral("应用内邀请")},
                                        {ShareTypeEnum::none, QStringLiteral("直接添加成员")}};
    StackWindow screen(QSize(420, 800));
    auto chosen = StartedTask<std::optional<ShareTypeEnum>>::start(showShareTaskTypeDialog(items));
    flushEvents();
    auto* sheet = screen.shown<ShareTaskTypeDialog>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->rows().size(), 3);
    EXPECT_EQ(sheet->rows()[0]->height(), 49);
    // The button is 50 high, so the point (0, 50) mapped next is its lower edge. In a sheet 800
    // high that edge has to lie at 780.
    EXPECT_EQ(sheet->cancelButton()->height(), 50);
    // The panels sit 20 pixels above the bottom of the full-height sheet.
    EXPECT_EQ(sheet->cancelButton()->mapTo(sheet, QPoint(0, 50)).y(), sheet->height() - 20);
    tap(sheet->rows()[1]);
    ASSERT_TRUE(chosen.done());
    EXPECT_EQ(chosen.value(), std::optional<ShareTypeEnum>(ShareTypeEnum::toLocalApp));

    auto cancelled = StartedTask<std::optional<ShareTypeEnum>>::start(showShareTaskTypeDialog(items));
    flushEvents();
    tap(screen.shown<ShareTaskTypeDialog>()->cancelButton());
    ASSERT_TRUE(cancelled.done());
    EXPECT_EQ(cancelled.value(), std::nullopt);

    // One item draws no line under it; the clear area above closes the sheet only on a phone.
    auto single = StartedTask<std::optional<ShareTypeEnum>>::start(showShareTaskTypeDialog(items.mid(0, 1)));
    flushEvents();
    sheet = screen.shown<ShareTaskTypeDialog>();
    const QImage picture = sheet->grab().toImage();
    // A row is 49 high, so y = 48 is its last line of pixels, where a separator would be drawn. It
    // has to show the plain white background.
    const QPoint lastLine = sheet->rows()[0]->mapTo(sheet, QPoint(sheet->rows()[0]->width() / 3, 48));
    EXPECT_EQ(picture.pixelColor(lastLine), KitStyle::color(PaletteColor::c_bg_white));
    // The click goes to the sheet itself, 10 pixels below its top, which is the clear area above
    // the panels.
    QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 10));
    flushEvents();
    EXPECT_FALSE(single.done());
    {
        // The sheet was opened before this scope began and the same click now closes it, so the
        // platform has to be read when the click arrives and not when the sheet is built.
        OsScope android(QStringLiteral("android"));
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(sheet->width() / 2, 10));
        flushEvents();
    }
    ASSERT_TRUE(single.done());
    EXPECT_EQ(single.value(), std::nullopt);
}

TEST_F(ShareDialogsTest, Pictures) {
    // The sheet `open` shows over a grey page, grabbed into `look`, which finds `texts` on it, whole.
    const auto shoot = [](Look& look, QSize size, std::function<QCoro::Task<void>()> open, const QStringList& texts) {
        StackWindow screen(size, [] {
            auto* page = new QWidget;
            page->setAttribute(Qt::WA_StyledBackground);
            WidgetStyle::setBackground(page, PaletteColor::c_bg_grayF2);
            return page;
        });
        // The task stays pending as long as its sheet is open and its result is not needed, so it
        // is started without a handle to wait on.
        startGuarded(open());
        flushEvents();
        look.grab(&screen.window());
        look.showsTexts(texts);
        look.nothingClipped();
        // Nothing is tapped in these pictures, so the sheet is taken off the stack by hand before
        // the window goes out of scope.
        screen.stack()->pop();
        flushEvents();
    };
    LookGrabs::everyLook(QStringLiteral("social_share"), QStringLiteral("share_sheet_phone"), [&](Look& look) {
        shoot(look, QSize(400, 720),
              []() -> QCoro::Task<void> {
                  // Awaiting here drops the dialog's result and turns its task into the Task<void>
                  // that `shoot` takes. The lambda captures nothing, so the suspended coroutine
                  // holds no reference to a lambda object that may be gone.
                  co_await SocialShareUtil::showShareMomentDialog(SocialShareUtil::fullShareList());
              },
              {KitText::shareWechat.text(), KitText::shareMoments.text(), KitText::cancelLower.text()});
    });
    LookGrabs::everyLook(QStringLiteral("social_share"), QStringLiteral("share_sheet_desktop"), [&](Look& look) {
        shoot(look, QSize(1000, 620),
              []() -> QCoro::Task<void> {
                  // Named first: GCC 12 mishandles braced lists inside a co_await expression.
                  QList<ShareActionItem> items = SocialShareUtil::makeActionList(
                      {ShareMethodEnum::wechat, ShareMethodEnum::qq, ShareMethodEnum::copyLink});
                  co_await SocialShareUtil::showShareMomentDialog(std::move(items));
              },
              {KitText::shareWechat.text(), KitText::shareCopyLink.text()});
    });
    LookGrabs::everyLook(QStringLiteral("social_share"), QStringLiteral("share_type_sheet"), [&](Look& look) {
        shoot(look, QSize(400, 720),
              []() -> QCoro::Task<void> {
                  // The item texts and the expected ones are both built with zhEn inside the
                  // callback, so they agree whichever language is current. The list is a local of
                  // the coroutine.
                  QList<ShareTypeItem> items = {
                      {ShareTypeEnum::toSocialPlatform,
                       zhEn(QStringLiteral("微信邀请"), QStringLiteral("Invite by WeChat"))},
                      {ShareTypeEnum::toLocalApp,
                       zhEn(QStringLiteral("应用内邀请"), QStringLiteral("Invite in the app"))},
                      {ShareTypeEnum::none, zhEn(QStringLiteral("直接添加"), QStringLiteral("Add directly"))}};
                  co_await showShareTaskTypeDialog(std::move(items));
              },
              {zhEn(QStringLiteral("微信邀请"), QStringLiteral("Invite by WeChat")),
               zhEn(QStringLiteral("直接添加"), QStringLiteral("Add directly"))});
    });
}

}  // namespace
