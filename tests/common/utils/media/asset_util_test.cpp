/*
 * Pins how texts are classified as web, asset or animation addresses, how the minute stamp is
 * added, which text assets can be read and which icon source a text selects. The text-asset test
 * uses the shared media fixture because it needs a scratch folder and its own assets root; the
 * other tests need no files. The stamp test relies on a fake clock created before the first call
 * and alive until the end of the test. Icon sources are compared as variants, so the alternative
 * and its fields must both match.
 */
#include "common/utils/media/asset_util.h"
#include "common/utils/media/icon_util.h"
#include "common/utils/media/text_assets_util.h"

#include "tests/common/utils/media/media_fixture.h"
#include "tests/support/fake_clock.h"
#include "tests/support/task_runner.h"

namespace {

TEST(AssetUtil, AddressTests) {
    EXPECT_TRUE(isHttpUri(QStringLiteral("https://a.b/c")));
    EXPECT_TRUE(isHttpUri(QStringLiteral("http://a.b/c")));
    // The scheme is matched case-sensitively, so the upper-case spelling does not count as a web
    // address.
    EXPECT_FALSE(isHttpUri(QStringLiteral("HTTPS://a.b/c")));
    EXPECT_FALSE(isHttpUri(QString()));
    EXPECT_TRUE(isAssets(QStringLiteral("assets/images/a.png")));
    // The prefix must stand at the very start; with a leading slash the text is an absolute path,
    // not an asset name.
    EXPECT_FALSE(isAssets(QStringLiteral("/assets/images/a.png")));
    EXPECT_FALSE(isAssets(QString()));

    // Folder and extension must agree: .json under animation/ passes, while .png in that folder
    // and .json under lottie/ both fail.
    const struct {
        const char* text;
        bool animation;
    } cases[] = {
        {"https://x/animation/loading.json", true},
        {"assets/lottiefiles/done.zip", true},
        {"assets/animation/a.ltzip", true},
        {"https://x/animation/loading.png", false},
        {"https://x/lottie/loading.json", false},
        {"", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isAnimationFile(QString::fromUtf8(c.text)), c.animation) << c.text;
    }
}

TEST(AssetUtil, AppendUrlMinuteAddsTheCurrentMinute) {
    // Seconds are cut off, not rounded: 09:07:59 stamps 0907, and the one-second advance below
    // moves it to 0908.
    FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(9, 7, 59)));
    EXPECT_EQ(appendUrlMinute(QStringLiteral("https://a.b/c.png")), QStringLiteral("https://a.b/c.png?t=202403050907"));
    // An address that already has a query gets the stamp after & instead of a second question
    // mark.
    EXPECT_EQ(appendUrlMinute(QStringLiteral("http://a.b/c.png?x=1")), QStringLiteral("http://a.b/c.png?x=1&t=202403050907"));
    clock.advance(1000);
    EXPECT_EQ(appendUrlMinute(QStringLiteral("https://a.b/c")), QStringLiteral("https://a.b/c?t=202403050908"));
    // Texts that are not web addresses come back unchanged, since a query would break an asset
    // name.
    EXPECT_EQ(appendUrlMinute(QStringLiteral("assets/a.png")), QStringLiteral("assets/a.png"));
    EXPECT_EQ(appendUrlMinute(QString()), QString());
}

using TextAssetsTest = MediaTest;

TEST_F(TextAssetsTest, ReadsAssetsAndRefusesPathsOutsideThem) {
    // The root is the parent of assets/, so names passed to read keep their assets/ prefix.
    useAssetsRoot(dir.filePath(QStringLiteral("app_assets")));
    writeFile(QStringLiteral("app_assets/assets/build_timestamp.txt"), "2024-03-05 09:07\n构建");
    writeFile(QStringLiteral("secret.txt"), "secret");
    EXPECT_EQ(runTask(TextAssetsUtil::read(QStringLiteral("assets/build_timestamp.txt"))),
              QStringLiteral("2024-03-05 09:07\n构建"));
    EXPECT_EQ(runTask(TextAssetsUtil::read(QStringLiteral("assets/missing.txt"))), QString());
    // From app_assets/assets two steps up lead to the secret.txt written above, so the empty
    // result shows a refusal and not a missing file.
    EXPECT_EQ(runTask(TextAssetsUtil::read(QStringLiteral("assets/../../secret.txt"))), QString());
    EXPECT_EQ(runTask(TextAssetsUtil::read(dir.filePath(QStringLiteral("secret.txt")))), QString());
    EXPECT_TRUE(assetFilePath(QStringLiteral("assets\\..\\x")).isEmpty());
}

TEST(IconUtil, SourcesByText) {
    const IconSource none = IconUtil::getImageSource(QString());
    // Stops the test here on a wrong alternative, because std::get below would throw.
    ASSERT_TRUE(std::holds_alternative<IconImageSource>(none));
    const auto& glyph = std::get<IconImageSource>(none);
    EXPECT_EQ(glyph.icon(), IconGlyph::homeSharp);
    EXPECT_EQ(glyph.size(), 48);
    EXPECT_EQ(glyph.scale(), 1.0);
    EXPECT_EQ(glyph.color(), QColor(0x9E, 0x9E, 0x9E));

    EXPECT_EQ(IconUtil::getImageSource(QStringLiteral("assets/images/logo.png")),
              IconSource(AssetImageSource{QStringLiteral("assets/images/logo.png")}));
    EXPECT_EQ(IconUtil::getImageSource(QStringLiteral("https://a.b/u.png")),
              IconSource(NetworkImageSource{QStringLiteral("https://a.b/u.png"), 1.0}));
    // A local path is neither an asset nor a web address, so the glyph is used; the size 30.9 is
    // truncated to 30.
    EXPECT_EQ(IconUtil::getImageSource(QStringLiteral("/local/u.png"), std::nullopt, 30.9),
              IconSource(IconImageSource(IconGlyph::homeSharp, 30)));
    EXPECT_EQ(IconUtil::userIcon(QStringLiteral("张三")), IconSource(IconImageSource(IconGlyph::accountBox, 28)));
    EXPECT_EQ(IconUtil::memberIcon(QStringLiteral("https://a.b/m.png"), 40.0),
              IconSource(NetworkImageSource{QStringLiteral("https://a.b/m.png"), 1.0}));
    EXPECT_EQ(IconUtil::getImageSourceDefault(QString(), std::nullopt), IconSource(IconImageSource(IconGlyph::accountBox, 48)));
    EXPECT_NE(IconImageSource(IconGlyph::accountBox, 28), IconImageSource(IconGlyph::accountBox, 29));
}

TEST(IconUtil, GlyphsDrawInGrey) {
    for (IconGlyph g : {IconGlyph::homeSharp, IconGlyph::accountBox}) {
        const QImage image = IconImageSource(g, 48).toImage(2.0);
        EXPECT_EQ(image.size(), QSize(96, 96));
        int painted = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                // Partly transparent edge pixels are skipped, as their colour may be rounded when
                // alpha is applied.
                if (c.alpha() == 255) {
                    ++painted;
                    EXPECT_EQ(c.rgb(), QColor(0x9E, 0x9E, 0x9E).rgb());
                }
            }
        }
        // Some of the square but not all of it: a shape, not a block.
        EXPECT_GT(painted, 96 * 96 / 5);
        // The square has 9216 pixels, so the opaque count must lie strictly between 1843 and 7372.
        EXPECT_LT(painted, 96 * 96 * 4 / 5);
    }
}

}  // namespace
