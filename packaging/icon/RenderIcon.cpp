// Renders the application icon's SVG to square PNGs of the sizes given, for the hicolor theme.
// Usage: halvorn_render_icon SOURCE.svg OUTPUT_FOLDER NAME SIZE...; writes OUTPUT_FOLDER/SIZE/NAME.png.
#include <cstdio>
#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QString>
#include <QSvgRenderer>

int main(int argc, char** argv) {
    // Needs a source, a folder, a name and at least one size; a usage error or bad size exits with
    // 2, while a failure to read or write exits with 1.
    if (argc < 5) {
        std::fputs("usage: halvorn_render_icon SOURCE.svg OUTPUT_FOLDER NAME SIZE...\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(QString::fromLocal8Bit(argv[1]));
    if (!renderer.isValid()) {
        std::fprintf(stderr, "halvorn_render_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QDir output(QString::fromLocal8Bit(argv[2]));
    const QString fileName = QString::fromLocal8Bit(argv[3]) + QStringLiteral(".png");
    for (int index = 4; index < argc; ++index) {
        // atoi gives 0 for text that is not a number, so "abc" or "0" is refused as a bad size,
        // while "48px" reads as 48.
        const int size = std::atoi(argv[index]);
        if (size <= 0) {
            std::fprintf(stderr, "halvorn_render_icon: bad size %s\n", argv[index]);
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage's pixels are undefined; filling with transparent keeps whatever the SVG
        // leaves undrawn clear.
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // With no target rectangle, render scales the SVG to fill the whole size-by-size
            // image.
            renderer.render(&painter);
        }
        // Each size goes to its own folder named after the number, e.g. 48 gives
        // OUTPUT_FOLDER/48/NAME.png; mkpath also succeeds when the folder already exists.
        const QString folder = QString::number(size);
        const QString file = output.filePath(folder + QLatin1Char('/') + fileName);
        if (!output.mkpath(folder) || !image.save(file, "PNG")) {
            std::fprintf(stderr, "halvorn_render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
