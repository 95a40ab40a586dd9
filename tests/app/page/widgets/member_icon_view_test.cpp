#include "app/page/widgets/member_icon_view.h"
#include "app/core/network_api/family/family_response_member.h"
#include "common/ui/medias/image_view/url_image_cache.h"
#include "tests/app/core/network_api/family_fixture.h"
#include "tests/common/ui/medias/media_test_support.h"
#include "tests/common/utils/media/picture_host.h"

#include "common/utils/config/package_info_util.h"
#include "common/utils/media/asset_util.h"
#include "common/utils/runtime/service_registry.h"
#include "common/utils/theme/app_theme.h"
#include "common/utils/theme/material_swatch.h"

#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>
#include <optional>

namespace {

using Json = nlohmann::ordered_json;

FamilyResponseMember member(const Json& extra = Json::object()) {
    Json m = {{"memId", 3}, {"familyId", 9}, {"status", 1}};
    m.update(extra);
    return FamilyResponseMember::fromMap(m);
}

// The picture view drawn offscreen, from assets written into a temporary assets folder.
class MemberIconViewTest : public FamilyFixture {
protected:
    void SetUp() override {
        FamilyFixture::SetUp();
        ASSERT_TRUE(dir.isValid());
        assets.emplace(std::make_shared<AssetsRoot>(AssetsRoot{dir.path()}));
        QDir(dir.path()).mkpath(QStringLiteral("assets/images"));
        // The avatar: solid red. A wide picture: left half red, right half green, top-right corner clear.
        QImage avatar(72, 72, QImage::Format_ARGB32);
        avatar.fill(Qt::red);
        ASSERT_TRUE(avatar.save(dir.filePath(QStringLiteral("assets/images/adult_icon.png"))));
        QImage wide(100, 50, QImage::Format_ARGB32);
        wide.fill(Qt::transparent);
        QPainter painter(&wide);
        painter.fillRect(0, 0, 50, 50, Qt::red);
        painter.fillRect(50, 0, 50, 50, Qt::green);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(50, 0, 25, 10, Qt::transparent);
        painter.end();
        ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("assets/images/wide.png"))));
    }
    void TearDown() override {
        assets.reset();
        FamilyFixture::TearDown();
    }

    // The view grabbed offscreen; kept under the test output folder for a person to look at.
    static QImage grabbed(const FamilyResponseMember& m, std::optional<QColor> color, int size) {
        std::unique_ptr<QWidget> view(getIconWidget(m, color, size));
        const QImage image = view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        if (const QString out = qEnvironmentVariable("QB_TEST_OUTPUT"); !out.isEmpty()) {
            QDir().mkpath(out);
            image.save(QStringLiteral("%1/member_icon_%2_%3.png")
                           .arg(out, QFileInfo(FamilyResponseMemberExtenstion::iconAddress(m)).baseName())
                           .arg(size));
        }
        return image;
    }

    QTemporaryDir dir;
    std::optional<ScopedService<AssetsRoot>> assets;
};

