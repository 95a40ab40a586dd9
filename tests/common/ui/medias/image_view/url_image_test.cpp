/*
 * Checks how a picture reference becomes something on screen: classified by its form, loaded from
 * assets, disk store, network or a granted local file, then tinted, darkened, clipped and painted.
 * Most tests build a view from options, wait until it has left the loading state, and read its
 * state or single pixels of a grab. Web pictures come from a loopback server that can fail or
 * delay answers and counts requests, which shows whether the store or a shared download was used.
 * Animation tests put a fake clock in place before the view, because the view's pause and frames
 * follow it. The cache under test has a folder of its own for each test.
 */
#include "common/ui/medias/animation/lottie_view.h"
#include "common/ui/medias/image_view/gray_filtered.h"
#include "common/ui/medias/image_view/image_widget.h"
#include "common/ui/medias/image_view/url_image.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "common/ui/medias/image_view/url_image_kind.h"
#include "common/utils/image_cache/cache_manage_util.h"
#include "common/utils/locale/locale_messages.h"
#include "common/utils/media/icon_util.h"
#include "common/utils/media/local_file_access.h"
#include "common/utils/runtime/pending_wait.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"
#include "tests/common/ui/medias/media_test_support.h"
#include "tests/common/utils/theme/theme_fixture.h"
#include "tests/server/loopback_server.h"
#include "tests/support/fake_clock.h"
#include "tests/support/language_scope.h"
#include "tests/support/os_scope.h"

#include <QMouseEvent>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace mediatest;

namespace {

// Flat and opaque, so that one pixel is enough for a check. Darkened by 0.8 it becomes 179, 26,
// 26.
const QColor kRed(0xE0, 0x20, 0x20);

// Replaces the picture cache with one on a fresh temporary folder, so a picture stored by one test
// cannot answer a request in another.
class UrlImageTest : public ThemeTest {
protected:
    void SetUp() override {
        ThemeTest::SetUp();
        theme = AppTheme::install(materialColors().front(), ThemeMode::light);
        ASSERT_TRUE(cacheDir.isValid());
        cache = std::make_unique<ScopedService<UrlImageCache>>(std::make_shared<UrlImageCache>(cacheDir.path()));
        // The standard asset of these tests, 20 by 10 pixels; views of another size show it
        // scaled, which leaves its flat colour unchanged.
        ASSERT_TRUE(assets.write(QStringLiteral("assets/images/red.png"), pngBytes(solidImage(QSize(20, 10), kRed))));
        LocalFileAccess::reset();
    }
    void TearDown() override {
        // The service goes first; the folder it works on is a member and is removed only after
        // TearDown.
        cache.reset();
        LocalFileAccess::reset();
        ThemeTest::TearDown();
    }

    // A picture the loopback server hands out under /files/<key>.
    std::string serve(qbtest::LoopbackServer& server, const std::string& key, const QImage& image) {
        // Encoded once and kept in the server's state, so repeated requests get the same bytes.
        // The address returned holds the server's root, so the server has to be started first.
        const QByteArray bytes = pngBytes(image);
        server.edit([&](qbtest::ServerState& s) {
            s.uploads[key] = qbtest::UploadRecord{key, "image/png", bytes.toStdString()};
            return 0;
        });
        return server.rootUrl() + "/files/" + key;
    }

    // True for failure and for text as well as for a picture, so a test has to check which state
    // was reached after waiting.
    static bool settled(const UrlImage& view) { return view.state() != UrlImage::State::loading; }

