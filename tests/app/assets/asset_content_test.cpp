/*
 * Checks the app's pictures, icons and animations by opening the files themselves. The PNGs come
 * from a manifest, one path per line; the other tests build their paths from the source folder,
 * the bundle folder or both. Single-colour icons and animation documents are examined in the
 * sources, weather icons and animation archives in the bundle. The tests share no state and can
 * run in any order, but the assets must have been built first.
 */
#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <gtest/gtest.h>

namespace {

// These macros must expand to string literals, as QStringLiteral accepts nothing else.
const QString kSources = QStringLiteral(QB_ASSET_SOURCES);
const QString kBundle = QStringLiteral(QB_BUNDLE_ASSETS);

// Gives an empty list when the manifest cannot be opened; the caller has to treat that as a
// failure.
QStringList manifest() {
    QFile file(QStringLiteral(QB_ASSET_MANIFEST));
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// Every colour an SVG paints with (fill, stroke, gradient stops), "none" left out.
QSet<QString> paintColours(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("<unreadable>")};
    }
    QSet<QString> colours;
    QXmlStreamReader xml(&file);
    // A parse error ends the loop too, because atEnd() then turns true; the check after the loop
    // tells the two endings apart.
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) {
            continue;
        }
        for (const auto& name : {QStringLiteral("fill"), QStringLiteral("stroke"), QStringLiteral("stop-color")}) {
            // Upper case makes "#ffaa00" and "#FFAA00" one colour. The comparison is by text, so
            // "#FFF" and "#FFFFFF" count as two.
            const QString value = xml.attributes().value(name).toString().toUpper();
            if (!value.isEmpty() && value != QLatin1String("NONE")) {
                colours.insert(value);
            }
        }
    }
    if (xml.hasError()) {
        colours.insert(QStringLiteral("<broken: %1>").arg(xml.errorString()));
    }
    return colours;
}

}  // namespace

TEST(Assets, EveryRenderedPictureDecodesAndShowsSomething) {
    const QStringList files = manifest();
    // Stops with a hint at the build step, where the picture count at the end would only report 0.
    ASSERT_FALSE(files.isEmpty()) << "no asset manifest: configure and build app_assets first";
    int pictures = 0;
    for (const QString& path : files) {
        if (!path.endsWith(QLatin1String(".png"))) {
            continue;
        }
        ++pictures;
        const QImage image(path);
        // Fatal, because the size and pixel checks below mean nothing for a null image.
        ASSERT_FALSE(image.isNull()) << qPrintable(path);
        EXPECT_GE(qMin(image.width(), image.height()), 42) << qPrintable(path);
        // Some pixels carry paint (a drawing that rendered blank would show nothing).
        const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
        int painted = 0;
        // Every second pixel of every second row is sampled, about a quarter of the picture. A
        // sample counts as painted when its alpha is above 32 of 255, so faint edges do not count.
        for (int y = 0; y < argb.height(); y += 2) {
            // Reading the row as QRgb relies on the conversion to ARGB32, which gives each pixel
            // 32 bits in that layout.
            const auto* line = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
            for (int x = 0; x < argb.width(); x += 2) {
                painted += qAlpha(line[x]) > 32 ? 1 : 0;
            }
        }
        // Dividing by 4 gives the number of samples and by 50 two percent of them. For 100 x 100
        // pixels that is 10000 / 4 / 50 = 50, so at least 51 of the 2500 samples must be painted.
        EXPECT_GT(painted, argb.width() * argb.height() / 4 / 50) << qPrintable(path);
    }
    // A floor on the count, so a manifest that lost most of its pictures cannot pass on the few
    // that remain.
    EXPECT_GE(pictures, 60);
}

TEST(Assets, IconsTheViewsTintAreOneColour) {
    // A tinting view keeps only the shape, so every detail must be in the shape, not in a colour.
    QStringList sources = {
        QStringLiteral("svg/images/add.svg"),          QStringLiteral("svg/images/add1.svg"),
        QStringLiteral("svg/images/add2.svg"),         QStringLiteral("svg/images/arrow_r.svg"),
        QStringLiteral("svg/images/charge_statistics.svg"), QStringLiteral("svg/images/checked.svg"),
        QStringLiteral("svg/images/checked1.svg"),     QStringLiteral("svg/images/uncheck1.svg"),
        QStringLiteral("svg/images/close.svg"),        QStringLiteral("svg/images/close_rounded.svg"),
        QStringLiteral("svg/images/delete.svg"),       QStringLiteral("svg/images/edit.svg"),
        QStringLiteral("svg/images/edit1.svg"),        QStringLiteral("svg/images/menu.svg"),
        QStringLiteral("svg/images/home.svg"),         QStringLiteral("svg/images/mine.svg"),
        QStringLiteral("svg/images/input_speech.svg"), QStringLiteral("svg/images/input_text.svg"),
        QStringLiteral("svg/images/option_time.svg"),  QStringLiteral("svg/images/option_desc.svg"),
        QStringLiteral("svg/images/option_member.svg"), QStringLiteral("svg/images/option_image.svg"),
        QStringLiteral("svg/images/video_icon.svg"),   QStringLiteral("svg/images/share.svg"),
        QStringLiteral("svg/images/download_save.svg"), QStringLiteral("svg/charge_icons/money_bag.svg"),
        QStringLiteral("svg/charge_icons/food.svg"),
    };
    // Lists the folder instead of naming files, so a weather icon added later is checked without a
    // change here.
    const QStringList weather = QDir(kSources + QStringLiteral("/svg/weather")).entryList({QStringLiteral("*.svg")});
    // A wrong or empty folder would give no names and leave the loop with nothing to check.
    ASSERT_GE(weather.size(), 20);
    for (const QString& name : weather) {
        sources.append(QStringLiteral("svg/weather/") + name);
    }
    for (const QString& source : sources) {
        const QSet<QString> colours = paintColours(kSources + QLatin1Char('/') + source);
        // Zero fails as well as two: a drawing without any of the colour attributes does not pass.
        // The message lists the colours found.
        EXPECT_EQ(colours.size(), 1) << qPrintable(source) << ": " << qPrintable(QStringList(colours.values()).join(u' '));
    }
}

