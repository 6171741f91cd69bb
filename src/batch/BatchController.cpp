#include "batch/BatchController.h"

#include <algorithm>

#include "app/FolderRules.h"
#include "app/Messages.h"
#include "batch/DestinationName.h"
#include "batch/FormatSections.h"
#include "batch/OptionBuilder.h"
#include "engine/FFmpegException.h"
#include "engine/support/MainThread.h"
#include "probe/AVProbe.h"

namespace quadrel {

namespace {

using Clock = std::chrono::steady_clock;

int64_t MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

}  // namespace

BatchController::BatchController(TFFmpegEngine& engine, JobList& jobs, SettingsStore& settings,
                                 std::string formatFile)
    : engine_(engine),
      jobs_(jobs),
      settings_(settings),
      formatFile_(std::move(formatFile)),
      after_(PlatformAfterBatchActions()),
      self_(std::make_shared<BatchController*>(this)) {
  std::weak_ptr<BatchController*> self = self_;
  engine_.OnProgress = [self](TCustomFFmpegEngine&, PProgressInfo info) {
    if (auto me = self.lock(); me && info) (*me)->HandleProgress(*info);
  };
  engine_.OnTerminate = [self](TCustomFFmpegEngine&, const TTerminateInfo& info) {
    if (auto me = self.lock()) (*me)->QueueTermination(info);
  };
}

BatchController::~BatchController() {
  if (running_) {
    Cancel();
    WaitUntilEnded();
  }
  engine_.OnProgress = nullptr;
  engine_.OnTerminate = nullptr;
  engine_.OnPreviewBitmap = nullptr;
  engine_.OnCustomHook = nullptr;
  self_.reset();
}

void BatchController::SetHookHandler(JobHookHandler handler) {
  hook_ = std::move(handler);
  if (!hook_) {
    engine_.OnCustomHook = nullptr;
    return;
  }
  std::weak_ptr<BatchController*> self = self_;
  // Runs on the worker thread. The table and the records are not changed while a
  // batch runs (the progress window is modal), so reading them here is safe.
  engine_.OnCustomHook = [self](TCustomFFmpegEngine&, PHookInfo info) {
    auto me = self.lock();
    if (!me || !info) return;
    BatchController& c = **me;
    if (info->TaskIndex < 0 || info->TaskIndex >= static_cast<int>(c.taskRows_.size())) return;
    const int row = c.taskRows_[info->TaskIndex];
    if (row < 0 || row >= c.jobs_.Count() || !c.hook_) return;
    c.hook_(c.jobs_.Record(row), *info);
  };
}

void BatchController::SetPreviewEnabled(bool enabled) {
  previewEnabled_ = enabled;
  engine_.SetPreviewBitmap(enabled);
  if (!enabled) {
    engine_.OnPreviewBitmap = nullptr;
    return;
  }
  std::weak_ptr<BatchController*> self = self_;
  engine_.OnPreviewBitmap = [self](TCustomFFmpegEngine&, const TPreviewInfo& info) {
    if (auto me = self.lock()) (*me)->HandlePreview(info);
  };
}

void BatchController::ApplyPriority() {
  switch (settings_.Priority()) {
    case 0: engine_.SetThreadPriority(TThreadPriority::tpIdle); break;
    case 1: engine_.SetThreadPriority(TThreadPriority::tpNormal); break;
    case 2: engine_.SetThreadPriority(TThreadPriority::tpLower); break;
    case 3: engine_.SetThreadPriority(TThreadPriority::tpLowest); break;
    default: break;  // unchanged
  }
}

int BatchController::CurrentFormatCode() const {
  return overrides_.FormatCode >= 0 ? overrides_.FormatCode : settings_.FormatCode();
}

std::string BatchController::OutputFolder() {
  if (overrides_.OutputFolder) return overrides_.OutputFolder();
  return UsableFolder(settings_, settings_key::kOutPutDir);
}

PlanFormat BatchController::CurrentPlanFormat() {
  PlanFormat format;
  format.Code = CurrentFormatCode();
  format.FileExt = ReadFileExt(formatFile_, format.Code);
  format.Sections = CurrentFormatSections(settings_.Ini(), formatFile_, format.Code);
  format.ZoomMode = overrides_.ZoomMode.empty() ? ReadZoomMode(settings_.Ini(), format.Code) : overrides_.ZoomMode;
  format.OutputFolder = OutputFolder();
  return format;
}

std::vector<PlanSource> BatchController::CheckedSources() {
  std::vector<PlanSource> sources;
  for (int row = 0; row < jobs_.Count(); ++row) {
    if (!jobs_.Checked(row)) continue;
    PlanSource& source = sources.emplace_back();
    source.Row = row;
    source.Job = jobs_.Record(row);
    source.Job.SourceFile = jobs_.Caption(row);
    source.Facts = jobs_.Facts(row);
    if (source.Facts.Known) continue;
    // A row added without its facts: read them now and keep them.
    TAVProbe& probe = engine_.Probe();
    if (probe.LoadFile(source.Job.SourceFile)) {
      source.Facts = ReadSourceFacts(probe);
      jobs_.SetFacts(row, source.Facts);
    } else {
      source.Problem = probe.LastErrorText();
    }
    probe.CloseFile();
  }
  return sources;
}

BatchPlan BatchController::MakePlan() {
  return PlanBatch(CheckedSources(), CurrentPlanFormat(), [] { return AskQuestion(kAskDefaultSizeText, "Warning"); });
}

void BatchController::ClearRun() {
  plan_ = {};
  taskRows_.clear();
  results_.clear();
  resultOfTask_.clear();
  taskStart_.clear();
}

bool BatchController::Start() {
  if (running_) return false;
  ApplyPriority();
  if (jobs_.CheckedCount() == 0) {
    ShowWarning(kNoCheckedFileText);
    return false;
  }
  ClearRun();
  if (OnBeforeStart) OnBeforeStart();
  engine_.ClearTasks();
  plan_ = MakePlan();
  lastOutputFolder_ = plan_.OutputFolder;
  for (const PlannedJob& job : plan_.Jobs) {
    jobs_.Record(job.Row).ZoomMode = job.ZoomMode;
    // The format's stored options are wrong: the batch ends at this job.
    if (job.OptionError) throw FFmpegException(job.Problems.front());
    AddPlannedTask(job);
  }
  taskStart_.assign(taskRows_.size(), Clock::time_point{});
  return !taskRows_.empty();
}

void BatchController::AddPlannedTask(const PlannedJob& job) {
  BatchJobResult result;
  result.Row = job.Row;
  result.SourceFile = job.SourceFile;
  result.DestFile = job.DestFile;
  const int task = job.Runs() ? engine_.AddTask(job.Input.FileName, job.Input) : -1;
  if (task < 0) {
    result.Failed = true;
    result.Message = job.Runs() ? engine_.LastErrorText() : job.Problems.front();
    results_.push_back(std::move(result));
    return;
  }
  if (!engine_.SetOutputFile(task, job.DestFile, job.Output)) {
    // The task then ends with "At least one output file must be specified";
    // keep the reason the output could not be opened.
    result.Message = engine_.LastErrorText();
  }
  result.TaskIndex = task;
  result.Started = true;
  if (static_cast<int>(taskRows_.size()) <= task) taskRows_.resize(task + 1, -1);
  taskRows_[task] = job.Row;
  if (static_cast<int>(resultOfTask_.size()) <= task) resultOfTask_.resize(task + 1, -1);
  resultOfTask_[task] = static_cast<int>(results_.size());
  results_.push_back(std::move(result));
}

void BatchController::Begin(BatchProgressView& view, int tasksAtOnce) {
  view_ = &view;
  running_ = true;
  paused_ = false;
  lastJobFinished_ = false;
  cancelled_ = false;
  view.BatchStarted(TaskCount());
  const int atOnce = std::max(tasksAtOnce, 1);
  const auto now = Clock::now();
  for (int k = 0; k < std::min(atOnce, TaskCount()); ++k) taskStart_[k] = now;
  nextStart_ = std::min(atOnce, TaskCount());
  engine_.StartTask(atOnce);
}

void BatchController::Pause() {
  if (!running_ || paused_) return;
  engine_.Pause();
  paused_ = true;
}

void BatchController::Resume() {
  if (!running_ || !paused_) return;
  engine_.Resume();
  paused_ = false;
}

void BatchController::Cancel() {
  if (!running_ || stopping_) return;
  stopping_ = true;
  cancelled_ = true;
  engine_.Stop(true);
  stopping_ = false;
  paused_ = false;
  // The final termination event may have arrived during the stop; its handling
  // (which empties the task list) waits until the stop has returned.
  DrainTerminations();
}

void BatchController::WaitUntilEnded(const std::function<bool()>& cancelRequested) {
  while (running_) {
    MainThread().WaitAndProcessMessages(std::chrono::milliseconds(50));
    DrainTerminations();
    if (running_ && cancelRequested && cancelRequested()) Cancel();
  }
}

BatchJobResult* BatchController::ResultOfTask(int taskIndex) {
  if (taskIndex < 0 || taskIndex >= static_cast<int>(resultOfTask_.size())) return nullptr;
  const int i = resultOfTask_[taskIndex];
  return i < 0 ? nullptr : &results_[i];
}

void BatchController::HandleProgress(const TProgressInfo& info) {
  if (info.TaskIndex < 0 || info.TaskIndex >= TaskCount()) return;
  const int row = taskRows_[info.TaskIndex];
  BatchProgress p;
  p.TaskIndex = info.TaskIndex;
  p.TaskCount = TaskCount();
  p.Row = row;
  p.Caption = row >= 0 && row < jobs_.Count() ? jobs_.Caption(row) : std::string();
  p.Percent = ProgressPercent(info.CurrentDuration, info.TotalDuration);
  p.CurrentDuration = info.CurrentDuration;
  p.TotalDuration = info.TotalDuration;
  p.CurrentSize = info.CurrentSize;
  if (taskStart_[info.TaskIndex] == Clock::time_point{}) taskStart_[info.TaskIndex] = Clock::now();
  p.ElapsedMs = MillisecondsSince(taskStart_[info.TaskIndex]);
  p.CurrentTimeText = std::to_string(info.CurrentDuration / 1000000) + " Second";
  if (info.TotalDuration > 0) p.LengthText = std::to_string(info.TotalDuration / 1000000) + " Second";
  p.FileSizeText = std::to_string(info.CurrentSize / 1000) + " kb";
  p.ProgressText = ProgressCounterText(info.TaskIndex, TaskCount());
  p.FileText = ShortFileText(p.Caption);
  // Without a known length the cell keeps what it showed; the view shows a busy bar.
  if (p.Percent >= 0 && row >= 0 && row < jobs_.Count()) jobs_.SetProgress(row, std::to_string(p.Percent) + "%");
  if (view_) view_->ShowProgress(p);
}

void BatchController::HandlePreview(const TPreviewInfo& info) {
  if (!info.Bitmap || info.Bitmap->Width() <= 0 || info.Bitmap->Height() <= 0) return;
  std::lock_guard<std::mutex> canvas(info.Bitmap->CanvasLock());
  preview_ = *info.Bitmap;
}

void BatchController::QueueTermination(const TTerminateInfo& info) {
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    pending_.push_back(info);
  }
  // Hand the work to the main thread; the record travels as a copy.
  std::weak_ptr<BatchController*> self = self_;
  RunInMainThread([self] {
    if (auto me = self.lock()) (*me)->DrainTerminations();
  });
}

