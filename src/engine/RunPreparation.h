#pragma once
// Preparing a run: the input and output stream tables, mapping every output stream to
// an input stream, stream-copy parameters, the filter graphs, two-pass logs, opening
// the encoders and decoders, metadata, chapters and the headers.
#include "engine/TaskState.h"

namespace quadrel {

// Throws FFmpegException with the preparation's messages. previewFlags: the task's
// preview flags (a copied picture stream cannot be previewed).
void PrepareRun(TaskState& state, int previewFlags);

// Builds (or rebuilds) the filter graph of a video output for pictures of the given
// size and format. Throws FFmpegException ("Error opening filters: ...").
void BuildVideoGraph(OutputStream& out, const InputStream& in, int width, int height, AVPixelFormat format);

}  // namespace quadrel
