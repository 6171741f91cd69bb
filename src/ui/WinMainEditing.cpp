// The main window's preview pane, its editing dialogs and the progress window's
// snapshot: each editing command stops the preview first (one player may have a
// file open at a time) and works on the job list's selected row.
#include <QPlainTextEdit>

#include "batch/BatchController.h"
#include "batch/JobList.h"
#include "edit/SnapshotFiles.h"
#include "ui/JobListView.h"
#include "ui/PreviewPane.h"
#include "ui/WinCrop.h"
#include "ui/WinMain.h"
#include "ui/WinProgress.h"
#include "ui/WinTrim.h"

namespace quadrel {
namespace {

// A 24-bit copy of an image as shown on screen.
Bitmap24 CopyOf(const QImage& image) {
  const QImage bgr = image.convertToFormat(QImage::Format_BGR888);
  Bitmap24 copy(bgr.width(), bgr.height());
  for (int y = 0; y < bgr.height(); ++y) {
    std::copy_n(bgr.constScanLine(y), static_cast<std::size_t>(bgr.width()) * 3, copy.Row(y));
  }
  return copy;
}

}  // namespace

QWidget* WinMain::PreviewArea() const { return preview_; }

void WinMain::ConnectPreviewAndEditing() {
  preview_->Attach(jobs_.get(), [this] { AddCommand(); });
  preview_->OnLog = [this](const std::string& line) { log_->appendPlainText(QString::fromStdString(line)); };
  StopPreview = [this] { preview_->StopButton(); };
  OnPlayRow = [this](int) { preview_->PlayButton(); };
  OnTrim = [this] {
    if (!trim_) trim_ = new WinTrim(this);
    trim_->Execute(*jobs_);
    jobList_->viewport()->update();
  };
  OnCrop = [this] {
    WinCrop::Execute(this, *jobs_);
    jobList_->viewport()->update();
  };
}

void WinMain::PlayAfterAddIfAsked() {
  if (!preview_->PlayAfterAdd()) return;
  preview_->SetPlayAfterAdd(false);
  preview_->PlayButton();
}

void WinMain::SnapshotOfConversion() {
  const Bitmap24& full = batch_->PreviewBitmap();
  if (full.Empty()) return;  // nothing converted yet
  WriteSnapshotFiles(full, CopyOf(progress_->ShownPicture()), *settings_);
}

}  // namespace quadrel
