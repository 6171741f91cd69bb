/*
 * Applies one of the seven skins to the whole application. Each index selects an accent colour and
 * a window colour from a table that runs parallel to kSkinCaptions. Those colours feed both the
 * application palette and a style sheet built from the accent. The chosen index is kept in a
 * function-local static so CurrentSkin can report it; it stays -1 until the first successful
 * ApplySkin.
 */
#include "ui/Skins.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QString>
#include <QStyle>

namespace quadrel {
namespace {

struct SkinColours {
  const char* accent;  // menu bar, headings, button frames
  const char* window;  // window background
};

// Rows follow the order of kSkinCaptions. The table needs at least as many rows as there are
// captions, because ApplySkin checks the index against the captions alone.
constexpr SkinColours kColours[] = {
    {"#3a6ea5", "#eef1f5"},  // Default
    {"#6b6b6b", "#e8e8e8"},  // Gray
    {"#d9822b", "#f8efe5"},  // Orange
    {"#7b4fa0", "#f1ebf6"},  // Purple
    {"#b83232", "#f7e9e9"},  // Red
    {"#3c8c46", "#eaf4eb"},  // Green
    {"#4aa3df", "#e9f5fc"},  // Light blue
};

int& Applied() {
  // Stays -1 until ApplySkin succeeds for the first time.
  static int index = -1;  // GUI thread only
  return index;
}

// %1 is the accent, %2 a much lighter tint (lighter(185)), %3 a darker shade (darker(130)) and %4
// the window colour. The tint fills hover and header backgrounds; the shade is used for selected
// menu bar items and group box titles.
QString StyleSheet(const QColor& accent, const QColor& window) {
  const QString a = accent.name();
  const QString light = accent.lighter(185).name();
  const QString dark = accent.darker(130).name();
  return QString(
             "QMenuBar { background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 %2, stop:1 %1); color: white; }"
             "QMenuBar::item { background: transparent; padding: 3px 8px; }"
             "QMenuBar::item:selected { background: %3; }"
             "QMenu::item:selected { background: %2; color: black; }"
             "QGroupBox { border: 1px solid %1; border-radius: 3px; margin-top: 8px; }"
             "QGroupBox::title { subcontrol-origin: margin; left: 8px; color: %3; font-weight: bold; }"
             "QPushButton, QToolButton { border: 1px solid %1; border-radius: 3px; padding: 3px 8px;"
             "  background: qlineargradient(x1:0,y1:0,x2:0,y2:1, stop:0 white, stop:1 %2); }"
             "QPushButton:hover, QToolButton:hover { background: %2; }"
             "QPushButton:pressed, QToolButton:pressed { background: %1; color: white; }"
             "QPushButton:disabled, QToolButton:disabled { color: gray; border-color: lightgray; }"
             "QHeaderView::section { background: %2; border: 0; border-right: 1px solid %1; padding: 2px; }"
             "QMainWindow, QDialog { background: %4; }")
      .arg(a, light, dark, window.name());
}

}  // namespace

bool ApplySkin(int index) {
  if (index < 0 || index >= static_cast<int>(kSkinCaptions.size())) return false;
  const QColor accent(kColours[index].accent);
  const QColor window(kColours[index].window);
  // Starting from the style's standard palette means roles not set below get the style's defaults,
  // not values left by an earlier skin.
  QPalette palette = QApplication::style() ? QApplication::style()->standardPalette() : QPalette();
  palette.setColor(QPalette::Window, window);
  // Buttons are a shade lighter than the window (lighter(103)).
  palette.setColor(QPalette::Button, window.lighter(103));
  palette.setColor(QPalette::Highlight, accent);
  palette.setColor(QPalette::HighlightedText, Qt::white);
  palette.setColor(QPalette::Link, accent.darker(120));
  QApplication::setPalette(palette);
  // The whole style sheet is replaced, so no rule from the previous skin remains.
  qApp->setStyleSheet(StyleSheet(accent, window));
  Applied() = index;
  return true;
}

int CurrentSkin() { return Applied(); }

}  // namespace quadrel
