/*
 * Builds the window's four menus and the job list's pop-up menu, and fills a TMainActions with a
 * pointer to each action so the window can connect them. The two Enable functions then set which
 * commands can be used for a given selection state. BuildMainMenus must run first, because both
 * Enable functions dereference the stored pointers. The menus come from the window's menu bar, and
 * the skin group and the pop-up menu are parented to the window, so the window owns them all.
 */
#include "ui/MainMenu.h"

#include <QAction>
#include <QActionGroup>
#include <QMainWindow>
#include <QMenuBar>

#include "ui/Skins.h"

namespace quadrel {

TMainActions BuildMainMenus(QMainWindow& window) {
  TMainActions a;
  QMenuBar* bar = window.menuBar();

  // A single & marks the mnemonic letter and a doubled && shows a literal ampersand, so "&Video
  // Effect && Water Mark" reads "Video Effect & Water Mark" with V as the mnemonic.
  a.fileMenu = bar->addMenu("&File");
  a.add = a.fileMenu->addAction("&Add");
  a.addFolder = a.fileMenu->addAction("Add &Folder");
  a.remove = a.fileMenu->addAction("&Remove");
  a.clear = a.fileMenu->addAction("&Clear");
  a.start = a.fileMenu->addAction("&Start");
  a.fileMenu->addSeparator();
  a.exit = a.fileMenu->addAction("&Exit");

  a.editMenu = bar->addMenu("&Edit");
  a.crop = a.editMenu->addAction("&Crop");
  a.trim = a.editMenu->addAction("&Trim");
  a.effects = a.editMenu->addAction("&Video Effect && Water Mark");
  a.editMenu->addSeparator();
  a.checkAll = a.editMenu->addAction("&Check All");
  a.uncheckAll = a.editMenu->addAction("&Uncheck All");
  a.reverseCheck = a.editMenu->addAction("&Reverse Check");
  a.editMenu->addSeparator();
  a.check = a.editMenu->addAction("C&heck");
  a.uncheck = a.editMenu->addAction("U&ncheck");

  a.toolsMenu = bar->addMenu("&Tools");
  a.preference = a.toolsMenu->addAction("&Preference");
  a.skinMenu = a.toolsMenu->addMenu("&Skin");
  // Because the group is exclusive, checking one skin unchecks the rest. Each skin action carries
  // its index as data, so a handler can map the triggered action back to kSkinCaptions[i].
  a.skinGroup = new QActionGroup(&window);
  a.skinGroup->setExclusive(true);
  for (std::size_t i = 0; i < kSkinCaptions.size(); ++i) {
    a.skins[i] = a.skinMenu->addAction(kSkinCaptions[i]);
    a.skins[i]->setCheckable(true);
    a.skins[i]->setData(static_cast<int>(i));
    a.skinGroup->addAction(a.skins[i]);
  }

  a.helpMenu = bar->addMenu("&Help");
  a.help = a.helpMenu->addAction("&Help");
  a.helpMenu->addSeparator();
  a.webSite = a.helpMenu->addAction("&Web Site");
  a.support = a.helpMenu->addAction("&Support and Contact");
  a.about = a.helpMenu->addAction("&About");

  a.popupMenu = new QMenu(&window);
  a.popupCrop = a.popupMenu->addAction("&Crop");
  a.popupTrim = a.popupMenu->addAction("&Trim");
  a.popupEffects = a.popupMenu->addAction("&Video Effect && Water Mark");
  a.popupMenu->addSeparator();
  a.popupAdd = a.popupMenu->addAction("Add");
  a.popupAddFolder = a.popupMenu->addAction("Add Folder");
  a.popupRemove = a.popupMenu->addAction("Remove");
  a.popupClear = a.popupMenu->addAction("Clear");
  a.popupStart = a.popupMenu->addAction("Start");
  a.popupMenu->addSeparator();
  a.popupVideoInfo = a.popupMenu->addAction("Video Infomation");
  return a;
}

void EnableEditMenu(const TMainActions& a, bool hasSelectedRow) {
  // Effects is also made visible on each call, since a hidden action stays out of the menu however
  // it is enabled.
  a.effects->setVisible(true);
  for (QAction* action : {a.crop, a.trim, a.effects, a.checkAll, a.uncheckAll, a.reverseCheck, a.check, a.uncheck}) {
    action->setEnabled(hasSelectedRow);
  }
}

void EnablePopupMenu(const TMainActions& a, bool hasSelectedRow) {
  a.popupEffects->setVisible(true);
  for (QAction* action : {a.popupCrop, a.popupTrim, a.popupEffects, a.popupVideoInfo, a.popupRemove, a.popupClear,
                          a.popupStart}) {
    action->setEnabled(hasSelectedRow);
  }
  // Add stays enabled whatever the selection, so an empty list can still be filled from the pop-up
  // menu; Add Folder is outside the loop and keeps the state it had.
  a.popupAdd->setEnabled(true);
}

}  // namespace quadrel
