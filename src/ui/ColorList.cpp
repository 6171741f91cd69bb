/*
 * A combo box of colours: the named colours, then one entry per system colour, each with a framed
 * swatch icon and the colour value stored as the item's data. Color reads the current item's data
 * back, and SetColor looks an entry up by that data, appending one for a value the list lacks.
 */
#include "ui/ColorList.h"

#include <QPainter>
#include <QPixmap>
#include <array>
#include <utility>

#include "edit/LayerFont.h"

namespace quadrel {
namespace {

// Packs red into the lowest byte, then green, then blue: Rgb(255, 0, 0) is 0x0000FF.
constexpr TColor Rgb(uint32_t r, uint32_t g, uint32_t b) { return r | (g << 8) | (b << 16); }

const std::array<std::pair<const char*, TColor>, 20> kNamedColors = {{
    {"Black", Rgb(0, 0, 0)},          {"Maroon", Rgb(128, 0, 0)},        {"Green", Rgb(0, 128, 0)},
    {"Olive", Rgb(128, 128, 0)},      {"Navy", Rgb(0, 0, 128)},          {"Purple", Rgb(128, 0, 128)},
    {"Teal", Rgb(0, 128, 128)},       {"Gray", Rgb(128, 128, 128)},      {"Silver", Rgb(192, 192, 192)},
    {"Red", Rgb(255, 0, 0)},          {"Lime", Rgb(0, 255, 0)},          {"Yellow", Rgb(255, 255, 0)},
    {"Blue", Rgb(0, 0, 255)},         {"Fuchsia", Rgb(255, 0, 255)},     {"Aqua", Rgb(0, 255, 255)},
    {"White", Rgb(255, 255, 255)},    {"Money Green", Rgb(192, 220, 192)}, {"Sky Blue", Rgb(166, 202, 240)},
    {"Cream", Rgb(255, 251, 240)},    {"Medium Gray", Rgb(164, 160, 160)},
}};

// The system colours by their index in a system-colour reference.
const std::array<const char*, 31> kSystemColorNames = {
    "Scroll Bar",        "Background",          "Active Caption",        "Inactive Caption",
    "Menu",              "Window",              "Window Frame",          "Menu Text",
    "Window Text",       "Caption Text",        "Active Border",         "Inactive Border",
    "Application Workspace", "Highlight",       "Highlight Text",        "Button Face",
    "Button Shadow",     "Gray Text",           "Button Text",           "Inactive Caption Text",
    "Button Highlight",  "3D Dark Shadow",      "3D Light",              "Info Text",
    "Info Background",   "Hot Light",           "Gradient Active Caption", "Gradient Inactive Caption",
    "Menu Highlight",    "Menu Bar",            "Menu Face",
};

QIcon Swatch(TColor color) {
  QPixmap pixmap(16, 12);
  pixmap.fill(LayerColor(color));
  QPainter p(&pixmap);
  p.setPen(Qt::black);
  // With a one-pixel pen a 15 by 11 rectangle covers pixels 0 to 15 and 0 to 11, framing the whole
  // 16 by 12 pixmap.
  p.drawRect(0, 0, 15, 11);
  return QIcon(pixmap);
}

}  // namespace

ColorList::ColorList(QWidget* parent) : QComboBox(parent) {
  for (const auto& [name, color] : kNamedColors) addItem(Swatch(color), name, QVariant::fromValue<uint>(color));
  for (std::size_t i = 0; i < kSystemColorNames.size(); ++i) {
    // A system colour's value is the flag combined with its position in kSystemColorNames, so that
    // array's order fixes each value.
    const TColor color = kSystemColorFlag | static_cast<TColor>(i);
    addItem(Swatch(color), kSystemColorNames[i], QVariant::fromValue<uint>(color));
  }
}

// With no current item the data is invalid and reads 0.
TColor ColorList::Color() const { return currentData().toUInt(); }

void ColorList::SetColor(TColor color) {
  // findData returns the first match, so this method adds a given value at most once.
  int index = findData(QVariant::fromValue<uint>(color));
  if (index < 0) {
    // The new entry is labelled with QColor's #rrggbb name of the resolved colour.
    addItem(Swatch(color), LayerColor(color).name(), QVariant::fromValue<uint>(color));
    index = count() - 1;
  }
  setCurrentIndex(index);
}

}  // namespace quadrel
