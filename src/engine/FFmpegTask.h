#pragma once
// One conversion task: its input, its outputs, and its run (prepare, packet loop,
// finish). The engine component creates a task per input file, gives it options and
// outputs on the main thread, runs it on a worker thread and hears of frames,
// progress and the end through the callbacks below.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/EngineEvents.h"
#include "engine/TaskOptionActions.h"
#include "engine/TaskOptions.h"
#include "engine/TaskSettings.h"
#include "engine/support/Bitmap24.h"

struct AVFormatContext;

namespace quadrel {

class PreviewStage;
struct RunStages;
struct TaskState;

// Bits of a task's preview flags.
inline constexpr int kPreviewWindowFlag = 1;  // show pictures in a preview window
inline constexpr int kPreviewBitmapFlag = 2;  // deliver pictures through the preview callback

// The most outputs a task takes ("max output files %d reached").
inline constexpr int kMaxOutputFiles = 20;
inline constexpr int kMaxInputFiles = 20;

class TCustomFFmpeg : public TaskOptionActions {
 public:
  // Callbacks. All run on the thread that runs the task (the worker, or the caller of
  // a synchronous run); a missing callback is skipped.
  //
  // Per decoded video frame when the hook is connected: bitmap at the decoded picture
  // size; set update False to keep the frame, stopHook True to disconnect the hook.
  using FrameHookCallback = std::function<void(TCustomFFmpeg& task, Bitmap24& bitmap, bool& stopHook,
                                               bool& update, int64_t pts, int frameNumber)>;
  // An encoded picture for the preview bitmap event (at most one per 100 ms).
  using PreviewBitmapCallback =
      std::function<void(TCustomFFmpeg& task, Bitmap24& bitmap, int64_t pts, int frameNumber)>;
  // Progress figures (TaskIndex is this task's index) at the progress interval and at the end.
  using ProgressCallback = std::function<void(TCustomFFmpeg& task, const TProgressInfo& progress)>;
  // The run ended (normally, stopped or failed); the task is terminated.
  using TerminateCallback = std::function<void(TCustomFFmpeg& task)>;
  // Called at every packet and every frame; the component blocks here while paused.
  using PauseCheck = std::function<void()>;

  explicit TCustomFFmpeg(int taskIndex = 0);
  ~TCustomFFmpeg() override;
  TCustomFFmpeg(const TCustomFFmpeg&) = delete;
  TCustomFFmpeg& operator=(const TCustomFFmpeg&) = delete;

  int TaskIndex() const { return taskIndex_; }
  void SetTaskIndex(int index) { taskIndex_ = index; }

  // ---- configuration (main thread, before the run) ----

  // Applies one option by its command-line name; throws FFmpegException when rejected.
  void SetOption(const std::string& name, const std::string& value);
  // Applies the input record (may be null) and opens the input.
  // False with LastErrorText on failure; option errors throw FFmpegException.
  virtual bool AddInput(const std::string& fileName, const TInputOptions* options);
  // Applies the output record (may be null), opens the output and adds the extra
  // streams of its option text. False with LastErrorText.
  virtual bool AddOutput(const std::string& fileName, const TOutputOptions* options);
  // Opens an input with the pending settings. False with LastErrorText.
  bool OpenInput(const std::string& fileName);
  // Opens an output with the pending settings: the new number of outputs, or -1 with
  // LastErrorText. An output naming one of the task's inputs is refused.
  int OpenOutput(const std::string& fileName);

  int InputCount() const;
  int OutputCount() const;
  // The opened input container (for the probe); null when out of range. The task
  // keeps owning it and closes it when the task is destroyed (not at the end of the
  // run), so a probe attached to it stays valid for the task's lifetime.
  AVFormatContext* InputContext(int index) const;
  // Everything the options have set so far.
  TaskSettings& Settings();
  const TaskSettings& Settings() const;

  // TaskOptionActions (called by the option table)
  int InputFileCount() const override { return InputCount(); }
  int OutputFileCount() const override { return OutputCount(); }
  std::vector<AVRational> InputVideoFrameRates() const override;
  void NewStream(AVMediaType kind) override;
  const std::string& LastErrorText() const { return lastErrorText_; }
  // True when an output asked for the frame hook (TOutputOptions.CustomHook).
  bool HookConnected() const;
  void ConnectHook(bool connect);

  // ---- run settings (set before the run; preview flags at any time) ----

  // Threads of every decoder and encoder the task opens; 0 = one per core. Default 1.
  void SetCodecThreads(int threads);
  int CodecThreads() const;
  void SetVerbosity(int verbosity);
  int Verbosity() const;
  // Minimum time between two progress reports, microseconds (default 500000).
  void SetProgressInterval(int64_t microseconds);
  // Preview flag bits; any thread.
  void SetPreviewFlags(int flags);
  int PreviewFlags() const;

  // ---- the run ----

  // Prepares, loops and finishes; never throws. A task runs once: a running or
  // terminated task is not run again. Ends by calling OnTerminate.
  void Run();
  // Marks a task that never started as terminated and reports its termination.
  void TerminateUnstarted();
  // Asks the run to stop at the next packet or frame; safe from any thread.
  void RequestStop() { stopRequested_.store(true); }
  bool StopRequested() const { return stopRequested_.load(); }

  bool Running() const { return running_.load(); }
  bool Terminated() const { return terminated_.load(); }
  // The run reached its end without a stop request and without an error.
  bool Finished() const { return finished_.load(); }
  bool Failed() const { return failed_.load(); }
  // The error text of a failed run (valid once Terminated()).
  std::string FailureMessage() const;
  // Source packets the run skipped or decoded with damage (valid once Terminated()).
  int DamagedPackets() const;

  FrameHookCallback OnFrameHook;
  PreviewBitmapCallback OnPreviewBitmap;
  ProgressCallback OnProgress;
  TerminateCallback OnTerminate;
  PauseCheck OnPauseCheck;

 protected:
  void SetLastErrorText(std::string text) { lastErrorText_ = std::move(text); }

 private:
  void Finish(bool failed, const std::string& message);
  // Frees what the outputs and the preview hold when the task ends without a run.
  void CleanUpWithoutRun();
  // The run's stages, with the task's events bound to this task.
  void MakeStages(std::optional<RunStages>& stages);

  int taskIndex_ = 0;
  std::string lastErrorText_;          // main thread
  std::unique_ptr<TaskState> state_;   // configuration: main thread; run: the running thread
  std::unique_ptr<PreviewStage> preview_;  // flags from any thread; pictures from the running thread
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> running_{false};
  std::atomic<bool> terminated_{false};
  std::atomic<bool> finished_{false};
  std::atomic<bool> failed_{false};
  mutable std::mutex failureLock_;     // guards failureMessage_
  std::string failureMessage_;
};

// The task class the engine component uses: a task with exactly one input, and
// copies of the option records it was given (Settings().inputOptions / outputOptions).
class TFFmpeg : public TCustomFFmpeg {
 public:
  explicit TFFmpeg(int taskIndex = 0);
  ~TFFmpeg() override;

  bool AddInput(const std::string& fileName, const TInputOptions* options) override;
};

}  // namespace quadrel
