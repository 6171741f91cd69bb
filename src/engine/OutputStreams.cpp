/*
 * Builds one output stream of a given kind from the pending settings and appends it to
 * state.outputStreams. CreateOutputStream adds the AVStream to the output's format context, then
 * either marks it for stream copy or picks an encoder with ChooseEncoder. In the encoder case it
 * allocates the codec context, applies the kind's option set, and hands video to ConfigureVideo
 * and audio to ConfigureAudio; subtitles get only the allocated context. The configure steps fit
 * requested rates, formats and channel layouts to what the encoder lists, and copy the filtering,
 * sync and frame-limit settings into the OutputStream. ClearAfterStream is called for the kind
 * once the stream is stored.
 */
#include "engine/OutputStreams.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <cmath>
#include <cstdlib>

#include "engine/CodecNames.h"
#include "engine/CodecOptionSets.h"
#include "engine/FFmpegException.h"
#include "engine/TaskLog.h"

namespace quadrel {
namespace {

// A named codec must be an encoder of this kind under the stream's strictness, or its error is
// thrown. Without a name, the muxer guesses a codec from its format and the file name. The stream
// already exists here, so the stream number in the error is nb_streams - 1.
const AVCodec* ChooseEncoder(const TaskState& state, AVFormatContext* context, AVMediaType kind,
                             const StreamKindSettings& pending) {
  if (!pending.codecName.empty()) {
    std::string error;
    const AVCodec* codec =
        FindNamedCodec(pending.codecName, kind, true, Strictness(state.settings, kind), error);
    if (!codec) throw FFmpegException(error);
    return codec;
  }
  const AVCodecID id = av_guess_codec(context->oformat, nullptr, context->url, nullptr, kind);
  const AVCodec* codec = avcodec_find_encoder(id);
  if (!codec)
    throw FFmpegException(Printf("Encoder (codec id %d) not found for output stream #%d.%d (%s)", static_cast<int>(id),
                                 static_cast<int>(state.outputs.size()) - 1, static_cast<int>(context->nb_streams) - 1,
                                 av_get_media_type_string(kind) ? av_get_media_type_string(kind) : "?"));
  return codec;
}

// Turns a display aspect into a pixel aspect by multiplying by height/width: 16/9 at 720x576 gives
// 1.4222, which av_d2q with a limit of 255 makes 64/45. Without a size the picture is taken as
// 4:3, and a non-positive aspect gives 0/1, meaning unset.
AVRational SampleAspect(double displayAspect, int width, int height) {
  if (displayAspect <= 0) return {0, 1};
  const double value = (width > 0 && height > 0) ? displayAspect * height / width : displayAspect * 3.0 / 4.0;
  return av_d2q(value, 255);
}

// Returns the listed rate closest in value. The list ends at {0,0}, ties keep the earlier entry,
// and the list must hold at least one rate.
AVRational Nearest(AVRational wanted, const AVRational* list) {
  AVRational best = list[0];
  double bestDistance = -1;
  for (const AVRational* r = list; r->num || r->den; ++r) {
    const double distance = std::fabs(av_q2d(*r) - av_q2d(wanted));
    if (bestDistance < 0 || distance < bestDistance) {
      best = *r;
      bestDistance = distance;
    }
  }
  return best;
}

// A rate the encoders can take as their time base: the container's odd rates of
// variable-rate sources fall back to the average rate, then to 25.
AVRational UsableFrameRate(AVRational rate) {
  // A rate that is zero, negative or above 240 frames per second becomes 25. Others are reduced so
  // numerator and denominator fit in 65535, e.g. 60000/2002 becomes 30000/1001.
  if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 240.0) return {25, 1};
  av_reduce(&rate.num, &rate.den, rate.num, rate.den, 65535);
  return rate;
}

// The MJPEG encoder takes limited-range pictures only when told to bend the standard;
// otherwise they go out as the full-range formats it was made for.
AVPixelFormat MjpegRange(AVPixelFormat format, const AVCodecContext* enc) {
  // Strictness at FF_COMPLIANCE_UNOFFICIAL or looser, or a range already set to full, keeps the
  // format. Otherwise the three planar YUV formats are swapped for their full-range J variants.
  if (enc->strict_std_compliance <= FF_COMPLIANCE_UNOFFICIAL || enc->color_range == AVCOL_RANGE_JPEG) return format;
  switch (format) {
    case AV_PIX_FMT_YUV420P: return AV_PIX_FMT_YUVJ420P;
    case AV_PIX_FMT_YUV422P: return AV_PIX_FMT_YUVJ422P;
    case AV_PIX_FMT_YUV444P: return AV_PIX_FMT_YUVJ444P;
    default: return format;
  }
}

void ConfigureVideo(TaskState& state, AVFormatContext* context, OutputStream& out, AVCodecContext* enc) {
  PendingSettings& pending = state.settings.pending;
  const AVCodec* codec = enc->codec;
  // Without a requested rate, 25 is used. An encoder with a fixed rate list gets its nearest
  // listed rate unless the rate is forced, and the time base is the inverse, so 25 fps ticks in
  // 1/25 s.
  AVRational rate = UsableFrameRate(pending.frameRate.num > 0 ? pending.frameRate : AVRational{25, 1});
  if (codec->supported_framerates && !pending.forceFps) rate = Nearest(rate, codec->supported_framerates);
  enc->framerate = rate;
  enc->time_base = av_inv_q(rate);
  enc->width = pending.frameWidth;
  enc->height = pending.frameHeight;
  enc->sample_aspect_ratio = SampleAspect(pending.frameAspectRatio, pending.frameWidth, pending.frameHeight);
  AVPixelFormat format = pending.pixelFormat;
  if (codec->pix_fmts) {
    bool listed = false;
    // The requested format is kept only if the encoder lists it; otherwise the encoder's first
    // listed format is used. The exception is MJPEG at normal or looser strictness, which keeps
    // yuv420p and yuv422p for MjpegRange to turn into full-range formats.
    for (const AVPixelFormat* p = codec->pix_fmts; *p != AV_PIX_FMT_NONE; ++p) listed |= *p == format;
    const bool mjpegKeeps = codec->id == AV_CODEC_ID_MJPEG && enc->strict_std_compliance <= FF_COMPLIANCE_NORMAL &&
                            (format == AV_PIX_FMT_YUV420P || format == AV_PIX_FMT_YUV422P);
    if (!listed && !mjpegKeeps) format = codec->pix_fmts[0];
  }
  if (codec->id == AV_CODEC_ID_MJPEG) format = MjpegRange(format, enc);
  enc->pix_fmt = format;
  if (pending.intraOnly) enc->gop_size = 0;
  if (pending.videoQscale > 0 || pending.sameQuality) {
    enc->flags |= AV_CODEC_FLAG_QSCALE;
    // Qscale becomes lambda through FF_QP2LAMBDA (118), so a qscale of 3 gives 354. The
    // same-quality setting alone sets the flag with a quality of 0.
    enc->global_quality = static_cast<int>(FF_QP2LAMBDA * pending.videoQscale);
  }
  // Matrices are copied only when they have all 64 entries, into av_malloc memory. A failed
  // allocation leaves the matrix unset.
  if (pending.intraMatrix.size() == 64) {
    enc->intra_matrix = static_cast<uint16_t*>(av_malloc(64 * sizeof(uint16_t)));
    if (enc->intra_matrix) std::copy(pending.intraMatrix.begin(), pending.intraMatrix.end(), enc->intra_matrix);
  }
  if (pending.interMatrix.size() == 64) {
    enc->inter_matrix = static_cast<uint16_t*>(av_malloc(64 * sizeof(uint16_t)));
    if (enc->inter_matrix) std::copy(pending.interMatrix.begin(), pending.interMatrix.end(), enc->inter_matrix);
  }
  // Each override covers frames start to end. A positive q is a fixed qscale, while a zero or
  // negative q gives a quality factor of -q/100, so -50 scales quality by 0.5. A failed allocation
  // sets no overrides.
  if (!pending.rateOverrides.empty()) {
    const int count = static_cast<int>(pending.rateOverrides.size());
    enc->rc_override = static_cast<RcOverride*>(av_calloc(count, sizeof(RcOverride)));
    if (enc->rc_override) {
      enc->rc_override_count = count;
      for (int i = 0; i < count; ++i) {
        const RateOverride& r = pending.rateOverrides[i];
        enc->rc_override[i].start_frame = r.startFrame;
        enc->rc_override[i].end_frame = r.endFrame;
        if (r.q > 0) {
          enc->rc_override[i].qscale = r.q;
          enc->rc_override[i].quality_factor = 1.0f;
        } else {
          enc->rc_override[i].qscale = 0;
          enc->rc_override[i].quality_factor = -r.q / 100.0f;
        }
      }
    }
  }
  // Runs after the option set has been applied, so a buffer size given there yields an initial
  // occupancy of three quarters of it: 1000000 gives 750000. An occupancy already set is kept.
  if (!enc->rc_initial_buffer_occupancy) enc->rc_initial_buffer_occupancy = enc->rc_buffer_size * 3 / 4;
  // The stored precision is in bits, and the encoder takes the bits above 8: 8 gives 0 and 10
  // gives 2.
  enc->intra_dc_precision = pending.intraDcPrecision - 8;
  if (pending.psnr) enc->flags |= AV_CODEC_FLAG_PSNR;
  if (state.settings.task.pass == 1) enc->flags |= AV_CODEC_FLAG_PASS1;
  if (state.settings.task.pass == 2) enc->flags |= AV_CODEC_FLAG_PASS2;
  out.pass = state.settings.task.pass;
  // Crop, filter, deinterlace, scaler, field-order and frame-limit values are copied to the
  // OutputStream, which holds them for later processing of this stream.
  out.cropTop = pending.cropTop;
  out.cropBottom = pending.cropBottom;
  out.cropLeft = pending.cropLeft;
  out.cropRight = pending.cropRight;
  out.filterText = pending.videoFilters;
  out.deinterlace = pending.deinterlace;
  out.scalerFlags = ScalerFlags(state.settings);
  out.topFieldFirst = pending.topFieldFirst;
  out.sameQuality = pending.sameQuality;
  out.maxFrames = pending.maxVideoFrames;
  (void)context;
}

// True when any layout in the encoder's list, which ends at an entry with zero channels, has this
// many channels; a missing list gives false.
bool HasLayout(const AVCodec* codec, int channels) {
  for (const AVChannelLayout* l = codec->ch_layouts; l && l->nb_channels; ++l)
    if (l->nb_channels == channels) return true;
  return false;
}

void ConfigureAudio(TaskState& state, OutputStream& out, AVCodecContext* enc) {
  PendingSettings& pending = state.settings.pending;
  const AVCodec* codec = enc->codec;
  // Only a qscale above -99999 turns on fixed quality.
  if (pending.audioQscale > -99999) {
    enc->flags |= AV_CODEC_FLAG_QSCALE;
    enc->global_quality = static_cast<int>(FF_QP2LAMBDA * pending.audioQscale);
  }
  int channels = pending.audioChannels > 0 ? pending.audioChannels : 2;
  // An encoder that cannot take this many channels gets the nearest count it lists.
  if (codec->ch_layouts && !HasLayout(codec, channels)) {
    // Picks the largest listed count not above the request, or the first listed count when all are
    // above it. A list of 1, 2 and 6 with 4 requested gives 2, and a list of 6 and 8 gives 6.
    int best = codec->ch_layouts[0].nb_channels;
    for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l)
      if (l->nb_channels <= channels && (best > channels || l->nb_channels > best)) best = l->nb_channels;
    TaskLog(TaskLogLevel::Warning, Printf("%s cannot encode %d channels, using %d", codec->name, channels, best));
    channels = best;
  }
  // The old layout is released before a new one is written into the same struct.
  av_channel_layout_uninit(&enc->ch_layout);
  // A given channel mask is used only when its bit count matches the chosen count; otherwise the
  // default layout for that count is used.
  if (pending.channelLayout && av_popcount64(pending.channelLayout) == channels)
    av_channel_layout_from_mask(&enc->ch_layout, pending.channelLayout);
  else
    av_channel_layout_default(&enc->ch_layout, channels);
  // When the encoder lists layouts and the chosen one is not among them, the first listed layout
  // with the same count replaces it. With no such entry, the layout stays as it is.
  if (codec->ch_layouts) {
    bool listed = false;
    for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l)
      listed |= av_channel_layout_compare(l, &enc->ch_layout) == 0;
    if (!listed)
      for (const AVChannelLayout* l = codec->ch_layouts; l->nb_channels; ++l)
        if (l->nb_channels == channels) {
          av_channel_layout_copy(&enc->ch_layout, l);
          break;
        }
  }
  AVSampleFormat format = pending.sampleFormat;
  if (codec->sample_fmts) {
    bool listed = false;
    for (const AVSampleFormat* f = codec->sample_fmts; *f != AV_SAMPLE_FMT_NONE; ++f) listed |= *f == format;
    if (!listed) format = codec->sample_fmts[0];
  }
  // An unlisted sample format falls back to the encoder's first; with no list and no request, S16
  // is used.
  if (format == AV_SAMPLE_FMT_NONE) format = AV_SAMPLE_FMT_S16;
  enc->sample_fmt = format;
  // The nearest listed rate by absolute difference replaces the request, with the first found
  // winning ties and a warning when it differs. For example, 44100 against a list of 48000 and
  // 32000 gives 48000.
  int rate = pending.audioSampleRate > 0 ? pending.audioSampleRate : 44100;
  if (codec->supported_samplerates) {
    int best = codec->supported_samplerates[0];
    for (const int* r = codec->supported_samplerates; *r; ++r)
      if (std::abs(*r - rate) < std::abs(best - rate)) best = *r;
    if (best != rate)
      TaskLog(TaskLogLevel::Warning, Printf("Requested sampling rate unsupported using closest supported (%d)", best));
    rate = best;
  }
  enc->sample_rate = rate;
  // The audio time base is one sample: 1/44100 at 44100 Hz.
  enc->time_base = {1, rate};
  out.maxFrames = pending.maxAudioFrames;
  out.audio.volume = pending.audioVolume;
  out.audio.sync = pending.audioSync;
  out.audio.driftThreshold = pending.audioDriftThreshold;
}

}  // namespace

