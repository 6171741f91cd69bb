#pragma once
// Everything the options change on a task, as plain records that the opening code
// reads. Options write here (SetOption in engine/OptionTable.h); the next opened
// input consumes the input-bound values, the next opened output the output-bound
// values, the next created stream of a kind its kind's values.
//
// Owner: the task; written on the thread that configures the task (the main thread),
// read by the task's opening code and its worker once the run starts.
#include <cstdint>  // before the libraries' headers, which need UINT64_C
extern "C" {
#include <libavutil/avutil.h>
#include <libavutil/pixfmt.h>
#include <libavutil/rational.h>
#include <libavutil/samplefmt.h>
}

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/TaskOptions.h"

namespace quadrel {

class VideoHook;

inline constexpr int kMaxStreams = 20;         // per-stream tables of an input ("itsscale")
inline constexpr int kMaxStreamMaps = 400;     // stream map entries of a task
inline constexpr int kMaxMetadataMaps = 20;    // metadata map entries of a task
inline constexpr int kMaxStreamIds = 20;       // "streamid" entries of the next output
inline constexpr int64_t kRecordingTimeUnlimited = std::numeric_limits<int64_t>::max();

// "map": input file and stream, and the stream whose clock it follows.
struct StreamMapEntry {
  int fileIndex = 0;
  int streamIndex = 0;
  int syncFileIndex = 0;
  int syncStreamIndex = 0;
};

// "map_meta_data": copy every metadata entry of inFile to outFile.
struct MetadataMapEntry {
  int outFile = 0;
  int inFile = 0;
};

// "rc_override": one range of frames with a fixed quantizer (q > 0) or a quality
// factor (q <= 0, as a percentage / -100).
struct RateOverride {
  int startFrame = 0;
  int endFrame = 0;
  int q = 0;
};

// Name/value pairs that took in the libraries' option system, in the order they
// were set. Copied into every codec, container or scaler created later; the
// opening code turns them into an AVDictionary (see GenericOptions.h).
struct GenericOptionSet {
  std::vector<std::pair<std::string, std::string>> values;
  // The value last set for name, or "" when it was never set.
  std::string Get(const std::string& name) const {
    for (auto it = values.rbegin(); it != values.rend(); ++it)
      if (it->first == name) return it->second;
    return {};
  }
  bool Has(const std::string& name) const {
    for (const auto& v : values)
      if (v.first == name) return true;
    return false;
  }
};

// The values of one stream kind (video, audio, subtitle) that the next created
// stream of that kind consumes and then clears (ClearAfterStream).
struct StreamKindSettings {
  std::string codecName;   // encoder (or decoder for the next input); "" = the format's default
  bool streamCopy = false;  // the codec name was "copy"
  bool disable = false;     // "vn" / "an" / "sn": the next output gets no stream of this kind
  uint32_t codecTag = 0;    // "vtag" / "atag" / "stag" as a little-endian four-character code; 0 = none
  std::string language;     // "vlang" / "alang" / "slang": "language" metadata; "" = none
  std::vector<std::string> bitstreamFilters;  // "vbsf" / "absf" / "sbsf", in the order given
};

// Pending values: given before an input, they affect that
// input's opening; before an output, that output and its streams.
struct PendingSettings {
  // ---- picture ----
  int frameWidth = 0;            // "s" (reduced by crops); 0 = the input's
  int frameHeight = 0;           // "s" (reduced by crops); 0 = the input's
  double frameAspectRatio = 0;   // "aspect" (display aspect); 0 = the input's
  AVPixelFormat pixelFormat = AV_PIX_FMT_NONE;  // "pix_fmt"; NONE = the encoder's choice; cleared per video stream
  int cropTop = 0, cropBottom = 0, cropLeft = 0, cropRight = 0;  // "croptop"... pixels
  AVRational frameRate{0, 0};    // "r"; {0,0} = not set (the input's)
  float videoQscale = 0;         // "qscale"; 0 = off
  int intraDcPrecision = 8;      // "dc"
  int topFieldFirst = -1;        // "top"; -1 = automatic
  bool intraOnly = false;        // "intra": group of pictures 0
  bool sameQuality = false;      // "sameq"
  int meThreshold = 0;           // "me_threshold"
  std::vector<RateOverride> rateOverrides;  // "rc_override"
  std::vector<uint16_t> intraMatrix;  // "intra_matrix": 64 values or empty
  std::vector<uint16_t> interMatrix;  // "inter_matrix": 64 values or empty
  std::string videoFilters;      // "vf"/"vfilters" filter graph text; "" = none
  bool deinterlace = false;      // "deinterlace"
  bool psnr = false;             // "psnr"
  bool forceFps = false;         // "force_fps"
  int videoGlobalHeader = 0;     // "vglobal": bit 0 global header, bit 1 local header
  int scalerFlags = 4;           // scaler flags (SWS_BICUBIC)

  // ---- sound ----
  AVSampleFormat sampleFormat = AV_SAMPLE_FMT_NONE;  // "sample_fmt"; NONE = the encoder's
  int audioSampleRate = 44100;   // "ar"
  int audioChannels = 2;         // "ac"
  uint64_t channelLayout = 0;    // channel mask; 0 = default for the channel count
  float audioQscale = -99999;    // "aq"; -99999 = off
  int audioVolume = 256;         // "vol"; 256 = unchanged
  int audioSync = 0;             // "async": samples per second of allowed stretch
  float audioDriftThreshold = 0.1f;  // "adrift_threshold", seconds

