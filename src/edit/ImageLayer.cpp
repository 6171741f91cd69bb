/*
 * Loads a BMP layer picture: the header is checked first, then Qt decodes the pixels, and they are
 * copied row by row at 3 bytes per pixel.
 */
#include "edit/ImageLayer.h"

#include <algorithm>

#include <QImage>
#include <QImageReader>
#include <QString>

#include "engine/support/BmpHeader.h"

namespace quadrel {

std::optional<Bitmap24> ReadLayerImage(const std::string& fileName, std::string& error) {
  // The header is checked against the file's size before any picture is made.
  if (!ReadBmpHeader(fileName, error)) return std::nullopt;
  QImageReader reader(QString::fromStdString(fileName), "bmp");
  reader.setAutoTransform(false);
  QImage image = reader.read();
  if (image.isNull()) {
    error = reader.errorString().toStdString();
    return std::nullopt;
  }
  if (image.width() > 65535 || image.height() > 65535) {
    error = "Image too large";
    return std::nullopt;
  }
  // The conversion gives 3 bytes per pixel, the layout the Bitmap24 rows are copied in.
  image = image.convertToFormat(QImage::Format_BGR888);
  Bitmap24 bitmap(image.width(), image.height());
  for (int y = 0; y < image.height(); ++y)
    std::copy_n(image.constScanLine(y), image.width() * 3, bitmap.Row(y));
  return bitmap;
}

}  // namespace quadrel
