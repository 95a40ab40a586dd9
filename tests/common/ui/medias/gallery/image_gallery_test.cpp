/*
 * Tests the picture gallery from its scale arithmetic up to whole galleries opened on a page
 * stack. GalleryTest gives each test a 400 by 800 stack with a home page, a cache in a temporary
 * folder and no granted file paths; most expected coordinates derive from that size. Tests open a
 * gallery through the fixture's open(), which waits for the pictures, or through gotoImageGallery
 * when the opening flight itself is examined. Input is sent as synthetic mouse and key events, and
 * results are read from the widgets, the route stack or grabbed pixels. Where timing matters, a
 * FakeClock is created before the gallery and advanced by hand.
 */
#include "common/ui/medias/gallery/gallery_page.h"
#include "common/ui/medias/gallery/gallery_share.h"
#include "common/ui/medias/gallery/hero_widget.h"
#include "common/ui/medias/gallery/image_gallery.h"
#include "common/ui/medias/gallery/image_gallery_util.h"
#include "common/ui/medias/gallery/image_scale.h"
#include "common/ui/medias/gallery/swiper_header.h"
#include "common/ui/medias/gallery/zoomable_image_view.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "common/ui/medias/video/video_player.h"
#include "common/utils/config/package_info_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/ui/router/page_route.h"
#include "common/ui/router/page_stack.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/common/ui/medias/media_test_support.h"
#include "tests/common/ui/medias/scripted_playback.h"
#include "tests/common/utils/theme/theme_fixture.h"
#include "tests/server/loopback_server.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/started_task.h"
#include "tests/support/task_runner.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace mediatest;

namespace {

// The path is empty and the PNG bytes are in the item, so showing it needs neither network nor
// file access.
std::shared_ptr<ImageItem> pictureItem(QColor colour, QSize size = QSize(40, 40)) {
    return std::make_shared<ImageItem>(QString(), pngBytes(solidImage(size, colour)), QStringLiteral("png"));
}

ImageItemList itemsOf(std::initializer_list<std::shared_ptr<ImageItem>> items) {
    ImageItemList list;
    for (const auto& item : items) {
        list.add(item);
    }
    return list;
}

// Presses at `from`, moves to `to` in steps and lets go, as a mouse drag does.
void drag(QWidget* widget, QPoint from, QPoint to) {
    // sendEvent delivers synchronously, so the widget has handled the whole gesture when drag
    // returns.
    QMouseEvent press(QEvent::MouseButtonPress, from, widget->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(widget, &press);
    for (int step = 1; step <= 4; ++step) {
        // From x 300 to x 100 the four moves land at 250, 200, 150 and 100, so the last one is
        // already at the release point.
        const QPoint at = from + (to - from) * step / 4;
        // A move names no button of its own; the held left button appears only in the buttons
        // state, as Qt does for real drags.
        QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(widget, &move);
    }
    QMouseEvent release(QEvent::MouseButtonRelease, to, widget->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, {});
    QApplication::sendEvent(widget, &release);
}

// Fixture for tests that need a page stack. The gallery pointers that tests hold belong to widgets
// on that stack, so after a gallery closes they are good for comparing addresses, not for calling
// into.
class GalleryTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        theme = AppTheme::install(materialColors().front(), ThemeMode::light);
        ASSERT_TRUE(cacheDir.isValid());
        // Registers a cache in the temporary folder for the length of the test, so nothing stored
        // by an earlier run can answer a request.
        cache = std::make_unique<ScopedService<UrlImageCache>>(std::make_shared<UrlImageCache>(cacheDir.path()));
        // Read grants are global state; clearing them here and in TearDown keeps a path granted in
        // one test from being readable in the next.
        LocalFileAccess::reset();
        stack = std::make_unique<PageStack>();
        stack->resize(400, 800);
        stack->show();
        // The home route lies under the gallery, so that closing the gallery has a page to return
        // to.
        stack->push(new PageRoute(RouteKind::page, QStringLiteral("/home"), {}, [] { return new QWidget; }, false));
    }
    void TearDown() override {
        // The order matters: the widgets go first, then deletions still queued by deleteLater are
        // carried out, and only then is the cache service they may use removed.
        stack.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        cache.reset();
        LocalFileAccess::reset();
        ThemeTest::TearDown();
    }

    // Opens a gallery and waits until no picture page is loading. Video pages have no picture view
    // and are skipped. The wait's result is not checked here, so a picture that never settles
    // shows up in the caller's expectations. Returns null when gotoImageGallery opens nothing.
    ImageGallery* open(const ImageItemList& items, int index, bool header = true) {
        ImageGallery* gallery = gotoImageGallery(items, index, header);
        if (gallery != nullptr) {
            for (int i = 0; i < gallery->count(); ++i) {
                if (GalleryPage* page = gallery->page(i); page->pictureView() != nullptr) {
                    waitUntil([&] { return page->pictureView()->state() != ZoomableImageView::State::loading; });
                }
            }
        }
        return gallery;
    }

    std::shared_ptr<AppTheme> theme;
    // Declared before the cache, so it is destroyed after it and the folder outlives its user.
    QTemporaryDir cacheDir;
    std::unique_ptr<ScopedService<UrlImageCache>> cache;
    std::unique_ptr<PageStack> stack;
};

