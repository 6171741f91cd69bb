/*
 * Opens a media file, or borrows a context its owner already opened, and answers questions about
 * its container, audio and video streams. Every change of file ends in Summarize, which caches the
 * size, the counts and the first stream of each kind; until a file is loaded these are -1 and each
 * query fails with a warning. Failures are logged and kept in lastErrorText_. Opening, probing and
 * freeing an owned context happen under CodecLock.
 */
#include "probe/AVProbe.h"

#include <filesystem>
#include <limits>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include "engine/support/CodecLock.h"
#include "engine/support/FFUtils.h"
#include "engine/support/FFmpegLoader.h"
#include "engine/support/UnicodeProtocol.h"
#include "probe/ContainerTags.h"
#include "probe/FileDescription.h"

namespace quadrel {
namespace {

// Saturates instead of wrapping: a bit rate of 3000000000 becomes 2147483647.
int32_t ClampToInt32(int64_t value) {
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// Returns -1 for a missing time; otherwise converts to microseconds, so 90000 in a 1/90000 time
// base gives 1000000.
int64_t MicrosecondsOr(int64_t value, AVRational timeBase) {
  return value == AV_NOPTS_VALUE ? -1 : av_rescale_q(value, timeBase, AV_TIME_BASE_Q);
}

std::string MetadataText(const AVDictionary* metadata, const char* key) { return MetadataValue(metadata, key); }

// The codec description of the stream's decoder; a codec without decoder that the
// libraries still know by id goes by that name.
std::string StreamCodecName(const AVCodecParameters* codecpar) {
  const AVCodecDescriptor* descriptor = avcodec_descriptor_get(codecpar->codec_id);
  return CodecDescription(codecpar->codec_id, codecpar->codec_tag, false, descriptor ? descriptor->name : nullptr);
}

// The opened file's own name, decoded from the name the libraries were given.
std::string DecodedFileName(const AVFormatContext* context) {
  return context->url ? FromLibraryName(context->url) : std::string();
}

// The media libraries must be loaded before a file is opened or attached; the first
// missing one is named.
void CheckProbeLibraries() {
  // The order of this list decides which library is named when several are missing.
  static constexpr std::pair<TLibraryKind, const char*> kNeeded[] = {
      {lkAVCodec, "LibAVCodec not loaded."},
      {lkAVFormat, "LibAVFormat not loaded."},
      {lkAVUtil, "LibAVUtil not loaded."},
      {lkSWScale, "LibSwScale not loaded."},
  };
  const TFFmpegLoader& loader = TFFmpegLoader::Instance();
  for (const auto& [kind, message] : kNeeded)
    if (!loader.Loaded(LibraryBit(kind))) throw std::runtime_error(message);
}

// Fills what the audio and video records share; repairs a zero time-base denominator
// in place so that later conversions cannot divide by zero.
void FillCommon(AVStream* stream, TMediaStreamInfo& info) {
  info.Language = MetadataText(stream->metadata, "language");
  info.CodecName = StreamCodecName(stream->codecpar);
  // Example: a 1/0 time base becomes 1/1, and 0/0 becomes 0/1.
  if (stream->time_base.den == 0) stream->time_base.den = stream->time_base.num != 0 ? stream->time_base.num : 1;
  info.StartTime = stream->start_time;
  info.StartTimeUS = MicrosecondsOr(stream->start_time, stream->time_base);
  info.Duration = stream->duration;
  info.DurationUS = MicrosecondsOr(stream->duration, stream->time_base);
  info.BitRate = ClampToInt32(stream->codecpar->bit_rate);
}

}  // namespace

TCustomAVProbe::TCustomAVProbe() = default;

// Only an owned context is freed; a borrowed one is just forgotten.
TCustomAVProbe::~TCustomAVProbe() { CloseContext(); }

void TCustomAVProbe::Fail(TLogLevel level, const std::string& text) {
  FFLog(level, text);
  lastErrorText_ = text;
}

// Missing libraries throw std::runtime_error instead of returning false. Any previous file is
// released first, even when this load fails.
bool TCustomAVProbe::LoadFile(const std::string& fileName, const std::string& formatName) {
  CheckProbeLibraries();
  CloseFile();

  const AVInputFormat* format = nullptr;
  if (!formatName.empty()) {
    format = av_find_input_format(formatName.c_str());
    if (!format) {
      // An unknown format name is recorded without being logged.
      lastErrorText_ = "Unknown input format: " + formatName;
      return false;
    }
  }

  InputFormatPtr opened;
  if (const int error = OpenInputFormat(opened, fileName, format); error < 0) {
    Fail(llError, ErrorText(fileName, error));
    return false;
  }
  owned_ = std::move(opened);
  context_ = owned_.get();

  int found = 0;
  {
    // The stream probe is serialised with every other holder of CodecLock.
    std::lock_guard lock(CodecLock());
    found = avformat_find_stream_info(context_, nullptr);
  }
  if (found < 0) {
    lastErrorText_ = fileName + ": could not find codec parameters";
    // Closing again leaves no context, so the summary falls back to -1 everywhere.
    CloseFile();
    return false;
  }

  Summarize();
  // Kept only after a successful load; CloseFile clears it.
  forcedFormat_ = formatName;
  return true;
}

void TCustomAVProbe::AttachContext(AVFormatContext* context) {
  // Attaching nothing only lets go of the current file (owners do so while closing),
  // which must not throw when the libraries are gone.
  if (context) CheckProbeLibraries();
  CloseFile();
  // The context is borrowed: owned_ stays empty, so CloseContext never frees it.
  context_ = context;
  Summarize();
}

void TCustomAVProbe::CloseFile() {
  forcedFormat_.clear();
  CloseContext();
  Summarize();
}

void TCustomAVProbe::CloseContext() {
  context_ = nullptr;
  if (owned_) {
    // The owned context is freed under the lock, after context_ has already been cleared.
    std::lock_guard lock(CodecLock());
    owned_.reset();
  }
}

void TCustomAVProbe::Summarize() {
  fileSize_ = streamCount_ = programCount_ = -1;
  audioStreamCount_ = videoStreamCount_ = subtitleStreamCount_ = -1;
  firstAudioStream_ = firstVideoStream_ = firstSubtitleStream_ = -1;
  // With no file, every cached value stays -1.
  if (!context_) return;

  // The size the container reports (0 when it has no stream); an attached context's
  // stream belongs to its owner's reading thread and is not asked.
  int64_t containerSize = 0;
  if (owned_ && context_->pb) containerSize = avio_size(context_->pb);
  if (containerSize > 0) {
    fileSize_ = containerSize;
  } else {
    // Example: when the container reports 0 and the decoded name is not a regular file, fileSize_
    // stays 0. When it reports an error, fileSize_ is -1 unless the file system knows the size.
    fileSize_ = containerSize < 0 ? -1 : containerSize;
    std::error_code error;
    const std::filesystem::path path(DecodedFileName(context_));
    if (std::filesystem::is_regular_file(path, error)) {
      const auto size = std::filesystem::file_size(path, error);
      fileSize_ = error ? -1 : static_cast<int64_t>(size);
    }
  }

  streamCount_ = ClampToInt32(context_->nb_streams);
  programCount_ = ClampToInt32(context_->nb_programs);
  audioStreamCount_ = videoStreamCount_ = subtitleStreamCount_ = 0;
  for (int32_t index = 0; index < streamCount_; ++index) {
    switch (context_->streams[index]->codecpar->codec_type) {
      case AVMEDIA_TYPE_VIDEO:
        // The post-increment records the index only for the first stream of its kind.
        if (videoStreamCount_++ == 0) firstVideoStream_ = index;
        break;
      case AVMEDIA_TYPE_AUDIO:
        if (audioStreamCount_++ == 0) firstAudioStream_ = index;
        break;
      case AVMEDIA_TYPE_SUBTITLE:
        if (subtitleStreamCount_++ == 0) firstSubtitleStream_ = index;
        break;
      default:
        break;
    }
  }
}

bool TCustomAVProbe::FileLoaded() {
  if (context_) return true;
  Fail(llWarning, "file not loaded.");
  return false;
}

// A negative index picks the first stream of the kind. Any media type other than audio is looked
// up and reported as video. Example: index -1 for audio with firstAudioStream_ 2 gives 2, while
// index 0 for audio when stream 0 is video fails.
int32_t TCustomAVProbe::SelectStream(int32_t index, int mediaType) {
  const bool audio = mediaType == AVMEDIA_TYPE_AUDIO;
  if (index < 0) {
    index = audio ? firstAudioStream_ : firstVideoStream_;
    if (index < 0) {
      Fail(llError, audio ? "no audio stream." : "no video stream.");
      return -1;
    }
  }
  if (index >= streamCount_) {
    Fail(llError, "stream index #" + std::to_string(index) + " is invalid.");
    return -1;
  }
  if (context_->streams[index]->codecpar->codec_type != mediaType) {
    Fail(llError, "stream #" + std::to_string(index) + (audio ? " is not audio stream." : " is not video stream."));
    return -1;
  }
  return index;
}

bool TCustomAVProbe::GetFileStreamInfo(TFileStreamInfo& info) {
  // The record is reset first, so a failed call leaves its defaults.
  info = TFileStreamInfo{};
  if (!FileLoaded()) return false;
  // Container times are in AV_TIME_BASE units; a missing one becomes -1.
  info.StartTime = context_->start_time == AV_NOPTS_VALUE ? -1 : context_->start_time;
  info.Duration = context_->duration == AV_NOPTS_VALUE ? -1 : context_->duration;
  info.BitRate = ClampToInt32(context_->bit_rate);
  info.TimeStamp = ContainerTimeStamp(context_->metadata);
  info.Year = ContainerYear(context_->metadata);
  info.Track = ContainerTrack(context_->metadata);
  info.Title = MetadataText(context_->metadata, "title");
  info.Author = MetadataText(context_->metadata, "author");
  if (info.Author.empty()) info.Author = MetadataText(context_->metadata, "artist");  // the generic name
  info.Copyright = MetadataText(context_->metadata, "copyright");
  info.Comment = MetadataText(context_->metadata, "comment");
  info.Album = MetadataText(context_->metadata, "album");
  info.Genre = MetadataText(context_->metadata, "genre");
  return true;
}

bool TCustomAVProbe::GetAudioStreamInfo(int32_t index, TAudioStreamInfo& info) {
  info = TAudioStreamInfo{};
  if (!FileLoaded()) return false;
  index = SelectStream(index, AVMEDIA_TYPE_AUDIO);
  if (index < 0) return false;
  AVStream* stream = context_->streams[index];
  FillCommon(stream, info);
  info.Channels = stream->codecpar->ch_layout.nb_channels;
  info.SampleRate = stream->codecpar->sample_rate;
  info.SampleFormat = stream->codecpar->format;
  return true;
}

bool TCustomAVProbe::GetVideoStreamInfo(int32_t index, TVideoStreamInfo& info) {
  info = TVideoStreamInfo{};
  if (!FileLoaded()) return false;
  index = SelectStream(index, AVMEDIA_TYPE_VIDEO);
  if (index < 0) return false;
  AVStream* stream = context_->streams[index];
  const AVCodecParameters* codecpar = stream->codecpar;
  FillCommon(stream, info);
  info.Height = codecpar->height;
  info.Width = codecpar->width;
  const AVRational sar = codecpar->sample_aspect_ratio;
  if (codecpar->height > 0) {
    // Example: a 1/1 ratio at 1920x1080 gives about 1.778. A ratio with denominator 0, or an
    // unknown 0/1, gives 0, and height 0 leaves the default.
    const double aspect = sar.den != 0 ? av_q2d(sar) : 0.0;
    info.DisplayAspectRatio = static_cast<float>(aspect * codecpar->width / codecpar->height);
  }
  info.PixelFormat = codecpar->format;
  info.FrameRateNum = stream->r_frame_rate.num;
  info.FrameRateDen = stream->r_frame_rate.den;
  return true;
}

bool TCustomAVProbe::IsAudioStream(int32_t index) {
  // With a negative index, this asks whether the file has any audio stream. A failure is logged as
  // an error through SelectStream.
  return FileLoaded() && SelectStream(index, AVMEDIA_TYPE_AUDIO) >= 0;
}

bool TCustomAVProbe::IsVideoStream(int32_t index) {
  return FileLoaded() && SelectStream(index, AVMEDIA_TYPE_VIDEO) >= 0;
}

std::string TCustomAVProbe::GetFileInfoText() {
  if (!FileLoaded()) return {};
  // Passes the cached size, which can be -1 or 0 when it is not known.
  return JoinLines(DescribeFile(context_, DecodedFileName(context_), fileSize_));
}

std::string TCustomAVProbe::SourceFileName() {
  if (!FileLoaded()) return {};
  return DecodedFileName(context_);
}

std::string TCustomAVProbe::InputFormatName() {
  if (!FileLoaded()) return {};
  // Gives an empty name when the context has no input format or the format has no name.
  return context_->iformat && context_->iformat->name ? context_->iformat->name : "";
}

}  // namespace quadrel
