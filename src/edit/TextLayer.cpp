#include "edit/TextLayer.h"

#include <algorithm>

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QString>

#include "edit/BlendBitmap.h"
#include "edit/LayerFont.h"

namespace quadrel {

void DrawTextLayer(Bitmap24& frame, const TWmRec& layer) {
  // The visible part of the layer's rectangle; the text keeps its place in the
  // whole rectangle, so a layer cut at the left or top shows the rest of its text.
  const int64_t left = std::max<int64_t>(layer.TextLeft, 0);
  const int64_t top = std::max<int64_t>(layer.TextTop, 0);
  const int64_t right = std::min<int64_t>(int64_t{layer.TextLeft} + layer.TextWidth, frame.Width());
  const int64_t bottom = std::min<int64_t>(int64_t{layer.TextTop} + layer.TextHeight, frame.Height());
  if (right <= left || bottom <= top) return;
  const int width = static_cast<int>(right - left);
  const int height = static_cast<int>(bottom - top);

  Bitmap24 cell(width, height);
  const QColor backColor = LayerColor(layer.BackColor);
  if (layer.HasBackColor) {
    cell.Fill(static_cast<uint8_t>(backColor.blue()), static_cast<uint8_t>(backColor.green()),
              static_cast<uint8_t>(backColor.red()));
  } else {
    // Over the frame's own pixels, so that blending changes only the glyphs.
    for (int y = 0; y < height; ++y)
      std::copy_n(frame.Row(static_cast<int>(top) + y) + left * 3, width * 3, cell.Row(y));
  }

  {
    QImage image(cell.Bits(), width, height, cell.Stride(), QImage::Format_BGR888);
    QPainter painter(&image);
    const QFont font = LayerFont(layer.Font);
    painter.setFont(font);
    painter.setPen(LayerColor(layer.Font.Color));
    if (layer.HasBackColor) {
      painter.setBackgroundMode(Qt::OpaqueMode);
      painter.setBackground(backColor);
    }
    // The text cell's top-left corner at the layer's corner.
    const int originX = static_cast<int>(int64_t{layer.TextLeft} - left);
    const int originY = static_cast<int>(int64_t{layer.TextTop} - top);
    painter.drawText(originX, originY + QFontMetrics(font).ascent(), QString::fromStdString(layer.Text));
  }

  BlendBitmap(frame, cell, static_cast<int32_t>(left), static_cast<int32_t>(top), layer.TextOpacity);
}

}  // namespace quadrel
