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
  State& s = *state_;
  if (!s.effects || s.job != &job || s.taskIndex != info.TaskIndex) {
    s.effects = std::make_unique<FrameEffects>(s.log);
    s.job = &job;
    s.taskIndex = info.TaskIndex;
  }
  s.effects->Apply(job, *info.Bitmap, info.PTS);
}

}  // namespace quadrel
