#pragma once
// Writing one packet of an output stream: through the stream's bitstream filters, then
// interleaved into the output; and taking every packet an encoder has ready.
#include "engine/TaskState.h"

namespace quadrel {

class TCustomFFmpeg;

// Writes packet (time stamps in the output stream's time base); the packet is
// consumed. Throws FFmpegException on a write error.
void WritePacket(TCustomFFmpeg& task, OutputStream& out, AVPacket* packet);

// Receives every packet the encoder has ready, rescales it to the stream's time base
// and writes it; returns the bytes written. Throws "Video encoding failed" /
// "Audio encoding failed" on an encoder error.
int64_t WriteEncodedPackets(TCustomFFmpeg& task, OutputStream& out);

}  // namespace quadrel
