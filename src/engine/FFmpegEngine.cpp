/*
 * Implements the component's properties and task list. Each task lives in a shared slot; the list
 * and run counters are guarded by listLock_, and slot-freeing work happens outside it because slot
 * destructors wait. Slots leaving the list go through DisposeSlots, which retires a slot instead
 * of freeing it when the caller is one of that slot's own threads. Retired slots are freed by a
 * later AddTask, ClearTasks or the destructor. List changes are refused while working by throwing;
 * other failures return -1 or false with LastErrorText.
 */
#include "engine/FFmpegEngine.h"

#include <exception>
#include <thread>
#include <utility>

#include "engine/EngineTaskSlot.h"
#include "engine/FFmpegException.h"
#include "engine/FFmpegTask.h"
#include "engine/support/MainThreadWait.h"
#include "engine/TaskOptions.h"
#include "engine/support/FFmpegLoader.h"
#include "engine/support/MainThread.h"
#include "probe/AVProbe.h"

namespace quadrel {
namespace {

constexpr int32_t kMinProgressInterval = 100;

}  // namespace

TCustomFFmpegEngine::TCustomFFmpegEngine() : probe_(std::make_unique<TAVProbe>()) {}

TCustomFFmpegEngine::~TCustomFFmpegEngine() {
  std::vector<SlotPtr> slots;
  {
    std::lock_guard<std::mutex> guard(listLock_);
    remaining_ = 0;  // no task starts any more
    // Copies are taken so the waits below run without listLock_ held and the slots stay alive
    // until all threads have ended.
    slots = tasks_;
    slots.insert(slots.end(), retired_.begin(), retired_.end());
  }
  // Running tasks stop and report; unstarted ones are freed without a report.
  for (const SlotPtr& slot : slots) slot->RequestStop();
  for (const SlotPtr& slot : slots) {
    WaitPumping(slot->workerDone);
    WaitPumping(slot->terminated);
  }
  // Every report has been posted by now; wait until the handlers have run.
  terminateDelivery_.WaitIdle();
  // Wait for any delivery still inside a handler.
  { auto guard = LockPumping(hookLock_); }
  { auto guard = LockPumping(previewInfoLock_); }
  { auto guard = LockPumping(progressLock_); }
  { std::lock_guard<std::recursive_mutex> guard(terminateLock_); }
  {
    std::lock_guard<std::mutex> guard(listLock_);
    tasks_.clear();
    retired_.clear();
  }
  // Slots are freed last, when their threads are already done and their destructors do not block.
  slots.clear();
}

// ---- properties ----

void TCustomFFmpegEngine::SetPreview(bool preview) {
  preview_.store(preview);
  ApplyPreviewFlags();
}

void TCustomFFmpegEngine::SetPreviewBitmap(bool previewBitmap) {
  previewBitmap_.store(previewBitmap);
  ApplyPreviewFlags();
}

void TCustomFFmpegEngine::SetProgressInterval(int32_t milliseconds) {
  // For example, 50 is stored as 100 and 250 as 250.
  progressInterval_.store(milliseconds <= kMinProgressInterval ? kMinProgressInterval : milliseconds);
}

// A negative count is stored as 0, the one-per-core setting.
void TCustomFFmpegEngine::SetCodecThreads(int32_t threads) { codecThreads_.store(threads < 0 ? 0 : threads); }

int TCustomFFmpegEngine::PreviewFlags() const {
  return (Preview() ? kPreviewWindowFlag : 0) | (PreviewBitmap() ? kPreviewBitmapFlag : 0);
}

void TCustomFFmpegEngine::ApplyPreviewFlags() {
  // The list is copied under the lock and the flags are set outside it; the copy then goes through
  // DisposeSlots in case it holds the last reference to a slot removed meanwhile.
  std::vector<SlotPtr> slots;
  {
    std::lock_guard<std::mutex> guard(listLock_);
    slots = tasks_;
  }
  const int flags = PreviewFlags();
  for (const SlotPtr& slot : slots) slot->task->SetPreviewFlags(flags);
  DisposeSlots(std::move(slots));
}

std::string TCustomFFmpegEngine::LastErrorText() const {
  std::lock_guard<std::mutex> guard(errorLock_);
  return lastErrorText_;
}

void TCustomFFmpegEngine::SetLastError(std::string text) {
  std::lock_guard<std::mutex> guard(errorLock_);
  lastErrorText_ = std::move(text);
}

void TCustomFFmpegEngine::CheckNotWorking(const char* operation) const {
  if (Working()) throw FFmpegException(std::string("Cannot ") + operation + " while working.");
}

// ---- task list ----

bool TCustomFFmpegEngine::LoadLibraries(const std::string& folder) {
  TFFmpegLoader& loader = TFFmpegLoader::Instance();
  loader.SetFolder(folder);
  if (loader.Load(kEngineLibraries)) return true;
  SetLastError(loader.LastErrorText());
  return false;
}

int32_t TCustomFFmpegEngine::AddTask(const std::string& fileName, const TInputOptions* options) {
  CheckNotWorking("AddTask");
  DisposeRetired();
  auto slot = std::make_shared<EngineTaskSlot>(std::make_unique<TFFmpeg>());
  TFFmpeg& task = *slot->task;
  try {
    {
      std::lock_guard<std::mutex> guard(listLock_);
      // Set early so the task carries an index while its input opens.
      task.SetTaskIndex(static_cast<int>(tasks_.size()));
    }
    task.SetVerbosity(1);
    task.SetCodecThreads(CodecThreads());
    task.SetPreviewFlags(PreviewFlags());
    ConnectTask(*slot);
    if (!task.AddInput(fileName, options)) {
      SetLastError(task.LastErrorText());
      // On failure the slot goes out of scope here, so the task is never listed.
      return -1;
    }
    auto probe = std::make_unique<TAVProbe>();
    // The probe works on the task's first input context and describes it only until the task
    // starts.
    probe->AttachContext(const_cast<AVFormatContext*>(task.InputContext(0)));
    slot->probes.push_back(std::move(probe));
  } catch (const std::exception& e) {
    SetLastError(e.what());
    return -1;
  }
  std::lock_guard<std::mutex> guard(listLock_);
  // Set again under the lock that appends the slot, so the index equals its list position.
  task.SetTaskIndex(static_cast<int>(tasks_.size()));
  tasks_.push_back(std::move(slot));
  return static_cast<int32_t>(tasks_.size()) - 1;
}

bool TCustomFFmpegEngine::SetOutputFile(int32_t taskIndex, const std::string& fileName,
                                        const TOutputOptions* options) {
  CheckNotWorking("SetOutputFile");
  SlotPtr slot;
  {
    std::lock_guard<std::mutex> guard(listLock_);
    if (taskIndex >= 0 && taskIndex < static_cast<int32_t>(tasks_.size())) slot = tasks_[taskIndex];
  }
  if (!slot) {
    SetLastError("task index " + std::to_string(taskIndex) + " out of range");
    return false;
  }
  TFFmpeg& task = *slot->task;
  // Checked before the output is opened.
  if (task.OutputCount() >= kMaxOutputFiles) {
    SetLastError("max output files " + std::to_string(kMaxOutputFiles) + " reached");
    return false;
  }
  try {
    if (!task.AddOutput(fileName, options)) {
      SetLastError(task.LastErrorText());
      return false;
    }
  } catch (const std::exception& e) {
    SetLastError(e.what());
    return false;
  }
  return true;
}

void TCustomFFmpegEngine::RemoveTask(int32_t taskIndex) {
  CheckNotWorking("RemoveTask");
  std::vector<SlotPtr> removed;
  {
    std::lock_guard<std::mutex> guard(listLock_);
    if (taskIndex < 0 || taskIndex >= static_cast<int32_t>(tasks_.size())) return;
    removed.push_back(tasks_[taskIndex]);
    tasks_.erase(tasks_.begin() + taskIndex);
    // Later tasks are renumbered so each index stays its position: removing index 1 of 4 turns 2
    // and 3 into 1 and 2.
    for (std::size_t i = taskIndex; i < tasks_.size(); ++i) tasks_[i]->task->SetTaskIndex(static_cast<int>(i));
  }
  DisposeSlots(std::move(removed));
}

void TCustomFFmpegEngine::ClearTasks() {
  // Allowed once AllDone, so the final termination handler can clear the list.
  if (Working() && !AllDone()) throw FFmpegException("Cannot ClearTasks while working.");
  std::vector<SlotPtr> removed;
  {
    std::lock_guard<std::mutex> guard(listLock_);
    removed.swap(tasks_);
    finishedCount_ = 0;
    nextIndex_ = -1;
    remaining_ = 0;
    asynchronous_ = false;
    finalSent_ = false;
    // Reset with the list, so that an empty list is never seen still working.
    working_.store(false);
    allDone_.store(false);
  }
  // A reset component starts without an error text.
  SetLastError({});
  DisposeSlots(std::move(removed));
  DisposeRetired();
}

int32_t TCustomFFmpegEngine::TaskCount() const {
  std::lock_guard<std::mutex> guard(listLock_);
  return static_cast<int32_t>(tasks_.size());
}

TAVProbe* TCustomFFmpegEngine::InputProbe(int32_t taskIndex, int32_t inputIndex) {
  std::lock_guard<std::mutex> guard(listLock_);
  if (taskIndex < 0 || taskIndex >= static_cast<int32_t>(tasks_.size())) return nullptr;
  auto& probes = tasks_[taskIndex]->probes;
  if (inputIndex < 0 || inputIndex >= static_cast<int32_t>(probes.size())) return nullptr;
  // The probe is owned by the slot and stays valid only while that slot is listed.
  return probes[inputIndex].get();
}

void TCustomFFmpegEngine::DisposeSlots(std::vector<SlotPtr>&& slots) {
  std::vector<SlotPtr> keep;
  for (SlotPtr& slot : slots) {
    // The last owner frees the slot, which waits for its threads: never on one of them.
    if (slot.use_count() == 1 && slot->OwnsCurrentThread()) keep.push_back(std::move(slot));
  }
  slots.clear();
  if (keep.empty()) return;
  std::lock_guard<std::mutex> guard(listLock_);
  retired_.insert(retired_.end(), keep.begin(), keep.end());
}

void TCustomFFmpegEngine::DisposeRetired() {
  std::vector<SlotPtr> retired;
  {
    std::lock_guard<std::mutex> guard(listLock_);
    // Swapped out under the lock and disposed outside it, since freeing a slot waits for its
    // threads.
    retired.swap(retired_);
  }
  DisposeSlots(std::move(retired));
}

}  // namespace quadrel
