// Draws an SVG icon as square PNGs for the hicolor icon theme:
//   vesk_render_icon <icon.svg> <output folder> <name> <size>...
// writes <output folder>/<size>x<size>/<name>.png for every size. Exit status 1, with the file
// named, when the SVG cannot be read or a PNG cannot be written.
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() < 5) {
    std::fprintf(stderr, "usage: vesk_render_icon <icon.svg> <output folder> <name> <size>...\n");
    return 1;
  }
  QSvgRenderer svg(args[1]);
  if (!svg.isValid()) {
    std::fprintf(stderr, "vesk_render_icon: %s is not a readable SVG image\n", qPrintable(args[1]));
    return 1;
  }
  for (const QString& sizeText : args.mid(4)) {
    bool ok = false;
    const int size = sizeText.toInt(&ok);
    if (!ok || size < 1 || size > 4096) {
      std::fprintf(stderr, "vesk_render_icon: %s is not an icon size\n", qPrintable(sizeText));
      return 1;
    }
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
      QPainter painter(&image);
      painter.setRenderHint(QPainter::Antialiasing);
      painter.setRenderHint(QPainter::SmoothPixmapTransform);
      svg.render(&painter, QRectF(0, 0, size, size));
    }
    const QString folder = QDir(args[2]).filePath(QString("%1x%1").arg(size));
    const QString file = QDir(folder).filePath(args[3] + ".png");
    // Written under a temporary name and renamed, so a failed run leaves no PNG that looks whole.
    const QString partial = file + ".part";
    if (!QDir().mkpath(folder) || !image.save(partial, "PNG") ||
        (QFile::exists(file) && !QFile::remove(file)) || !QFile::rename(partial, file)) {
      QFile::remove(partial);
      std::fprintf(stderr, "vesk_render_icon: %s could not be written\n", qPrintable(file));
      return 1;
    }
  }
  return 0;
}