// A scale of 1 means the picture fitted into the page. 1000 by 4000 fits as 200 by 800, and
// filling the 400 wide page takes 2.0, its starting scale. 800 by 400 fits as 400 by 200, and
// reaching the height of 800 takes 4.0, which is only its maximum. 100 by 100 is enlarged to 400
// by 400, so its maximum is 800 / 400 = 2.0.
TEST(ImageScaleTest, LimitsComeFromThePictureFittedIntoThePage) {
    const struct {
        QSizeF picture;
        QSizeF page;
        double initial, min, max;
        ImageAlignment alignment;
    } cases[] = {
        {{1000, 4000}, {400, 800}, 2.0, 1.0, 2.0, ImageAlignment::topCenter},
        {{800, 400}, {400, 800}, 1.0, 1.0, 4.0, ImageAlignment::center},
        {{400, 800}, {400, 800}, 1.0, 1.0, 1.0, ImageAlignment::center},
        {{100, 100}, {400, 800}, 1.0, 1.0, 2.0, ImageAlignment::center},
    };
    for (const auto& c : cases) {
        ImageScale scale;
        scale.update(c.picture, c.page);
        EXPECT_DOUBLE_EQ(scale.initialScale, c.initial) << c.picture.width() << "x" << c.picture.height();
        EXPECT_DOUBLE_EQ(scale.minScale, c.min);
        EXPECT_DOUBLE_EQ(scale.maxScale, c.max);
        // The effective limit is 10 in these cases, although maxScale ranges from 1 to 4.
        EXPECT_DOUBLE_EQ(scale.effectiveMaxScale(), 10.0);
        EXPECT_EQ(scale.alignment, c.alignment);
    }
    ImageScale none;
    // Without a picture size there is nothing to fit, and the fixed limits 0.1 and 10 apply. An
    // animation may go down to 80 percent of the minimum, here 0.08.
    none.update(std::nullopt, {400, 800});
    EXPECT_DOUBLE_EQ(none.initialScale, 1.0);
    EXPECT_DOUBLE_EQ(none.minScale, 0.1);
    EXPECT_DOUBLE_EQ(none.maxScale, 10.0);
    EXPECT_DOUBLE_EQ(none.animationMinScale(), 0.1 * 0.8);
    EXPECT_EQ(none.toString(), QStringLiteral("initialScale=1, currentScale=null, maxScale=10"));

    // The scale is passed on to the channel, and so is its absence: clearing it must empty the
    // channel and not leave 1.5 behind.
    Rx<std::optional<double>> channel;
    ImageScale withChannel(&channel);
    withChannel.setCurrentScale(1.5);
    EXPECT_EQ(channel.value(), 1.5);
    withChannel.setCurrentScale(std::nullopt);
    EXPECT_FALSE(channel.value().has_value());
}

TEST(ImageScaleTest, DoubleTapGoesToTwoFromExactlyOneElseBackToOne) {
    // The comparison with 1.0 is exact: 1.0000001 already counts as zoomed and goes back to 1.0
    // instead of on to 2.0.
    const std::pair<double, double> cases[] = {{1.0, 2.0}, {2.0, 1.0}, {1.5, 1.0}, {0.8, 1.0}, {1.0000001, 1.0}};
    for (const auto& [start, target] : cases) {
        EXPECT_DOUBLE_EQ(doubleTapTarget(start), target) << start;
    }
}

TEST(ZoomableImageViewTest, TallPictureStartsFillingTheWidthAtItsTopAndDoubleTapReturnsToOne) {
    ZoomableImageView view;
    view.resize(400, 800);
    view.setImage(solidImage(QSize(1000, 4000), Qt::white));
    EXPECT_DOUBLE_EQ(view.scale(), 2.0);
    // Fitted, the picture is 200 by 800; at 2.0 it is 400 by 1600. It starts at y 0 because tall
    // pictures are aligned to the top, so the lower half lies outside the view.
    EXPECT_EQ(view.imageRect(), QRectF(0, 0, 400, 1600));

    view.doubleTap(QPointF(200, 400));
    QVariantAnimation* animation = view.doubleTapAnimation();
    EXPECT_EQ(animation->duration(), 150);
    EXPECT_DOUBLE_EQ(animation->endValue().toDouble(), 1.0);
    // Setting the animation's time by hand jumps to its end without an event loop or real waiting.
    animation->setCurrentTime(150);
    EXPECT_DOUBLE_EQ(view.scale(), 1.0);
    EXPECT_EQ(view.imageRect().size(), QSizeF(200, 800));

    // From 1.0 to 2.0 around the tapped point, which stays where it was.
    ZoomableImageView square;
    square.resize(400, 800);
    square.setImage(solidImage(QSize(400, 800), Qt::white));
    square.doubleTap(QPointF(100, 200));
    // Halfway through, only a value between the two ends is required, so the test does not depend
    // on the easing curve.
    square.doubleTapAnimation()->setCurrentTime(75);
    EXPECT_GT(square.scale(), 1.0);
    EXPECT_LT(square.scale(), 2.0);
    square.doubleTapAnimation()->setCurrentTime(150);
    EXPECT_DOUBLE_EQ(square.scale(), 2.0);
    // Scaling by 2 around (100, 200) moves the corner from (0, 0) to 100 - 2 * 100 = -100 and 200
    // - 2 * 200 = -200.
    EXPECT_EQ(square.imageRect().topLeft(), QPointF(-100, -200));
    // At 1.5 the next double tap goes back to 1.0.
    square.setScale(1.5, QPointF(200, 400));
    square.doubleTap(QPointF(200, 400));
    EXPECT_DOUBLE_EQ(square.doubleTapAnimation()->endValue().toDouble(), 1.0);
    // The wheel zooms no further than ten times.
    square.setScale(50, QPointF(200, 400));
    EXPECT_DOUBLE_EQ(square.scale(), 10.0);
}

