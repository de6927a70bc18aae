// Build-time tool: renders the product mark to the bundle icon sizes, so the
// executable carries ready-made images and the mark keeps one source (the SVG).
//
//   kitabora-iconrender <mark.svg> <output folder>

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

using namespace Qt::StringLiterals;

int main(int argc, char* argv[]) {
    // Qt's font handling, which SVG text relies on, needs the application object to exist before
    // anything is rendered.
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: kitabora-iconrender <mark.svg> <output folder>\n");
        // Exit status 2 means wrong arguments, 1 a file or folder that failed.
        return 2;
    }
    QSvgRenderer mark(QString::fromLocal8Bit(argv[1]));
    if (!mark.isValid()) {
        std::fprintf(stderr, "kitabora-iconrender: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir out(QString::fromLocal8Bit(argv[2]));
    // Creates the folder itself with any missing parents, and also succeeds when it already
    // exists.
    if (!out.mkpath(u"."_s)) {
        std::fprintf(stderr, "kitabora-iconrender: cannot create %s\n", argv[2]);
        return 1;
    }
    // The @2x name stands for 128 points at double density, hence 128 * 2 = 256 pixels.
    const struct {
        int pixels;
        QString name;
    } sizes[] = {{32, u"32x32.png"_s}, {128, u"128x128.png"_s}, {256, u"128x128@2x.png"_s}};
    for (const auto& s : sizes) {
        QImage image(s.pixels, s.pixels, QImage::Format_ARGB32_Premultiplied);
        // A new QImage starts with undefined pixels, which would show wherever the mark does not
        // paint.
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        mark.render(&painter, QRectF(0, 0, s.pixels, s.pixels));
        // Painting has to be finished before the image is written out.
        painter.end();
        if (!image.save(out.filePath(s.name))) {
            std::fprintf(stderr, "kitabora-iconrender: cannot write %s\n",
                         qPrintable(out.filePath(s.name)));
            return 1;
        }
    }
    return 0;
}