    std::shared_ptr<AppTheme> theme;
    // Receives the assets that a test writes, under the same relative path that the view is given
    // as its reference.
    AssetsScope assets;
    QTemporaryDir cacheDir;
    std::unique_ptr<ScopedService<UrlImageCache>> cache;
};

TEST(UrlImageKindTest, ReferencesAreClassifiedByTheirForm) {
    // The start of the reference tells assets, web and other places apart. An archive or json
    // counts as an animation only below an animation or lottiefiles folder, so
    // assets/images/a.json stays a plain asset. Paths, drive letters and file: addresses all come
    // out as local, the kind that needs a grant to load.
    const struct {
        const char* reference;
        UrlImageKind kind;
    } cases[] = {
        {"", UrlImageKind::empty},
        {"assets/x/animation/a.json", UrlImageKind::animationAsset},
        {"assets/lottiefiles/done.zip", UrlImageKind::animationAsset},
        {"assets/lottiefiles/browser.ltzip", UrlImageKind::animationAsset},
        {"assets/images/a.json", UrlImageKind::asset},
        {"assets/images/adult_icon.png", UrlImageKind::asset},
        {"https://h/animation/a.zip", UrlImageKind::animationWeb},
        {"http://h/lottiefiles/a.json", UrlImageKind::animationWeb},
        {"/data/animation/a.json", UrlImageKind::animationOther},
        {"https://h/a.png", UrlImageKind::web},
        {"http://127.0.0.1:1/files/k", UrlImageKind::web},
        {"/home/user/a.png", UrlImageKind::local},
        {"C:\\a.png", UrlImageKind::local},
        {"file:///etc/passwd", UrlImageKind::local},
        {"/etc/passwd", UrlImageKind::local},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(classifyImageRef(QString::fromUtf8(c.reference)), c.kind) << c.reference;
    }
}

TEST(UrlImageKindTest, DefaultReferenceAndTintStandInForAnEmptyOne) {
    // Two different colours, so the result shows which of the two was used.
    const QColor tint(Qt::blue);
    const QColor fallback(Qt::green);
    const QString adult = QStringLiteral("assets/images/adult_icon.png");

    ResolvedImageRef r = resolveImageRef({}, adult, std::nullopt, fallback);
    EXPECT_EQ(r.reference, adult);
    EXPECT_EQ(r.tint, fallback);
    // A tint given by the caller wins over the fallback, even when the default picture stands in.
    r = resolveImageRef({}, adult, tint, fallback);
    EXPECT_EQ(r.tint, tint);
    // A reference of its own keeps only its own tint.
    r = resolveImageRef(QStringLiteral("assets/images/x.png"), adult, std::nullopt, fallback);
    EXPECT_EQ(r.reference, QStringLiteral("assets/images/x.png"));
    EXPECT_FALSE(r.tint.has_value());
    // With no reference and no default the result stays empty; that is the case a view turns into
    // a plain box.
    r = resolveImageRef({}, {}, std::nullopt, std::nullopt);
    EXPECT_TRUE(r.reference.isEmpty());
    EXPECT_FALSE(r.tint.has_value());
}

// The factor is 0.8 for each colour channel: 200, 100, 50 becomes 160, 80, 40. Alpha is left
// alone, so a half transparent pixel is darkened but no more see-through than before.
TEST(GrayFilteredTest, DarkeningScalesColoursAndKeepsAlpha) {
    const struct {
        QColor in;
        QColor out;
    } cases[] = {
        {QColor(200, 100, 50), QColor(160, 80, 40)},
        {QColor(255, 255, 255), QColor(204, 204, 204)},
        {QColor(0, 0, 0), QColor(0, 0, 0)},
        {QColor(200, 100, 50, 128), QColor(160, 80, 40, 128)},
    };
    for (const auto& c : cases) {
        // Not premultiplied, so the colour put in at alpha 128 is stored exactly and can be
        // compared.
        QImage image(2, 2, QImage::Format_ARGB32);
        image.fill(c.in);
        const QColor got = darkenImage(image, true).pixelColor(1, 1);
        // Rounding may move a colour channel by one; alpha has to match exactly.
        EXPECT_NEAR(got.red(), c.out.red(), 1) << c.in.name(QColor::HexArgb).toStdString();
        EXPECT_NEAR(got.green(), c.out.green(), 1);
        EXPECT_NEAR(got.blue(), c.out.blue(), 1);
        EXPECT_EQ(got.alpha(), c.out.alpha());
        // Switched off, the picture has to come back with the same pixel value and no rounding.
        EXPECT_EQ(darkenImage(image, false).pixelColor(1, 1), c.in);
    }
}

// The matrix has four rows of five. Entries 0, 6, 12 and 18 scale red, green, blue and alpha; the
// fifth column, 4, 9, 14 and 19, holds constants that would be added.
TEST(GrayFilteredTest, TintMatrixMultipliesByTheTintTimesTheAmount) {
    const ColorMatrix full = changeColorMatrix(QColor(255, 128, 0), std::nullopt);
    EXPECT_DOUBLE_EQ(full[0], 1.0);
    // A green of 128 becomes the factor 128 / 255, about 0.502. Without an amount the tint is used
    // at full strength.
    EXPECT_NEAR(full[6], 128 / 255.0, 1e-9);
    EXPECT_DOUBLE_EQ(full[12], 0.0);
    EXPECT_DOUBLE_EQ(full[18], 1.0);
    const ColorMatrix dimmed = changeColorMatrix(QColor(255, 255, 255), 0.8);
    EXPECT_DOUBLE_EQ(dimmed[0], 0.8);
    // The amount is held between 0 and 1: 3.0 works as 1 and -1.0 as 0.
    EXPECT_DOUBLE_EQ(changeColorMatrix(QColor(255, 255, 255), 3.0)[0], 1.0);
    EXPECT_DOUBLE_EQ(changeColorMatrix(QColor(255, 255, 255), -1.0)[0], 0.0);
    // Nothing is added to a channel, so black stays black under any tint.
    for (int offset : {4, 9, 14, 19}) {
        EXPECT_DOUBLE_EQ(full[static_cast<size_t>(offset)], 0.0);
    }

    // A widget drawn through the filter.
    QWidget child;
    child.resize(10, 10);
    // Makes the bare widget paint its palette's window colour, which gives the filter something to
    // work on.
    child.setAutoFillBackground(true);
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(200, 200, 200));
    child.setPalette(palette);
    // The same widget comes back: the filter is put on it in place and no wrapper is made.
    ASSERT_EQ(changeColorFiltered(&child, QColor(255, 0, 0)), &child);
    // The red tint multiplies 200 by 1 for red and by 0 for green.
    const QColor seen = child.grab().toImage().pixelColor(5, 5);
    EXPECT_EQ(seen.red(), 200);
    EXPECT_EQ(seen.green(), 0);
}