TEST_F(GalleryTest, CounterAndSharedElementTagsOfTwelvePages) {
    ImageItemList items;
    for (int i = 0; i < 12; ++i) {
        // Hues 30 degrees apart give each of the twelve pages its own colour.
        items.add(pictureItem(QColor::fromHsv(i * 30, 200, 200)));
    }
    ImageGallery* gallery = open(items, 4);
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(stack->top()->widget(), gallery);
    EXPECT_EQ(gallery->geometry(), stack->rect());
    EXPECT_EQ(gallery->currentIndex().value(), 4);
    ASSERT_NE(gallery->header(), nullptr);
    // The index counts from 0 and the counter from 1, so index 4 reads 5/12.
    EXPECT_EQ(gallery->header()->counter()->text(), QStringLiteral("5/12"));
    for (int i = 0; i < 12; ++i) {
        // Pages 0 to 8 carry a tag; from index 9 on the tag is empty, so those pages have no
        // thumbnail to fly to or from.
        EXPECT_EQ(gallery->page(i)->heroTag(), i < 9 ? QStringLiteral("image:%1").arg(i) : QString()) << i;
    }
    // The page in view fills the window; its neighbour waits 50 pixels to the right.
    EXPECT_EQ(gallery->page(4)->geometry(), QRect(0, 0, 400, 800));
    // The page width of 400 plus the gap of 50.
    EXPECT_EQ(gallery->page(5)->geometry().left(), 450);
    EXPECT_EQ(gallery->videoKey(3), QStringLiteral("video_player_key_3"));

    QTest::keyClick(gallery, Qt::Key_Right);
    EXPECT_EQ(gallery->header()->counter()->text(), QStringLiteral("6/12"));
    // Half a page to the left turns to the next page. The 10 pixels of downward drift must not
    // turn the drag into the vertical slide that closes the gallery.
    drag(gallery->page(5)->pictureView(), QPoint(300, 400), QPoint(100, 410));
    EXPECT_EQ(gallery->currentIndex().value(), 6);
    EXPECT_EQ(gallery->header()->counter()->text(), QStringLiteral("7/12"));
    EXPECT_EQ(MySwiperHeader::counterText(2, 9), QStringLiteral("3/9"));
}

TEST_F(GalleryTest, FullPictureIsOfferedOnceAndLoadsTheSourceFile) {
    auto reduced = pictureItem(Qt::gray);
    // The item brings its own bytes, so the grey picture shows without this address being asked.
    reduced->path = QStringLiteral("https://127.0.0.1:9/small.jpg");
    // The source file differs from the shown picture in path, size and colour, so the checks below
    // can tell which of the two is on screen.
    reduced->sourceFile = SelectedFile(QStringLiteral("big.png"),
                                       {.fullPath = QStringLiteral("https://127.0.0.1:9/big.png"),
                                        .bytes = pngBytes(solidImage(QSize(80, 80), Qt::magenta))});
    auto plain = pictureItem(Qt::cyan);
    ImageGallery* gallery = open(itemsOf({reduced, plain}), 0);
    ASSERT_NE(gallery, nullptr);
    QAbstractButton* full = gallery->header()->fullPictureButton();
    EXPECT_TRUE(full->isVisible());
    EXPECT_EQ(full->text(), QStringLiteral("原图"));
    EXPECT_EQ(gallery->page(0)->pictureView()->image().pixelColor(5, 5), QColor(Qt::gray));

    QTest::mouseClick(full, Qt::LeftButton);
    // The button goes at the click, before the source has loaded; sourceShown on the item records
    // the choice.
    EXPECT_FALSE(full->isVisible());
    EXPECT_TRUE(reduced->sourceShown);
    ZoomableImageView* view = gallery->page(0)->pictureView();
    // The source is decoded asynchronously, so the pixels can be read only once the view has left
    // its loading state.
    ASSERT_TRUE(waitUntil([&] { return view->state() == ZoomableImageView::State::image; }));
    EXPECT_EQ(view->image().pixelColor(5, 5), QColor(Qt::magenta));
    EXPECT_EQ(view->image().size(), QSize(80, 80));

    // Page 1 has no source file, so the button is hidden there as well. Coming back to page 0 must
    // neither offer the source again nor fall back to the reduced picture.
    gallery->goToPage(1, false);
    EXPECT_FALSE(full->isVisible());
    gallery->goToPage(0, false);
    EXPECT_FALSE(full->isVisible());
    EXPECT_EQ(gallery->page(0)->pictureView()->image().pixelColor(5, 5), QColor(Qt::magenta));
}

