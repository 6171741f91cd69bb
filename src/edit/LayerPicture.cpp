/*
 * Makes Qt images for the effects dialog, using LayerFont's font and colour conversions for text
 * layers.
 */
#include "edit/LayerPicture.h"

#include <QFontMetrics>
#include <QPainter>
#include <QString>

#include "edit/LayerFont.h"

namespace quadrel {

QImage RenderTextLayer(const std::string& text, const TFontInfo& font, TColor backColor, bool hasBackColor,
                       QSize size) {
  // An empty size still gives a 1x1 image.
  QImage image(size.expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
  image.fill(hasBackColor ? LayerColor(backColor) : QColor(Qt::transparent));
  QPainter painter(&image);
  painter.setRenderHint(QPainter::TextAntialiasing);
  const QFont qfont = LayerFont(font);
  painter.setFont(qfont);
  painter.setPen(LayerColor(font.Color));
  // Placing the baseline at the font's ascent puts the top of the text cell at y = 0.
  painter.drawText(0, QFontMetrics(qfont).ascent(), QString::fromStdString(text));
  return image;
}

QImage BitmapImage(const Bitmap24& bitmap) {
  if (bitmap.Empty()) return {};
  // The wrapping image shares the bitmap's memory; copy() gives the result memory of its own.
  return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), bitmap.Stride(), QImage::Format_BGR888).copy();
}

}  // namespace quadrel
