#pragma once
// What a task holds between its stages: the opened inputs and outputs, the run
// tables of input and output streams, and the run-wide figures. Written by the
// opening code on the configuring thread and by the stages on the running thread;
// never by two threads at once. What one stage alone keeps (the hook's pictures,
// the preview, the statistics file, the progress clock) lives in that stage.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/support/AVHandles.h"
#include "engine/TaskOptions.h"
#include "engine/TaskSettings.h"
#include "engine/VideoFilterGraph.h"

namespace quadrel {

struct InputFile {
  InputContextPtr context;
  std::string fileName;
  int64_t tsOffset = 0;  // microseconds added to every time stamp of this input
  int64_t seekStart = kTimeNotSet;  // where a seek at opening asked to start, on the offset scale
  std::array<double, kMaxStreams> tsScale{};
  int firstEntry = 0;    // index of its first InputStream in the run table
  int streamCount = 0;   // streams present when it was opened
  bool ended = false;
  bool noPacket = false;
  std::vector<std::string> decoderNames;  // per stream, recorded at opening ("" = by codec id)
};

struct InputStream {
  int fileIndex = 0;
  int streamIndex = 0;
  AVStream* stream = nullptr;  // owned by the input's context
  bool discard = true;         // until an output stream uses it
  bool decodingNeeded = false;
  CodecContextPtr decoder;
  int64_t pts = 0;               // microseconds, of the last decoded data
  int64_t nextPts = kTimeNotSet; // microseconds expected next
  bool atStart = true;           // until the first audio drift correction
  bool pastRecordingTime = false;
  bool flushed = false;
  bool decodedOnce = false;      // a frame came out (errors before one, after a seek, are no damage)
  int multipleFramesLogged = 0;
  float quality = 0;             // of the last decoded picture
  std::chrono::steady_clock::time_point wallStart{};  // for "re"
};

// Sample planes allocated by the libraries, kept for the run and only grown.
struct SampleBuffer {
  uint8_t** data = nullptr;
  int capacity = 0;  // samples
  SampleBuffer() = default;
  SampleBuffer(const SampleBuffer&) = delete;
  SampleBuffer& operator=(const SampleBuffer&) = delete;
  ~SampleBuffer() { Free(); }
  void Free() {
    if (data) av_freep(&data[0]);
    av_freep(&data);
    capacity = 0;
  }
};

// One audio output's conversion state: resampler, sample FIFO, the frame it encodes.
struct AudioState {
  SwrPtr resampler;
  AVSampleFormat resamplerInFormat = AV_SAMPLE_FMT_NONE;
  int resamplerInRate = 0;
  AVChannelLayout resamplerInLayout{};
  bool resamplingNeeded = false;  // rates differ or "async" above 1
  AudioFifoPtr fifo;              // samples in the encoder's format
  int64_t fifoStart = kTimeNotSet;  // sample time of the FIFO's first sample
  FramePtr frame;                 // reused for every encoded block
  SampleBuffer converted;         // resampled samples on their way into the FIFO
  SampleBuffer silence;
  // settings taken at creation
  int volume = 256;               // "vol"; 256 = unchanged
  int sync = 0;                   // "async": samples per second of allowed stretch
  float driftThreshold = 0.1f;    // "adrift_threshold", seconds
};

struct VideoState {
  VideoFilterGraph graph;
  bool graphWanted = false;   // a filter graph is needed (crop, scale, format or user text)
  FramePtr filtered;          // reused
  FramePtr last;              // the picture encoded last, held on for the end of the run
  int configuredWidth = 0;    // decoder picture the graph was built for
  int configuredHeight = 0;
  AVPixelFormat configuredFormat = AV_PIX_FMT_NONE;
};

struct OutputStream {
  int fileIndex = 0;
  int index = 0;               // within its output
  AVStream* stream = nullptr;  // owned by the output's context
  AVMediaType type = AVMEDIA_TYPE_UNKNOWN;
  bool streamCopy = false;
  const AVCodec* encoderCodec = nullptr;  // chosen at creation; null = by codec id
  CodecContextPtr encoder;     // configured at creation, opened by the preparation
  int source = -1;             // InputStream index
  int sync = -1;               // InputStream index
  bool encodingNeeded = false;
  int64_t frameNumber = 0;     // frames written
  int64_t syncOpts = 0;        // output time in encoder time-base units
  int64_t endTime = 0;         // microseconds of output written
  float quality = -1.0f;       // of the last encoded picture
  // What the encoder tells of its pictures, for the status line.
  std::array<int64_t, 32> qpHistogram{};     // pictures per quantizer
  std::array<uint64_t, 3> lastError{};        // squared error per plane of the last picture
  std::array<uint64_t, 3> totalError{};       // and of all pictures
  int64_t errorPictures = 0;                  // pictures the errors came with
  // picture settings taken at creation
  int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;
  std::string filterText;
  bool deinterlace = false;
  int scalerFlags = SWS_BICUBIC;
  int topFieldFirst = -1;
  bool sameQuality = false;
  int64_t maxFrames = INT64_MAX;
  std::vector<BsfPtr> bitstreamFilters;
  std::vector<std::string> bitstreamFilterNames;
  bool firstPacketWritten = false;   // stream copy: skip until a key frame
  FilePtr passLog;                   // first pass statistics
  std::string passLogName;
  int pass = 0;
  AudioState audio;
  VideoState video;
  std::vector<uint8_t> subtitleBuffer;  // encoded subtitles
  ~OutputStream() {
    if (encoder) av_freep(&encoder->stats_in);  // the second pass's log is ours to free
    av_channel_layout_uninit(&audio.resamplerInLayout);
  }
};

struct OutputFile {
  OutputIOPtr io;                // the file; outlives the container
  OutputContextPtr context;
  std::string fileName;
  int firstStream = 0;           // index of its first OutputStream in the run table
  bool headerWritten = false;
  bool trailerWritten = false;
  bool packetWritten = false;
};

// Counted by the output stages, read by the progress report.
struct RunFigures {
  int64_t videoBytes = 0;
  int64_t audioBytes = 0;
  int64_t extradataBytes = 0;
  int64_t duplicated = 0;
  int64_t dropped = 0;
  int64_t totalDuration = -1;    // recording time, else the input's duration; -1 unknown
  int32_t damagedPackets = 0;    // source packets skipped or decoded with damage
};

struct TaskState {
  TaskSettings settings;
  std::vector<InputFile> inputs;
  std::vector<std::unique_ptr<OutputFile>> outputs;
  std::vector<InputStream> inputStreams;
  std::vector<std::unique_ptr<OutputStream>> outputStreams;  // created with the outputs
  RunFigures figures;
  int codecThreads = 1;
  int64_t progressInterval = 500000;
  bool hookConnected = false;
  int64_t runStartTime = 0;      // "ss" given after the input opened (microseconds), 0 = none
  int64_t recordingTime = kRecordingTimeUnlimited;
  int64_t limitFileSize = 0;

  TaskState();
  ~TaskState();
  TaskState(const TaskState&) = delete;
  TaskState& operator=(const TaskState&) = delete;
};

}  // namespace quadrel