TEST_F(GalleryTest, VideoItemsGetAPlayerPageAndNoFullPicture) {
    // Collects the playbacks that players create, so the test can count them and decide when one
    // becomes ready.
    ScriptedPlaybackScope playbacks;
    auto video = std::make_shared<ImageItem>(QStringLiteral("https://media.example/clip.mp4"), std::nullopt, QString());
    // The video gets a source file with another path, as the picture with a button has above. The
    // missing button is then due to the item being a video and not to a missing source.
    video->sourceFile = SelectedFile(QStringLiteral("other.mp4"), {.fullPath = QStringLiteral("https://media.example/other.mp4")});
    ImageGallery* gallery = open(itemsOf({pictureItem(Qt::red), video}), 0);
    ASSERT_NE(gallery, nullptr);
    GalleryPage* page = gallery->page(1);
    EXPECT_TRUE(page->isVideo());
    EXPECT_EQ(page->pictureView(), nullptr);
    // The player comes when its page is turned to, not before.
    EXPECT_EQ(page->player(), nullptr);
    EXPECT_TRUE(playbacks.made.empty());
    gallery->goToPage(1, false);
    ASSERT_NE(page->player(), nullptr);
    // The object name is the gallery's video key for the page, with the page index at its end.
    EXPECT_EQ(page->player()->objectName(), QStringLiteral("video_player_key_1"));
    EXPECT_TRUE(page->player()->autoPlay());
    EXPECT_TRUE(page->player()->showButtons());
    EXPECT_FALSE(gallery->header()->fullPictureButton()->isVisible());
    ASSERT_EQ(playbacks.made.size(), 1u);
    // Nothing plays until the playback reports ready; auto play then starts it without a click.
    playbacks.made[0]->becomeReady();
    EXPECT_TRUE(playbacks.made[0]->playing);
    // Leaving the page pauses it.
    gallery->goToPage(0, false);
    EXPECT_FALSE(playbacks.made[0]->playing);
}

TEST_F(GalleryTest, OnePictureWithoutHeaderAndNothingForAnEmptyList) {
    // Comparing the route count shows that an empty list pushes no route at all, besides returning
    // null.
    const int routes = stack->routes().size();
    EXPECT_EQ(gotoImageGallery(ImageItemList(), 0), nullptr);
    EXPECT_EQ(stack->routes().size(), routes);

    runTask(ImageGalleryUtil::showGallery(QStringLiteral("https://127.0.0.1:9/member.png")));
    // The gallery is picked up from the top of the stack, since the task is only run to its end
    // here and hands over no pointer.
    auto* gallery = qobject_cast<ImageGallery*>(stack->top()->widget());
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->count(), 1);
    // A single picture shown this way has no header, so code that reaches for the counter or the
    // buttons must first check for null.
    EXPECT_EQ(gallery->header(), nullptr);
    EXPECT_FALSE(gallery->imageList()[0]->sourceShown);
}

TEST_F(GalleryTest, PicturesWithoutDataOrFromUnpickedPathsSayNoData) {
    QTemporaryDir outside;
    const QString photo = QDir(outside.path()).filePath(QStringLiteral("photo.png"));
    // The file exists and holds a valid PNG, so its refusal below can only come from the missing
    // grant.
    ASSERT_TRUE(writeFile(photo, pngBytes(solidImage(QSize(8, 8), Qt::red))));
    // Three ways to have no data: neither path nor bytes, a system path nobody picked, and a
    // readable picture nobody picked. They end in noData, not in the failed state that web
    // pictures reach.
    auto nothing = std::make_shared<ImageItem>(QString(), std::nullopt, QStringLiteral("png"));
    auto foreign = std::make_shared<ImageItem>(QStringLiteral("/etc/passwd"), std::nullopt, QStringLiteral("png"));
    auto unpicked = std::make_shared<ImageItem>(photo, std::nullopt, QStringLiteral("png"));
    ImageGallery* gallery = open(itemsOf({nothing, foreign, unpicked}), 0);
    ASSERT_NE(gallery, nullptr);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(gallery->page(i)->pictureView()->state(), ZoomableImageView::State::noData) << i;
        EXPECT_EQ(gallery->page(i)->pictureView()->noDataText(), QStringLiteral("无数据"));
    }
    // Picked in this run, the same path shows.
    LocalFileAccess::grantRead(photo);
    // A grant does not wake a page that has already settled on noData; it has to be asked to load
    // again.
    gallery->page(2)->reload();
    ZoomableImageView* view = gallery->page(2)->pictureView();
    ASSERT_TRUE(waitUntil([&] { return view->state() != ZoomableImageView::State::loading; }));
    EXPECT_EQ(view->state(), ZoomableImageView::State::image);
}

