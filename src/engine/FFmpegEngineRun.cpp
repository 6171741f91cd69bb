// The running side of the engine component: starting tasks, their callbacks and
// events, termination handling, stop, pause and resume.
#include <exception>
#include <thread>
#include <utility>

#include "engine/EngineTaskSlot.h"
#include "engine/FFmpegEngine.h"
#include "engine/FFmpegTask.h"
#include "engine/support/MainThreadWait.h"
#include "engine/support/MainThread.h"
#include "platform/ThreadPriority.h"
#include "probe/AVProbe.h"

namespace quadrel {
namespace {

// Runs an event handler on the main thread (waiting for it) when asked to and
// called elsewhere; otherwise right here.
template <class Call>
void DeliverOnMainThread(bool inMainThread, const Call& call) {
  if (inMainThread && !IsMainThread()) {
    RunInMainThread(call);
  } else {
    call();
  }
}

}  // namespace

void TCustomFFmpegEngine::ConnectTask(EngineTaskSlot& slot) {
  EngineTaskSlot* s = &slot;
  TFFmpeg& task = *slot.task;

  task.OnPauseCheck = [s] {
    if (s->asynchronous.load()) s->gate.Pass();
  };

  task.OnProgress = [this](TCustomFFmpeg& t, const TProgressInfo& progress) {
    auto handler = OnProgress.Get();
    if (!handler) return;
    std::lock_guard<std::mutex> guard(progressLock_);
    progressInfo_ = progress;
    progressInfo_.TaskIndex = t.TaskIndex();
    DeliverOnMainThread(TriggerEventInMainThread(), [&] { (*handler)(*this, &progressInfo_); });
  };

  task.OnPreviewBitmap = [this](TCustomFFmpeg& t, Bitmap24& bitmap, int64_t pts, int frameNumber) {
    auto handler = OnPreviewBitmap.Get();
    if (!handler) return;
    std::lock_guard<std::mutex> guard(previewInfoLock_);
    previewInfo_.TaskIndex = t.TaskIndex();
    previewInfo_.Bitmap = &bitmap;
    previewInfo_.FrameNumber = frameNumber;
    previewInfo_.PTS = pts;
    DeliverOnMainThread(TriggerEventInMainThread(), [&] { (*handler)(*this, previewInfo_); });
  };

  // The handler runs on the worker, never marshalled; the task waits for it.
  task.OnFrameHook = [this](TCustomFFmpeg& t, Bitmap24& bitmap, bool& stopHook, bool& update, int64_t pts,
                            int frameNumber) {
    auto handler = OnCustomHook.Get();
    if (!handler) return;
    std::lock_guard<std::mutex> guard(hookLock_);
    hookInfo_.TaskIndex = t.TaskIndex();
    hookInfo_.Bitmap = &bitmap;
    hookInfo_.FrameNumber = frameNumber;
    hookInfo_.PTS = pts;
    hookInfo_.Update = update;
    hookInfo_.StopHook = stopHook;
    {
      std::lock_guard<std::mutex> canvas(bitmap.CanvasLock());
      (*handler)(*this, &hookInfo_);
    }
    update = hookInfo_.Update;
    stopHook = hookInfo_.StopHook;
  };

  task.OnTerminate = [this, s](TCustomFFmpeg&) { HandleTermination(*s); };
}

void TCustomFFmpegEngine::StartTask(int32_t count) {
  CheckNotWorking("StartTask");
  DisposeRetired();
  std::vector<SlotPtr> slots;
  {
    std::lock_guard<std::mutex> guard(listLock_);
    finishedCount_ = 0;
    nextIndex_ = 0;
    remaining_ = static_cast<int32_t>(tasks_.size());
    asynchronous_ = count > 0;
    finalSent_ = false;
    slots = tasks_;
  }
  allDone_.store(false);
  working_.store(true);
  // From here on each task owns its input: the probes stop looking at it.
  for (const SlotPtr& slot : slots) {
    for (auto& probe : slot->probes) probe->CloseFile();
  }
  if (count <= 0) syncRunThread_.store(std::this_thread::get_id());
  if (slots.empty()) {
    // Nothing to run: the batch is over at once.
    FinishAll();
  } else if (count > 0) {
    for (int32_t started = 0; started < count && StartNext(); ++started) {
    }
  } else {
    while (StartNext()) {
    }
  }
  syncRunThread_.store(std::thread::id());
}

bool TCustomFFmpegEngine::StartNext() {
  SlotPtr slot;
  bool async = false;
  bool alreadyEnded = false;
  {
    std::lock_guard<std::mutex> guard(listLock_);
    if (remaining_ <= 0) return false;
    --remaining_;
    if (nextIndex_ < 0 || nextIndex_ >= static_cast<int32_t>(tasks_.size())) return false;
    slot = tasks_[nextIndex_++];
    async = asynchronous_;
    if (slot->phase == EngineTaskSlot::Phase::Ready) {
      slot->phase = EngineTaskSlot::Phase::Started;
      slot->workerDone.Reset();
      slot->asynchronous.store(async);
    } else {
      alreadyEnded = true;  // stopped before this run began: it is never started again
    }
  }
  if (alreadyEnded) {
    HandleTermination(*slot);
    return true;
  }
  TFFmpeg& task = *slot->task;
  task.SetVerbosity(1);
  task.SetProgressInterval(static_cast<int64_t>(ProgressInterval()) * 1000);
  task.SetCodecThreads(CodecThreads());
  if (!async) {
    RunSlot(*slot);
    return true;
  }
  {
    std::lock_guard<std::mutex> guard(slot->threadLock);
    try {
      slot->worker = std::thread([this, s = slot.get()] { RunSlot(*s); });
      return true;
    } catch (const std::exception&) {
    }
  }
  // No thread to be had: the task ends at once, unstarted.
  slot->task->RequestStop();
  slot->asynchronous.store(false);
  RunSlot(*slot);
  return true;
}

void TCustomFFmpegEngine::RunSlot(EngineTaskSlot& slot) {
  slot.runThread.store(std::this_thread::get_id());
  if (slot.asynchronous.load()) platform::SetCurrentThreadPriority(ToPlatformPriority(ThreadPriority()));
  if (slot.task->StopRequested()) {
    slot.task->TerminateUnstarted();
  } else {
    slot.task->Run();
  }
  slot.runThread.store(std::thread::id());
  slot.workerDone.Set();
}

void TCustomFFmpegEngine::HandleTermination(EngineTaskSlot& slot) {
  std::unique_lock<std::recursive_mutex> guard(terminateLock_);
  if (OnTerminate) {
    terminateInfo_.TaskIndex = slot.task->TaskIndex();
    terminateInfo_.Finished = slot.task->Finished();
    terminateInfo_.Exception = slot.task->Failed();
    terminateInfo_.ExceptionMsg = slot.task->Failed() ? slot.task->FailureMessage() : std::string();
    terminateInfo_.DamagedPackets = slot.task->DamagedPackets();  // the run has ended
    DeliverTermination(terminateInfo_);
  }
  bool finalDue = false;
  bool startNext = false;
  {
    std::lock_guard<std::mutex> listGuard(listLock_);
    ++finishedCount_;
    if (remaining_ < 1) {
      if (!finalSent_ && finishedCount_ >= static_cast<int32_t>(tasks_.size())) finalDue = finalSent_ = true;
    } else if (asynchronous_) {
      startNext = true;
    }
  }
  if (finalDue) {
    FinishAll();
  } else if (startNext) {
    StartNext();
  }
}

void TCustomFFmpegEngine::FinishAll() {
  std::unique_lock<std::recursive_mutex> guard(terminateLock_);
  {
    std::lock_guard<std::mutex> listGuard(listLock_);
    finalSent_ = true;
  }
  // A handler on the delivery thread may clear the list and start a new run at
  // once: all-done comes first, and is never set again once the event is posted
  // (that would mark the new run all done). A synchronous final handler still
  // runs inside StartTask, so there all-done follows it.
  const bool direct = DeliversDirectly();
  if (!direct) allDone_.store(true);
  if (OnTerminate) {
    terminateInfo_ = TTerminateInfo{-1, true, false, {}};
    DeliverTermination(terminateInfo_);
  }
  if (direct) allDone_.store(true);
}

bool TCustomFFmpegEngine::DeliversDirectly() const {
  // Only a synchronous run reports on its own thread. Reports from workers and from
  // the termination threads of Stop go to the delivery thread, so that no thread
  // that a handler may wait for (through ClearTasks) waits for the handler.
  return syncRunThread_.load() == std::this_thread::get_id();
}

void TCustomFFmpegEngine::DeliverTermination(const TTerminateInfo& info) {
  if (!DeliversDirectly()) {
    terminateDelivery_.Post([this, info] {
      if (auto handler = OnTerminate.Get()) (*handler)(*this, info);
    });
  } else if (auto handler = OnTerminate.Get()) {
    (*handler)(*this, info);
  }
}

void TCustomFFmpegEngine::Stop(bool wait) {
  std::vector<SlotPtr> slots;
  {
    std::lock_guard<std::mutex> guard(listLock_);
    remaining_ = 0;  // no further task starts
    slots = tasks_;
  }
  const auto self = std::this_thread::get_id();
  // Every running task is asked first, so they wind down together.
  for (const SlotPtr& slot : slots) {
    std::lock_guard<std::mutex> guard(listLock_);
    if (slot->phase == EngineTaskSlot::Phase::Started) slot->RequestStop();
  }
  for (const SlotPtr& slot : slots) {
    EngineTaskSlot::Phase phase;
    {
      std::lock_guard<std::mutex> guard(listLock_);
      phase = slot->phase;
      if (phase == EngineTaskSlot::Phase::Ready) {
        slot->phase = EngineTaskSlot::Phase::Terminating;
        slot->terminated.Reset();
      }
    }
    if (phase == EngineTaskSlot::Phase::Started) {
      // A handler of a task that runs on this very thread cannot wait for it.
      if (wait && slot->runThread.load() != self) WaitPumping(slot->workerDone);
      continue;
    }
    if (phase != EngineTaskSlot::Phase::Ready) continue;
    if (syncRunThread_.load() == self) {
      // Called from a handler inside a synchronous run: report here, in order.
      slot->task->TerminateUnstarted();
      slot->terminated.Set();
      continue;
    }
    {
      std::lock_guard<std::mutex> guard(slot->threadLock);
      slot->terminator = std::thread([s = slot.get()] {
        s->task->TerminateUnstarted();
        s->terminated.Set();
      });
    }
    if (wait) WaitPumping(slot->terminated);
  }
  DisposeSlots(std::move(slots));
}

void TCustomFFmpegEngine::Pause() {
  std::lock_guard<std::mutex> guard(listLock_);
  for (const SlotPtr& slot : tasks_) {
    if (slot->phase == EngineTaskSlot::Phase::Started && slot->asynchronous.load() && !slot->workerDone.IsSet() &&
        !slot->task->StopRequested())
      slot->gate.Close();
  }
}

void TCustomFFmpegEngine::Resume() {
  std::lock_guard<std::mutex> guard(listLock_);
  for (const SlotPtr& slot : tasks_) slot->gate.Open();
}

}  // namespace quadrel
