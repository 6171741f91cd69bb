/*
 * Opens one input file for a task and uses up the pending settings that apply to it: a forced
 * format, raw and device parameters passed as demuxer options, decoder names, program selection,
 * probing, the start-time seek and the time-stamp offset and scale. For each stream it copies the
 * video and audio parameters back into the pending settings, so later outputs inherit them, and
 * records that stream's decoder name. Most pending input values are reset once read, so each
 * applies to one input only. The new InputFile, which owns the opened context, is appended to
 * state.inputs only when every step succeeded.
 */
#include "engine/InputOpener.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>

#include "engine/CodecNames.h"
#include "engine/FFmpegException.h"
#include "engine/FFmpegTask.h"
#include "engine/CodecOptionSets.h"
#include "engine/TaskLog.h"
#include "engine/support/SeekAtOrBefore.h"
#include "engine/support/CodecLock.h"
#include "engine/support/FFUtils.h"

namespace quadrel {
namespace {

// Step 3: the pending codec names of each kind must name decoders of that kind.
bool CheckDecoderNames(const TaskSettings& settings, std::string& error) {
  const std::pair<AVMediaType, const StreamKindSettings*> kinds[] = {
      {AVMEDIA_TYPE_VIDEO, &settings.pending.video},
      {AVMEDIA_TYPE_AUDIO, &settings.pending.audio},
      {AVMEDIA_TYPE_SUBTITLE, &settings.pending.subtitle}};
  for (const auto& [type, kind] : kinds) {
    // Stream-copied kinds need no decoder, so their names are not checked.
    if (kind->codecName.empty() || kind->streamCopy) continue;
    if (!FindNamedCodec(kind->codecName, type, false, Strictness(settings, type), error)) return false;
  }
  return true;
}

// Keeps only the streams of the program with that id.
bool SelectProgram(AVFormatContext* context, int programId) {
  bool found = false;
  // Every stream starts out discarded and only streams listed in the chosen program are switched
  // back on, so streams outside any program stay discarded.
  for (unsigned i = 0; i < context->nb_streams; ++i) context->streams[i]->discard = AVDISCARD_ALL;
  for (unsigned p = 0; p < context->nb_programs; ++p) {
    AVProgram* program = context->programs[p];
    if (program->id != programId) {
      program->discard = AVDISCARD_ALL;
      continue;
    }
    found = true;
    for (unsigned s = 0; s < program->nb_stream_indexes; ++s)
      context->streams[program->stream_index[s]]->discard = AVDISCARD_DEFAULT;
  }
  return found;
}

// Step 10: what a video stream hands on to the pending settings.
void TakeVideoStream(PendingSettings& pending, AVStream* stream, int verbosity) {
  const AVCodecParameters* par = stream->codecpar;
  pending.frameWidth = par->width;
  pending.frameHeight = par->height;
  // The stream's aspect ratio wins over the codec's when its numerator is set.
  AVRational sar = stream->sample_aspect_ratio.num ? stream->sample_aspect_ratio : par->sample_aspect_ratio;
  // Example: 720x576 with sar 16/15 gives 16/15*720/576 = 1.333; a missing sar counts as 1, which
  // gives 1.25.
  if (par->width > 0 && par->height > 0)
    pending.frameAspectRatio = (sar.num > 0 ? av_q2d(sar) : 1.0) * par->width / par->height;
  // A stream without a size keeps the aspect already pending, or gets 4:3 when none is.
  if (par->width * par->height == 0 && pending.frameAspectRatio == 0) pending.frameAspectRatio = 4.0 / 3.0;
  // A negative format is stored as 0.
  pending.pixelFormat = par->format < 0 ? static_cast<AVPixelFormat>(0) : static_cast<AVPixelFormat>(par->format);
  const AVRational real = stream->r_frame_rate;
  const AVRational average = stream->avg_frame_rate;
  if (verbosity >= 0 && real.num > 0 && average.num > 0 && av_cmp_q(real, average) != 0)
    TaskLog(TaskLogLevel::Info,
            Printf("Seems stream %d codec frame rate differs from container frame rate: %2.2f (%d/%d) -> %2.2f (%d/%d)",
                   stream->index, av_q2d(average), average.num, average.den, av_q2d(real), real.num, real.den));
  // The real frame rate is always taken; the difference from the average rate is only logged.
  pending.frameRate = real;
}

void TakeAudioStream(PendingSettings& pending, AVStream* stream) {
  const AVCodecParameters* par = stream->codecpar;
  if (par->ch_layout.nb_channels > 0) pending.audioChannels = par->ch_layout.nb_channels;
  // Only a native-order layout has a bit mask; any other order stores 0.
  pending.channelLayout = par->ch_layout.order == AV_CHANNEL_ORDER_NATIVE ? par->ch_layout.u.mask : 0;
  if (par->sample_rate > 0) pending.audioSampleRate = par->sample_rate;
  pending.sampleFormat = static_cast<AVSampleFormat>(par->format);
}

}  // namespace

bool OpenInputFile(TaskState& state, const std::string& fileName, std::string& error) {
  TaskSettings& settings = state.settings;
  PendingSettings& pending = settings.pending;
  if (static_cast<int>(state.inputs.size()) >= kMaxInputFiles) {
    error = Printf("max input files %d reached", kMaxInputFiles);
    return false;
  }
  // forced format
  const AVInputFormat* format = nullptr;
  if (!pending.fileFormat.empty()) {
    format = av_find_input_format(pending.fileFormat.c_str());
    if (!format) {
      error = Printf("Unknown input format: \"%s\"", pending.fileFormat.c_str());
      // The forced format is cleared on failure too, so it does not carry over to the next input.
      pending.fileFormat.clear();
      return false;
    }
    pending.fileFormat.clear();
  }
  // the format parameters from the pending settings
  AVDictionary* formatOptions = nullptr;
  // The guard frees the dictionary on every return path, including the early ones below.
  std::unique_ptr<AVDictionary*, void (*)(AVDictionary**)> dictionaryGuard(&formatOptions, av_dict_free);
  if (pending.frameRate.num > 0 && pending.frameRate.den > 0)
    av_dict_set(&formatOptions, "framerate", Printf("%d/%d", pending.frameRate.num, pending.frameRate.den).c_str(), 0);
  if (pending.frameWidth > 0 && pending.frameHeight > 0)
    av_dict_set(&formatOptions, "video_size", Printf("%dx%d", pending.frameWidth, pending.frameHeight).c_str(), 0);
  if (pending.pixelFormat != AV_PIX_FMT_NONE && av_get_pix_fmt_name(pending.pixelFormat))
    av_dict_set(&formatOptions, "pixel_format", av_get_pix_fmt_name(pending.pixelFormat), 0);
  if (pending.audioSampleRate > 0) av_dict_set_int(&formatOptions, "sample_rate", pending.audioSampleRate, 0);
  if (pending.audioChannels > 0) av_dict_set_int(&formatOptions, "channels", pending.audioChannels, 0);
  if (pending.videoChannel) av_dict_set_int(&formatOptions, "channel", pending.videoChannel, 0);
  if (!pending.tvStandard.empty()) av_dict_set(&formatOptions, "standard", pending.tvStandard.c_str(), 0);
  // Generic container options come after the named ones, and av_dict_set with flags 0 overwrites,
  // so a same-named generic entry wins.
  for (const auto& [name, value] : settings.formatOptions.values)
    av_dict_set(&formatOptions, name.c_str(), value.c_str(), 0);
  // the loop flag: demuxers that can loop (image sequences) take it as "loop"
  if (pending.loopInput) av_dict_set(&formatOptions, "loop", "1", 0);
  // Reset whether or not the demuxer uses it, so the flag belongs to this input only.
  pending.loopInput = false;

  // decoder names
  if (!CheckDecoderNames(settings, error)) return false;
  // Read and cleared before the open; it makes video streams below get the "pgmyuv" decoder name.
  const bool pgmyuv = pending.pgmyuvInput;
  pending.pgmyuvInput = false;
  // open
  InputContextPtr context;
  if (const int result = OpenInputFormat(context, fileName, format, &formatOptions); result < 0) {
    error = ErrorText(fileName, result);
    return false;
  }
  // non-blocking reads
  context->flags |= AVFMT_FLAG_NONBLOCK;
  // program; 0 stands for no program (a transport stream numbers its programs from 1)
  if (pending.programId > 0) {
    const bool found = SelectProgram(context.get(), pending.programId);
    // Cleared whether or not the program was found.
    pending.programId = -1;
    if (!found) {
      error = "Specified program id not found";
      return false;
    }
  }
  // Also reset when no program was requested.
  pending.programId = -1;
  // stream parameters
  {
    std::lock_guard lock(CodecLock());
    if (avformat_find_stream_info(context.get(), nullptr) < 0) {
      // With verbosity below 0 a probing failure is not an error, and opening goes on with the
      // parameters the header gave.
      if (settings.task.verbosity >= 0) {
        error = Printf("%s: could not find codec parameters", fileName.c_str());
        TaskLog(TaskLogLevel::Verbose, error);
        return false;
      }
    }
  }
  // seek
  int64_t seekTarget = pending.startTime;
  // The target is relative to the file's own start: ss 10 s on a file starting at 1.4 s seeks to
  // 11400000 microseconds.
  if (context->start_time != AV_NOPTS_VALUE) seekTarget += context->start_time;
  const bool seeking = pending.startTime != 0;
  if (seeking) {
    const auto seekTo = [&](int64_t at) { return av_seek_frame(context.get(), -1, at, AVSEEK_FLAG_BACKWARD); };
    // A failed seek does not fail the open; it is logged only when verbosity is above 0.
    if (SeekAtOrBefore(*context, -1, seekTarget, seekTo) < 0 && settings.task.verbosity > 0)
      TaskLog(TaskLogLevel::Verbose, Printf("%s: could not seek to position %0.3f", fileName.c_str(),
                                            static_cast<double>(seekTarget) / AV_TIME_BASE));
  }
  pending.startTime = 0;
  // per stream
  InputFile input;
  input.fileName = fileName;
  input.tsScale = pending.inputTsScale;
  // Each slot is reset to 1.0, so the scale applies to this input only.
  pending.inputTsScale.fill(1.0);
  input.decoderNames.resize(context->nb_streams);
  for (unsigned i = 0; i < context->nb_streams; ++i) {
    AVStream* stream = context->streams[i];
    switch (stream->codecpar->codec_type) {
      case AVMEDIA_TYPE_VIDEO:
        TakeVideoStream(pending, stream, settings.task.verbosity);
        input.decoderNames[i] = pgmyuv ? std::string("pgmyuv") : pending.video.codecName;
        // A disabled kind discards all of its streams; otherwise a nonzero videoDiscard becomes
        // the discard level of the video streams.
        if (pending.video.disable)
          stream->discard = AVDISCARD_ALL;
        else if (pending.videoDiscard)
          stream->discard = static_cast<AVDiscard>(pending.videoDiscard);
        break;
      case AVMEDIA_TYPE_AUDIO:
        TakeAudioStream(pending, stream);
        input.decoderNames[i] = pending.audio.codecName;
        if (pending.audio.disable) stream->discard = AVDISCARD_ALL;
        break;
      case AVMEDIA_TYPE_SUBTITLE:
        input.decoderNames[i] = pending.subtitle.codecName;
        if (pending.subtitle.disable) stream->discard = AVDISCARD_ALL;
        break;
      case AVMEDIA_TYPE_DATA:
      case AVMEDIA_TYPE_ATTACHMENT:
      case AVMEDIA_TYPE_UNKNOWN:
        break;
      default:
        // Any other codec type aborts the open with an exception rather than a false return.
        throw FFmpegException("invalid codec_type");
    }
  }
  // total duration
  if (context->duration != AV_NOPTS_VALUE && context->duration > state.figures.totalDuration)
    state.figures.totalDuration = context->duration;
  // time-stamp offset: the converted part starts at 0
  input.tsOffset = settings.task.copyTimestamps ? pending.inputTsOffset : pending.inputTsOffset - seekTarget;
  // Without copyts the offset subtracts the seek target, so converted time starts at 0: with
  // itsoffset 0 and target 11400000 the offset is -11400000 and seekStart is 0. With copyts,
  // seekStart stays 11400000.
  if (seeking) input.seekStart = seekTarget + input.tsOffset;
  pending.inputTsOffset = 0;
  // stream information
  if (settings.task.verbosity >= 0)
    av_dump_format(context.get(), static_cast<int>(state.inputs.size()), fileName.c_str(), 0);
  // consumed names
  pending.videoChannel = 0;
  // The names are cleared only after decoderNames has copied them, so the next input starts with
  // none.
  pending.video.codecName.clear();
  pending.audio.codecName.clear();
  pending.subtitle.codecName.clear();
  input.streamCount = static_cast<int>(context->nb_streams);
  // The context is moved last, after streamCount has been read from it.
  input.context = std::move(context);
  state.inputs.push_back(std::move(input));
  return true;
}

}  // namespace quadrel
