#pragma once
// The owner-drawn layer list of the effects dialog (entries 24 pixels high, an
// icon for text or image, the focused entry in light blue with a blue frame) and
// its in-place editor for a text entry's text.
#include <QListWidget>

class QLineEdit;

namespace quadrel {

class LayerListBox final : public QListWidget {
  Q_OBJECT
 public:
  explicit LayerListBox(QWidget* parent = nullptr);

  // Appends an entry; image entries get the picture icon.
  void AppendEntry(const QString& text, bool image);
  bool IsImageEntry(int row) const;

  // Places the editor over the entry with its text and focuses it.
  void EditEntry(int row);
  void HideEditor();
  QLineEdit* Editor() const { return editor_; }
  int EditedRow() const { return editedRow_; }

 signals:
  // The editor's text changed (row: the entry being edited).
  void EntryTextEdited(int row, const QString& text);

 private:
  QLineEdit* editor_ = nullptr;
  int editedRow_ = -1;
};

}  // namespace quadrel
