// Lays every picture given out on one sheet to look at: each picture on a light tile, on a dark tile
// and as its silhouette tinted green (what a tinting view makes of it), with its name under them.
//   picture_sheet <sheet.png> <picture.png|picture.svg>...
// Names are shown from their "assets/" part on.

#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

namespace {

// Turns a list of picture files into a single PNG contact sheet, five cells to a row. Each path is
// loaded and fitted to a common size, then painted three times through the same tile routine, the
// last time recoloured, and labelled underneath. An unreadable picture is reported and counted but
// does not stop the run, so the sheet is still written and the failure shows in the exit code.
constexpr int kTile = 104;
constexpr int kInset = 8;
constexpr int kGap = 6;
constexpr int kLabel = 22;
constexpr int kColumns = 5;
// Three tiles with two gaps take 324 pixels; the other 24 keep neighbouring cells apart, giving
// 348.
constexpr int kCellWidth = 3 * kTile + 2 * kGap + 24;
constexpr int kCellHeight = kTile + kLabel + 14;

// Fits the picture into a square of `side` pixels, keeping its proportions; a null image means it
// could not be read.
QImage loadPicture(const QString& path, int side) {
    if (path.endsWith(QLatin1String(".svg"), Qt::CaseInsensitive)) {
        QSvgRenderer renderer(path);
        if (!renderer.isValid()) {
            return {};
        }
        // The drawing is scaled before it is rasterised, so its edges stay sharp: a 200 by 100
        // view box with side 88 gives an 88 by 44 image.
        QSizeF size = renderer.viewBoxF().size();
        size.scale(side, side, Qt::KeepAspectRatio);
        QImage image(size.toSize(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), size));
        return image;
    }
    const QImage image(path);
    if (image.isNull()) {
        return {};
    }
    return image.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage tinted(const QImage& picture, const QColor& colour) {
    QImage out = picture;
    QPainter painter(&out);
    // SourceIn keeps the alpha already in the image and takes only the colour from the fill, so
    // transparent parts stay transparent.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(out.rect(), colour);
    return out;
}

void drawTile(QPainter& painter, const QRect& tile, const QColor& background, const QImage& picture) {
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(tile, 10, 10);
    // The picture is centred at its own size, not stretched, so it must already fit the tile.
    QRect target(QPoint(0, 0), picture.size());
    target.moveCenter(tile.center());
    painter.drawImage(target, picture);
}

QString shortName(const QString& path) {
    const int at = path.lastIndexOf(QLatin1String("assets/"));
    // 7 is the length of "assets/": "x/assets/icons/a.svg" becomes "icons/a.svg".
    return at >= 0 ? path.mid(at + 7) : QFileInfo(path).fileName();
}

}  // namespace

int main(int argc, char** argv) {
    // Labels need fonts, and fonts need an application object; no window is ever shown.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: picture_sheet <sheet.png> <picture>...\n");
        return 2;
    }
    const QStringList pictures = args.mid(2);
    // Rounds up so a part-filled last row gets its space: 7 pictures give (7 + 4) / 5 = 2 rows.
    const int rows = (static_cast<int>(pictures.size()) + kColumns - 1) / kColumns;
    QImage sheet(kColumns * kCellWidth + 16, rows * kCellHeight + 16, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(0xE9, 0xEC, 0xEA));
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    QFont font = painter.font();
    font.setPixelSize(13);
    painter.setFont(font);
    int failures = 0;
    for (int i = 0; i < pictures.size(); ++i) {
        // Cells fill left to right, then down: index 7 is column 2 of row 1, at (704, 148).
        const QPoint origin(8 + (i % kColumns) * kCellWidth, 8 + (i / kColumns) * kCellHeight);
        const QImage picture = loadPicture(pictures.at(i), kTile - 2 * kInset);
        if (picture.isNull()) {
            std::fprintf(stderr, "picture_sheet: cannot read %s\n", qPrintable(pictures.at(i)));
            ++failures;
        }
        const QImage none(1, 1, QImage::Format_ARGB32_Premultiplied);
        const QImage& shown = picture.isNull() ? none : picture;
        drawTile(painter, QRect(origin, QSize(kTile, kTile)), Qt::white, shown);
        drawTile(painter, QRect(origin + QPoint(kTile + kGap, 0), QSize(kTile, kTile)), QColor(0x1E, 0x1E, 0x1E),
                 shown);
        drawTile(painter, QRect(origin + QPoint(2 * (kTile + kGap), 0), QSize(kTile, kTile)),
                 QColor(0xF6, 0xF7, 0xF9), tinted(shown, QColor(0x1B, 0xD6, 0x89)));
        painter.setPen(QColor(0x33, 0x33, 0x33));
        // Read again because `picture` is already scaled, while the label gives the file's own
        // size; if QImage cannot read it, the name stands alone.
        const QImage full = QImage(pictures.at(i));
        QString label = shortName(pictures.at(i));
        if (!full.isNull()) {
            label += QStringLiteral("  %1×%2").arg(full.width()).arg(full.height());
        }
        painter.drawText(QRect(origin + QPoint(0, kTile + 2), QSize(kCellWidth - 12, kLabel)),
                         Qt::AlignLeft | Qt::AlignVCenter, label);
    }
    // Painting has to end before the sheet is saved, as the painter would otherwise stay active on
    // it until main returns.
    painter.end();
    if (!sheet.save(args.at(1), "PNG")) {
        std::fprintf(stderr, "picture_sheet: cannot write %s\n", qPrintable(args.at(1)));
        return 1;
    }
    return failures == 0 ? 0 : 1;
}
