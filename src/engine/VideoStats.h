#pragma once
// Per-picture video statistics ("vstats", "vstats_file"): one line per encoded picture.
#include <cstdint>
#include <string>

#include "engine/TaskState.h"

namespace quadrel {

// The statistics file of one run: opened on the first encoded picture, closed by
// Close or with the object.
class VideoStats {
 public:
  // fileName empty: no statistics.
  explicit VideoStats(std::string fileName) : fileName_(std::move(fileName)) {}

  // Writes the line of one encoded picture (packet time stamps in the encoder's time
  // base); videoBytes: the video written so far, this picture included. Throws
  // FFmpegException "fopen fail: <name>" when the file cannot be made.
  void Write(const OutputStream& out, const AVPacket& packet, int64_t videoBytes);
  void Close() { file_.reset(); }

 private:
  std::string fileName_;
  FilePtr file_;
};

}  // namespace quadrel
