/*
 * Checks that the avatar is a fixed 36 x 36 box filled by one image view, which carries the given
 * address and a bundled default picture; only its options are read, not a loaded picture.
 */
#include "app/page/widgets/user_icon_view.h"

#include "common/ui/medias/image_view/url_image.h"

#include <gtest/gtest.h>

TEST(UserIconView, ShowsTheProfilePictureWithTheDefaultAvatarMeanwhile) {
    UserIconView avatar(QStringLiteral("http://127.0.0.1:9/a.png"));
    EXPECT_EQ(avatar.size(), QSize(36, 36));
    EXPECT_EQ(avatar.objectName(), QStringLiteral("userIcon"));
    auto* picture = avatar.findChild<UrlImage*>();
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->options().url, QStringLiteral("http://127.0.0.1:9/a.png"));
    EXPECT_EQ(picture->options().defaultUrl, QStringLiteral("assets/images/adult_icon.png"));
    EXPECT_EQ(picture->geometry(), QRect(0, 0, 36, 36));
}
