#pragma once
// The frame hook of a batch run: the handler of the engine's OnCustomHook. The
// batch controller finds the job of the event's task (its task-to-row table) and
// calls the handler with that job's record and the engine's hook record.
#include <cstdint>
#include <memory>

#include "batch/JobRecord.h"
#include "edit/FrameEffects.h"
#include "engine/EngineEvents.h"

namespace quadrel {

// Copies share one state, so the handler can be stored in a std::function (the
// batch controller's JobHookHandler). The per-job state (image layers read once,
// problems reported once) starts afresh whenever the job or the task index
// changes. Runs on the engine's worker thread, which holds the frame's canvas lock
// around the call; calls never overlap (the tasks of a batch run one after another).
class EngineCustomHook {
 public:
  // Problems go to log; by default to the engine's log collector at error level.
  EngineCustomHook();
  explicit EngineCustomHook(FrameEffects::LogFn log);

  // Draws the job's effects into info.Bitmap at info.PTS. Leaves Update and
  // StopHook as the engine set them.
  void operator()(const TlvFilesRecord& job, THookInfo& info);

 private:
  struct State {
    FrameEffects::LogFn log;
    const TlvFilesRecord* job = nullptr;
    int32_t taskIndex = -1;
    std::unique_ptr<FrameEffects> effects;
  };
  std::shared_ptr<State> state_;
};

}  // namespace quadrel