TEST_F(GalleryTest, WebPicturesAreRetriedAndNeverTakenFromTheStores) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    const QByteArray bytes = pngBytes(solidImage(QSize(30, 60), Qt::darkGreen));
    server.edit([&](qbtest::ServerState& s) {
        // Stored under the key web, the record is served at /files/web with the picture's bytes.
        s.uploads["web"] = qbtest::UploadRecord{"web", "image/png", bytes.toStdString()};
        return 0;
    });
    const QString url = QString::fromStdString(server.rootUrl() + "/files/web");
    // The first two requests fail and the third succeeds, so the picture appears after exactly
    // three requests.
    server.failWithStatus("/files/web", 500, "boom", 2);
    auto item = std::make_shared<ImageItem>(url, std::nullopt, QStringLiteral("png"));
    ImageGallery* gallery = open(itemsOf({item}), 0);
    ASSERT_NE(gallery, nullptr);
    EXPECT_EQ(gallery->page(0)->pictureView()->state(), ZoomableImageView::State::image);
    EXPECT_EQ(server.http().requestsTo("/files/web").size(), 3u);

    gallery->closeGallery();
    // A new item with the same address must cost one more request, 3 + 1 = 4. If the earlier
    // download were reused, the count would stay at 3.
    ImageGallery* again = open(itemsOf({std::make_shared<ImageItem>(url, std::nullopt, QStringLiteral("png"))}), 0);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(server.http().requestsTo("/files/web").size(), 4u);

    // With three failures each attempt of one load is used up, and the view ends in failed instead
    // of trying a fourth time.
    server.failWithStatus("/files/web", 500, "boom", 3);
    again->page(0)->reload();
    ZoomableImageView* view = again->page(0)->pictureView();
    ASSERT_TRUE(waitUntil([&] { return view->state() != ZoomableImageView::State::loading; }));
    EXPECT_EQ(view->state(), ZoomableImageView::State::failed);
}

TEST_F(GalleryTest, SlidingHidesTheHeaderAndClosesPastTheThreshold) {
    ImageGallery* gallery = open(itemsOf({pictureItem(Qt::red), pictureItem(Qt::blue)}), 0);
    ASSERT_NE(gallery, nullptr);
    ZoomableImageView* view = gallery->page(0)->pictureView();
    bool hiddenWhileSliding = false;
    // The check runs inside the signal, because by the time drag returns the sliding state could
    // have changed again. Both the header and the overlay flag must already be off when the signal
    // arrives.
    QObject::connect(view, &ZoomableImageView::slidingChanged, gallery, [&](bool sliding) {
        if (sliding) {
            hiddenWhileSliding = !gallery->header()->isVisible() && !gallery->overlayVisible().value();
        }
    });
    // Straight down by 50 pixels: enough to start sliding, too little to close.
    drag(view, QPoint(200, 400), QPoint(200, 450));
    EXPECT_TRUE(hiddenWhileSliding);
    // Letting go does not end the slide at once, since the view still counts as sliding while it
    // springs back.
    EXPECT_TRUE(view->isSliding());
    // A short slide springs back (500 ms); the header comes back with the next page.
    gallery->goToPage(1, false);
    EXPECT_TRUE(gallery->overlayVisible().value());
    EXPECT_TRUE(gallery->header()->isVisible());

    QSignalSpy closed(gallery, &ImageGallery::closed);
    // 300 of the page's 800 pixels is past the threshold, and the gallery must report closed once,
    // not again for the release or the pop.
    drag(gallery->page(1)->pictureView(), QPoint(200, 300), QPoint(200, 600));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_NE(stack->top()->widget(), gallery);
}

TEST_F(GalleryTest, ATapOrTheBackArrowClosesTheGallery) {
    // Created before the gallery, so that the delay between tap and closing runs on this clock.
    FakeClock clock;
    ImageGallery* gallery = open(itemsOf({pictureItem(Qt::red)}), 0);
    ASSERT_NE(gallery, nullptr);
    // A first tap could be the start of a double tap, which zooms, so closing has to wait until a
    // second one can no longer follow.
    QTest::mouseClick(gallery->page(0)->pictureView(), Qt::LeftButton, {}, QPoint(200, 400));
    // Not before the double-tap time has passed.
    EXPECT_EQ(stack->top()->widget(), gallery);
    clock.advance(QApplication::doubleClickInterval());
    EXPECT_NE(stack->top()->widget(), gallery);

    ImageGallery* second = open(itemsOf({pictureItem(Qt::red)}), 0);
    ASSERT_NE(second, nullptr);
    // The arrow has no double-tap meaning and closes without the clock being advanced.
    QTest::mouseClick(second->header()->backButton(), Qt::LeftButton);
    EXPECT_NE(stack->top()->widget(), second);
}

