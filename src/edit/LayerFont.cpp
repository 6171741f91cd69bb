#include "edit/LayerFont.h"

#include <algorithm>
#include <array>

#include <QFontMetrics>
#include <QString>

namespace quadrel {
namespace {

// The standard values of the system colours a colour list can refer to, by index
// (scroll bar, desktop, captions, menus, window, frame, texts, borders, highlight,
// button face and shades, grey text, ...), as red, green, blue.
constexpr std::array<uint32_t, 31> kSystemColors = {
    0xC8C8C8, 0x000000, 0x99B4D1, 0xBFCDDB, 0xF0F0F0, 0xFFFFFF, 0x646464, 0x000000,
    0x000000, 0x000000, 0xB4B4B4, 0xF4F7FC, 0xABABAB, 0x3399FF, 0xFFFFFF, 0xF0F0F0,
    0xA0A0A0, 0x6D6D6D, 0x000000, 0x434E54, 0xFFFFFF, 0x696969, 0xE3E3E3, 0x000000,
    0xFFFFE1, 0x000000, 0x0066CC, 0xB9D1EA, 0xD7E4F2, 0x3399FF, 0xF0F0F0,
};

// The largest character height drawn; beyond it a layer is only a coloured block.
constexpr int kMaxPixelHeight = 4096;

}  // namespace

int FontPixelHeight(int32_t points) {
  const int64_t pixels = (int64_t{std::max(points, 1)} * 96 + 36) / 72;
  return static_cast<int>(std::clamp<int64_t>(pixels, 1, kMaxPixelHeight));
}

QFont LayerFont(const TFontInfo& font) {
  QFont f(QString::fromStdString(font.Name));
  f.setPixelSize(FontPixelHeight(font.Size));
  f.setBold(font.Style & fsBold);
  f.setItalic(font.Style & fsItalic);
  f.setUnderline(font.Style & fsUnderline);
  f.setStrikeOut(font.Style & fsStrikeOut);
  return f;
}

QColor LayerColor(TColor color) {
  if ((color & kSystemColorFlag) == kSystemColorFlag) {
    const uint32_t index = color & 0xFF;
    const uint32_t rgb = index < kSystemColors.size() ? kSystemColors[index] : 0;
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  }
  return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

QSize MeasureLayerText(const std::string& text, const TFontInfo& font) {
  const QFontMetrics metrics(LayerFont(font));
  return {metrics.horizontalAdvance(QString::fromStdString(text)), metrics.height()};
}

}  // namespace quadrel
