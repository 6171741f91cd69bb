/*
 * Turns the checked rows of the job list into engine tasks and follows them until the batch ends.
 * Start plans the batch from the checked sources and the current format, and AddPlannedTask fills
 * tables indexed by engine task index. Begin then starts the engine with a number of slots. Engine
 * callbacks capture only a weak pointer to self_, so events that arrive after destruction do
 * nothing. A termination's output is checked on the delivery thread, queued under pendingLock_ and
 * drained on the main thread. The final event is held back until every task's end has been
 * handled; it then runs the after-batch actions and clears running_.
 */
#include "batch/BatchController.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "app/FolderRules.h"
#include "app/Messages.h"
#include "batch/BatchForecastJob.h"
#include "batch/DestinationName.h"
#include "batch/FormatSections.h"
#include "batch/JobListKeeper.h"
#include "batch/JobProblems.h"
#include "batch/OptionBuilder.h"
#include "engine/FFmpegException.h"
#include "engine/support/MainThread.h"
#include "probe/AVProbe.h"

namespace quadrel {

namespace {

using Clock = std::chrono::steady_clock;

// Whole milliseconds on the steady clock; the fraction is truncated.
int64_t MillisecondsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// What the output of a job must be, from its options and its source.
OutputExpectation ExpectationOf(const SourceFacts& facts, const TlvFilesRecord& job, const TOutputOptions& output,
                                int code) {
  // NeedsVideo requires a video format whose option does not disable video; NeedsSound requires
  // audio in the source that the option keeps.
  OutputExpectation e;
  e.File = output.FileName;
  e.SourceHasSound = facts.HasAudio;
  e.NeedsVideo = NeedsOfFormat(code).Video && !output.DisableVideo;
  e.NeedsSound = facts.HasAudio && !output.DisableAudio;
  int w = 0, h = 0;
  // "640x360" gives Width 640 and Height 360. An empty text, "0x0" or anything that does not give
  // two positive numbers leaves the default size.
  if (std::sscanf(output.FrameSize.c_str(), "%dx%d", &w, &h) == 2 && w > 0 && h > 0) e.Width = w, e.Height = h;
  e.DurationUs = ExpectedOutputDuration(facts.DurationUs, job.TrimStart, job.TrimDuration);
  return e;
}

// Puts "; " between items and never before the first: {"a","b"} gives "a; b", and an empty list
// gives "".
std::string Joined(const std::vector<std::string>& texts) {
  std::string all;
  for (const std::string& t : texts) all += (all.empty() ? "" : "; ") + t;
  return all;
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
  // The callbacks capture only this weak pointer. Once the destructor resets self_, lock fails and
  // late engine events are dropped.
  std::weak_ptr<BatchController*> self = self_;
  engine_.OnProgress = [self](TCustomFFmpegEngine&, PProgressInfo info) {
    // A progress event without info is ignored.
    if (auto me = self.lock(); me && info) (*me)->HandleProgress(*info);
  };
  engine_.OnTerminate = [self](TCustomFFmpegEngine&, const TTerminateInfo& info) {
    if (auto me = self.lock()) (*me)->QueueTermination(info);
  };
}

// A running batch is cancelled and waited out before the callbacks are removed, so its final
// termination is still handled while this object is whole.
BatchController::~BatchController() {
  if (running_) {
    Cancel();
    WaitUntilEnded();
  }
  engine_.OnProgress = nullptr;
  engine_.OnTerminate = nullptr;
  engine_.OnPreviewBitmap = nullptr;
  engine_.OnCustomHook = nullptr;
  // Any drain call still waiting in the main-thread queue now finds no controller and does
  // nothing.
  self_.reset();
}

void BatchController::SetHookHandler(JobHookHandler handler) {
  hook_ = std::move(handler);
  // A null handler removes the engine hook altogether rather than installing a lambda that does
  // nothing.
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
    // Task index to row goes through taskRows_. An index outside the table, a gap filled with -1,
    // or a row no longer in the list gets no hook call.
    if (info->TaskIndex < 0 || info->TaskIndex >= static_cast<int>(c.taskRows_.size())) return;
    const int row = c.taskRows_[info->TaskIndex];
    if (row < 0 || row >= c.jobs_.Count() || !c.hook_) return;
    c.hook_(c.jobs_.Record(row), *info);
  };
}

void BatchController::SetPreviewEnabled(bool enabled) {
  previewEnabled_ = enabled;
  // The engine is told whether to make bitmaps at all; the callback that copies them is installed
  // only when enabled.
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
  // Setting 0 is idle, 1 normal, 2 lower and 3 lowest; any other value leaves the engine's
  // priority as it was.
  switch (settings_.Priority()) {
    case 0: engine_.SetThreadPriority(TThreadPriority::tpIdle); break;
    case 1: engine_.SetThreadPriority(TThreadPriority::tpNormal); break;
    case 2: engine_.SetThreadPriority(TThreadPriority::tpLower); break;
    case 3: engine_.SetThreadPriority(TThreadPriority::tpLowest); break;
    default: break;  // unchanged
  }
}

int BatchController::CurrentFormatCode() const {
  // An override below zero falls back to the settings file's code.
  return overrides_.FormatCode >= 0 ? overrides_.FormatCode : settings_.FormatCode();
}

std::string BatchController::OutputFolder() {
  if (overrides_.OutputFolder) return overrides_.OutputFolder();
  return UsableFolder(settings_, settings_key::kOutPutDir);
}

PlanFormat BatchController::CurrentPlanFormat() {
  PlanFormat format;
  format.Code = CurrentFormatCode();
  // The extension, sections and zoom mode all follow the code just chosen, so an override code
  // also switches them.
  format.FileExt = ReadFileExt(formatFile_, format.Code);
  format.Sections = CurrentFormatSections(settings_.Ini(), formatFile_, format.Code);
  format.ZoomMode = overrides_.ZoomMode.empty() ? ReadZoomMode(settings_.Ini(), format.Code) : overrides_.ZoomMode;
  format.OutputFolder = OutputFolder();
  // Writability is judged on the resolved folder, whether it comes from the override or from the
  // settings.
  format.FolderWritable = FolderCanTakeFiles(format.OutputFolder);
  return format;
}

std::vector<PlanSource> BatchController::CheckedSources() {
  std::vector<PlanSource> sources;
  // Only checked rows are taken, in row order. The row's caption replaces the record's SourceFile.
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
    // On success the facts are stored in the list, so later plans skip the probe. On failure the
    // probe's error becomes the Problem, and the facts stay unknown.
    if (probe.LoadFile(source.Job.SourceFile)) {
      source.Facts = ReadSourceFacts(probe);
      jobs_.SetFacts(row, source.Facts);
    } else {
      source.Problem = probe.LastErrorText();
    }
    // The probe is closed on both paths, so the next row reuses it.
    probe.CloseFile();
  }
  return sources;
}

