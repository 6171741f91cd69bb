#pragma once
// Creating one output stream with the pending settings of its kind: the encoder and
// its configuration (size, rate, pixel and sample formats, bit rates from the option
// sets), or the stream-copy mark.
#include "engine/TaskState.h"

namespace quadrel {

// Creates a video, audio or subtitle stream in output fileIndex and appends it to the
// run table. Throws FFmpegException with the stream error ("Unknown encoder 'x'", ...).
void CreateOutputStream(TaskState& state, int fileIndex, AVMediaType kind);

}  // namespace quadrel
