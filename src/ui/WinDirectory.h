#pragma once
// The folder picker: a tree of the file system's folders from which the user
// chooses one. SelectedFolder() is the choice, empty after Cancel.
#include <QDialog>
#include <string>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace quadrel {

inline constexpr const char* kOpticalFolderText =
    "Output folder cannot be located in CD-ROM.Please select another folder.";

class WinDirectory final : public QDialog {
  Q_OBJECT
 public:
  explicit WinDirectory(QWidget* parent = nullptr);

  const std::string& SelectedFolder() const { return selected_; }
  // Selects a folder in the tree (opened on the way).
  void SelectFolder(const QString& path);
  QString CurrentFolder() const;
  QPushButton* OkButton() const { return ok_; }
  QPushButton* CancelButton() const { return cancel_; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Confirm();

  std::string selected_;
  QFileSystemModel* folders_ = nullptr;
  QTreeView* tree_ = nullptr;
  QPushButton* ok_ = nullptr;
  QPushButton* cancel_ = nullptr;
};

}  // namespace quadrel