TEST_F(GalleryTest, APictureFliesFromItsThumbnailToItsPageAndBackToTheThumbnailInView) {
    // A page with the thumbnails of two pictures, tagged as the gallery's first two.
    QList<HeroWidget*> thumbs;
    stack->push(new PageRoute(RouteKind::page, QStringLiteral("/charge"), {}, [&thumbs] {
        auto* page = new QWidget;
        for (int i = 0; i < 2; ++i) {
            auto* tile = new QWidget;
            tile->setFixedSize(60, 60);
            tile->setAutoFillBackground(true);
            QPalette palette = tile->palette();
            palette.setColor(QPalette::Window, i == 0 ? Qt::green : Qt::magenta);
            tile->setPalette(palette);
            auto* hero = new HeroWidget(tile, HeroWidget::imageTag(i), page);
            // The tiles stand at x 40 and x 110, which the flight rectangles below repeat.
            hero->move(40 + 70 * i, 500);
            thumbs << hero;
        }
        return page;
    }, false));
    flushEvents();
    const auto items = itemsOf({pictureItem(Qt::red), pictureItem(Qt::blue)});
    // Called directly instead of through open(), whose wait for the pictures could let the opening
    // flight move on or finish before it is examined.
    ImageGallery* gallery = gotoImageGallery(items, 1);
    ASSERT_NE(gallery, nullptr);
    HeroFlight* opening = gallery->flight();
    ASSERT_NE(opening, nullptr);
    EXPECT_FALSE(opening->isClosing());
    EXPECT_EQ(opening->from(), QRectF(110, 500, 60, 60));
    // The middle of the 60 by 60 tile. Magenta is the second thumbnail, matching the gallery
    // opened at index 1.
    EXPECT_EQ(opening->ends().other.child.toImage().pixelColor(30, 30), QColor(Qt::magenta));
    // To the picture's place on its page: a 400-wide page fits the square picture at its full width.
    EXPECT_EQ(opening->to().width(), 400);
    EXPECT_TRUE(QRectF(gallery->rect()).contains(opening->to()));
    // No fake clock is used in this test, so the flight takes real time and the wait is given up
    // to three seconds.
    ASSERT_TRUE(waitUntil([&] { return gallery->flight() == nullptr; }, 3000));

    // Back to the thumbnail of the page in view when it closes; the gallery leaves once it landed.
    gallery->goToPage(0, false);
    gallery->closeGallery();
    HeroFlight* closing = gallery->flight();
    ASSERT_NE(closing, nullptr);
    EXPECT_TRUE(closing->isClosing());
    EXPECT_EQ(closing->to(), QRectF(40, 500, 60, 60));
    // The thumbnail and its page as they look, though the page waits hidden under the gallery.
    EXPECT_EQ(closing->ends().other.child.toImage().pixelColor(30, 30), QColor(Qt::green));
    // The backdrop is in page coordinates: the first tile at (40, 500) has its middle at (70,
    // 530).
    EXPECT_EQ(closing->ends().other.backdrop.toImage().pixelColor(70, 530), QColor(Qt::green));
    // The route stays on the stack while the picture flies back, and is popped only after landing.
    EXPECT_EQ(stack->top()->widget(), gallery);
    ASSERT_TRUE(waitUntil([&] { return stack->top()->name() == QStringLiteral("/charge"); }, 3000));

    // Opened from a page without thumbnails nothing flies, and it closes at once.
    stack->push(new PageRoute(RouteKind::page, QStringLiteral("/other"), {}, [] { return new QWidget; }, false));
    flushEvents();
    ImageGallery* untagged = gotoImageGallery(items, 0);
    ASSERT_NE(untagged, nullptr);
    EXPECT_EQ(untagged->flight(), nullptr);
    // Without a matching thumbnail there is no flight to wait for, so the route is already gone
    // when closeGallery returns.
    untagged->closeGallery();
    EXPECT_EQ(stack->top()->name(), QStringLiteral("/other"));
}

// A page of the given colour with one thumbnail tagged as the gallery's first picture at (40, 500):
// 60 by 60, a yellow frame 10 pixels wide around a green middle.
QWidget* pageWithFramedThumbnail(QColor background) {
    auto* page = new QWidget;
    page->setAutoFillBackground(true);
    QPalette palette = page->palette();
    palette.setColor(QPalette::Window, background);
    page->setPalette(palette);
    // A plain QWidget paints no background of its own, so each box gets a palette colour and has
    // auto fill turned on.
    const auto filled = [](QColor colour, QWidget* parent) {
        auto* box = new QWidget(parent);
        box->setAutoFillBackground(true);
        QPalette boxPalette = box->palette();
        boxPalette.setColor(QPalette::Window, colour);
        box->setPalette(boxPalette);
        return box;
    };
    QWidget* tile = filled(Qt::yellow, nullptr);
    tile->setFixedSize(60, 60);
    // Placed at 10 with a size of 40 in a tile of 60, the green box leaves 10 pixels of yellow on
    // each side.
    filled(Qt::green, tile)->setGeometry(10, 10, 40, 40);
    auto* hero = new HeroWidget(tile, HeroWidget::imageTag(0), page);
    hero->move(40, 500);
    return page;
}

