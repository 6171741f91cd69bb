#pragma once
// The stages of one run that keep state of their own between packets. The task makes
// them when its run starts; the packet loop hands each stage what it works on.
#include <atomic>
#include <functional>

#include "engine/PacketWriter.h"
#include "engine/RunControl.h"
#include "engine/TaskSettings.h"

namespace quadrel {

struct RunStages {
  // stop and pause belong to the task; settings: the task-wide ones at the start of the run.
  RunStages(const std::atomic<bool>& stop, const std::function<void()>& pause, const TaskWideSettings& settings)
      : control(stop, pause), writer(settings.vstatsFileName, settings.exitOnError) {}

  RunControl control;
  PacketWriter writer;  // keeps the per-picture statistics file
};

}  // namespace quadrel
