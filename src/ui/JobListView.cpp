/*
 * Draws and drives the job list. JobRowDelegate paints every cell itself (row tint per skin,
 * selection fill and frame, check box, progress bar) and toggles the check box on a left-button
 * release inside it. JobListView owns the JobListModel and keeps the view's current row and the
 * list's selected row in step in both directions. Current-row changes made in the view are sent to
 * JobList::Select. ShowSelection pushes the list's selection back into the view with the selection
 * model's signals blocked, so that change does not echo back. Rebuilt runs after each model reset
 * to show or hide the header and to reapply the column widths.
 */
#include "ui/JobListView.h"

#include <QHeaderView>
#include <algorithm>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "ui/Skins.h"

namespace quadrel {
namespace {

// Selected rows: the lighter fill and frame apply when the view lacks focus.
const QColor kSelectedFocus(185, 204, 236);
const QColor kSelectedNoFocus(229, 236, 248);
const QColor kFrameFocus(122, 160, 218);
const QColor kFrameNoFocus(152, 181, 226);
const QColor kProgressBar(160, 196, 240);

// Draws in the row's leftmost 16 pixels with a 2-pixel pen for the box and tick, then restores a
// 1-pixel pen.
void DrawCheckBox(QPainter& p, const QRect& row, bool checked) {
  QPen pen(Qt::black, 2);
  p.setPen(pen);
  p.setBrush(Qt::NoBrush);
  p.drawRect(QRect(QPoint(row.left() + 2, row.top() + 2), QPoint(row.left() + 14, row.bottom() - 2)));
  if (checked) {
    const QPoint tick[] = {{row.left() + 4, row.top() + 6}, {row.left() + 6, row.top() + 11},
                           {row.left() + 11, row.top() + 5}};
    p.drawPolyline(tick, 3);
  }
  p.setPen(QPen(Qt::black, 1));
}

}  // namespace

QColor OddRowColour(int skin) {
  static const QColor tints[] = {{226, 230, 246}, {236, 236, 236}, {248, 242, 224}, {246, 230, 241},
                                 {247, 225, 225}, {226, 247, 225}, {225, 240, 247}};
  // Any skin outside 0..6 falls back to the first tint; for example, skin 9 uses tints[0].
  return tints[skin >= 0 && skin < 7 ? skin : 0];
}

QRect JobRowDelegate::CheckBoxRect(const QRect& cell) {
  // The box spans x from left+2 to left+14 and y from top+2 to bottom-2; editorEvent widens it by
  // 2 pixels on each side as the click area.
  return QRect(QPoint(cell.left() + 2, cell.top() + 2), QPoint(cell.left() + 14, cell.bottom() - 2));
}

void JobRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const QRect r = option.rect;
  const bool selected = option.state & QStyle::State_Selected;
  const bool focus = option.widget && option.widget->hasFocus();
  p->save();
  // Even rows are white and odd rows take the skin tint; selection overrides both.
  QColor fill = index.row() % 2 == 0 ? QColor(Qt::white) : OddRowColour(CurrentSkin());
  if (selected) fill = focus ? kSelectedFocus : kSelectedNoFocus;
  p->fillRect(r, fill);