BatchPlan BatchController::MakePlan() {
  // The default-size question is passed as a callback, which leaves PlanBatch to decide whether to
  // ask it.
  return PlanBatch(CheckedSources(), CurrentPlanFormat(), [] { return AskQuestion(kAskDefaultSizeText, "Warning"); });
}

void BatchController::ClearRun() {
  // Every per-run table is emptied, so task indices from an earlier Start cannot reach this run.
  plan_ = {};
  taskRows_.clear();
  results_.clear();
  resultOfTask_.clear();
  taskStart_.clear();
  expected_.clear();
  forecastJobs_.clear();
}

bool BatchController::Start() {
  // The priority is applied before the checked-count test, so it changes even when Start returns
  // false.
  if (running_) return false;
  ApplyPriority();
  if (jobs_.CheckedCount() == 0) {
    ShowWarning(kNoCheckedFileText);
    return false;
  }
  ClearRun();
  // OnBeforeStart runs before the engine's tasks are cleared and the sources are probed.
  if (OnBeforeStart) OnBeforeStart();
  engine_.ClearTasks();
  plan_ = MakePlan();
  lastOutputFolder_ = plan_.OutputFolder;
  for (const PlannedJob& job : plan_.Jobs) {
    // The planned zoom mode is written into the row's record, so the hook handler reads it during
    // the run.
    jobs_.Record(job.Row).ZoomMode = job.ZoomMode;
    // The format's stored options are wrong: the batch ends at this job.
    if (job.OptionError) throw FFmpegException(job.Problems.front());
    AddPlannedTask(job);
  }
  // The zero time point means "not started yet"; progress and termination handling test for it.
  taskStart_.assign(taskRows_.size(), Clock::time_point{});
  return !taskRows_.empty();
}

