/*
 * Keeps one row per job in a two-column tree: the file name on the left, and on the right either a
 * small bar drawn by the delegate or the job's result text. RowOf finds or creates each row by
 * task index. Per-row state lives in item data roles: the task index sits on the file column, and
 * the running flag and percent sit on the state column. ShowProgress changes only rows still
 * marked running, and ShowResult clears that flag, so progress that arrives after a result never
 * overwrites it.
 */
#include "ui/WinProgressJobs.h"

#include <QApplication>
#include <algorithm>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <filesystem>

namespace quadrel {

namespace {

enum Column { colFile = 0, colState };
constexpr int kTaskRole = Qt::UserRole;         // the job's task index, -1 for a job that did not run
constexpr int kPercentRole = Qt::UserRole + 1;  // 0..100 running, -1 running without a known length
constexpr int kRunningRole = Qt::UserRole + 2;  // true until the job's result is in

// Text colours of the state column for failed and warned results; every other outcome keeps the
// default colour.
const QColor kFailedColor(170, 20, 20);
const QColor kWarningColor(150, 90, 0);

// A running job's progress as a small bar with its percentage; other rows as text.
class JobStateDelegate final : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

 protected:
  // File names lose their middle, results their end (the outcome stays readable).
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    option->textElideMode = index.column() == colState ? Qt::ElideRight : Qt::ElideMiddle;
  }

 public:
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // Only a running row's state cell gets a bar. File cells and ended rows paint as ordinary
    // elided text.
    if (index.column() != colState || !index.data(kRunningRole).toBool()) {
      QStyledItemDelegate::paint(painter, option, index);
      return;
    }
    const int percent = index.data(kPercentRole).toInt();
    QStyleOptionProgressBar bar;
    bar.rect = option.rect.adjusted(2, 2, -2, -2);
    bar.state = option.state | QStyle::State_Horizontal;
    bar.minimum = 0;
    // With minimum and maximum both 0, Qt styles draw a busy bar. For example, percent -1 gives
    // maximum 0, progress 0 and no text, while percent 42 gives 0..100 with "42%".
    bar.maximum = percent >= 0 ? 100 : 0;  // busy while the length is unknown
    bar.progress = std::max(percent, 0);
    bar.textVisible = percent >= 0;
    bar.text = percent >= 0 ? QString("%1%").arg(percent) : QString();
    bar.textAlignment = Qt::AlignCenter;
    const QWidget* widget = option.widget;
    // Falls back to the application style when the option carries no widget.
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ProgressBar, &bar, painter, widget);
  }
};

// Keeps only the last path component, so "/a/b/clip.mp4" gives "clip.mp4".
QString FileNameOf(const std::string& path) {
  return QString::fromStdString(std::filesystem::path(path).filename().string());
}

}  // namespace

QString JobResultText(const BatchJobResult& result) {
  return QString::fromStdString(VerdictText(result.Verdict));
}

WinProgressJobs::WinProgressJobs(QWidget* parent) : QTreeWidget(parent) {
  setColumnCount(2);
  setHeaderLabels({"Job", "Progress"});
  setRootIsDecorated(false);
  setUniformRowHeights(true);
  setSelectionMode(QAbstractItemView::NoSelection);
  setFocusPolicy(Qt::NoFocus);
  // The delegate is parented to the list, so it lives exactly as long as the list.
  setItemDelegate(new JobStateDelegate(this));
  header()->setStretchLastSection(true);
  header()->setSectionsMovable(false);
  header()->resizeSection(colFile, 150);
}

void WinProgressJobs::Reset() { clear(); }

QTreeWidgetItem* WinProgressJobs::RowOf(int taskIndex, const std::string& source) {
  // A started task's existing row is reused. A task index of -1 skips the search, so each job that
  // did not start gets a row of its own even when the source repeats.
  if (taskIndex >= 0)
    for (int i = 0; i < topLevelItemCount(); ++i)
      if (topLevelItem(i)->data(colFile, kTaskRole).toInt() == taskIndex) return topLevelItem(i);
  // In task order, below the jobs that could not run.
  int at = topLevelItemCount();
  // A new row goes before the first row with a larger task index. For example, with rows for tasks
  // 0, 2 and 5, task 3 is inserted at position 2. Rows holding -1 never match, so those stay where
  // they are.
  if (taskIndex >= 0)
    for (int i = 0; i < topLevelItemCount(); ++i)
      if (topLevelItem(i)->data(colFile, kTaskRole).toInt() > taskIndex) {
        at = i;
        break;
      }
  auto* item = new QTreeWidgetItem();
  insertTopLevelItem(at, item);
  item->setText(colFile, FileNameOf(source));
  item->setToolTip(colFile, QString::fromStdString(source));
  item->setData(colFile, kTaskRole, taskIndex);
  // A row for a job that did not start is created as ended, so ShowProgress leaves it alone.
  item->setData(colState, kRunningRole, taskIndex >= 0);
  // Starts at -1, so a new running row shows the busy bar until its first percentage arrives.
  item->setData(colState, kPercentRole, -1);
  scrollToItem(item);
  return item;
}

void WinProgressJobs::ShowProgress(const BatchProgress& p) {
  QTreeWidgetItem* item = RowOf(p.TaskIndex, p.Caption);
  // RowOf has already added a row if none existed, so even a first event always finds one.
  if (!item->data(colState, kRunningRole).toBool()) return;  // a late event of an ended job
  item->setData(colState, kPercentRole, p.Percent);
  item->setText(colState, p.Percent >= 0 ? QString("%1%").arg(p.Percent) : QString());
}

void WinProgressJobs::ShowResult(const BatchJobResult& result) {
  // A job that did not start is looked up as -1, which always adds a new row instead of taking
  // over a running row with the same task index.
  QTreeWidgetItem* item = RowOf(result.Started ? result.TaskIndex : -1, result.SourceFile);
  const QString text = JobResultText(result);
  item->setData(colState, kRunningRole, false);
  item->setText(colState, text);
  item->setToolTip(colState, text);
  const JobOutcome outcome = result.Verdict.Outcome;
  if (outcome == JobOutcome::Failed) item->setForeground(colState, kFailedColor);
  if (outcome == JobOutcome::DoneWithWarnings) item->setForeground(colState, kWarningColor);
}

QString WinProgressJobs::FileText(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  // topLevelItem gives null for a row out of range, which yields an empty text.
  return item ? item->text(colFile) : QString();
}

QString WinProgressJobs::StateText(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item ? item->text(colState) : QString();
}

bool WinProgressJobs::Running(int row) const {
  const QTreeWidgetItem* item = topLevelItem(row);
  return item && item->data(colState, kRunningRole).toBool();
}

}  // namespace quadrel
