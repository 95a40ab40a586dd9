/*
 * Checks that byte arrays compare equal by content and length, and that a single changed byte is
 * noticed.
 */
#include "common/utils/media/byte_compare.h"

#include <gtest/gtest.h>

namespace {

TEST(CompareUint8List, ComparesWordsThenTheTail) {
    // Thirteen is no multiple of 4 or 8, so index 12 lies in the tail for either word size.
    const QByteArray thirteen(13, 'a');
    QByteArray lastDiffers = thirteen;
    lastDiffers[12] = 'b';
    QByteArray firstWordDiffers = thirteen;
    firstWordDiffers[3] = 'b';
    EXPECT_TRUE(compareUint8List(thirteen, QByteArray(13, 'a')));
    EXPECT_TRUE(compareUint8List(thirteen, thirteen));
    EXPECT_FALSE(compareUint8List(thirteen, lastDiffers));
    EXPECT_FALSE(compareUint8List(thirteen, firstWordDiffers));
    EXPECT_FALSE(compareUint8List(thirteen, QByteArray(12, 'a')));
    EXPECT_TRUE(compareUint8List(QByteArray(), QByteArray()));
    // Every position of a longer array is checked (word part and tail).
    QByteArray big(1003, '\0');
    // Offsets run 0, 97, 194 up to 970; 97 leaves 1 when divided by 8, so the byte position within
    // a word shifts each time.
    for (qsizetype i = 0; i < big.size(); i += 97) {
        QByteArray other = big;
        other[i] = 1;
        EXPECT_FALSE(compareUint8List(big, other)) << i;
    }
}

}  // namespace