void BatchController::AddPlannedTask(const PlannedJob& job) {
  BatchJobResult result;
  result.Row = job.Row;
  result.SourceFile = job.SourceFile;
  result.DestFile = job.DestFile;
  // A job that does not run never reaches the engine, so task stays -1.
  const int task = job.Runs() ? engine_.AddTask(job.Input.FileName, job.Input) : -1;
  if (task < 0) {
    result.Failed = true;
    // The engine's error when adding failed, or the plan's problems joined when the job was never
    // meant to run.
    result.Message = job.Runs() ? engine_.LastErrorText() : Joined(job.Problems);
    result.Verdict = {JobOutcome::Failed, {}, result.Message, -1};
    // The row shows and keeps that it failed, like a job that failed converting.
    jobs_.SetProgress(job.Row, ProgressCellText(result.Verdict));
    if (OnJobOutcome) OnJobOutcome(job.Row, result.Verdict, std::string());
    results_.push_back(std::move(result));
    return;
  }
  // A failed output file does not drop the task: it still runs and ends with an error, and the
  // message set here is kept.
  if (!engine_.SetOutputFile(task, job.DestFile, job.Output)) {
    // The task then ends with "At least one output file must be specified";
    // keep the reason the output could not be opened.
    result.Message = engine_.LastErrorText();
  }
  // What the output's check expects, and what the forecast knows of the job.
  const SourceFacts& facts = jobs_.Facts(job.Row);
  // The tables are indexed by engine task index and grow on demand: task 3 with size 2 resizes
  // them to 4. taskRows_ and resultOfTask_ pad any gap with -1.
  if (static_cast<int>(expected_.size()) <= task) expected_.resize(task + 1), forecastJobs_.resize(task + 1);
  expected_[task] = ExpectationOf(facts, jobs_.Record(job.Row), job.Output, plan_.FormatCode);
  forecastJobs_[task] = ForecastJobOf(plan_.FormatCode, facts, job.Output, expected_[task]);
  result.TaskIndex = task;
  result.Started = true;
  if (static_cast<int>(taskRows_.size()) <= task) taskRows_.resize(task + 1, -1);
  taskRows_[task] = job.Row;
  if (static_cast<int>(resultOfTask_.size()) <= task) resultOfTask_.resize(task + 1, -1);
  // This is the position push_back gives the result below, taken before the push.
  resultOfTask_[task] = static_cast<int>(results_.size());
  results_.push_back(std::move(result));
}

void BatchController::Begin(BatchProgressView& view, int tasksAtOnce) {
  view_ = &view;
  running_ = true;
  paused_ = false;
  lastJobFinished_ = false;
  cancelled_ = false;
  terminationsHandled_ = 0;
  view.BatchStarted(TaskCount());
  // At least one slot: a request of 0 or less runs tasks one at a time.
  const int atOnce = std::max(tasksAtOnce, 1);
  std::vector<ForecastJob> forecastJobs = forecastJobs_;
  // The copy is resized so the forecast holds exactly one entry per task.
  forecastJobs.resize(TaskCount());
  forecast_.Begin(std::move(forecastJobs));
  // Every task's output file exists from now on: a crash leaves them marked.
  for (const BatchJobResult& r : results_)
    if (r.Started && OnJobOutcome) OnJobOutcome(r.Row, {JobOutcome::Converting, {}, "", -1}, r.DestFile);
  const auto now = Clock::now();
  // With 5 tasks and 2 slots, tasks 0 and 1 get start times and nextStart_ becomes 2. Each handled
  // end then starts the clock of the next task in order.
  for (int k = 0; k < std::min(atOnce, TaskCount()); ++k) {
    taskStart_[k] = now;
    forecast_.JobStarted(k);
  }
  nextStart_ = std::min(atOnce, TaskCount());
  engine_.StartTask(atOnce);
}

void BatchController::Pause() {
  // Pause and Resume do nothing unless running and in the opposite state. The forecast pauses with
  // the engine, so its work time stops too.
  if (!running_ || paused_) return;
  engine_.Pause();
  forecast_.Pause();
  paused_ = true;
}

