/*
 * Shows facts about one media file in a modal window of read-only boxes. Fill loads the media
 * libraries into the window's own engine and makes the file its only task. It opens the file in
 * the engine's probe, then reads the name, duration and container format from that probe and the
 * stream details from the task's first input probe. ShowFile fills the window, then runs it with
 * exec. Any failure returns early: name and duration stay cleared and the boxes keep what the last
 * fill put there. done clears the tasks and closes the probe's file, so the next fill starts from
 * an empty engine.
 */
#include "ui/WinFileInfo.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "batch/AddFiles.h"
#include "engine/FFmpegEngine.h"
#include "probe/AVProbe.h"
#include "ui/FileInfoText.h"

namespace quadrel {

// The engine is created with the window and owned by it, apart from any other engine in the
// program.
WinFileInfo::WinFileInfo(QWidget* parent) : QDialog(parent), engine_(std::make_unique<TFFmpegEngine>()) {
  setWindowTitle("File infomation");
  setModal(true);
  setFixedSize(420, 460);

  (new QLabel("File Name:", this))->setGeometry(16, 14, 90, 20);
  name_ = new QLabel(this);
  name_->setObjectName("lblSourceName");
  name_->setGeometry(110, 14, 270, 20);
  (new QLabel("Duration:", this))->setGeometry(16, 38, 90, 20);
  duration_ = new QLabel(this);
  duration_->setObjectName("lblFileLength");
  duration_->setGeometry(110, 38, 270, 20);

  auto* video = new QGroupBox("Video ", this);
  video->setGeometry(12, 66, 396, 176);
  // Rows inside a group box sit 30 pixels apart, starting at y 24.
  format_ = AddBox(video, "edtFormat", "Format:", 24);
  resolution_ = AddBox(video, "edtResloution", "Resloution:", 54);
  bitRate_ = AddBox(video, "edtBitRate", "Bit Rate:", 84);
  frameRate_ = AddBox(video, "edtFrameRate", "Frame Rate:", 114);
  totalFrame_ = AddBox(video, "edtTotalFrame", "Total Frame:", 144);

  auto* audio = new QGroupBox("Audio", this);
  audio->setGeometry(12, 250, 396, 150);
  audioFormat_ = AddBox(audio, "edtAudioForamt", "Format:", 24);
  audioBitRate_ = AddBox(audio, "edtAudioBitRate", "Bit Rate:", 54);
  sampleRate_ = AddBox(audio, "edtSampleRate", "Sample Rate:", 84);
  channel_ = AddBox(audio, "edtChannel", "Channel:", 114);

  auto* ok = new QPushButton("&Ok", this);
  ok->setObjectName("btn1");
  ok->setGeometry(320, 418, 88, 28);
  ok->setDefault(true);
  ok->setFocus();
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

WinFileInfo::~WinFileInfo() = default;

// Each row gets a caption at x 14 and a read-only box at x 120. The object name is what BoxText
// later looks up.
QLineEdit* WinFileInfo::AddBox(QWidget* parent, const char* name, const QString& label, int y) {
  (new QLabel(label, parent))->setGeometry(14, y, 100, 22);
  auto* box = new QLineEdit(parent);
  box->setObjectName(name);
  box->setReadOnly(true);
  box->setGeometry(120, y, 260, 22);
  return box;
}

void WinFileInfo::ClearBoxes(std::initializer_list<QLineEdit*> boxes) {
  for (QLineEdit* box : boxes) box->clear();
}

QString WinFileInfo::NameText() const { return name_->text(); }
QString WinFileInfo::DurationText() const { return duration_->text(); }

// findChild searches all descendants, so boxes inside the group boxes are found. An unknown name
// gives an empty string.
QString WinFileInfo::BoxText(const char* name) const {
  const auto* box = findChild<QLineEdit*>(name);
  return box ? box->text() : QString();
}

void WinFileInfo::ShowFile(const std::string& path) {
  Fill(path);
  exec();
}

void WinFileInfo::Fill(const std::string& path) {
  setFixedSize(420, 460);
  name_->clear();
  duration_->clear();
  // Name and duration are already cleared here, but the video and audio boxes keep their old text.
  if (path.empty()) return;
  if (!engine_->LoadLibraries(MediaLibraryFolder())) return;
  // Clearing first makes the new file the only task, so a leftover task from an earlier file is
  // not probed.
  engine_->ClearTasks();
  const int task = engine_->AddTask(path);
  TAVProbe& probe = engine_->Probe();
  // A negative task number means the file was not added. The engine's probe must also load the
  // file on its own, because the container facts come from it.
  if (task < 0 || !probe.LoadFile(path)) return;
  // Input 0 of the task supplies the stream details. The stream counts and the format still come
  // from the engine's probe.
  TAVProbe* input = engine_->InputProbe(task, 0);
  if (!input) return;

  name_->setText(QString::fromStdString(FileInfoName(path)));
  name_->setToolTip(QString::fromStdString(path));
  TFileStreamInfo file;
  probe.GetFileStreamInfo(file);
  duration_->setText(QString::fromStdString(FileInfoDuration(file.Duration)));
  format_->setText(QString::fromStdString(probe.InputFormatName()));

  TVideoStreamInfo v;
  // A sound-only file empties the video boxes rather than leaving another file's facts there.
  if (probe.VideoStreamCount() > 0 && probe.IsVideoStream(probe.FirstVideoStream()) && input->GetVideoStreamInfo(-1, v)) {
    resolution_->setText(QString("%1x%2").arg(v.Width).arg(v.Height));
    bitRate_->setText(QString::number(v.BitRate));
    frameRate_->setText(QString::number(v.FrameRateNum));
    totalFrame_->setText(QString::number(v.FrameRateDen));
  } else {
    ClearBoxes({resolution_, bitRate_, frameRate_, totalFrame_});
  }

  TAudioStreamInfo a;
  // With no audio, or unreadable audio, the four audio boxes are emptied and Fill ends. The
  // container format box above stays filled.
  if (probe.AudioStreamCount() <= 0 || !input->GetAudioStreamInfo(-1, a)) {
    ClearBoxes({audioFormat_, audioBitRate_, sampleRate_, channel_});
    return;
  }
  audioBitRate_->setText(QString::number(a.BitRate));
  sampleRate_->setText(QString::number(a.SampleRate));
  channel_->setText(QString::number(a.Channels));
  // The audio format word comes from the probe's file information text, not from the stream
  // details.
  audioFormat_->setText(QString::fromStdString(FileInfoAudioWord(probe.GetFileInfoText())));
}

void WinFileInfo::closeEvent(QCloseEvent* event) {
  // A close from the title bar clears the tasks here. done also closes the probe's file.
  engine_->ClearTasks();
  QDialog::closeEvent(event);
}

void WinFileInfo::done(int result) {
  // The tasks and the open file are released before the dialog ends. The next Fill loads
  // everything again.
  engine_->ClearTasks();
  engine_->Probe().CloseFile();
  QDialog::done(result);
}

}  // namespace quadrel
