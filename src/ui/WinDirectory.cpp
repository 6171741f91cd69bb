/*
 * Builds a modal folder chooser that shows the file system's folders and drives as a one-column
 * tree. Ok copies the tree's current folder into selected_ and accepts the dialog, unless the
 * folder lies on an optical disc: then a message is shown and the dialog stays open for another
 * pick. Cancel empties selected_ and rejects. Each showing fixes the size again and reselects "/",
 * so an earlier choice is not preselected.
 */
#include "ui/WinDirectory.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeView>

#include "app/ApplicationTitle.h"
#include "app/Messages.h"
#include "platform/Folders.h"

namespace quadrel {

WinDirectory::WinDirectory(QWidget* parent) : QDialog(parent) {
  setWindowTitle("Brows");
  setModal(true);
  setFixedSize(322, 351);
  auto* label = new QLabel("Please select an output directory:", this);
  label->setGeometry(10, 8, 300, 18);

  folders_ = new QFileSystemModel(this);
  // Only directories without "." and "..", plus drives, are listed, so the tree never shows files.
  folders_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
  folders_->setRootPath("/");
  tree_ = new QTreeView(this);
  tree_->setObjectName("stview_selectdir");
  tree_->setGeometry(10, 30, 302, 272);
  tree_->setModel(folders_);
  // The model's size, type and date columns are hidden, leaving just the name column.
  for (int c = 1; c < folders_->columnCount(); ++c) tree_->hideColumn(c);
  tree_->setHeaderHidden(true);
  tree_->setSelectionMode(QAbstractItemView::SingleSelection);
  // a right press selects as well; the selection stays visible without the focus
  tree_->setContextMenuPolicy(Qt::CustomContextMenu);
  // With the custom context menu policy, a right press arrives here. No menu is shown: the item
  // under the pointer becomes current, so Ok then takes it. A press on empty space leaves the
  // selection as it was.
  connect(tree_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    const QModelIndex index = tree_->indexAt(at);
    if (index.isValid()) tree_->setCurrentIndex(index);
  });

  ok_ = new QPushButton("Ok", this);
  ok_->setGeometry(146, 314, 78, 26);
  ok_->setDefault(true);
  cancel_ = new QPushButton("Cancel", this);
  cancel_->setGeometry(234, 314, 78, 26);
  connect(ok_, &QPushButton::clicked, this, &WinDirectory::Confirm);
  connect(cancel_, &QPushButton::clicked, this, [this] {
    // Clearing before reject keeps SelectedFolder() empty after Cancel, even if an earlier Ok had
    // filled it.
    selected_.clear();
    reject();
  });
}

void WinDirectory::SelectFolder(const QString& path) {
  const QModelIndex index = folders_->index(path);
  // A path the model does not know leaves the current selection unchanged.
  if (!index.isValid()) return;
  tree_->setCurrentIndex(index);
  tree_->expand(index);
  tree_->scrollTo(index);
}

QString WinDirectory::CurrentFolder() const {
  const QModelIndex index = tree_->currentIndex();
  return index.isValid() ? folders_->filePath(index) : QString();
}

void WinDirectory::showEvent(QShowEvent* event) {
  setFixedSize(322, 351);
  SelectFolder("/");  // the top of the tree, as the drive root was
  ok_->setEnabled(true);
  QDialog::showEvent(event);
}

void WinDirectory::Confirm() {
  // With no current index this is empty. An empty choice skips the disc check and is accepted as
  // it is.
  selected_ = CurrentFolder().toStdString();
  // A folder on an optical disc is dropped and the dialog stays open.
  if (!selected_.empty() && platform::IsOnOpticalDisc(selected_)) {
    selected_.clear();
    ShowInformation(kOpticalFolderText, ApplicationTitle());
    return;
  }
  accept();
}

}  // namespace quadrel