void BatchController::Resume() {
  if (!running_ || !paused_) return;
  engine_.Resume();
  forecast_.Resume();
  paused_ = false;
}

void BatchController::Cancel() {
  // stopping_ also blocks re-entry from an event handled during the stop.
  if (!running_ || stopping_) return;
  stopping_ = true;
  cancelled_ = true;
  engine_.Stop(true);
  // stopping_ must be false again before draining, since DrainTerminations returns at once while
  // it is set.
  stopping_ = false;
  paused_ = false;
  // The final termination event may have arrived during the stop; its handling
  // (which empties the task list) waits until the stop has returned.
  DrainTerminations();
}

void BatchController::WaitUntilEnded(const std::function<bool()>& cancelRequested) {
  while (running_) {
    // The main-thread queue is pumped in 50 ms steps, and draining after each step handles queued
    // terminations directly.
    MainThread().WaitAndProcessMessages(std::chrono::milliseconds(50));
    DrainTerminations();
    if (running_ && cancelRequested && cancelRequested()) Cancel();
  }
}

BatchJobResult* BatchController::ResultOfTask(int taskIndex) {
  if (taskIndex < 0 || taskIndex >= static_cast<int>(resultOfTask_.size())) return nullptr;
  const int i = resultOfTask_[taskIndex];
  // Null for tasks outside the table or padded with -1.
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
  // A task the engine started beyond the first slots gets its start time here, at its first
  // report.
  if (taskStart_[info.TaskIndex] == Clock::time_point{}) taskStart_[info.TaskIndex] = Clock::now();
  p.ElapsedMs = MillisecondsSince(taskStart_[info.TaskIndex]);
  // Durations are in microseconds: 12,500,000 shows "12 Second". Sizes are divided by 1000 for
  // "kb".
  p.CurrentTimeText = std::to_string(info.CurrentDuration / 1000000) + " Second";
  if (info.TotalDuration > 0) p.LengthText = std::to_string(info.TotalDuration / 1000000) + " Second";
  p.FileSizeText = std::to_string(info.CurrentSize / 1000) + " kb";
  p.ProgressText = ProgressCounterText(info.TaskIndex, TaskCount());
  p.FileText = ShortFileText(p.Caption);
  forecast_.Progress(info.TaskIndex, info.CurrentDuration, info.CurrentSize);
  p.RemainingMs = forecast_.RemainingMs();
  p.ForecastBytes = forecast_.ForecastBytes(info.TaskIndex);
  // Without a known length the cell keeps what it showed; the view shows a busy bar.
  if (p.Percent >= 0 && row >= 0 && row < jobs_.Count()) jobs_.SetProgress(row, std::to_string(p.Percent) + "%");
  if (view_) view_->ShowProgress(p);
}

void BatchController::HandlePreview(const TPreviewInfo& info) {
  // Empty or zero-sized bitmaps are skipped; the copy holds the bitmap's canvas lock, so the
  // worker cannot draw during it.
  if (!info.Bitmap || info.Bitmap->Width() <= 0 || info.Bitmap->Height() <= 0) return;
  std::lock_guard<std::mutex> canvas(info.Bitmap->CanvasLock());
  preview_ = *info.Bitmap;
}

void BatchController::QueueTermination(const TTerminateInfo& info) {
  // A finished task's output is checked here, on the engine's delivery thread,
  // so the windows stay responsive while it is read.
  JobVerdict verdict;
  // Only a finished task with an expectation is checked; any other event queues the default
  // verdict.
  if (info.TaskIndex >= 0 && info.Finished && info.TaskIndex < static_cast<int>(expected_.size())) {
    OutputExpectation expected = expected_[info.TaskIndex];
    expected.SkippedSourcePackets = info.DamagedPackets;
    verdict = VerifyOutput(expected);
  }
  {
    std::lock_guard<std::mutex> guard(pendingLock_);
    pending_.emplace_back(info, verdict);
  }
  // Hand the work to the main thread; the record travels as a copy.
  std::weak_ptr<BatchController*> self = self_;
  // The controller can be gone by the time the main thread runs this, hence the weak pointer.
  RunInMainThread([self] {
    if (auto me = self.lock()) (*me)->DrainTerminations();
  });
}

