#pragma once
// Copying a packet of an input stream to an output stream without decoding it.
#include "engine/PacketWriter.h"

namespace quadrel {

// packet time stamps are in the input stream's time base (offset already applied);
// runStartTime (microseconds) is the start of the converted part. Without
// copyInitialNonKeyframes the stream starts at its first key frame.
void CopyPacket(const PacketTarget& to, OutputStream& out, const InputStream& in, const AVPacket& packet,
                int64_t runStartTime, bool copyInitialNonKeyframes);

}  // namespace quadrel
