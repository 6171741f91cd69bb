#pragma once
// The stages of one run that keep state of their own between packets. The task makes
// them when its run starts; the packet loop hands each stage what it works on.
#include <atomic>
#include <functional>

#include "engine/FrameHookStage.h"
#include "engine/PacketWriter.h"
#include "engine/PreviewStage.h"
#include "engine/RunControl.h"
#include "engine/RunProgress.h"
#include "engine/TaskSettings.h"

namespace quadrel {

struct RunStages {
  // stop, pause and preview belong to the task and outlive the run; settings: the
  // task-wide ones at the start of the run; frameHook, previewSink and progressSink:
  // the task's events, each empty when it has none.
  RunStages(const std::atomic<bool>& stop, const std::function<void()>& pause, const TaskWideSettings& settings,
            int64_t progressInterval, int taskIndex, PreviewStage& preview, FrameHookStage::Hook frameHook,
            PreviewStage::BitmapSink previewSink, RunProgress::Sink progressSink)
      : control(stop, pause),
        progress(progressInterval, taskIndex, std::move(progressSink)),
        writer(settings.vstatsFileName, settings.exitOnError),
        preview(preview),
        frameHook(std::move(frameHook)),
        previewSink(std::move(previewSink)) {}

  RunControl control;
  RunProgress progress;   // the run's clock, when it last reported
  FramePtr decoded = MakeFrame();  // reused by the decoders
  FrameHookStage hook;    // counts the decoded pictures, runs the hooks on them
  PacketWriter writer;    // keeps the per-picture statistics file
  PreviewStage& preview;  // the task's: its flags are set from any thread, also between runs
  const FrameHookStage::Hook frameHook;
  const PreviewStage::BitmapSink previewSink;
};

}  // namespace quadrel