void BatchController::DrainTerminations() {
  // draining_ stops a nested drain started from a handler; stopping_ leaves events queued until
  // Cancel's stop returns.
  if (stopping_ || draining_) return;
  draining_ = true;
  for (;;) {
    std::pair<TTerminateInfo, JobVerdict> next;
    {
      // The jobs' own events first; the final one once every task's end has
      // been handled (a check may still hold one back on its delivery thread).
      std::lock_guard<std::mutex> guard(pendingLock_);
      auto it = std::find_if(pending_.begin(), pending_.end(), [](const auto& p) { return p.first.TaskIndex >= 0; });
      if (it == pending_.end()) {
        it = pending_.begin();
        // With 3 tasks, a final event that arrives while task 2's check is still on its delivery
        // thread stays queued. The loop breaks until task 2's record has been handled.
        if (it == pending_.end() || terminationsHandled_ < TaskCount()) break;
      }
      next = *it;
      pending_.erase(it);
    }
    // Handled outside the lock, so the delivery threads can keep queuing meanwhile.
    HandleTermination(next.first, next.second);
  }
  draining_ = false;
}

void BatchController::HandleTermination(const TTerminateInfo& info, const JobVerdict& checked) {
  if (info.TaskIndex < 0) {
    HandleFinalTermination();
    return;
  }
  ++terminationsHandled_;
  // No further start times are recorded once the batch is cancelled.
  if (nextStart_ < TaskCount() && !cancelled_) {
    forecast_.JobStarted(nextStart_);
    taskStart_[nextStart_++] = Clock::now();
  }
  BatchJobResult* result = ResultOfTask(info.TaskIndex);
  if (!result) return;
  result->Finished = info.Finished;
  // A cancelled task that did not finish is not counted as failed unless the engine raised an
  // exception.
  result->Failed = info.Exception || (!info.Finished && !cancelled_);
  // A task whose output could not be opened keeps that reason rather than the
  // run's "At least one output file must be specified".
  if (info.Exception && result->Message.empty()) result->Message = info.ExceptionMsg;
  else if (!info.Finished && result->Message.empty()) result->Message = cancelled_ ? "Cancelled" : "Not finished";
  if (taskStart_[info.TaskIndex] != Clock::time_point{})
    result->ElapsedMs = MillisecondsSince(taskStart_[info.TaskIndex]);
  // The engine's end is not enough: the job is done when its output checks out.
  if (info.Finished) {
    // A finished task takes the verdict of its check. A Failed verdict turns it into a failure
    // with the check's reason.
    result->Verdict = checked;
    if (checked.Outcome == JobOutcome::Failed) {
      result->Finished = false;
      result->Failed = true;
      result->Message = checked.Reason;
    }
  } else {
    // An unfinished task is Stopped when cancelled without an exception, and Failed otherwise.
    result->Verdict = {cancelled_ && !info.Exception ? JobOutcome::Stopped : JobOutcome::Failed, {}, result->Message, -1};
  }
  const std::string cell = ProgressCellText(result->Verdict);
  if (!cell.empty() && result->Row >= 0 && result->Row < jobs_.Count()) jobs_.SetProgress(result->Row, cell);
  // Only the last task finishing, after its check, opens the way to the after-batch actions.
  if (result->Finished && info.TaskIndex + 1 == TaskCount()) lastJobFinished_ = true;
  std::error_code ec;
  // A missing or unreadable output gives -1 to the forecast.
  const auto bytes = std::filesystem::file_size(result->DestFile, ec);
  forecast_.JobEnded(info.TaskIndex, ec ? -1 : static_cast<int64_t>(bytes), result->Finished);
  if (OnJobOutcome) OnJobOutcome(result->Row, result->Verdict, result->DestFile);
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
  // running_ is cleared before BatchEnded and OnBatchIdle, so a Start made from either is
  // accepted.
  running_ = false;
  paused_ = false;
  BatchProgressView* view = view_;
  // view_ is cleared before BatchEnded, so any event handled from inside it finds no view to
  // update.
  view_ = nullptr;
  if (view) view->BatchEnded();
  if (OnBatchIdle) OnBatchIdle();
}

}  // namespace quadrel
