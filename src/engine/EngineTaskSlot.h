#pragma once
// What the engine component keeps for each task of its list: the task, the probes of
// its inputs, its pause gate, and the threads and signals of its
// run. Freeing a slot stops its run and waits until its threads have ended.
#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/FFmpegTask.h"
#include "engine/PauseGate.h"
#include "engine/support/Signal.h"
#include "probe/AVProbe.h"

namespace quadrel {

struct EngineTaskSlot {
  enum class Phase {
    Ready,        // added; not started, not terminated
    Started,      // taken by StartTask or a termination: its run was or is being started
    Terminating,  // never started; a termination thread reports its end
  };

  explicit EngineTaskSlot(std::unique_ptr<TFFmpeg> t) : task(std::move(t)) {}
  ~EngineTaskSlot();
  EngineTaskSlot(const EngineTaskSlot&) = delete;
  EngineTaskSlot& operator=(const EngineTaskSlot&) = delete;

  // Asks the run to stop and opens the gate (any thread). The stop flag is the task's.
  void RequestStop();
  // True when the calling thread is this slot's worker or termination thread.
  bool OwnsCurrentThread() const;

  std::unique_ptr<TFFmpeg> task;
  std::vector<std::unique_ptr<TAVProbe>> probes;  // main thread; one per input
  PauseGate gate;
  std::atomic<bool> asynchronous{false};  // the run is on a worker thread (Pause applies)

  Phase phase = Phase::Ready;  // guarded by the component's list lock

  // The threads; assigned and joined under threadLock.
  mutable std::mutex threadLock;
  std::thread worker;      // the run of an asynchronous start
  std::thread terminator;  // the termination thread of a task stopped before it started
  std::atomic<std::thread::id> runThread{};  // the thread running the task now (any mode)
  Signal workerDone{true};  // reset when taken; set when the run and its report ended
  Signal terminated{true};  // reset when a termination thread starts; set when it is done
};

}  // namespace quadrel