  // ---- per kind (cleared by the creation of a stream of that kind) ----
  StreamKindSettings video;
  StreamKindSettings audio;
  StreamKindSettings subtitle;

  // ---- frame limits ----
  int64_t maxVideoFrames = std::numeric_limits<int64_t>::max();  // "vframes"
  int64_t maxAudioFrames = std::numeric_limits<int64_t>::max();  // "aframes"
  int64_t maxDataFrames = std::numeric_limits<int64_t>::max();   // "dframes"

  // ---- next input ----
  std::string fileFormat;        // "f": forced (de)muxer of the next input or output; "" = guess
  bool pgmyuvInput = false;      // "f pgmyuv": the next input decodes as PGM-YUV
  int64_t startTime = 0;         // "ss": the next input seeks here and resets it to 0 (microseconds)
  int64_t inputTsOffset = 0;     // "itsoffset", microseconds
  std::array<double, kMaxStreams> inputTsScale = filledScales();  // "itsscale" per stream; 1.0 = none
  int programId = -1;            // "programid"; -1 = keep all
  bool loopInput = false;        // "loop_input"
  int videoDiscard = 0;          // "vdt": AVDiscard level of video streams; 0 = default
  int videoChannel = 0;          // "vc": capture-device channel
  std::string tvStandard;        // "tvstd": capture-device standard; "" = none

  // ---- next output ----
  int64_t recordingTime = kRecordingTimeUnlimited;  // "t", microseconds
  int64_t limitFileSize = 0;     // "fs": bytes of the first output; 0 = none
  int64_t recTimestamp = 0;      // "timestamp": creation time of the next output, seconds; 0 = none
  std::vector<std::pair<std::string, std::string>> metadata;  // "metadata" pairs of the next output
  std::vector<std::pair<int, int>> streamIds;  // "streamid": (output stream index, id) of the next output
  int loopOutput = -1;           // "loop_output": muxer loop count; -1 = no loop
  float muxPreload = 0.5f;       // "muxpreload", seconds
  float muxMaxDelay = 0.7f;      // "muxdelay", seconds
  bool customHook = false;       // the next output's decoded frames go through OnCustomHook

  // ---- encoder ----
  int threadCount = 1;           // decoding/encoding threads
  int encoderBufferSize = 262144;  // bytes of the encoder output buffer

  // Clears what the creation of a stream of `kind` consumes: names, copy marks,
  // disable flags, tags, languages, bitstream filters (and the pixel format for video).
  void ClearAfterStream(AVMediaType kind) {
    StreamKindSettings* k = Kind(kind);
    if (k) *k = StreamKindSettings{};
    if (kind == AVMEDIA_TYPE_VIDEO) pixelFormat = AV_PIX_FMT_NONE;
  }
  StreamKindSettings* Kind(AVMediaType kind) {
    switch (kind) {
      case AVMEDIA_TYPE_VIDEO: return &video;
      case AVMEDIA_TYPE_AUDIO: return &audio;
      case AVMEDIA_TYPE_SUBTITLE: return &subtitle;
      default: return nullptr;
    }
  }

 private:
  static std::array<double, kMaxStreams> filledScales() {
    std::array<double, kMaxStreams> s{};
    s.fill(1.0);
    return s;
  }
};

// Task-wide values (not consumed by opening).
struct TaskWideSettings {
  int verbosity = 1;             // "v": below 0 silences the task's status lines
  bool copyTimestamps = false;   // "copyts"
  bool shortest = false;         // "shortest": stop when the shortest input ends
  bool inputSync = false;        // "isync": pick the next packet by the smallest input time stamp
  int videoSync = -1;            // "vsync": 0 passthrough, 1 constant rate, 2 drop only, -1 automatic
  double dtsDeltaThreshold = 10;  // "dts_delta_threshold", seconds
  bool exitOnError = false;      // "xerror"
  bool copyInitialNonKeyframes = false;  // "copyinkf"
  bool nativeRate = false;       // "re": read inputs at their native rate
  bool dumpPackets = false;      // "dump": log every read packet at debug level
  bool dumpPayload = false;      // "hex": with "dump", also the payload bytes
  bool showQpHistogram = false;  // "qphist"
  int pass = 0;                  // "pass": 0 single pass, 1 or 2
  std::string passLogFilePrefix = "ffmpeg2pass";  // "passlogfile": + "-" + stream number + ".log"
  std::string vstatsFileName;    // "vstats"/"vstats_file": "" = no video statistics
};

// The whole configuration state of a task.
struct TaskSettings {
  PendingSettings pending;
  TaskWideSettings task;

  std::vector<StreamMapEntry> streamMaps;      // "map", at most kMaxStreamMaps
  std::vector<MetadataMapEntry> metadataMaps;  // "map_meta_data", at most kMaxMetadataMaps

  // Generic option sets: one per codec media type (indexed by AVMediaType: video,
  // audio, data, subtitle, attachment), the container set and the scaler set.
  std::array<GenericOptionSet, AVMEDIA_TYPE_NB> codecOptions;
  GenericOptionSet formatOptions;
  GenericOptionSet scalerOptions;

  // "vhook": the task's chain of video hook plug-ins, in the order added.
  // Each is released ("Release") when the last holder lets go.
  std::vector<std::shared_ptr<VideoHook>> videoHooks;

  // Copies of the records applied so far (AddTask / SetOutputFile).
  TInputOptions inputOptions;
  std::vector<TOutputOptions> outputOptions;
};

}  // namespace quadrel
