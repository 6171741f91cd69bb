#pragma once
// Closing the main window: the exit question, then the shut-down steps in their
// fixed order. Parts that are not present leave their step empty.
#include <functional>

namespace quadrel {

inline constexpr const char* kExitQuestion = "Do you really want to exit?";

struct TShutdownSteps {
  std::function<void()> saveCategoryStates;  // the picker's "lstformat" states
  std::function<void()> detachEngineEvents;  // frame-hook, progress and termination handlers
  std::function<void()> stopEngine;          // Stop with waiting
  std::function<void()> closePreviewPlayer;
  std::function<void()> releasePreview;      // preview bitmaps and the task-to-row table
  std::function<void()> releaseGlobal;       // TGlobalObject
};

// Asks "Do you really want to exit?" (caption "Warning"); on Yes runs the steps
// in order and returns true (the window may close); otherwise changes nothing.
bool ConfirmAndShutDown(const TShutdownSteps& steps);

}  // namespace quadrel
