#pragma once
// The job list on screen: a QTreeView over JobListModel whose rows are drawn by
// JobRowDelegate (tinted odd rows, the check box, the "Progress" cell). The
// view's current row is the job list's selected row.
#include <QStyledItemDelegate>
#include <QTreeView>

#include "ui/JobListModel.h"

namespace quadrel {

class JobRowDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
  bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;
  // The check box of a row whose first cell is cell.
  static QRect CheckBoxRect(const QRect& cell);
};

// The light tint of odd rows for a skin (the built-in look uses skin 0's).
QColor OddRowColour(int skin);

class JobListView final : public QTreeView {
  Q_OBJECT
 public:
  JobListView(JobList& jobs, QWidget* parent);

  JobList& Jobs() { return model_.Jobs(); }
  JobListModel& Model() { return model_; }
  // Makes the job list's selected row the view's current row.
  void ShowSelection();

 signals:
  void rowDoubleClicked(int row);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;

 private:
  void Rebuilt();

  JobListModel model_;
  JobRowDelegate delegate_;
};

}  // namespace quadrel
