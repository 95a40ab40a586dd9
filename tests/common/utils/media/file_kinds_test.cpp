/*
 * Pins the blob address prefix and the extension lists: extensions are given without a dot, upper
 * or mixed case is accepted for the image and audio samples, and an empty text is no video.
 */
#include "common/utils/media/asset_util.h"
#include "common/utils/media/file_extensions.h"

#include <gtest/gtest.h>

namespace {

TEST(FileKinds, BlobAddressesAndExtensions) {
    EXPECT_TRUE(isBlobUrl(QStringLiteral("blob:http://x")));
    EXPECT_TRUE(isBlobUrl(QStringLiteral("blob:https://x")));
    EXPECT_FALSE(isBlobUrl(QStringLiteral("http://x")));

    EXPECT_TRUE(isImageExt(QStringLiteral("JPG")));
    EXPECT_FALSE(isImageExt(QStringLiteral("webp")));
    EXPECT_TRUE(isVideoExt(QStringLiteral("mkv")));
    EXPECT_FALSE(isVideoExt(QString()));
    EXPECT_TRUE(isAudioExt(QStringLiteral("Wav")));
    EXPECT_FALSE(isAudioExt(QStringLiteral("flac")));
}

}  // namespace
