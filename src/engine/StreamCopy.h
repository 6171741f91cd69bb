#pragma once
// Copying a packet of an input stream to an output stream without decoding it.
#include "engine/TaskState.h"

namespace quadrel {

class TCustomFFmpeg;

// packet time stamps are in the input stream's time base (offset already applied).
void CopyPacket(TCustomFFmpeg& task, OutputStream& out, InputStream& in, const AVPacket& packet);

}  // namespace quadrel
