#pragma once
// What the conversion tests read back from a written file: its streams, their sizes
// and durations found by reading every packet, and decoded pictures.
#include <cstdint>
#include <string>
#include <vector>

namespace quadrel::test {

struct StreamFacts {
  std::string codec;      // short codec name, "" when the file has no such stream
  int width = 0;
  int height = 0;
  int sarNum = 0;
  int sarDen = 1;
  std::string pixelFormat;
  int channels = 0;
  int sampleRate = 0;
  int64_t packets = 0;
  int64_t startUs = INT64_MAX;  // smallest packet time
  int64_t endUs = 0;            // largest packet time plus its duration
  double DurationSeconds() const { return packets ? (endUs - startUs) / 1e6 : 0.0; }
};

struct MediaFacts {
  bool opened = false;
  std::string format;
  StreamFacts video;
  StreamFacts audio;
  StreamFacts subtitle;
  int streams = 0;
  int chapters = 0;
};

MediaFacts ReadMediaFacts(const std::string& fileName);

// The index-th decoded picture of the first video stream as packed BGR24 rows
// (width * 3 bytes each); empty when there is no such picture.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgr;
};
Picture DecodePicture(const std::string& fileName, int index);

}  // namespace quadrel::test
