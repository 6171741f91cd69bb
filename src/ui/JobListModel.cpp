/*
 * Adapts a JobList to Qt's table model. The constructor hooks the list's change callbacks and the
 * destructor clears them: a whole rebuild becomes a model reset plus rowsRebuilt, and a single row
 * change becomes dataChanged across every column of that row. Cells read their text, check state
 * and alignment straight from the list. Only the source column is checkable, and setData writes
 * the tick back through SetChecked. Tooltips on the progress column come from ProgressHint when it
 * yields a non-empty string, and otherwise from the cell text.
 */
#include "ui/JobListModel.h"

namespace quadrel {

JobListModel::JobListModel(JobList& jobs, QObject* parent) : QAbstractTableModel(parent), jobs_(jobs) {
  // A full reset is used rather than insert and remove signals, so views re-read both row and
  // column counts; the column count changes with HasColumns.
  jobs_.OnRowsChanged = [this] {
    beginResetModel();
    endResetModel();
    emit rowsRebuilt();
  };
  jobs_.OnRowChanged = [this](int row) {
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
  };
}

// Cleared so the list cannot call into a destroyed model through the captured this.
JobListModel::~JobListModel() {
  jobs_.OnRowsChanged = nullptr;
  jobs_.OnRowChanged = nullptr;
}

int JobListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : jobs_.Count(); }

int JobListModel::columnCount(const QModelIndex& parent) const {
  // An empty list shows as a plain list without columns.
  if (parent.isValid()) return 0;
  // When the list has no columns, a single column still carries each row's cell text.
  return jobs_.HasColumns() ? kJobColumnCount : 1;
}

QVariant JobListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= jobs_.Count()) return {};
  switch (role) {
    case Qt::ToolTipRole:
      if (index.column() == colProgress && ProgressHint)
        if (const std::string hint = ProgressHint(index.row()); !hint.empty()) return QString::fromStdString(hint);
      // Deliberate fallthrough: a progress cell without a hint, or with an empty one, and every
      // other column's tooltip show the cell text.
      [[fallthrough]];
    case Qt::DisplayRole: return QString::fromStdString(jobs_.CellText(index.row(), index.column()));
    case Qt::CheckStateRole:
      // Only the source cell reports a check state; other cells return an empty variant, so the
      // view draws no box there.
      if (index.column() == colSource) return jobs_.Checked(index.row()) ? Qt::Checked : Qt::Unchecked;
      return {};
    case Qt::TextAlignmentRole:
      // Source and destination paths are left-aligned; every other column is right-aligned.
      return index.column() == colSource || index.column() == colDestination
                 ? QVariant(Qt::AlignLeft | Qt::AlignVCenter)
                 : QVariant(Qt::AlignRight | Qt::AlignVCenter);
    default: return {};
  }
}

bool JobListModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || index.column() != colSource || role != Qt::CheckStateRole) return false;
  // Only Qt::Checked counts as ticked; a partially checked value is stored as unticked.
  jobs_.SetChecked(index.row(), value.toInt() == Qt::Checked);
  return true;
}

QVariant JobListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  // Headers exist only while the list has columns, and only for sections 0..kJobColumnCount-1.
  if (orientation != Qt::Horizontal || !jobs_.HasColumns() || section < 0 || section >= kJobColumnCount) return {};
  if (role == Qt::DisplayRole) return QString::fromUtf8(kJobColumns[static_cast<std::size_t>(section)].Caption);
  return {};
}

Qt::ItemFlags JobListModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  if (index.column() == colSource) f |= Qt::ItemIsUserCheckable;
  return f;
}

}  // namespace quadrel
