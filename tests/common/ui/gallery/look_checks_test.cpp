// The checks a picture test makes fail on a screen that is wrong: a text missing or cut off, a
// widget outside the picture, another colour than the theme's, a look that checks nothing or only
// that nothing is cut off.
#include "tests/support/look_grabs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

class LookChecksTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { LookGrabs::setUp(); }
    static void TearDownTestSuite() { LookGrabs::tearDown(); }

    // A 200x80 sheet in one colour holding a label of `text`, `width` wide.
    void build(const QString& text, int width) {
        sheet = std::make_unique<QWidget>();
        sheet->resize(200, 80);
        sheet->setAutoFillBackground(true);
        QPalette palette = sheet->palette();
        palette.setColor(QPalette::Window, kSheet);
        sheet->setPalette(palette);
        label = new QLabel(text, sheet.get());
        label->setObjectName(QStringLiteral("title"));
        label->setGeometry(10, 10, width, 30);
    }

    static inline const QColor kSheet{0x12, 0x34, 0x56};
    std::unique_ptr<QWidget> sheet;
    QLabel* label = nullptr;
    Look look{QStringLiteral("zh"), false, QStringLiteral("look_checks.png")};
};

TEST_F(LookChecksTest, AWholeScreenPasses) {
    build(QStringLiteral("Ledger"), 150);
    look.grab(sheet.get());
    EXPECT_EQ(look.showsText(QStringLiteral("Ledger")), label);
    EXPECT_EQ(look.showsWidget(QStringLiteral("title")), label);
    look.lacksText(QStringLiteral("Members"));
    look.hasColourAt(QPoint(190, 70), kSheet);
    look.hasColourAt(sheet.get(), QPoint(5, 75), kSheet);
    look.hasBackground(sheet.get(), kSheet);
    look.nothingClipped();
    EXPECT_EQ(look.checks(), 7);
    EXPECT_EQ(look.contentChecks(), 6);
}

TEST_F(LookChecksTest, WhatIsWrongFails) {
    build(QStringLiteral("A title far too long for its label"), 40);
    look.grab(sheet.get());
    // The text needs more room than its label has.
    EXPECT_NONFATAL_FAILURE(look.nothingClipped(), "its text \"A title far too long for its label\" needs");
    EXPECT_NONFATAL_FAILURE(look.showsText(QStringLiteral("A title")), "is 40 wide");
    // Not on the screen at all.
    EXPECT_NONFATAL_FAILURE(look.showsText(QStringLiteral("Members")), "no widget shows \"Members\"");
    EXPECT_NONFATAL_FAILURE(look.showsWidget(QStringLiteral("avatar")), "no shown widget is named avatar");
    EXPECT_NONFATAL_FAILURE(look.lacksText(QStringLiteral("far too long")), "which this screen must not show");
    // Another colour than the expected one, and a point outside the picture.
    EXPECT_NONFATAL_FAILURE(look.hasColourAt(QPoint(190, 70), Qt::white), "expected #ffffff");
    EXPECT_NONFATAL_FAILURE(look.hasColourAt(QPoint(300, 10), kSheet), "outside the 200x80 picture");
    EXPECT_NONFATAL_FAILURE(look.hasBackground(sheet.get(), Qt::white), "expected its background #ffffff");
    EXPECT_NONFATAL_FAILURE(look.hasColourIn(QRect(150, 50, 40, 20), Qt::red), "has the colour #ff0000");
}

TEST_F(LookChecksTest, AWidgetCutByWhatHoldsItFails) {
    build(QStringLiteral("Ledger"), 150);
    // Moved half out of the sheet.
    label->move(120, 10);
    look.grab(sheet.get());
    EXPECT_NONFATAL_FAILURE(look.showsText(QStringLiteral("Ledger")), "is cut: only 80x30 of its 150x30");
    // A widget hidden from the screen is not shown, whatever its text.
    label->move(10, 10);
    label->hide();
    look.grab(sheet.get());
    EXPECT_NONFATAL_FAILURE(look.showsText(QStringLiteral("Ledger")), "no widget shows");
}

TEST_F(LookChecksTest, ALookThatChecksNothingFails) {
    build(QStringLiteral("Ledger"), 150);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        LookGrabs::everyLook(QStringLiteral("look_checks"), QStringLiteral("unchecked"),
                             [this](Look& look) { look.grab(sheet.get()); });
    }
    // Each language and brightness.
    ASSERT_EQ(failures.size(), 4);
    for (int i = 0; i < failures.size(); ++i) {
        EXPECT_NE(std::string(failures.GetTestPartResult(i).message()).find("the look checks nothing on its picture"),
                  std::string::npos);
    }
}

TEST_F(LookChecksTest, ALookThatChecksOnlyClippingFails) {
    // Nothing clipped holds for any screen whose texts fit, the wrong one too: alone it checks nothing.
    build(QStringLiteral("Ledger"), 150);
    ::testing::TestPartResultArray failures;
    {
        ::testing::ScopedFakeTestPartResultReporter reporter(
            ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
        LookGrabs::everyLook(QStringLiteral("look_checks"), QStringLiteral("clipping_only"), [this](Look& look) {
            look.grab(sheet.get());
            look.nothingClipped();
        });
    }
    ASSERT_EQ(failures.size(), 4);
    for (int i = 0; i < failures.size(); ++i) {
        EXPECT_NE(std::string(failures.GetTestPartResult(i).message()).find("not what its picture shows"),
                  std::string::npos);
    }
}

}  // namespace
