#pragma once
// Per-picture video statistics ("vstats", "vstats_file"): one line per encoded picture.
#include "engine/TaskState.h"

namespace quadrel {

// Writes the line of one encoded picture (packet time stamps in the encoder's time
// base). Opens the file on first use; throws FFmpegException "fopen fail: <name>".
void WriteVideoStats(TaskState& state, const OutputStream& out, const AVPacket& packet);

}  // namespace quadrel
