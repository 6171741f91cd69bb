#pragma once
// The run's loop: read a packet from the input whose outputs lag most, re-time it,
// decode it (or copy it), hand the results to the outputs; at the end flush the
// decoders and encoders and write the trailers.
#include "engine/RunStages.h"
#include "engine/TaskState.h"

namespace quadrel {

// Loops until every input ended, a limit was reached or a stop was requested, then
// flushes and writes the trailers. Throws FFmpegException on run errors.
void RunPacketLoop(TaskState& state, RunStages& stages);

// Writes the trailer of every output whose header was written (once). Throws
// FFmpegException naming the first output whose trailer could not be written.
void WriteTrailers(TaskState& state);

}  // namespace quadrel
