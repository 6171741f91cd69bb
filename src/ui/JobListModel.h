#pragma once
// The job list as a table for the view: five columns (none while the list is
// empty), a check box on each row's first cell, and the cell texts of JobList.
#include <QAbstractTableModel>
#include <functional>
#include <string>

#include "batch/JobList.h"

namespace quadrel {

class JobListModel final : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit JobListModel(JobList& jobs, QObject* parent = nullptr);
  ~JobListModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  JobList& Jobs() { return jobs_; }
  // The hint of a row's "Progress" cell (the job's result in words, with its
  // warnings or reason); while unset or empty, the cell's text.
  std::function<std::string(int row)> ProgressHint;

 signals:
  // The rows were rebuilt (added, removed, cleared).
  void rowsRebuilt();

 private:
  JobList& jobs_;
};

}  // namespace quadrel