void CreateOutputStream(TaskState& state, int fileIndex, AVMediaType kind) {
  PendingSettings& pending = state.settings.pending;
  StreamKindSettings& kindSettings = *pending.Kind(kind);
  AVFormatContext* context = state.outputs[fileIndex]->context.get();
  AVStream* stream = avformat_new_stream(context, nullptr);
  if (!stream) throw FFmpegException("Could not alloc stream");
  // The index is the stream's position within this output file, counting the streams made before
  // it.
  const int index = static_cast<int>(context->nb_streams) - 1;
  // Each stream-id entry matching this position sets the id, so a later match overrides an earlier
  // one.
  for (const auto& [streamIndex, id] : pending.streamIds)
    if (streamIndex == index) stream->id = id;

  auto out = std::make_unique<OutputStream>();
  out->fileIndex = fileIndex;
  out->index = index;
  out->stream = stream;
  out->type = kind;
  for (const std::string& name : kindSettings.bitstreamFilters) out->bitstreamFilterNames.push_back(name);
  if (!kindSettings.language.empty()) av_dict_set(&stream->metadata, "language", kindSettings.language.c_str(), 0);

  // A copied stream gets no encoder; only its type, the video aspect and the codec tag are set
  // here.
  if (kindSettings.streamCopy) {
    out->streamCopy = true;
    stream->codecpar->codec_type = kind;
    if (kind == AVMEDIA_TYPE_VIDEO)
      stream->sample_aspect_ratio = SampleAspect(pending.frameAspectRatio, pending.frameWidth, pending.frameHeight);
    if (kindSettings.codecTag) stream->codecpar->codec_tag = kindSettings.codecTag;
  } else {
    const AVCodec* codec = ChooseEncoder(state, context, kind, kindSettings);
    CodecContextPtr enc(avcodec_alloc_context3(codec));
    if (!enc) throw FFmpegException("Could not alloc stream");
    // The kind's option set comes first, so the settings below and the configure steps overwrite
    // any value it set.
    ApplyOptionSet(enc.get(), CodecOptionSet(state.settings, kind));
    enc->thread_count = state.codecThreads;
    if (kindSettings.codecTag) enc->codec_tag = kindSettings.codecTag;
    if (context->oformat->flags & AVFMT_GLOBALHEADER) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (kind == AVMEDIA_TYPE_VIDEO) {
      // Bit 1 of the global-header setting forces the flag on and bit 2 forces it off. Bit 2 is
      // applied last, so 3 ends up off, and 0 follows the muxer's AVFMT_GLOBALHEADER flag.
      const int vglobal = pending.videoGlobalHeader;
      if (vglobal & 1) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      if (vglobal == 0 && (context->oformat->flags & AVFMT_GLOBALHEADER)) enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      if (vglobal & 2) enc->flags &= ~AV_CODEC_FLAG_GLOBAL_HEADER;
      ConfigureVideo(state, context, *out, enc.get());
    } else if (kind == AVMEDIA_TYPE_AUDIO) {
      ConfigureAudio(state, *out, enc.get());
    }
    out->encoderCodec = codec;
    out->encoder = std::move(enc);
  }
  // The OutputStream is appended only after configuration, so a throw above leaves outputStreams
  // unchanged.
  state.outputStreams.push_back(std::move(out));
  // The kind's pending settings go to ClearAfterStream only once the stream is stored.
  pending.ClearAfterStream(kind);
}

}  // namespace quadrel