TEST_F(UrlImageTest, DarkeningFollowsTheThemeUnlessSwitched) {
    // An unset switch follows the theme; a set one wins in both directions, on in the light theme
    // and off in the dark.
    const struct {
        ThemeMode mode;
        std::optional<bool> darkenMode;
        bool darkened;
    } cases[] = {
        {ThemeMode::dark, std::nullopt, true},
        {ThemeMode::dark, false, false},
        {ThemeMode::light, std::nullopt, false},
        {ThemeMode::light, true, true},
    };
    for (const auto& c : cases) {
        theme->changeThemeMode(c.mode);
        UrlImageOptions options;
        options.url = QStringLiteral("assets/images/red.png");
        options.darkenMode = c.darkenMode;
        options.width = 20;
        options.height = 10;
        UrlImage view(options);
        // No wait: an asset is loaded by the time the constructor returns.
        ASSERT_EQ(view.state(), UrlImage::State::image);
        const QColor pixel = view.renderedImage().pixelColor(5, 5);
        const QColor expected = c.darkened ? QColor(qRound(kRed.red() * 0.8), qRound(kRed.green() * 0.8),
                                                    qRound(kRed.blue() * 0.8))
                                           : kRed;
        EXPECT_EQ(view.darkened(), c.darkened);
        EXPECT_NEAR(pixel.red(), expected.red(), 1);
        EXPECT_NEAR(pixel.green(), expected.green(), 1);
        // And on screen.
        view.show();
        // The pixel above came from the prepared picture; this one goes through painting, so a
        // darkening applied twice or left out there would show.
        EXPECT_NEAR(view.grab().toImage().pixelColor(10, 5).red(), expected.red(), 1);
    }
}

// The default tint recolours the picture and does not multiply it: the red asset reads as pure
// blue, where multiplying would leave 0, 0, 32.
TEST_F(UrlImageTest, DefaultAssetTakesTheDefaultTintAndAnEmptyBoxItsTint) {
    UrlImageOptions options;
    options.defaultUrl = QStringLiteral("assets/images/red.png");
    options.defaultColor = QColor(Qt::blue);
    options.width = 20;
    options.height = 10;
    UrlImage tinted(options);
    ASSERT_EQ(tinted.state(), UrlImage::State::image);
    EXPECT_EQ(tinted.renderedImage().pixelColor(3, 3), QColor(Qt::blue));

    UrlImageOptions box;
    box.color = QColor(Qt::green);
    box.width = 30;
    box.height = 20;
    // Neither a reference nor a default, so there is no picture to load and the colour fills the
    // box at its given size.
    UrlImage filled(box);
    EXPECT_EQ(filled.kind(), UrlImageKind::empty);
    EXPECT_EQ(filled.size(), QSize(30, 20));
    EXPECT_EQ(filled.grab().toImage().pixelColor(15, 10), QColor(Qt::green));
    // Without a colour the box still takes up its space but paints nothing, which the alpha of
    // zero shows.
    box.color.reset();
    UrlImage clear(box);
    EXPECT_EQ(clear.grab().toImage().pixelColor(15, 10).alpha(), 0);
}

