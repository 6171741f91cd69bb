#pragma once
// The main window's menu bar and the job list's pop-up menu: every command with
// its caption. The window connects the commands that exist; the others stay
// present but do nothing until their part is built.
#include <QMenu>
#include <array>

class QMainWindow;
class QAction;
class QActionGroup;

namespace quadrel {

struct TMainActions {
  // File
  QAction* add = nullptr;
  QAction* addFolder = nullptr;
  QAction* remove = nullptr;
  QAction* clear = nullptr;
  QAction* start = nullptr;
  QAction* exit = nullptr;
  // Edit
  QAction* crop = nullptr;
  QAction* trim = nullptr;
  QAction* effects = nullptr;
  QAction* checkAll = nullptr;
  QAction* uncheckAll = nullptr;
  QAction* reverseCheck = nullptr;
  QAction* check = nullptr;
  QAction* uncheck = nullptr;
  // Tools
  QAction* preference = nullptr;
  std::array<QAction*, 7> skins{};
  QActionGroup* skinGroup = nullptr;
  // Help
  QAction* help = nullptr;
  QAction* webSite = nullptr;
  QAction* support = nullptr;
  QAction* about = nullptr;
  // Pop-up menu of the job list
  QAction* popupCrop = nullptr;
  QAction* popupTrim = nullptr;
  QAction* popupEffects = nullptr;
  QAction* popupAdd = nullptr;
  QAction* popupAddFolder = nullptr;
  QAction* popupRemove = nullptr;
  QAction* popupClear = nullptr;
  QAction* popupStart = nullptr;
  QAction* popupVideoInfo = nullptr;

  QMenu* fileMenu = nullptr;
  QMenu* editMenu = nullptr;
  QMenu* toolsMenu = nullptr;
  QMenu* skinMenu = nullptr;
  QMenu* helpMenu = nullptr;
  QMenu* popupMenu = nullptr;
};

// Builds the menu bar of the window and the pop-up menu (owned by the window).
TMainActions BuildMainMenus(QMainWindow& window);

// Enables the editing and checking commands of the Edit menu only when the
// list has rows and one of them is selected.
void EnableEditMenu(const TMainActions& actions, bool hasSelectedRow);
// The pop-up menu's rule: with no rows or no selection, everything but Add is disabled.
void EnablePopupMenu(const TMainActions& actions, bool hasSelectedRow);

}  // namespace quadrel
