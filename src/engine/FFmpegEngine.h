#pragma once
// The engine component: the application's one door to conversion. It owns an
// ordered list of tasks (a task's position is its task index), creates a task per
// input file, adds outputs to it, runs the tasks one after another or several at a
// time on worker threads, stops, pauses and resumes them, and turns the task
// callbacks into four events with records.
//
// Operations are called on the main thread. OnProgress and OnPreviewBitmap arrive
// on the main thread while TriggerEventInMainThread is set (the worker waits);
// OnCustomHook always runs on the worker; OnTerminate of an asynchronous run
// arrives on a short-lived delivery thread, in order, one at a time, and its
// handler may call ClearTasks from the final event (task index -1).
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/EngineEvents.h"
#include "engine/EventDelivery.h"
#include "engine/EventProperty.h"
#include "engine/WorkerPriority.h"

namespace quadrel {

class TAVProbe;
class TCustomFFmpegEngine;
struct TInputOptions;
struct TOutputOptions;
struct EngineTaskSlot;

using TCustomHookEvent = void(TCustomFFmpegEngine& sender, PHookInfo hookInfo);
using TPreviewBitmapEvent = void(TCustomFFmpegEngine& sender, const TPreviewInfo& previewInfo);
using TProgressEvent = void(TCustomFFmpegEngine& sender, PProgressInfo progressInfo);
using TTerminateEvent = void(TCustomFFmpegEngine& sender, const TTerminateInfo& terminateInfo);

class TCustomFFmpegEngine {
 public:
  TCustomFFmpegEngine();
  // Stops every task and waits for it (running main-thread calls meanwhile), waits
  // for event deliveries in progress, then frees the tasks and the probe.
  virtual ~TCustomFFmpegEngine();
  TCustomFFmpegEngine(const TCustomFFmpegEngine&) = delete;
  TCustomFFmpegEngine& operator=(const TCustomFFmpegEngine&) = delete;

  // ---- properties ----
  std::string About;                                  // a free text
  static std::string Version() { return "3.3"; }

  bool Preview() const { return preview_.load(); }
  void SetPreview(bool preview);
  bool PreviewBitmap() const { return previewBitmap_.load(); }
  void SetPreviewBitmap(bool previewBitmap);
  // Milliseconds between two progress events of a task; 100 or less is stored as 100.
  int32_t ProgressInterval() const { return progressInterval_.load(); }
  void SetProgressInterval(int32_t milliseconds);
  TThreadPriority ThreadPriority() const { return threadPriority_.load(); }
  void SetThreadPriority(TThreadPriority priority) { threadPriority_.store(priority); }
  bool TriggerEventInMainThread() const { return triggerEventInMainThread_.load(); }
  void SetTriggerEventInMainThread(bool inMainThread) { triggerEventInMainThread_.store(inMainThread); }
  // Threads of every decoder and encoder a task opens; 0 = one per core. Default 1.
  int32_t CodecThreads() const { return codecThreads_.load(); }
  void SetCodecThreads(int32_t threads);

  EventProperty<TCustomHookEvent> OnCustomHook;
  EventProperty<TPreviewBitmapEvent> OnPreviewBitmap;
  EventProperty<TProgressEvent> OnProgress;
  EventProperty<TTerminateEvent> OnTerminate;

  // The last failure of AddTask, SetOutputFile or LoadLibraries.
  std::string LastErrorText() const;