TEST_F(UrlImageTest, CaptionOnlyForAVisibleTitleAndCornersOnlyAboveZero) {
    UrlImageOptions options;
    options.url = QStringLiteral("assets/images/red.png");
    options.width = 100;
    options.height = 50;
    // Blanks alone count as no title, so no room is set aside for a caption.
    options.title = QStringLiteral("   ");
    UrlImage noCaption(options);
    EXPECT_EQ(noCaption.height(), 50);
    options.title = QStringLiteral("午饭");
    UrlImage captioned(options);
    // The caption is added below the picture: the view grows by captionHeight while the picture
    // keeps its 100 by 50.
    EXPECT_EQ(captioned.height(), 50 + UrlImage::captionHeight);
    EXPECT_EQ(captioned.pictureRect(), QRect(0, 0, 100, 50));

    // Emptied again so that the corner checks run on a view without a caption.
    options.title.clear();
    options.radius = 0;
    UrlImage square(options);
    EXPECT_EQ(square.grab().toImage().pixelColor(0, 0), kRed);
    options.radius = 10;
    UrlImage rounded(options);
    // The corner pixel is left transparent, not painted in some background colour; the middle
    // shows that the picture itself was drawn.
    EXPECT_EQ(rounded.grab().toImage().pixelColor(0, 0).alpha(), 0);
    EXPECT_EQ(rounded.grab().toImage().pixelColor(50, 25), kRed);
}

// The drawing is declared as 10 by 10 but shown at 64. It has to be rendered at 64 times the
// device pixel ratio and not scaled up from 10, which would blur it.
TEST_F(UrlImageTest, SvgAssetIsDrawnAtTheShownSizeAndPixelRatio) {
    ASSERT_TRUE(assets.write(QStringLiteral("assets/images/dot.svg"),
                             QByteArrayLiteral(R"(<svg xmlns="http://www.w3.org/2000/svg" width="10" height="10">)"
                                               R"(<rect width="10" height="10" fill="#2050e0"/></svg>)")));
    UrlImageOptions options;
    options.url = QStringLiteral("assets/images/dot.svg");
    options.width = 64;
    options.height = 64;
    UrlImage view(options);
    view.show();
    ASSERT_EQ(view.state(), UrlImage::State::image);
    EXPECT_EQ(view.image().size(), QSize(64, 64) * view.devicePixelRatioF());
    EXPECT_EQ(view.grab().toImage().pixelColor(32, 32), QColor(0x20, 0x50, 0xe0));
}

// The server fails exactly one request, so the first load gets status 500 and the one after the
// tap gets the picture.
TEST_F(UrlImageTest, WebPictureFailsWithTheErrorIconAndATapLoadsItAgain) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    const std::string url = serve(server, "green", solidImage(QSize(8, 8), Qt::green));
    server.failWithStatus("/files/green", 500, "boom", 1);

    UrlImageOptions options;
    options.url = QString::fromStdString(url);
    options.width = 60;
    options.height = 60;
    UrlImage view(options);
    view.show();
    EXPECT_EQ(view.kind(), UrlImageKind::web);
    // The download finishes through the event loop, so the state is read only once the view has
    // settled.
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    ASSERT_EQ(view.state(), UrlImage::State::failed);
    // The red error icon in the middle.
    const QImage failed = view.grab().toImage();
    // Counts the pixels in the icon's rectangle that have exactly the icon's colour. Smoothed edge
    // pixels do not match, so the test asks for more than 100 and not for an exact number.
    int red = 0;
    for (int y = view.errorIconRect().top(); y <= view.errorIconRect().bottom(); ++y) {
        for (int x = view.errorIconRect().left(); x <= view.errorIconRect().right(); ++x) {
            red += failed.pixelColor(x, y) == materialColors().at(2).shade(300);
        }
    }
    EXPECT_GT(red, 100);
    failed.save(QDir(outputFolder()).filePath(QStringLiteral("url_image_error.png")));

    QTest::mouseClick(&view, Qt::LeftButton, {}, QPoint(30, 30));
    // The tap has to put the view back to loading at once, or this wait could end on the old
    // failed state.
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    ASSERT_EQ(view.state(), UrlImage::State::image);
    EXPECT_EQ(view.grab().toImage().pixelColor(30, 30), QColor(Qt::green));
    // The failed request and the one after the tap: a failure must not be kept as the answer for
    // this address.
    EXPECT_EQ(server.http().requestsTo("/files/green").size(), 2u);
}

TEST_F(UrlImageTest, SecondLoadComesFromTheDiskStoreWithoutARequest) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    const QString url = QString::fromStdString(serve(server, "blue", solidImage(QSize(8, 8), Qt::blue)));
    UrlImageOptions options;
    options.url = url;
    options.width = 20;
    options.height = 20;
    {
        // The first view is destroyed at the end of the block, so the second cannot get the
        // picture from a view that is still alive.
        UrlImage first(options);
        ASSERT_TRUE(waitUntil([&] { return settled(first); }));
        ASSERT_EQ(first.state(), UrlImage::State::image);
    }
    ASSERT_EQ(server.http().requestsTo("/files/blue").size(), 1u);
    UrlImage second(options);
    ASSERT_TRUE(waitUntil([&] { return settled(second); }));
    EXPECT_EQ(second.state(), UrlImage::State::image);
    // Still the one request of the first view.
    EXPECT_EQ(server.http().requestsTo("/files/blue").size(), 1u);

    // Past the store's period it is fetched again.
    FakeClock clock(QDateTime::currentDateTime().addSecs(UrlImageCache::defaultStaleSeconds + 60));
    // The clock now stands 60 seconds past the store's period, so the entry on disk no longer
    // counts and a second request goes out.
    UrlImage stale(options);
    ASSERT_TRUE(waitUntil([&] { return settled(stale); }));
    EXPECT_EQ(server.http().requestsTo("/files/blue").size(), 2u);
}

TEST_F(UrlImageTest, ViewsOfOnePictureShareOneDownloadAndSeeProgress) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    const QString url = QString::fromStdString(serve(server, "big", solidImage(QSize(400, 400), Qt::yellow)));
    // Holds the answer back for 200 milliseconds, so the second view is made while the first one's
    // download is under way. Otherwise it might find the picture already stored, which would prove
    // nothing about sharing.
    server.delayAnswers("/files/big", std::chrono::milliseconds(200));
    UrlImageOptions options;
    options.url = url;
    options.width = 40;
    options.height = 40;
    UrlImage a(options);
    UrlImage b(options);
    EXPECT_EQ(a.state(), UrlImage::State::loading);
    ASSERT_TRUE(waitUntil([&] { return settled(a) && settled(b); }));
    EXPECT_EQ(a.state(), UrlImage::State::image);
    EXPECT_EQ(b.state(), UrlImage::State::image);
    // One request for two views; both get the picture from it.
    EXPECT_EQ(server.http().requestsTo("/files/big").size(), 1u);
    // Bytes received so far were reported to the view, not just the final result.
    EXPECT_GT(a.progress().first, 0);
    // The ring's square: a sixth of the smaller side, at least 15.
    EXPECT_DOUBLE_EQ(a.progressRect().width(), 15.0);
    // For the 40 by 40 view a sixth is about 6.7, so the minimum of 15 applied. Here the smaller
    // side is 180 and a sixth of it is 30.
    options.width = 300;
    options.height = 180;
    EXPECT_DOUBLE_EQ(UrlImage(options).progressRect().width(), 30.0);
}