void BatchController::DrainTerminations() {
  if (stopping_ || draining_) return;
  draining_ = true;
  for (;;) {
    TTerminateInfo info;
    {
      std::lock_guard<std::mutex> guard(pendingLock_);
      if (pending_.empty()) break;
      info = pending_.front();
      pending_.erase(pending_.begin());
    }
    HandleTermination(info);
  }
  draining_ = false;
}

void BatchController::HandleTermination(const TTerminateInfo& info) {
  if (info.TaskIndex < 0) {
    HandleFinalTermination();
    return;
  }
  if (nextStart_ < TaskCount() && !cancelled_) taskStart_[nextStart_++] = Clock::now();
  BatchJobResult* result = ResultOfTask(info.TaskIndex);
  if (!result) return;
  result->Finished = info.Finished;
  result->Failed = info.Exception || (!info.Finished && !cancelled_);
  // A task whose output could not be opened keeps that reason rather than the
  // run's "At least one output file must be specified".
  if (info.Exception && result->Message.empty()) result->Message = info.ExceptionMsg;
  else if (!info.Finished && result->Message.empty()) result->Message = cancelled_ ? "Cancelled" : "Not finished";
  if (taskStart_[info.TaskIndex] != Clock::time_point{})
    result->ElapsedMs = MillisecondsSince(taskStart_[info.TaskIndex]);
  if (info.Finished) {
    if (result->Row >= 0 && result->Row < jobs_.Count()) jobs_.SetProgress(result->Row, "100%");
    if (info.TaskIndex + 1 == TaskCount()) lastJobFinished_ = true;
  }
  if (view_) view_->JobEnded(*result);
}

void BatchController::HandleFinalTermination() {
  // The after-batch actions follow a last job that converted to its end.
  if (lastJobFinished_ && !cancelled_ && view_) {
    const bool open = view_->OpenFolderAfter();
    const bool shut = view_->ShutDownAfter();
    if (open && after_.OpenFolder) after_.OpenFolder(lastOutputFolder_);
    if (shut && after_.ShutDown) after_.ShutDown();
  }
  engine_.ClearTasks();
  running_ = false;
  paused_ = false;
  BatchProgressView* view = view_;
  view_ = nullptr;
  if (view) view->BatchEnded();
  if (OnBatchIdle) OnBatchIdle();
}

}  // namespace quadrel