TEST_F(MemberIconViewTest, DefaultAvatarWithRoundedCorners) {
    std::unique_ptr<QWidget> widget(getIconWidget(member(), std::nullopt, 50));
    const auto* view = dynamic_cast<MemberIconView*>(widget.get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->source(), QStringLiteral("assets/images/adult_icon.png"));
    EXPECT_EQ(view->cornerRadius(), 5.0);
    EXPECT_EQ(view->size(), QSize(50, 50));

    const QImage image = grabbed(member(), std::nullopt, 50);
    ASSERT_EQ(image.size(), QSize(50, 50));
    // Outside the radius-5 arcs every corner is clear; inside, the red avatar.
    for (const QPoint corner : {QPoint(0, 0), QPoint(49, 0), QPoint(0, 49), QPoint(49, 49), QPoint(1, 0), QPoint(0, 1)}) {
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    for (const QPoint inside : {QPoint(25, 25), QPoint(0, 25), QPoint(25, 0), QPoint(5, 5), QPoint(44, 44)}) {
        EXPECT_EQ(QColor(image.pixel(inside)), QColor(Qt::red)) << inside.x() << "," << inside.y();
    }
    // A larger view rounds by its own tenth: at size 100 the point (1, 1) is clear, (10, 10) is not.
    const QImage large = grabbed(member(), std::nullopt, 100);
    EXPECT_EQ(qAlpha(large.pixel(1, 1)), 0);
    EXPECT_EQ(QColor(large.pixel(10, 10)), QColor(Qt::red));
}

TEST_F(MemberIconViewTest, CoversTheSquareWithTheColourBehind) {
    const QImage image = grabbed(member({{"icon", "assets/images/wide.png"}}), QColor(Qt::blue), 50);
    // Scaled to the height and centred: image columns 25..75 are shown.
    EXPECT_EQ(QColor(image.pixel(10, 30)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(40, 30)), QColor(Qt::green));
    // The clear part of the picture shows the colour; the rounded corners stay clear.
    EXPECT_EQ(QColor(image.pixel(30, 4)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);

    // A picture that cannot be read leaves only the colour.
    const QImage missing = grabbed(member({{"icon", "assets/images/none.png"}}), QColor(Qt::blue), 50);
    EXPECT_EQ(QColor(missing.pixel(25, 25)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(missing.pixel(0, 0)), 0);
}

// A member's picture is an image view's: the dark theme darkens it and the colour behind it to 0.8.
TEST_F(MemberIconViewTest, DarkThemeDarkensPictureAndColour) {
    AppTheme dark{materialColors().front(), ThemeMode::dark};
    ScopedService<AppTheme> registered{&dark};
    const QImage image = grabbed(member({{"icon", "assets/images/wide.png"}}), QColor(0, 0, 250), 50);
    EXPECT_EQ(QColor(image.pixel(10, 30)), QColor(204, 0, 0));
    EXPECT_EQ(QColor(image.pixel(40, 30)), QColor(0, 204, 0));
    EXPECT_EQ(QColor(image.pixel(30, 4)), QColor(0, 0, 200));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
}

TEST_F(MemberIconViewTest, PaintedCardsAndViewsShowAMemberAlike) {
    // The chat cards paint members' pictures through the same function as the view, with the
    // same corners: the two come out pixel for pixel alike, for a known member and an unknown one.
    const FamilyResponseMember known = member({{"icon", "assets/images/wide.png"}});
    for (const std::optional<FamilyResponseMember>& shown : {std::optional(known), std::optional<FamilyResponseMember>()}) {
        std::unique_ptr<QWidget> view(getIconWidget(shown, QColor(Qt::blue), 28));
        const QImage grabbed = view->grab().toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QImage painted(QSize(28, 28), QImage::Format_ARGB32_Premultiplied);
        painted.fill(Qt::transparent);
        QPainter painter(&painted);
        QImage picture(dir.filePath(shown ? QStringLiteral("assets/images/wide.png")
                                          : QStringLiteral("assets/images/adult_icon.png")));
        ASSERT_FALSE(picture.isNull());
        paintCoverPicture(painter, QRectF(0, 0, 28, 28), picture, memberIconRadius(28), QColor(Qt::blue));
        painter.end();
        EXPECT_EQ(grabbed, painted) << (shown ? "known" : "unknown");
    }
    // An unknown member shows the default avatar.
    std::unique_ptr<QWidget> unknown(getIconWidget(std::optional<FamilyResponseMember>(), std::nullopt, 28));
    EXPECT_EQ(dynamic_cast<MemberIconView*>(unknown.get())->source(), QStringLiteral("assets/images/adult_icon.png"));
}

// A web picture is kept in the picture cache: a second view of the member takes it from there.
TEST_F(MemberIconViewTest, AWebPictureComesOnceThroughThePictureCache) {
    QTemporaryDir cacheDir;
    ASSERT_TRUE(cacheDir.isValid());
    ScopedService<UrlImageCache> cache(std::make_shared<UrlImageCache>(cacheDir.path()));
    QImage green(20, 20, QImage::Format_ARGB32);
    green.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && green.save(&buffer, "PNG"));
    PictureHost host;
    host.pictures.insert("/m/7.png", png);
    ASSERT_TRUE(host.start());
    const QString url = host.root() + QStringLiteral("/m/7.png");
    const FamilyResponseMember web = member({{"iconUrl", url.toStdString()}});

    const auto shownGreen = [](QWidget* view) {
        return QColor(view->grab().toImage().pixel(25, 25)) == QColor(Qt::green);
    };
    std::unique_ptr<QWidget> first(getIconWidget(web, std::nullopt, 50));
    ASSERT_TRUE(mediatest::waitUntil([&] { return shownGreen(first.get()); }));
    EXPECT_EQ(UrlImageCache::instance().cached(url, MemberIconView::cacheDays), png);
    std::unique_ptr<QWidget> second(getIconWidget(web, std::nullopt, 50));
    ASSERT_TRUE(mediatest::waitUntil([&] { return shownGreen(second.get()); }));
    EXPECT_EQ(host.requests, 1);
}

}  // namespace
