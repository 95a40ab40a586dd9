#include "app/page/widgets/fitted_name_label.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

namespace {

// A name that fits keeps its size and its whole text; a longer one shrinks before anything is cut,
// and is cut only once 4 px no longer fit.
TEST(FittedNameLabel, ShrinksBeforeItCutsAndCutsOnlyAtTheSmallestSize) {
    FittedNameLabel shortName(QStringLiteral("Bob"), Qt::black, 13);
    shortName.fitWithin(200);
    EXPECT_EQ(shortName.fittedPixelSize(), 13);
    EXPECT_EQ(shortName.text(), QStringLiteral("Bob"));

    const QString longName = QStringLiteral("Bartholomew Montgomery");
    FittedNameLabel full(longName, Qt::black, 13);
    const int natural = full.width();
    FittedNameLabel shrunk(longName, Qt::black, 13);
    shrunk.fitWithin(natural * 2 / 3);
    EXPECT_LT(shrunk.fittedPixelSize(), 13);
    EXPECT_GT(shrunk.fittedPixelSize(), 4);
    EXPECT_EQ(shrunk.text(), longName);
    EXPECT_LE(shrunk.width(), natural * 2 / 3);

    FittedNameLabel cut(longName, Qt::black, 13);
    cut.fitWithin(10);
    EXPECT_EQ(cut.fittedPixelSize(), 4);
    EXPECT_NE(cut.text(), longName);
    EXPECT_LE(cut.width(), 10);

    // A scaled size starts from that size.
    FittedNameLabel scaled(QStringLiteral("Bob"), Qt::black, 19.5);
    EXPECT_EQ(scaled.fittedPixelSize(), 19.5);
    EXPECT_EQ(scaled.accessibleName(), QStringLiteral("Bob"));
}

}  // namespace
