#pragma once
// Opening a task's input with the pending settings: forced format, decoder names,
// program selection, stream probing, the start-time seek and the per-stream values
// the input hands on to the outputs (frame size, aspect, rate, audio format).
#include <string>

#include "engine/TaskState.h"

namespace quadrel {

// Opens fileName as the next input. False with the reason in error (the texts of
// the library error table, "Unknown input format: "%s"", ...).
bool OpenInputFile(TaskState& state, const std::string& fileName, std::string& error);

}  // namespace quadrel