// A local reference is opened only when the path was granted in this run, whatever its form and
// whether or not it names a real picture.
TEST_F(UrlImageTest, ServerSuppliedLocalReferencesAreNeverOpened) {
    QTemporaryDir outside;
    // A valid picture that exists, so its refusal comes from the missing grant and not from a bad
    // file.
    const QString picture = QDir(outside.path()).filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(writeFile(picture, pngBytes(solidImage(QSize(4, 4), Qt::red))));
    // The same picture is given as a plain path and as a file: address, since both forms have to
    // meet the same check.
    const QStringList references = {QStringLiteral("/etc/passwd"), QStringLiteral("file:///etc/passwd"), picture,
                                  QUrl::fromLocalFile(picture).toString(), QStringLiteral("/dev/zero")};
    for (const QString& reference : references) {
        UrlImageOptions options;
        options.url = reference;
        options.width = 20;
        options.height = 20;
        UrlImage view(options);
        EXPECT_EQ(view.kind(), UrlImageKind::local);
        ASSERT_TRUE(waitUntil([&] { return settled(view); })) << reference.toStdString();
        EXPECT_EQ(view.state(), UrlImage::State::failed) << reference.toStdString();
    }
    // The same file once the user picked it in this run.
    LocalFileAccess::grantRead(picture);
    UrlImageOptions options;
    // The path that failed a moment ago: the earlier refusal must not be remembered.
    options.url = picture;
    UrlImage picked(options);
    ASSERT_TRUE(waitUntil([&] { return settled(picked); }));
    EXPECT_EQ(picked.state(), UrlImage::State::image);
    EXPECT_EQ(picked.image().pixelColor(1, 1), QColor(Qt::red));
    // A granted folder is still no picture.
    LocalFileAccess::grantRead(outside.path());
    // The grant alone is not enough; the path also has to yield a picture, and a folder ends in
    // the failed state.
    options.url = outside.path();
    UrlImage folder(options);
    ASSERT_TRUE(waitUntil([&] { return settled(folder); }));
    EXPECT_EQ(folder.state(), UrlImage::State::failed);
}

