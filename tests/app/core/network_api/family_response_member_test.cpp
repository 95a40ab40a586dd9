/*
 * Checks the family member record, the values the Ext helpers derive from it and the widget that
 * draws its picture. The first fixture builds records from JSON by overlaying keys on a small
 * valid record. The second extends it with a temporary assets folder holding two generated
 * pictures, so the drawing tests know the colour of each region. Those tests render the widget
 * into an image and compare single pixels. The assets root is global state, so it is swapped in
 * SetUp and put back in TearDown.
 */
#include "tests/app/core/network_api/family_fixture.h"
#include "app/core/network_api/family_response_member.h"
#include "app/core/network_api/member_icon_view.h"

#include "common/utils/media/asset_util.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <memory>

namespace {

using Json = nlohmann::ordered_json;
using Ext = FamilyResponseMemberExtenstion;

class FamilyResponseMemberTest : public FamilyFixture {
protected:
    // Keys in extra win over the base ones, since update overwrites: passing status 4 gives a
    // record with memId 3, familyId 9 and status 4.
    static FamilyResponseMember member(const Json& extra = Json::object()) {
        Json m = {{"memId", 3}, {"familyId", 9}, {"status", 1}};
        m.update(extra);
        return FamilyResponseMember::fromMap(m);
    }
};

TEST_F(FamilyResponseMemberTest, CodesReadAsEnumerations) {
    struct FlagCase {
        Json flag;
        FamilyManageFlag expected;
    };
    for (const FlagCase& c : {FlagCase{1, FamilyManageFlag::manager}, FlagCase{3, FamilyManageFlag::child},
                              FlagCase{4, FamilyManageFlag::none}, FlagCase{-1, FamilyManageFlag::none},
                              FlagCase{nullptr, FamilyManageFlag::none}}) {
        const auto m = member({{"manageFlag", c.flag}});
        EXPECT_EQ(Ext::manageFlagEnum(m), c.expected) << c.flag.dump();
        // Flag 1 alone makes an administrator; for 3, 4, -1 and null the expected side of this
        // comparison is false.
        EXPECT_EQ(Ext::isAdminMember(m), c.expected == FamilyManageFlag::manager);
    }
    struct StatusCase {
        qint64 status;
        FamilyMemberStatus expected;
    };
    for (const StatusCase& c : {StatusCase{4, FamilyMemberStatus::rejected}, StatusCase{0, FamilyMemberStatus::none},
                                StatusCase{5, FamilyMemberStatus::none}, StatusCase{-1, FamilyMemberStatus::none}}) {
        // Codes outside the known range, here 5 and -1, fall back to none, just as 0 does.
        EXPECT_EQ(Ext::statusEnum(member({{"status", c.status}})), c.expected) << c.status;
    }
    struct HomeCase {
        Json display;
        bool shown;
    };
    for (const HomeCase& c : {HomeCase{nullptr, true}, HomeCase{0, false}, HomeCase{-2, false}, HomeCase{3, true}}) {
        EXPECT_EQ(Ext::showOnHomeMenu(member({{"homePageDisplay", c.display}})), c.shown) << c.display.dump();
    }

    // The status text hears whether the member is a manager.
    EXPECT_EQ(Ext::statusText(member({{"status", 2}, {"manageFlag", 1}})), QStringLiteral("邀请加入"));
    // Status 2 does not settle the text by itself: with flag 1 it reads as an invitation to send,
    // with flag 2 as not joined.
    EXPECT_EQ(Ext::statusText(member({{"status", 2}, {"manageFlag", 2}})), QStringLiteral("未加入"));
    EXPECT_EQ(Ext::statusText(member({{"status", 1}})), QStringLiteral("未加入"));
    EXPECT_EQ(Ext::statusText(member({{"status", 1}, {"userId", 4}})), QStringLiteral("已加入"));
}

TEST_F(FamilyResponseMemberTest, IsMine) {
    const auto bound = member({{"userId", 4}});
    const auto unbound = member();
    EXPECT_FALSE(Ext::isMine(bound));
    EXPECT_FALSE(Ext::isMine(unbound));  // nobody signed in
    signIn(4);
    EXPECT_TRUE(Ext::isMine(bound));
    // Signing in does not make a member without a userId anybody's own.
    EXPECT_FALSE(Ext::isMine(unbound));
    signIn(5);
    EXPECT_FALSE(Ext::isMine(bound));
}

TEST_F(FamilyResponseMemberTest, ReadingAndWriting) {
    // The status key is missing here, and a record without it must be refused rather than given a
    // default.
    EXPECT_ANY_THROW(FamilyResponseMember::fromMap(Json{{"memId", 3}, {"familyId", 9}}));
    const auto m = member({{"delete", false}, {"creator", true}, {"name", "妈妈"}});
    EXPECT_FALSE(m.userId());
    EXPECT_EQ(m.toJson(), QStringLiteral(R"({"memId":3,"familyId":9,"status":1,"name":"妈妈","creator":true,"delete":false})"));

    const auto added = FamilyResponseMemberAdd::fromMap(Json{{"memId", 3}, {"familyId", 9}, {"status", 2}, {"x", 1}});
    EXPECT_EQ(added.status(), 2);
    EXPECT_EQ(added.toJson(), QStringLiteral(R"({"memId":3,"familyId":9,"status":2})"));
    // The missing familyId is fatal for the answer to an add as well.
    EXPECT_ANY_THROW(FamilyResponseMemberAdd::fromMap(Json{{"memId", 3}, {"status", 2}}));
}

TEST_F(FamilyResponseMemberTest, IconSource) {
    EXPECT_EQ(Ext::iconAddress(member({{"icon", "assets/images/a.png"}, {"iconUrl", "https://x/b.png"}})),
              QStringLiteral("https://x/b.png"));
    // The icon is used only because this record has no iconUrl; the case before has both and takes
    // iconUrl.
    EXPECT_EQ(Ext::iconAddress(member({{"icon", "assets/images/a.png"}})), QStringLiteral("assets/images/a.png"));
    EXPECT_EQ(Ext::iconAddress(member({{"icon", "assets/images/a.png"}, {"iconUrl", ""}})), QString());
    EXPECT_EQ(Ext::iconAddress(member()), QStringLiteral("assets/images/adult_icon.png"));
    EXPECT_EQ(Ext::getIconSource(member()), IconSource(AssetImageSource{QStringLiteral("assets/images/adult_icon.png")}));
    EXPECT_EQ(Ext::getIconSource(member({{"iconUrl", "https://x/b.png"}})),
              IconSource(NetworkImageSource{QStringLiteral("https://x/b.png")}));
}

// The picture view drawn offscreen, from assets written into a temporary assets folder.
class MemberIconViewTest : public FamilyResponseMemberTest {
protected:
    void SetUp() override {
        FamilyResponseMemberTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // Has to be read before the next line replaces the root, because TearDown restores this
        // value.
        previousRoot = assetsRoot();
        setAssetsRoot(dir.path());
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
        // Clears columns 50 to 74 of the top ten rows. Source mode is needed here: with the
        // default blending, a transparent fill would leave the green untouched.
        painter.fillRect(50, 0, 25, 10, Qt::transparent);
        // Painting must be finished before the image is saved below.
        painter.end();
        ASSERT_TRUE(wide.save(dir.filePath(QStringLiteral("assets/images/wide.png"))));
    }
    void TearDown() override {
        // The root is put back while the temporary folder still exists; dir removes it later, when
        // the fixture object is destroyed.
        setAssetsRoot(previousRoot);
        FamilyResponseMemberTest::TearDown();
    }

