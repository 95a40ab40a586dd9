// Renders one of our SVG sources to the PNG the code names, at build time.
//   svg_render <source.svg> <picture.png> <width> [<height>]
// The height defaults to the width scaled by the source's own aspect ratio. Shapes only: without an
// application object there are no fonts, and our pictures carry no text.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    QStringList args;
    for (int i = 0; i < argc; ++i) {
        args.append(QString::fromLocal8Bit(argv[i]));
    }
    bool widthOk = false;
    const int width = args.size() >= 4 ? args.at(3).toInt(&widthOk) : 0;
    if (args.size() < 4 || args.size() > 5 || !widthOk || width <= 0) {
        std::fprintf(stderr, "usage: svg_render <source.svg> <picture.png> <width> [<height>]\n");
        return 2;
    }
    QSvgRenderer renderer(args.at(1));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svg_render: %s is not a valid SVG picture\n", qPrintable(args.at(1)));
        return 1;
    }
    const QSizeF natural = renderer.viewBoxF().size();
    int height = qRound(width * natural.height() / natural.width());
    if (args.size() == 5) {
        bool heightOk = false;
        height = args.at(4).toInt(&heightOk);
        if (!heightOk || height <= 0) {
            std::fprintf(stderr, "svg_render: bad height %s\n", qPrintable(args.at(4)));
            return 2;
        }
    }
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    const QFileInfo out(args.at(2));
    if (!QDir().mkpath(out.absolutePath()) || !image.save(out.absoluteFilePath(), "PNG")) {
        std::fprintf(stderr, "svg_render: cannot write %s\n", qPrintable(args.at(2)));
        return 1;
    }
    return 0;
}