  QRect textRect = r.adjusted(2, 0, -2, 0);
  if (index.column() == colSource) {
    DrawCheckBox(*p, r, index.data(Qt::CheckStateRole).toInt() == Qt::Checked);
    // Text starts past the 16-pixel box plus a 3-pixel gap.
    textRect.setLeft(r.left() + 16 + 3);
  }
  const QString text = index.data(Qt::DisplayRole).toString();
  if (index.column() == colProgress && text.endsWith('%')) {
    // a bar under the percentage
    const int percent = std::clamp(text.chopped(1).toInt(), 0, 100);
    const QRect bar = r.adjusted(2, 3, -2, -3);
    p->fillRect(QRect(bar.topLeft(), QSize(bar.width() * percent / 100, bar.height())), kProgressBar);
  }
  p->setPen(Qt::black);
  // The model supplies the horizontal alignment; vertical centring is added here in every case.
  const auto align = Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt());
  p->drawText(textRect, align | Qt::AlignVCenter | Qt::TextSingleLine,
              option.fontMetrics.elidedText(text, Qt::ElideRight, textRect.width()));

  // Top and bottom lines go on every cell, but side lines only on the first and last columns, so
  // the selected row reads as one framed box.
  if (selected) {
    p->setPen(focus ? kFrameFocus : kFrameNoFocus);
    p->drawLine(r.topLeft(), r.topRight());
    p->drawLine(r.bottomLeft(), r.bottomRight());
    if (index.column() == 0) p->drawLine(r.topLeft(), r.bottomLeft());
    if (index.column() == index.model()->columnCount() - 1) p->drawLine(r.topRight(), r.bottomRight());
  }
  p->restore();
}

bool JobRowDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) {
  // Anything other than a left release on the source column returns false, so the view handles it
  // normally (for example, as a selection click).
  if (index.column() != colSource || event->type() != QEvent::MouseButtonRelease) return false;
  const auto* mouse = static_cast<QMouseEvent*>(event);
  if (mouse->button() != Qt::LeftButton) return false;
  const QRect box = CheckBoxRect(option.rect).adjusted(-2, -2, 2, 2);
  if (!box.contains(mouse->position().toPoint())) return false;
  const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
  // Toggles through setData, which stores the new state in the JobList.
  return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

JobListView::JobListView(JobList& jobs, QWidget* parent) : QTreeView(parent), model_(jobs), delegate_(this) {
  setModel(&model_);
  setItemDelegate(&delegate_);
  setRootIsDecorated(false);
  setSortingEnabled(false);
  setUniformRowHeights(true);
  setAllColumnsShowFocus(true);
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setContextMenuPolicy(Qt::CustomContextMenu);
  header()->setStretchLastSection(false);
  header()->setSectionsMovable(false);
  connect(&model_, &JobListModel::rowsRebuilt, this, &JobListView::Rebuilt);
  connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex& current) { Jobs().Select(current.isValid() ? current.row() : -1); });
  // Applies the header and selection state once for the list's initial contents.
  Rebuilt();
}

void JobListView::Rebuilt() {
  const bool columns = Jobs().HasColumns();
  setHeaderHidden(!columns);
  if (columns) {
    for (int c = 0; c < kJobColumnCount; ++c) setColumnWidth(c, kJobColumns[static_cast<std::size_t>(c)].Width);
  }
  ShowSelection();
}

void JobListView::ShowSelection() {
  const int row = Jobs().Selected();
  // Without the blocker, setCurrentIndex would fire currentRowChanged and call Jobs().Select
  // again.
  const QSignalBlocker quiet(selectionModel());
  if (row < 0) {
    selectionModel()->clearSelection();
    selectionModel()->setCurrentIndex({}, QItemSelectionModel::Clear);
  } else {
    const QModelIndex index = model_.index(row, 0);
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
  }
  // Blocked signals also keep the view from hearing of the change, so the viewport is repainted by
  // hand.
  viewport()->update();
}

void JobListView::keyPressEvent(QKeyEvent* event) {
  // Space toggles the current row's tick directly on the list; all other keys go to the tree view.
  if (event->key() == Qt::Key_Space && currentIndex().isValid()) {
    const int row = currentIndex().row();
    Jobs().SetChecked(row, !Jobs().Checked(row));
    return;
  }
  QTreeView::keyPressEvent(event);
}

void JobListView::mouseDoubleClickEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  // The base handler is not called, so a double-click only emits this signal, and only over a row
  // while the list has a selection.
  if (index.isValid() && Jobs().Selected() >= 0) emit rowDoubleClicked(index.row());
}

}  // namespace quadrel
