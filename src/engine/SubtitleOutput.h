#pragma once
// Decoded subtitles for one subtitle output: re-timed to start at their display time,
// encoded (DVB subtitles twice: to show and to clear) and written.
#include "engine/TaskState.h"

namespace quadrel {

class TCustomFFmpeg;

// packetPts in microseconds from the start of the converted part.
void OutputSubtitle(TCustomFFmpeg& task, OutputStream& out, AVSubtitle& subtitle, int64_t packetPts);

}  // namespace quadrel
