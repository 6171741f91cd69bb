#pragma once
// The drop-down list of a format picker: category rows with an expand glyph,
// an icon and bold text; entry rows in navy; the row under the pointer
// highlighted. It shows a TFormatPicker and forwards presses to it.
#include <QAbstractListModel>
#include <QListView>
#include <QStyledItemDelegate>

#include "catalogue/FormatPicker.h"

namespace quadrel {

class FormatPickerModel final : public QAbstractListModel {
  Q_OBJECT
 public:
  explicit FormatPickerModel(TFormatPicker& picker, QObject* parent = nullptr);
  int rowCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  TFormatPicker& Picker() { return picker_; }
  // Call after the picker's rows changed.
  void Refresh();

 private:
  TFormatPicker& picker_;
};

class FormatPickerDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

class FormatPickerList final : public QListView {
  Q_OBJECT
 public:
  FormatPickerList(TFormatPicker& picker, QWidget* parent);

  TFormatPicker& Picker() { return model_.Picker(); }
  // Re-reads "FormatName", selects its row and highlights it.
  void Reselect();
  // Rebuilds the rows from the picker.
  void Refresh();
  QRect SelectedRowRect() const;
  // Highlights a row (none when out of range).
  void Highlight(int row);

 signals:
  void entryChosen();  // an entry row was pressed; the picker holds the new format

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Handle(TFormatPicker::PressResult result);

  FormatPickerModel model_;
  FormatPickerDelegate delegate_;
};

}  // namespace quadrel
