/*
 * Asks the exit question and, only on Yes, runs the six shut-down steps in their fixed order,
 * skipping any left empty.
 */
#include "app/ExitSequence.h"

#include "app/Messages.h"

namespace quadrel {

bool ConfirmAndShutDown(const TShutdownSteps& steps) {
  if (!AskQuestion(kExitQuestion, "Warning")) return false;
  for (const auto* step : {&steps.saveCategoryStates, &steps.detachEngineEvents, &steps.stopEngine,
                           &steps.closePreviewPlayer, &steps.releasePreview, &steps.releaseGlobal}) {
    if (*step) (*step)();
  }
  return true;
}

}  // namespace quadrel