TEST_F(GalleryTest, TheGalleryRisesFromTheBottomUnderItsPictureInFlight) {
    FakeClock clock;
    const QColor grey(0xEE, 0xEE, 0xEE);
    stack->push(new PageRoute(RouteKind::page, QStringLiteral("/charge"), {}, [grey] { return pageWithFramedThumbnail(grey); },
                              false));
    flushEvents();
    // The duration is a static setting that is 0 between tests, where pages change at once. This
    // test needs a running transition and sets the 0 back at its end.
    PageStack::setTransitionDuration(PageStack::kTransitionMs);
    ImageGallery* gallery = gotoImageGallery(itemsOf({pictureItem(Qt::red, QSize(400, 400))}), 0);
    ASSERT_NE(gallery, nullptr);
    flushEvents();
    ASSERT_TRUE(stack->isTransitioning());
    EXPECT_EQ(stack->transition()->edge(), PageTransition::fromBottom);
    HeroFlight* flight = gallery->flight();
    ASSERT_NE(flight, nullptr);
    EXPECT_FALSE(flight->isClosing());

    // A fifth of the way: the gallery's black has risen a bit past the middle over the page it was
    // opened from, across the whole width; the picture flies above both.
    clock.advance(60);
    ASSERT_TRUE(stack->isTransitioning());
    const double top = stack->transition()->offset();
    // These bounds make the sample rows below valid: y 100 is surely above the gallery's top edge
    // and y 780 surely below it.
    ASSERT_GT(top, 200);
    ASSERT_LT(top, 600);
    const QImage shot = stack->grab().toImage();
    shot.save(QDir(outputFolder()).filePath(QStringLiteral("gallery_opening.png")));
    // Samples near the left edge, in the middle and near the right edge show that the gallery
    // rises across the whole width.
    for (int x : {5, 200, 395}) {
        const QColor above = shot.pixelColor(x, 100);
        EXPECT_GT(above.red(), 150) << "the page below, dimmed, above the rising gallery at x " << x;
        // The page is a neutral grey, so equal red and blue show it was only darkened, not tinted
        // by the picture in flight.
        EXPECT_EQ(above.red(), above.blue());
        EXPECT_EQ(shot.pixelColor(x, 780), QColor(Qt::black)) << "the gallery has come in at the bottom at x " << x;
    }
    const QRectF at = flight->currentRect();
    EXPECT_LT(at.top(), 500) << "the picture has left the thumbnail's place";
    EXPECT_GT(at.top(), top) << "and lies over the risen gallery here";
    // The flight draws the gallery's picture if it already has one, and otherwise the thumbnail,
    // whose middle is green. Either is accepted, as decoding may not be done yet.
    const QColor flying = flight->ends().gallery.isNull() ? QColor(Qt::green) : QColor(Qt::red);
    EXPECT_EQ(shot.pixelColor(at.center().toPoint()), flying) << "the picture in flight shows above the gallery";

    // Both end together: the picture has landed on its page, which shows it again.
    clock.advance(PageStack::kTransitionMs);
    flushEvents();
    EXPECT_FALSE(stack->isTransitioning());
    EXPECT_EQ(gallery->flight(), nullptr);
    // The page's own picture is visible again after the landing; if it stayed hidden, the gallery
    // would be left black.
    EXPECT_TRUE(gallery->page(0)->pictureView()->isVisible());
    PageStack::setTransitionDuration(0);
}

TEST_F(GalleryTest, TheClosingThumbnailIsDrawnAtTheSizeOfThePictureItLeaves) {
    FakeClock clock;
    stack->push(new PageRoute(RouteKind::page, QStringLiteral("/charge"), {},
                              [] { return pageWithFramedThumbnail(QColor(0xEE, 0xEE, 0xEE)); }, false));
    flushEvents();
    ImageGallery* gallery = open(itemsOf({pictureItem(Qt::red, QSize(400, 400))}), 0);
    ASSERT_NE(gallery, nullptr);
    // Lets the opening flight finish, with 20 ms to spare for the last tick, so that the next
    // flight seen is the closing one.
    clock.advance(HeroFlight::durationMs + 20);
    flushEvents();
    ASSERT_EQ(gallery->flight(), nullptr);
    gallery->closeGallery();
    HeroFlight* closing = gallery->flight();
    ASSERT_NE(closing, nullptr);
    // The square picture fills the width of 400 and is centred in the height: (800 - 400) / 2 =
    // 200.
    EXPECT_EQ(closing->from(), QRectF(0, 200, 400, 400));
    // Nine tenths of the way back, the thumbnail is drawn 400 wide around the picture's centre: the
    // small rectangle of the picture holds the middle of the thumbnail, not its frame.
    clock.advance(HeroFlight::durationMs * 9 / 10);
    // The value falls towards 0 on closing. A linear course would leave 0.1 after nine tenths, so
    // this also requires the flight to slow down at its end.
    ASSERT_LT(closing->value(), 0.05);
    const QRectF at = closing->currentRect();
    ASSERT_LT(at.width(), 70);
    const QImage shot = closing->grab().toImage();
    // Three points 3 pixels inside the left, top and bottom right edges. Drawn 400 wide, the
    // thumbnail is enlarged by 400 / 60, so its green middle reaches 133 pixels from the centre,
    // while the rectangle reaches less than 35. Shrunk to the rectangle instead, the thumbnail
    // would show its frame here.
    for (const QPointF& near : {QPointF(at.left() + 3, at.center().y()), QPointF(at.center().x(), at.top() + 3),
                                QPointF(at.right() - 3, at.bottom() - 3)}) {
        const QColor colour = shot.pixelColor(near.toPoint());
        // Green has no red part and yellow has full red, so the red channel tells the middle from
        // the frame.
        EXPECT_LT(colour.red(), 40) << "green, not the yellow frame, at " << near.x() << "," << near.y();
        EXPECT_GT(colour.green(), 100);
    }
    clock.advance(HeroFlight::durationMs);
    flushEvents();
    EXPECT_EQ(stack->top()->name(), QStringLiteral("/charge"));
}

