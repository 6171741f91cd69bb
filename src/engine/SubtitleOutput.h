#pragma once
// Decoded subtitles for one subtitle output: re-timed to start at their display time,
// encoded (DVB subtitles twice: to show and to clear) and written.
#include "engine/PacketWriter.h"

namespace quadrel {

// packetPts and runStartTime (the start of the converted part) in microseconds.
// exitOnError: a subtitle without a time ends the run instead of being skipped.
void OutputSubtitle(const PacketTarget& to, OutputStream& out, AVSubtitle& subtitle, int64_t packetPts,
                    int64_t runStartTime, bool exitOnError);

}  // namespace quadrel
