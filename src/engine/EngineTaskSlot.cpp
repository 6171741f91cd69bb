/*
 * Stops and tears down one task slot. A stop request goes both to the task and to the pause gate.
 * Destruction waits on the slot's two signals, joins its threads under threadLock, and only then
 * closes the probes.
 */
#include "engine/EngineTaskSlot.h"
#include "engine/support/MainThreadWait.h"

namespace quadrel {

void EngineTaskSlot::RequestStop() {
  task->RequestStop();
  gate.Open();
}

bool EngineTaskSlot::OwnsCurrentThread() const {
  const auto self = std::this_thread::get_id();
  // Fast path without the lock; the thread handles are only compared under threadLock.
  if (runThread.load() == self) return true;
  std::lock_guard<std::mutex> guard(threadLock);
  return worker.get_id() == self || terminator.get_id() == self;
}

EngineTaskSlot::~EngineTaskSlot() {
  RequestStop();
  // Both signals start set, so a slot that never ran passes at once; WaitPumping is used so
  // main-thread calls keep running while the destructor waits.
  WaitPumping(workerDone);
  WaitPumping(terminated);
  std::lock_guard<std::mutex> guard(threadLock);
  if (worker.joinable()) worker.join();
  if (terminator.joinable()) terminator.join();
  // Probes forget the task's contexts before the task closes them.
  for (auto& probe : probes) {
    if (probe) probe->CloseFile();
  }
  probes.clear();
}

}  // namespace quadrel
