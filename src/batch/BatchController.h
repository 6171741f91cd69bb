#pragma once
// The batch run: Start turns every checked job into one engine task (options from
// the option builder, the task-to-row table, the frame hook for jobs with
// effects), Begin starts the engine, and the engine's events move the progress
// view and the job list's "Progress" cells. After the last job the after-batch
// actions run through the platform layer. Used on the main thread; the
// termination events are handed to it from the engine's delivery thread.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "app/IniFile.h"
#include "app/SettingsStore.h"
#include "batch/BatchForecast.h"
#include "batch/BatchPlan.h"
#include "batch/BatchProgress.h"
#include "batch/OutputVerification.h"
#include "batch/JobList.h"
#include "engine/EngineEvents.h"
#include "engine/FFmpegEngine.h"
#include "engine/support/Bitmap24.h"

namespace quadrel {

inline constexpr const char* kNoCheckedFileText = "Please select a file by clicking the check box!";

// The frame hook of a job: draws the job's effects into the engine's bitmap.
// Runs on the engine's worker thread.
using JobHookHandler = std::function<void(const TlvFilesRecord& job, THookInfo& info)>;

// The after-batch actions; the defaults go through the platform layer (the file
// browser on the output folder, powering the machine off).
struct AfterBatchActions {
  std::function<void(const std::string& folder)> OpenFolder;
  std::function<void()> ShutDown;
};
AfterBatchActions PlatformAfterBatchActions();

// What quadrel-cli sets instead of the stored settings (the application sets none).
struct BatchOverrides {
  int FormatCode = -1;     // -1: "FormatCode" of the settings file
  std::string ZoomMode;    // empty: "parazoom" of the format's settings section
  // The output folder; null: "OutPutDir" with the folder-creation rule.
  std::function<std::string()> OutputFolder;
};

class BatchController {
 public:
  // formatFile is the read-only format file (varnelquadrelformat.ini).
  BatchController(TFFmpegEngine& engine, JobList& jobs, SettingsStore& settings, std::string formatFile);
  ~BatchController();
  BatchController(const BatchController&) = delete;
  BatchController& operator=(const BatchController&) = delete;

  // The handler for jobs whose record is not effect-free (null: no hook).
  void SetHookHandler(JobHookHandler handler);
  void SetAfterBatchActions(AfterBatchActions actions) { after_ = std::move(actions); }
  void SetOverrides(BatchOverrides overrides) { overrides_ = std::move(overrides); }
  // The format code and the output folder the next Start uses.
  int CurrentFormatCode() const;
  std::string OutputFolder();
  // Copy each converted picture into PreviewBitmap() (the progress window's image).
  void SetPreviewEnabled(bool enabled);
  // Called by Start before it builds the tasks (the main window stops its preview player).
  std::function<void()> OnBeforeStart;
  // Called when the final termination event restored the commands (Add, Remove,
  // Clear and Start enabled again).
  std::function<void()> OnBatchIdle;
  // A job's output is being written (JobOutcome::Converting, from Begin) or its
  // result is known (after its check); for the job list's file.
  std::function<void(int row, const JobVerdict& verdict, const std::string& output)> OnJobOutcome;

  // Builds the task list from the checked rows. False with the warning "Please
  // select a file by clicking the check box!" when no row is checked, or when no
  // checked row could become a task. Rows whose source can no longer be opened
  // are skipped (see Results()). An option error (FFmpegException) ends Start at
  // that job and reaches the caller.
  bool Start();
  // What Start would do with the checked rows, without touching the engine (a
  // dry run). Sources whose facts were never learned are read here, once.
  BatchPlan MakePlan();
  // The plan of the last Start.
  const BatchPlan& Plan() const { return plan_; }
  // The progress window is shown: converts the task list, at most tasksAtOnce at
  // a time (the application: its "jobs" preference).
  void Begin(BatchProgressView& view, int tasksAtOnce = 1);
  // The forecast of the running batch (time left, output sizes).
  const BatchForecast& Forecast() const { return forecast_; }
  void Pause();
  void Resume();
  bool Paused() const { return paused_; }
  // Cancel, or closing the progress window: stops the engine and waits; the final
  // termination event then ends the batch.
  void Cancel();

  // True from Begin until the final termination event has been handled.
  bool Running() const { return running_; }
  // Task k was made from row TaskRows()[k].
  const std::vector<int>& TaskRows() const { return taskRows_; }
  // One entry per checked row of the last Start, in row order.
  const std::vector<BatchJobResult>& Results() const { return results_; }
  int TaskCount() const { return static_cast<int>(taskRows_.size()); }
  // The last converted picture (main thread only).
  const Bitmap24& PreviewBitmap() const { return preview_; }

  // For a caller without an event loop: pumps main-thread calls until the batch
  // has ended; cancels when cancelRequested says so.
  void WaitUntilEnded(const std::function<bool()>& cancelRequested = {});

 private:
  void ApplyPriority();
  PlanFormat CurrentPlanFormat();
  std::vector<PlanSource> CheckedSources();
  void ClearRun();
  void AddPlannedTask(const PlannedJob& job);
  void HandleProgress(const TProgressInfo& info);
  void HandlePreview(const TPreviewInfo& info);
  void QueueTermination(const TTerminateInfo& info);
  void DrainTerminations();
  void HandleTermination(const TTerminateInfo& info, const JobVerdict& verdict);
  void HandleFinalTermination();
  BatchJobResult* ResultOfTask(int taskIndex);

  TFFmpegEngine& engine_;
  JobList& jobs_;
  SettingsStore& settings_;
  TIniFile formatFile_;
  AfterBatchActions after_;
  BatchOverrides overrides_;
  JobHookHandler hook_;  // read by the worker threads; set only while no batch runs

  // Main thread only.
  BatchPlan plan_;
  std::vector<int> taskRows_;
  std::vector<int> resultOfTask_;  // task index -> index into results_
  std::vector<BatchJobResult> results_;
  std::vector<std::chrono::steady_clock::time_point> taskStart_;
  // What each task's output must be; written by Start, read by the delivery
  // threads that check the outputs while the batch runs.
  std::vector<OutputExpectation> expected_;
  std::vector<ForecastJob> forecastJobs_;  // what the forecast knows of each task
  BatchForecast forecast_;
  BatchProgressView* view_ = nullptr;
  bool running_ = false;
  bool paused_ = false;
  bool stopping_ = false;   // Cancel is inside engine.Stop
  bool draining_ = false;
  bool cancelled_ = false;
  bool lastJobFinished_ = false;
  int nextStart_ = 0;       // the next task the engine will start
  int terminationsHandled_ = 0;  // task ends handled; the final event waits for all
  bool previewEnabled_ = false;
  Bitmap24 preview_;
  std::string lastOutputFolder_;  // where this batch writes; opened after it

  // Termination records handed over from the delivery threads with the check of
  // the task's output; guarded by pendingLock_.
  std::mutex pendingLock_;
  std::vector<std::pair<TTerminateInfo, JobVerdict>> pending_;
  // Guards against delivery after this object is gone.
  std::shared_ptr<BatchController*> self_;
};

}  // namespace quadrel
