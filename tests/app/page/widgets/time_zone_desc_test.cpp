/*
 * Tests the text column that describes a time zone given as minutes from UTC: a UTC line and,
 * where a zone is known at that offset, its name and its places. One test reads the labels for
 * their text, colour and cutting. The other draws the column through grabDesc in two languages and
 * both palettes, saves the pictures, and checks that the wide one holds more than background.
 */
#include "app/page/widgets/time_zone_desc.h"
#include "common/ui/views/elided_label.h"
#include "app/utils/time_zone/time_zone_util.h"
#include "common/utils/theme/color_palette.h"
#include "tests/support/language_scope.h"

#include <QDir>
#include <QImage>
#include <QLabel>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The description column as it is drawn; saved under the test output folder for a person to look at.
QImage grabDesc(const char* name, const ColorPaletteBase& palette, std::optional<int> minutes,
                std::optional<QColor> color, int width) {
    QWidget frame;
    // Lets the style sheet paint this widget's background, the colour that the Screens test
    // samples at pixel (1, 1).
    frame.setAttribute(Qt::WA_StyledBackground);
    frame.setStyleSheet(QStringLiteral("background: %1;").arg(palette.c_bg_white().name()));
    QWidget* desc = TimeZoneDesc::build(palette, minutes, color, &frame);
    frame.resize(width, 60);
    // Leaves a margin of 8 on each side: a frame 560 wide gets a column 544 wide, and pixel (1, 1)
    // stays outside it.
    desc->setGeometry(8, 0, width - 16, 60);
    // grab() renders the widget without its being shown, so no window opens here.
    const QImage image = frame.grab().toImage();
    QString root = qEnvironmentVariable("QB_TEST_OUTPUT");
    if (root.isEmpty()) {
        root = QDir::temp().filePath(QStringLiteral("quillbook-test-output"));
    }
    QDir().mkpath(root);
    image.save(QDir(root).filePath(QStringLiteral("time_zone_desc_%1.png").arg(QString::fromLatin1(name))));
    return image;
}

TEST(TimeZoneDescTest, LinesOfTheColumn) {
    LanguageScope scope(QStringLiteral("zh"));
    const ColorPaletteBase& light = ColorPalette::lightPalette();
    {
        // 345 minutes are 5 x 60 + 45, hence "UTC+05:45".
        std::unique_ptr<QWidget> desc(TimeZoneDesc::build(light, 345));
        const QList<ElidedLabel*> lines = desc->findChildren<ElidedLabel*>();
        // Fatal on purpose, as the lines below index the list.
        ASSERT_EQ(lines.size(), 3);
        EXPECT_EQ(lines[0]->text(), QStringLiteral("UTC+05:45"));
        EXPECT_EQ(lines[1]->text(), QStringLiteral("尼泊尔标准时间"));
        EXPECT_EQ(lines[2]->text(), QStringLiteral("加德满都"));
        for (ElidedLabel* line : lines) {
            EXPECT_TRUE(line->alignment() & Qt::AlignRight);
            EXPECT_EQ(line->font().pixelSize(), 12);
            EXPECT_EQ(line->palette().color(QPalette::WindowText).rgba(), light.c_black60().rgba());
        }
    }
    {
        // No zone at this offset: only the UTC line, in the highlight colour.
        std::unique_ptr<QWidget> desc(TimeZoneDesc::build(light, 310, QColor(Qt::red)));
        // 310 minutes are 5 x 60 + 10, hence "UTC+05:10" below.
        const QList<ElidedLabel*> lines = desc->findChildren<ElidedLabel*>();
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines[0]->text(), QStringLiteral("UTC+05:10"));
        EXPECT_EQ(lines[0]->palette().color(QPalette::WindowText).rgba(), QColor(Qt::red).rgba());
    }
    std::unique_ptr<ElidedLabel> empty(TimeZoneDesc::buildLine(light, QString()));
    EXPECT_TRUE(empty->isHidden());

    // A narrow column cuts the places line with an ellipsis; a wide one shows it whole.
    QWidget frame;
    QWidget* desc = TimeZoneDesc::build(light, 480, std::nullopt, &frame);
    desc->setGeometry(0, 0, 120, 60);
    frame.resize(120, 60);
    // Shown so that the layout gives the labels their real widths. Once it is visible, the later
    // setGeometry reaches them at once, and shownText() can be read without running events.
    frame.show();
    const ElidedLabel* places = desc->findChildren<ElidedLabel*>().last();
    EXPECT_TRUE(places->shownText().endsWith(QStringLiteral("…"))) << places->shownText().toStdString();
    // text() keeps the whole string while shownText() holds what fits, so cutting loses nothing
    // for a reader of text().
    EXPECT_EQ(places->text(), TimeZoneUtil::getTimeZoneCities(QStringLiteral("+08:00"))) << "read whole";
    desc->setGeometry(0, 0, 1000, 60);
    EXPECT_EQ(places->shownText(), TimeZoneUtil::getTimeZoneCities(QStringLiteral("+08:00")));
}

TEST(TimeZoneDescTest, Screens) {
    for (const char* language : {"zh", "en"}) {
        LanguageScope scope(QString::fromLatin1(language));
        for (const bool dark : {false, true}) {
            const ColorPaletteBase& palette = dark ? ColorPalette::darkPalette() : ColorPalette::lightPalette();
            const QString mode = dark ? QStringLiteral("dark") : QStringLiteral("light");
            const QString tag = QString::fromLatin1(language) + QLatin1Char('_') + mode;
            // The temporary byte array lives until the call returns, so passing it as a C string
            // is valid. Three pictures in two languages and two palettes give 12 files, the first
            // named time_zone_desc_zh_light_480_wide.png.
            const QImage wide = grabDesc((tag + QStringLiteral("_480_wide")).toLatin1(), palette, 480, std::nullopt, 560);
            grabDesc((tag + QStringLiteral("_480_narrow")).toLatin1(), palette, 480, std::nullopt, 220);
            grabDesc((tag + QStringLiteral("_345_warning")).toLatin1(), palette, 345, QColor(0xE6, 0x5C, 0x00), 300);
            // Something was drawn besides the background.
            const QRgb background = wide.pixel(1, 1);
            bool inked = false;
            // Both loops stop at the first pixel that differs from the background.
            for (int y = 0; y < wide.height() && !inked; ++y) {
                for (int x = 0; x < wide.width() && !inked; ++x) {
                    inked = wide.pixel(x, y) != background;
                }
            }
            EXPECT_TRUE(inked) << tag.toStdString();
        }
    }
}

}  // namespace