TEST(Assets, WeatherCodesHaveIcons) {
    QList<int> codes = {150, 151, 152, 153, 350, 351, 399, 456, 457, 499, 900, 901, 999};
    // Both ends of a range belong to it: 100 to 104 gives five codes. The ranges add 5 + 19 + 11 +
    // 16 = 51 to the 13 single codes, 64 in all. Naming std::pair in the first entry lets the
    // others be bare braces.
    for (const auto& [from, to] : {std::pair{100, 104}, {300, 318}, {400, 410}, {500, 515}}) {
        for (int code = from; code <= to; ++code) {
            codes.append(code);
        }
    }
    for (const int code : codes) {
        const QString path = kBundle + QStringLiteral("/weather/%1.svg").arg(code);
        QSvgRenderer renderer(path);
        // A missing file also leaves the renderer invalid, so this covers both presence and
        // readable content.
        EXPECT_TRUE(renderer.isValid()) << qPrintable(path);
        // One common view box keeps the icons at the same scale when one replaces another.
        EXPECT_EQ(renderer.viewBoxF(), QRectF(0, 0, 24, 24)) << qPrintable(path);
    }
}

TEST(Assets, AnimationsAreLottieDocumentsInTheirArchives) {
    for (const auto& [json, archive] : {std::pair{QStringLiteral("done.json"), QStringLiteral("done.zip")},
                                        {QStringLiteral("browser.json"), QStringLiteral("browser.ltzip")}}) {
        QFile file(kSources + QStringLiteral("/lottie/") + json);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(json);
        QJsonParseError error;
        const QJsonObject doc = QJsonDocument::fromJson(file.readAll(), &error).object();
        // Checked before any field is read: after a parse error the object is empty and each field
        // would fail with a misleading message.
        ASSERT_EQ(error.error, QJsonParseError::NoError) << qPrintable(json) << ": " << qPrintable(error.errorString());
        EXPECT_EQ(doc.value(QStringLiteral("v")).toString(), QStringLiteral("5.7.0"));
        // The default of -1 makes a missing field fail: a missing "ip" breaks the check for at
        // least 0, a missing "op" the one for more than "ip".
        const double ip = doc.value(QStringLiteral("ip")).toDouble(-1);
        const double op = doc.value(QStringLiteral("op")).toDouble(-1);
        EXPECT_GT(doc.value(QStringLiteral("fr")).toDouble(), 0) << qPrintable(json);
        EXPECT_GE(ip, 0);
        EXPECT_GT(op, ip) << qPrintable(json);
        EXPECT_GT(doc.value(QStringLiteral("w")).toInt(), 0);
        EXPECT_GT(doc.value(QStringLiteral("h")).toInt(), 0);
        const QJsonArray layers = doc.value(QStringLiteral("layers")).toArray();
        ASSERT_FALSE(layers.isEmpty()) << qPrintable(json);
        for (const auto& value : layers) {
            const QJsonObject layer = value.toObject();
            EXPECT_EQ(layer.value(QStringLiteral("ty")).toInt(-1), 4) << "shape layers only";
            EXPECT_TRUE(layer.value(QStringLiteral("ks")).isObject());
            EXPECT_FALSE(layer.value(QStringLiteral("shapes")).toArray().isEmpty());
            // Together with the next check, each layer must span the whole animation. In a
            // document running from 0 to 60, a layer from 0 to 50 fails, as it would vanish before
            // the end.
            EXPECT_LE(layer.value(QStringLiteral("ip")).toDouble(), ip);
            EXPECT_GE(layer.value(QStringLiteral("op")).toDouble(), op);
        }
        // The archive holds the document under its own name.
        QFile zip(kBundle + QStringLiteral("/lottiefiles/") + archive);
        ASSERT_TRUE(zip.open(QIODevice::ReadOnly)) << qPrintable(zip.fileName());
        const QByteArray bytes = zip.readAll();
        // These four bytes are the signature of a ZIP entry's local header, so an archive with at
        // least one entry starts with them.
        EXPECT_TRUE(bytes.startsWith("PK\x03\x04")) << qPrintable(archive);
        // ZIP keeps entry names uncompressed, so the name can be found in the raw bytes without
        // unpacking. The packed content is not compared with the source.
        EXPECT_TRUE(bytes.contains(json.toUtf8())) << qPrintable(archive);
    }
}