TEST_F(UrlImageTest, AnimationAssetsPlayAfterTheirPauseAndBrokenOnesSayFailed) {
    // In place before the view exists, because the pause before loading is counted on this clock.
    FakeClock clock;
    ASSERT_TRUE(assets.write(QStringLiteral("assets/x/animation/a.json"), squareAnimationJson()));
    UrlImageOptions options;
    options.url = QStringLiteral("assets/x/animation/a.json");
    options.width = 100;
    options.height = 100;
    options.fit = BoxFit::contain;
    UrlImage view(options);
    view.show();
    // Nothing has moved the clock yet, so the view has to be waiting.
    EXPECT_EQ(view.state(), UrlImage::State::loading);
    clock.advance(5);
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    ASSERT_EQ(view.state(), UrlImage::State::animation);
    ASSERT_NE(view.animationView(), nullptr);
    EXPECT_TRUE(view.animationView()->isPlaying());
    const QImage shot = view.grab().toImage();
    // The square covers the middle only, so the transparent pixel near the corner shows that no
    // background is painted behind an animation.
    EXPECT_EQ(shot.pixelColor(50, 50), QColor(255, 0, 0));
    EXPECT_EQ(shot.pixelColor(5, 5).alpha(), 0);
    clock.advance(500);
    // Moving the clock on must move the frame on, which shows that playback runs on the same
    // clock.
    EXPECT_GT(view.animationView()->currentFrame(), 0);

    // The asset exists but cannot be parsed. That ends in a text state with a translated message,
    // unlike a web failure, which shows the error icon.
    ASSERT_TRUE(assets.write(QStringLiteral("assets/x/animation/broken.json"), QByteArrayLiteral("{not json")));
    for (const char* language : {"zh", "en"}) {
        // Set before the view is built, so the message is made in this language.
        LanguageScope scope(QString::fromLatin1(language));
        options.url = QStringLiteral("assets/x/animation/broken.json");
        UrlImage broken(options);
        clock.advance(5);
        ASSERT_TRUE(waitUntil([&] { return settled(broken); }));
        EXPECT_EQ(broken.state(), UrlImage::State::text);
        EXPECT_EQ(broken.text(), QString::fromUtf8(language == std::string("zh") ? "加载失败" : "Failed"));
    }
    // Neither an asset nor a web address. It settles in the constructor, with no pause, and shows
    // the reference itself as text.
    options.url = QStringLiteral("/elsewhere/animation/a.json");
    UrlImage other(options);
    EXPECT_EQ(other.state(), UrlImage::State::text);
    EXPECT_EQ(other.text(), options.url);
}

// Whatever stands in the picture's place goes through its filter: an animation and the empty box's
// tint; an animation also keeps to the rounded corners.
TEST_F(UrlImageTest, AnimationAndTintBoxAreDarkenedWithThePictureAndAnimationsKeepTheCorners) {
    // Comes before the views of both themes, which all wait out their pause on it.
    FakeClock clock;
    // The square fills the whole view, so without clipping the corners would be red.
    ASSERT_TRUE(assets.write(QStringLiteral("assets/x/animation/full.json"), squareAnimationJson(1, 0, 0, 100)));
    // 255 * 0.8 = 204, give or take one for rounding. Undarkened red fails this at 255, so the
    // same test serves both themes.
    const auto darkenedRed = [](const QColor& c) { return std::abs(c.red() - 204) <= 1 && c.green() == 0; };
    // A 100 x 100 red square playing, shown.
    const auto playing = [&](double radius) {
        UrlImageOptions options;
        options.url = QStringLiteral("assets/x/animation/full.json");
        options.width = 100;
        options.height = 100;
        options.radius = radius;
        // Handed back as a pointer so that the caller decides how long the view lives; one use
        // below keeps it through a theme change.
        auto view = std::make_unique<UrlImage>(options);
        view->show();
        clock.advance(5);
        EXPECT_TRUE(waitUntil([&] { return settled(*view); }));
        EXPECT_EQ(view->state(), UrlImage::State::animation);
        return view;
    };
    for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
        theme->changeThemeMode(mode);
        const bool dark = mode == ThemeMode::dark;
        // The view is a temporary that lasts until the end of the statement, long enough for the
        // grab, which is a picture of its own.
        const QImage shot = playing(30)->grab().toImage();
        EXPECT_EQ(shot.pixelColor(2, 2).alpha(), 0) << "corner outside the radius";
        EXPECT_EQ(shot.pixelColor(97, 97).alpha(), 0) << "corner outside the radius";
        EXPECT_EQ(darkenedRed(shot.pixelColor(50, 50)), dark) << shot.pixelColor(50, 50).name().toStdString();
        // In the middle of the upper edge the rounding does not reach, so an opaque pixel here
        // shows that the clear corners come from clipping and not from a missing animation.
        EXPECT_EQ(shot.pixelColor(50, 2).alpha(), 255);

        UrlImageOptions box;
        box.color = QColor(0, 250, 0);
        box.width = 30;
        box.height = 20;
        UrlImage filled(box);
        // 250 * 0.8 = 200 in the dark theme; the tint of an empty box is treated like a picture.
        EXPECT_EQ(filled.grab().toImage().pixelColor(15, 10), dark ? QColor(0, 200, 0) : QColor(0, 250, 0));
        // The view's own switch wins over the dark theme here as well.
        box.darkenMode = false;
        UrlImage undarkened(box);
        EXPECT_EQ(undarkened.grab().toImage().pixelColor(15, 10), QColor(0, 250, 0));
    }
    // The theme switching under a playing animation takes it along.
    theme->changeThemeMode(ThemeMode::light);
    // Radius 0, so no clipping is involved, and the same view is kept through the switch that
    // follows.
    const std::unique_ptr<UrlImage> view = playing(0);
    EXPECT_EQ(view->grab().toImage().pixelColor(50, 50), QColor(255, 0, 0));
    theme->changeThemeMode(ThemeMode::dark);
    // Read right after the switch: the animation is darkened without being loaded anew.
    EXPECT_TRUE(darkenedRed(view->grab().toImage().pixelColor(50, 50)));
    // The same factor for a single colour: 100, 50, 10 becomes 80, 40, 8 with alpha unchanged.
    EXPECT_EQ(view->filteredColor(QColor(100, 50, 10, 128)), QColor(80, 40, 8, 128));
}