  // ---- operations ----
  // Loads the media libraries from folder; False with LastErrorText on failure.
  bool LoadLibraries(const std::string& folder);
  // Creates a task for fileName, applies options (may be null) and opens the input.
  // The new task's index, or -1 with LastErrorText.
  int32_t AddTask(const std::string& fileName, const TInputOptions* options = nullptr);
  int32_t AddTask(const std::string& fileName, const TInputOptions& options) { return AddTask(fileName, &options); }
  // Adds an output to a task. False with LastErrorText.
  bool SetOutputFile(int32_t taskIndex, const std::string& fileName, const TOutputOptions* options = nullptr);
  bool SetOutputFile(int32_t taskIndex, const std::string& fileName, const TOutputOptions& options) {
    return SetOutputFile(taskIndex, fileName, &options);
  }
  void RemoveTask(int32_t taskIndex);
  // Frees every task and resets the component. Refused while working, except from
  // the final termination event of an asynchronous run (or after it).
  void ClearTasks();
  int32_t TaskCount() const;
  // The probe of an input of a task, filled when the input was opened; null for a bad
  // index. It describes the file until the task starts; a started task owns its input.
  TAVProbe* InputProbe(int32_t taskIndex, int32_t inputIndex);
  // The component's own probe.
  TAVProbe& Probe() { return *probe_; }
  // count > 0: on worker threads with at most count tasks at once; returns at once.
  // count <= 0: one after another on the calling thread; returns when all ended.
  void StartTask(int32_t count);
  // Stops every task; with wait, returns when each has ended and reported.
  void Stop(bool wait);
  void Pause();
  void Resume();

  // True from StartTask until ClearTasks.
  bool Working() const { return working_.load(); }
  // True once the final termination event of the run was due.
  bool AllDone() const { return allDone_.load(); }

 private:
  using SlotPtr = std::shared_ptr<EngineTaskSlot>;

  void CheckNotWorking(const char* operation) const;
  void ConnectTask(EngineTaskSlot& slot);
  // Takes the next task and starts it; false when none is left to take.
  bool StartNext();
  // Delivers the final termination event and marks the run all done.
  void FinishAll();
  void RunSlot(EngineTaskSlot& slot);
  void HandleTermination(EngineTaskSlot& slot);
  void DeliverTermination(const TTerminateInfo& info);
  bool DeliversDirectly() const;
  void ApplyPreviewFlags();
  int PreviewFlags() const;
  void SetLastError(std::string text);
  // Frees slots no longer listed; a slot whose thread is the calling one is kept
  // for later (it cannot wait for itself).
  void DisposeSlots(std::vector<SlotPtr>&& slots);
  void DisposeRetired();

  std::unique_ptr<TAVProbe> probe_;

  std::atomic<bool> preview_{false};
  std::atomic<bool> previewBitmap_{false};
  std::atomic<int32_t> progressInterval_{500};
  std::atomic<TThreadPriority> threadPriority_{TThreadPriority::tpNormal};
  std::atomic<bool> triggerEventInMainThread_{true};
  std::atomic<int32_t> codecThreads_{1};

  mutable std::mutex errorLock_;
  std::string lastErrorText_;  // guarded by errorLock_

  // The task list and the run counters; guarded by listLock_.
  mutable std::mutex listLock_;
  std::vector<SlotPtr> tasks_;
  std::vector<SlotPtr> retired_;  // freed from their own thread; disposed later
  int32_t finishedCount_ = 0;
  int32_t nextIndex_ = -1;
  int32_t remaining_ = 0;
  bool asynchronous_ = false;
  bool finalSent_ = false;

  std::atomic<std::thread::id> syncRunThread_{};  // the caller of a synchronous StartTask
  std::atomic<bool> working_{false};
  std::atomic<bool> allDone_{false};

  // One record of each kind, each guarded by its lock while filled and delivered.
  std::mutex hookLock_;
  THookInfo hookInfo_;
  std::mutex previewInfoLock_;
  TPreviewInfo previewInfo_;
  std::mutex progressLock_;
  TProgressInfo progressInfo_;
  std::recursive_mutex terminateLock_;  // a synchronous final handler may stop the engine
  TTerminateInfo terminateInfo_;

  EventDelivery terminateDelivery_;
};

// The component the application uses.
class TFFmpegEngine : public TCustomFFmpegEngine {
 public:
  using TCustomFFmpegEngine::TCustomFFmpegEngine;
};

}  // namespace quadrel
