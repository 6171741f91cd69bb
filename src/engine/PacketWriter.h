#pragma once
// Writing one packet of an output stream: through the stream's bitstream filters, then
// interleaved into the output; and taking every packet an encoder has ready.
#include <string>

#include "engine/TaskState.h"
#include "engine/VideoStats.h"

namespace quadrel {

// The packet writer of one run. It keeps the per-picture statistics file; what it
// writes to (the output and its stream) and counts into (the run's byte figures)
// comes with each call.
class PacketWriter {
 public:
  // statsFileName: the "vstats" file, empty for none. exitOnError: a bitstream
  // filter's error ends the run instead of being logged.
  PacketWriter(std::string statsFileName, bool exitOnError)
      : stats_(std::move(statsFileName)), exitOnError_(exitOnError) {}

  // Writes packet (time stamps in the output stream's time base) into output; the
  // packet is consumed. Throws FFmpegException on a write error.
  void Write(OutputFile& output, OutputStream& out, AVPacket* packet);

  // Receives every packet the encoder has ready, rescales it to the stream's time base,
  // counts it into figures and writes it; returns the bytes written. Throws "Video
  // encoding failed" / "Audio encoding failed" on an encoder error.
  int64_t WriteEncoded(OutputFile& output, OutputStream& out, RunFigures& figures);

  // Closes the statistics file (at the end of the run).
  void Close() { stats_.Close(); }

 private:
  VideoStats stats_;
  bool exitOnError_;
};

// Where the packets of one output stream go: the run's writer, the stream's file and
// the run's byte figures.
struct PacketTarget {
  PacketWriter& writer;
  OutputFile& output;
  RunFigures& figures;

  void Write(OutputStream& out, AVPacket* packet) const { writer.Write(output, out, packet); }
  int64_t WriteEncoded(OutputStream& out) const { return writer.WriteEncoded(output, out, figures); }
};

}  // namespace quadrel