TEST_F(UrlImageTest, TheBundlesZippedAnimationsPlay) {
    FakeClock clock;
    // Puts the application's real asset folder in place of the fixture's own for the length of
    // this test.
    auto root = ScopedService<AssetsRoot>::make(AssetsRoot{QStringLiteral(QB_BUNDLE_APP_ASSETS)});
    // Both packed forms, one for each file ending that the classification accepts as an archive.
    for (const char* asset : {"assets/lottiefiles/done.zip", "assets/lottiefiles/browser.ltzip"}) {
        UrlImageOptions options;
        options.url = QString::fromLatin1(asset);
        options.width = 150;
        options.height = 150;
        options.fit = BoxFit::contain;
        UrlImage view(options);
        view.show();
        clock.advance(5);
        ASSERT_TRUE(waitUntil([&] { return settled(view); })) << asset;
        ASSERT_EQ(view.state(), UrlImage::State::animation) << asset;
        clock.advance(400);
        // A frame above zero shows that the archive was unpacked and is playing, not just
        // recognised.
        EXPECT_GT(view.animationView()->currentFrame(), 0) << asset;
        view.grab().save(QDir(outputFolder()).filePath(QFileInfo(QString::fromLatin1(asset)).baseName() + QStringLiteral("_animation.png")));
    }
}

TEST_F(UrlImageTest, WebAnimationFailureShowsTheErrorIcon) {
    qbtest::LoopbackServer server;
    ASSERT_TRUE(server.start());
    UrlImageOptions options;
    // The animation folder in the path makes this a web animation. No such key was given to the
    // server, so the download cannot succeed.
    options.url = QString::fromStdString(server.rootUrl() + "/files/animation/missing.json");
    options.width = 40;
    options.height = 40;
    UrlImage view(options);
    EXPECT_EQ(view.kind(), UrlImageKind::animationWeb);
    ASSERT_TRUE(waitUntil([&] { return settled(view); }));
    EXPECT_EQ(view.state(), UrlImage::State::failed);
}

