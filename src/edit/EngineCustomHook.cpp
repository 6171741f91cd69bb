/*
 * Hands each hook call to a FrameEffects object kept per task index, in a map that all copies of
 * the handler share.
 */
#include "edit/EngineCustomHook.h"

#include "engine/support/FFLogger.h"

namespace quadrel {

EngineCustomHook::EngineCustomHook()
    : EngineCustomHook([](const std::string& message) { FFLog(llError, message); }) {}

EngineCustomHook::EngineCustomHook(FrameEffects::LogFn log) : state_(std::make_shared<State>()) {
  state_->log = std::move(log);
}

void EngineCustomHook::operator()(const TlvFilesRecord& job, THookInfo& info) {
  if (info.Bitmap == nullptr || info.Bitmap->Empty()) return;
  FrameEffects* effects;
  {
    std::lock_guard<std::mutex> guard(state_->lock);
    // operator[] adds an empty entry the first time a task index appears.
    TaskEffects& task = state_->tasks[info.TaskIndex];
    // A task's first frame starts its run: a later batch may reuse the index.
    if (!task.effects || task.job != &job || info.FrameNumber <= 1) {
      task.effects = std::make_unique<FrameEffects>(state_->log);
      task.job = &job;
    }
    effects = task.effects.get();
  }
  // Drawing runs outside the lock; the pointer stays valid because std::map entries keep their
  // address.
  effects->Apply(job, *info.Bitmap, info.PTS);
}

}  // namespace quadrel
