#pragma once
// The frame hook of a batch run: the handler of the engine's OnCustomHook. The
// batch controller finds the job of the event's task (its task-to-row table) and
// calls the handler with that job's record and the engine's hook record.
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

#include "batch/JobRecord.h"
#include "edit/FrameEffects.h"
#include "engine/EngineEvents.h"

namespace quadrel {

// Copies share one state, so the handler can be stored in a std::function (the
// batch controller's JobHookHandler). Each task keeps its own state (image layers
// read once, problems reported once), which starts afresh at the task's first
// frame and when a task index comes back with another job. Runs on the engine's worker threads, which hold the
// frame's canvas lock around the call.
class EngineCustomHook {
 public:
  // Problems go to log; by default to the engine's log collector at error level.
  EngineCustomHook();
  explicit EngineCustomHook(FrameEffects::LogFn log);

  // Draws the job's effects into info.Bitmap at info.PTS. Leaves Update and
  // StopHook as the engine set them.
  void operator()(const TlvFilesRecord& job, THookInfo& info);

 private:
  struct TaskEffects {
    const TlvFilesRecord* job = nullptr;
    std::unique_ptr<FrameEffects> effects;  // used only by the task's own worker
  };
  struct State {
    FrameEffects::LogFn log;
    std::mutex lock;                       // guards tasks (not the effects in it)
    std::map<int32_t, TaskEffects> tasks;  // by task index; entries stay put
  };
  std::shared_ptr<State> state_;
};

}  // namespace quadrel