TEST_F(UrlImageTest, StoreAndKeyFollowTheCacheDays) {
    // The part from the question mark on is what a key rule can cut off below.
    const QString url = QStringLiteral("https://pictures.example/a/b.png?sign=1");
    // No stores on this platform: the default store under the full address.
    EXPECT_EQ(UrlImageCache::choose(url, 365), (UrlImageCache::Choice{"default", UrlImageCache::defaultStaleSeconds, url}));
    // From here to the end of the test the platform counts as macOS, where the stores chosen by
    // days exist.
    OsScope mac(QStringLiteral("macos"));
    // For addresses containing pictures.example/ the key ends before the question mark, so one
    // picture under changing signatures is stored once.
    auto rules = ScopedService<CacheManageUtil::KeyRules>::make(
        CacheManageUtil::KeyRules{{{QStringLiteral("pictures.example/"), QStringLiteral("?")}}});
    // The days pick one of the stores: 365 goes to cck180, 7 to cck7 and 1 to cck1. With 0 the
    // default store is used, and there the key is the full address, untouched by the rule.
    EXPECT_EQ(UrlImageCache::choose(url, 365).storeName, QStringLiteral("cck180"));
    EXPECT_EQ(UrlImageCache::choose(url, 365).key, QStringLiteral("https://pictures.example/a/b.png"));
    EXPECT_EQ(UrlImageCache::choose(url, 7).storeName, QStringLiteral("cck7"));
    EXPECT_EQ(UrlImageCache::choose(url, 1).storeName, QStringLiteral("cck1"));
    EXPECT_EQ(UrlImageCache::choose(url, 0).storeName, QStringLiteral("default"));
    EXPECT_EQ(UrlImageCache::choose(url, 0).key, url);

    const UrlImageSource source = urlImageProvider(url, 365);
    EXPECT_EQ(source.kind, UrlImageSource::Kind::network);
    EXPECT_EQ(source.storeName, QStringLiteral("cck180"));
    // An empty address gives an asset source: the logo, or the default passed by the caller.
    EXPECT_EQ(urlImageProvider({}).path, QStringLiteral("assets/images/logo.png"));
    EXPECT_EQ(urlImageProvider({}, 7, QStringLiteral("assets/images/x.png")).path, QStringLiteral("assets/images/x.png"));
    EXPECT_EQ(urlImageProvider(QStringLiteral("assets/images/y.png")).kind, UrlImageSource::Kind::asset);
    // Local paths are not recognised: taken as addresses.
    EXPECT_EQ(urlImageProvider(QStringLiteral("/tmp/a.png")).kind, UrlImageSource::Kind::network);
}

// At quit the downloads' network manager goes while the application still stands: gone with the
// application's children instead, its network thread ended after the application and Qt's network
// layer warned of a null object on the way.
TEST_F(UrlImageTest, TheNetworkManagerGoesAtQuitBeforeTheApplication) {
    // Clears itself when the manager is destroyed, which makes the deletion visible without
    // touching the object.
    QPointer<QNetworkAccessManager> manager = UrlImageCache::instance().manager();
    ASSERT_TRUE(manager);
    PendingWait::endAll();
    // Delivers deletions that were put off to the event loop; without it an object released that
    // way would still be alive at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Read before waiting is opened again, so it tells the state as it was at quit.
    const bool gone = manager.isNull();
    // Undoes endAll() before the result is judged, because the tests that follow in this process
    // need their waits.
    PendingWait::reopenAfterEndAll();
    EXPECT_TRUE(gone);
}

// Goes through the accepted sources: text, picture, glyph, named icon and a ready-made widget. The
// first four come back as new widgets without a parent, which is why the test owns them.
TEST_F(UrlImageTest, ImageWidgetMakesIconViewsOfEachKindOfSource) {
    std::unique_ptr<QWidget> text(imageWidget(QStringLiteral("assets/images/red.png"), std::nullopt, std::nullopt));
    auto* view = qobject_cast<UrlImage*>(text.get());
    ASSERT_NE(view, nullptr);
    // No size was given, so the icon default of 28 applies; the glyph and the named icon below
    // take the same.
    EXPECT_EQ(view->width(), 28);
    EXPECT_EQ(view->options().cacheDays, 7);
    EXPECT_TRUE(view->options().showProgress);

    std::unique_ptr<QWidget> picture(iconWidget(QVariant::fromValue(solidImage(QSize(4, 4), Qt::black)), QColor(Qt::red)));
    ASSERT_NE(qobject_cast<UrlImage*>(picture.get()), nullptr);
    // The black picture comes out red: the colour replaces the picture's own, as with a tint on an
    // asset.
    EXPECT_EQ(qobject_cast<UrlImage*>(picture.get())->renderedImage().pixelColor(1, 1), QColor(Qt::red));

    std::unique_ptr<QWidget> glyph(iconWidget(QVariant::fromValue(IconGlyph::homeSharp), QColor(Qt::blue)));
    ASSERT_NE(glyph, nullptr);
    EXPECT_EQ(glyph->size(), QSize(28, 28));

    std::unique_ptr<QWidget> material(iconWidget(QVariant::fromValue(MaterialIcon{QStringLiteral("home")}), QColor(Qt::blue)));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->size(), QSize(28, 28));

    QWidget own;
    // A widget passed in comes back as itself. It stays with its owner and so is not put into a
    // unique_ptr, which would delete it a second time.
    EXPECT_EQ(imageWidget(QVariant::fromValue(static_cast<QObject*>(&own)), std::nullopt, std::nullopt), &own);
    // A value of an unsupported type and an empty one both give null, so callers have to check
    // before placing the result.
    EXPECT_EQ(imageWidget(QVariant(42), std::nullopt, std::nullopt), nullptr);
    EXPECT_EQ(imageWidget(QVariant(), std::nullopt, std::nullopt), nullptr);
}

}  // namespace