TEST_F(GalleryTest, ShareHandsThePictureToTheSharingService) {
    // Stands in for the sharing service and keeps what it is handed, so no dialog opens.
    struct Recorder : GalleryShareService {
        void showShareImageDialog(const SelectedFile& picture) override { shared.push_back(picture); }
        std::vector<SelectedFile> shared;
    };
    auto service = std::make_shared<Recorder>();
    ScopedService<GalleryShareService> scope(service);
    auto item = pictureItem(Qt::red);
    ImageGallery* gallery = open(itemsOf({item}), 0);
    ASSERT_NE(gallery, nullptr);
    QTest::mouseClick(gallery->header()->shareButton(), Qt::LeftButton);
    // The picture may arrive after the click has returned, so the test waits for it instead of
    // reading at once.
    ASSERT_TRUE(waitUntil([&] { return !service->shared.empty(); }));
    // The encoded bytes must arrive unchanged; a picture decoded and encoded again could differ.
    EXPECT_EQ(service->shared.front().bytes(), item->bytes);
}

// Grabs the gallery in two languages and two theme modes, four images in all, and saves them for
// looking at. The checks are the same in each round, so the page must stay black in the light
// theme too.
TEST_F(GalleryTest, HeaderGrabs) {
    const QString bundle = QStringLiteral(QB_BUNDLE_APP_ASSETS);
    // Stops here if the icon is not in the bundle, since otherwise the failure would only show as
    // too few light pixels at the end.
    ASSERT_TRUE(QFileInfo::exists(bundle + QStringLiteral("/assets/images/share.png"))) << bundle.toStdString();
    auto root = ScopedService<AssetsRoot>::make(AssetsRoot{bundle});
    for (const char* language : {"zh", "en"}) {
        for (ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
            // Lives for one round of the inner loop, so the language is set anew before each
            // gallery is built.
            LanguageScope scope(QString::fromLatin1(language));
            theme->changeThemeMode(mode);
            // A landscape photograph-like picture: sky over a field.
            QImage photo(900, 600, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&photo);
            QLinearGradient sky(0, 0, 0, 360);
            sky.setColorAt(0, QColor(0x6C, 0xA6, 0xE0));
            sky.setColorAt(1, QColor(0xCF, 0xE6, 0xF5));
            painter.fillRect(QRect(0, 0, 900, 360), sky);
            painter.fillRect(QRect(0, 360, 900, 240), QColor(0x7C, 0xB3, 0x42));
            painter.setBrush(QColor(0xFF, 0xD5, 0x4F));
            painter.setPen(Qt::NoPen);
            painter.drawEllipse(QPointF(680, 140), 60, 60);
            // The painter has to let go of the image before it is encoded below.
            painter.end();
            auto reduced = std::make_shared<ImageItem>(QStringLiteral("https://127.0.0.1:9/s.jpg"), pngBytes(photo),
                                                       QStringLiteral("png"));
            // A source file with another path makes the header offer the full picture, whose
            // button is checked below.
            reduced->sourceFile = SelectedFile(QStringLiteral("o.jpg"), {.fullPath = QStringLiteral("https://127.0.0.1:9/o.jpg")});
            // Three items here and six more below make nine; opened at index 2, the counter reads
            // 3/9.
            ImageItemList items = itemsOf({pictureItem(Qt::red), pictureItem(Qt::blue), reduced});
            for (int i = 0; i < 6; ++i) {
                items.add(pictureItem(Qt::gray));
            }
            ImageGallery* gallery = open(items, 2);
            ASSERT_NE(gallery, nullptr);
            // Removes any graphics effect from the gallery, so that the grab shows its plain
            // colours.
            gallery->setGraphicsEffect(nullptr);
            const QImage shot = gallery->grab().toImage();
            const QString name = QStringLiteral("gallery_%1_%2.png").arg(QString::fromLatin1(language), themeModeName(mode));
            shot.save(QDir(outputFolder()).filePath(name));
            EXPECT_EQ(gallery->header()->counter()->text(), QStringLiteral("3/9"));
            // Text sizes in logical pixels: the counter 17, "原图" 12.
            EXPECT_EQ(QFontInfo(gallery->header()->counter()->font()).pixelSize(), 17);
            EXPECT_EQ(QFontInfo(gallery->header()->fullPictureButton()->font()).pixelSize(), 12);
            // Black page, the bar on half-transparent black, and a white counter.
            EXPECT_EQ(shot.pixelColor(200, 780), QColor(Qt::black)) << name.toStdString();
            EXPECT_LT(shot.pixelColor(100, 20).lightness(), 128);
            EXPECT_TRUE(gallery->header()->fullPictureButton()->isVisible());
            // The share icon is drawn (white on the bar).
            const QRect share = gallery->header()->shareButton()->geometry();
            int light = 0;
            // QRect's bottom and right are the last pixels inside, hence the <= in both loops.
            for (int y = share.top(); y <= share.bottom(); ++y) {
                for (int x = share.left(); x <= share.right(); ++x) {
                    light += shot.pixelColor(x, y).lightness() > 200;
                }
            }
            // Counting light pixels proves that the icon was drawn without fixing its shape; an
            // empty button on the dark bar would give almost none.
            EXPECT_GT(light, 20) << name.toStdString();
            // The last pixel column inside the button is 389, which leaves a margin of 10 to the
            // page's right edge at 400.
            EXPECT_EQ(share.right(), 400 - 10 - 1);
            gallery->closeGallery();
            // Deletes the closed gallery now, so it is gone before the next round changes the
            // language and the theme.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
}

}  // namespace
