#pragma once
// The stages of one run that keep state of their own between packets. The task makes
// them when its run starts; the packet loop hands each stage what it works on.
#include <atomic>
#include <functional>

#include "engine/PacketWriter.h"
#include "engine/PreviewStage.h"
#include "engine/RunControl.h"
#include "engine/TaskSettings.h"

namespace quadrel {

struct RunStages {
  // stop, pause and preview belong to the task and outlive the run; settings: the
  // task-wide ones at the start of the run; previewSink: the task's preview bitmap
  // event, empty when it has none.
  RunStages(const std::atomic<bool>& stop, const std::function<void()>& pause, const TaskWideSettings& settings,
            PreviewStage& preview, PreviewStage::BitmapSink previewSink)
      : control(stop, pause),
        writer(settings.vstatsFileName, settings.exitOnError),
        preview(preview),
        previewSink(std::move(previewSink)) {}

  RunControl control;
  PacketWriter writer;    // keeps the per-picture statistics file
  PreviewStage& preview;  // the task's: its flags are set from any thread, also between runs
  const PreviewStage::BitmapSink previewSink;
};

}  // namespace quadrel