    // Renders the view without showing it. The caller of getIconView owns the widget, hence the
    // unique_ptr, and the fixed ARGB32 format keeps the alpha channel that the corner checks read.
    static QImage grabbed(const FamilyResponseMember& m, std::optional<QColor> color, int size) {
        std::unique_ptr<QWidget> view(Ext::getIconView(m, color, size));
        return view->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    }

    QTemporaryDir dir;
    QString previousRoot;
};

TEST_F(MemberIconViewTest, DefaultAvatarWithRoundedCorners) {
    std::unique_ptr<QWidget> widget(Ext::getIconView(member(), std::nullopt, 50));
    const auto* view = dynamic_cast<MemberIconView*>(widget.get());
    ASSERT_TRUE(view);
    EXPECT_EQ(view->source(), QStringLiteral("assets/images/adult_icon.png"));
    // One tenth of the size 50.
    EXPECT_EQ(view->cornerRadius(), 5.0);
    EXPECT_EQ(view->size(), QSize(50, 50));

    const QImage image = grabbed(member(), std::nullopt, 50);
    // The coordinates below are image pixels, so they hold only if the grab has one pixel per
    // widget unit.
    ASSERT_EQ(image.size(), QSize(50, 50));
    // Outside the radius-5 arcs every corner is clear; inside, the red avatar.
    for (const QPoint corner : {QPoint(0, 0), QPoint(49, 0), QPoint(0, 49), QPoint(49, 49), QPoint(1, 0), QPoint(0, 1)}) {
        // With the arc centred on (5, 5), the point of pixel (1, 0) nearest to it is (2, 1), at
        // distance 5 exactly. The whole pixel therefore lies outside, and smoothing cannot tint
        // it.
        EXPECT_EQ(qAlpha(image.pixel(corner)), 0) << corner.x() << "," << corner.y();
    }
    // The middles of the left and top edges are included to show that only the corners are cut.
    for (const QPoint inside : {QPoint(25, 25), QPoint(0, 25), QPoint(25, 0), QPoint(5, 5), QPoint(44, 44)}) {
        EXPECT_EQ(QColor(image.pixel(inside)), QColor(Qt::red)) << inside.x() << "," << inside.y();
    }
    // A larger view rounds by its own tenth: at size 100 the point (1, 1) is clear, (10, 10) is not.
    const QImage large = grabbed(member(), std::nullopt, 100);
    // The radius is 10 here. The nearest point of this pixel, (2, 2), is about 11.3 from the arc
    // centre (10, 10), so it is clear; with a radius still at 5 it would be largely painted.
    EXPECT_EQ(qAlpha(large.pixel(1, 1)), 0);
    EXPECT_EQ(QColor(large.pixel(10, 10)), QColor(Qt::red));
}

TEST_F(MemberIconViewTest, CoversTheSquareWithTheColourBehind) {
    // The picture is 100 by 50, so its height already fits the 50 square and the scale is 1. Half
    // of the spare 50 columns is cut on each side, which makes view column x show image column x +
    // 25: column 10 shows 35, in the red half.
    const QImage image = grabbed(member({{"icon", "assets/images/wide.png"}}), QColor(Qt::blue), 50);
    // Scaled to the height and centred: image columns 25..75 are shown.
    EXPECT_EQ(QColor(image.pixel(10, 30)), QColor(Qt::red));
    // View column 40 shows image column 65, in the green half; column 30 in the next check shows
    // 55, inside the cleared block.
    EXPECT_EQ(QColor(image.pixel(40, 30)), QColor(Qt::green));
    // The clear part of the picture shows the colour; the rounded corners stay clear.
    EXPECT_EQ(QColor(image.pixel(30, 4)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);

    // A picture that cannot be read leaves only the colour.
    const QImage missing = grabbed(member({{"icon", "assets/images/none.png"}}), QColor(Qt::blue), 50);
    // Blue rather than red: an unreadable icon does not fall back to the default avatar, which is
    // red and does exist in this folder.
    EXPECT_EQ(QColor(missing.pixel(25, 25)), QColor(Qt::blue));
    EXPECT_EQ(qAlpha(missing.pixel(0, 0)), 0);
}

}  // namespace
