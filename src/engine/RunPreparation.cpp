/*
 * Prepares a run before any packet flows. It builds a flat table of all input streams and maps
 * each output stream to a source and a sync input stream. It then sets up stream copy or encoding
 * (video filter graph, two-pass logs), allocates the bitstream filters, opens the decoders and
 * then the encoders, and links the filter parameters in chain order. Finally it sets the starting
 * time stamps, copies metadata and chapters, and writes each output's header. Errors throw
 * FFmpegException, most of them after the outputs and the mapping have been logged.
 */
#include "engine/RunPreparation.h"

extern "C" {
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <fstream>
#include <iterator>

#include "engine/CodecOptionSets.h"
#include "engine/FFmpegException.h"
#include "engine/TaskLog.h"
#include "engine/support/CodecLock.h"
#include "engine/support/FFUtils.h"

namespace quadrel {
namespace {

// Entries are laid out file by file, and each file records where its block starts so
// FindInputStream can index it directly: files with 2 and 3 streams get first entries 0 and 2, and
// stream #1.2 is entry 4.
void BuildInputTable(TaskState& state) {
  state.inputStreams.clear();
  for (int f = 0; f < static_cast<int>(state.inputs.size()); ++f) {
    InputFile& input = state.inputs[f];
    input.firstEntry = static_cast<int>(state.inputStreams.size());
    for (int s = 0; s < input.streamCount; ++s) {
      InputStream entry;
      entry.fileIndex = f;
      entry.streamIndex = s;
      entry.stream = input.context->streams[s];
      // With nativeRate set, each entry records the wall-clock time at which the table was built.
      if (state.settings.task.nativeRate) entry.wallStart = std::chrono::steady_clock::now();
      state.inputStreams.push_back(std::move(entry));
    }
  }
}

// Returns -1 for a file or stream out of range, otherwise the position in the table.
int FindInputStream(const TaskState& state, int file, int stream) {
  if (file < 0 || file >= static_cast<int>(state.inputs.size())) return -1;
  if (stream < 0 || stream >= state.inputs[file].streamCount) return -1;
  return state.inputs[file].firstEntry + stream;
}

void DumpOutputs(const TaskState& state) {
  for (int i = 0; i < static_cast<int>(state.outputs.size()); ++i)
    av_dump_format(state.outputs[i]->context.get(), i, state.outputs[i]->fileName.c_str(), 1);
}

void LogMapping(const TaskState& state) {
  // A negative verbosity suppresses the whole mapping log.
  if (state.settings.task.verbosity < 0) return;
  TaskLog(TaskLogLevel::Verbose, "Stream mapping:");
  for (const auto& out : state.outputStreams) {
    if (out->source < 0) continue;
    const InputStream& in = state.inputStreams[out->source];
    std::string line = Printf("  Stream #%d.%d -> #%d.%d (%s)", in.fileIndex, in.streamIndex, out->fileIndex,
                              out->index, out->streamCopy ? "copy" : out->encoderCodec ? out->encoderCodec->name : "?");
    // The sync stream is shown only when it differs from the source.
    if (out->sync != out->source) {
      const InputStream& sync = state.inputStreams[out->sync];
      line += Printf(" [sync #%d.%d (%s)]", sync.fileIndex, sync.streamIndex,
                     MediaTypeName(sync.stream->codecpar->codec_type).c_str());
    }
    TaskLog(TaskLogLevel::Verbose, line);
  }
}

// Dumps the outputs and the mapping before the error, so the log shows what had been set up.
[[noreturn]] void FailAfterMapping(const TaskState& state, const std::string& message) {
  DumpOutputs(state);
  LogMapping(state);
  TaskLog(TaskLogLevel::Error, message);
  throw FFmpegException(message);
}

void MapStreams(TaskState& state) {
  const TaskSettings& settings = state.settings;
  for (int f = 0; f < static_cast<int>(state.outputs.size()); ++f) {
    // An output with no stream is rejected before any mapping is tried.
    if (state.outputs[f]->context->nb_streams == 0) {
      av_dump_format(state.outputs[f]->context.get(), f, state.outputs[f]->fileName.c_str(), 1);
      throw FFmpegException(Printf("Output file #%d does not contain any stream", f));
    }
  }
  const auto& maps = settings.streamMaps;
  if (!maps.empty()) {
    // Explicit maps pair with output streams by position, so the counts must match, and every
    // source and sync stream must exist before any map is applied.
    if (maps.size() != state.outputStreams.size())
      throw FFmpegException("Number of stream maps must match number of output streams");
    for (const StreamMapEntry& map : maps) {
      if (FindInputStream(state, map.fileIndex, map.streamIndex) < 0)
        throw FFmpegException(Printf("Could not find input stream #%d.%d", map.fileIndex, map.streamIndex));
      if (FindInputStream(state, map.syncFileIndex, map.syncStreamIndex) < 0)
        throw FFmpegException(Printf("Could not find sync stream #%d.%d", map.syncFileIndex, map.syncStreamIndex));
    }
  }
  for (int i = 0; i < static_cast<int>(state.outputStreams.size()); ++i) {
    OutputStream& out = *state.outputStreams[i];
    if (!maps.empty()) {
      const StreamMapEntry& map = maps[i];
      out.source = FindInputStream(state, map.fileIndex, map.streamIndex);
      out.sync = FindInputStream(state, map.syncFileIndex, map.syncStreamIndex);
      // A mapped input must have the same media type as its output.
      const AVMediaType inType = state.inputStreams[out.source].stream->codecpar->codec_type;
      if (inType != out.type) {
        av_dump_format(state.outputs[out.fileIndex]->context.get(), out.fileIndex,
                       state.outputs[out.fileIndex]->fileName.c_str(), 1);
        throw FFmpegException(Printf("Codec type mismatch for mapping #%d.%d (%s) -> #%d.%d (%s)", map.fileIndex,
                                     map.streamIndex, MediaTypeName(inType).c_str(), out.fileIndex, out.index,
                                     MediaTypeName(out.type).c_str()));
      }
    } else {
      int best = -1;
      int64_t bestFrames = -1;
      for (int j = 0; j < static_cast<int>(state.inputStreams.size()); ++j) {
        const InputStream& in = state.inputStreams[j];
        // The first search skips streams the demuxer discards and streams whose discard flag is
        // already clear; each mapped source gets that flag cleared below, so outputs of one type
        // prefer different inputs.
        if (in.stream->discard == AVDISCARD_ALL || !in.discard) continue;
        if (in.stream->codecpar->codec_type != out.type) continue;
        // The libraries no longer tell how many frames probing read: the stream that
        // knows more frames wins, the first one on a tie.
        const int64_t frames = std::max<int64_t>(0, in.stream->nb_frames);
        // Strictly greater, so on equal counts the first stream wins; an unknown (negative) count
        // counts as 0.
        if (frames > bestFrames) {
          best = j;
          bestFrames = frames;
        }
      }
      // When all matching streams are taken, the last stream of the type that the demuxer keeps is
      // reused.
      if (best < 0)
        for (int j = 0; j < static_cast<int>(state.inputStreams.size()); ++j) {
          const InputStream& in = state.inputStreams[j];
          if (in.stream->discard != AVDISCARD_ALL && in.stream->codecpar->codec_type == out.type) best = j;
        }
      if (best < 0) {
        av_dump_format(state.outputs[out.fileIndex]->context.get(), out.fileIndex,
                       state.outputs[out.fileIndex]->fileName.c_str(), 1);
        throw FFmpegException(Printf("Could not find input stream matching output stream #%d.%d (%s)", out.fileIndex,
                                     out.index, MediaTypeName(out.type).c_str()));
      }
      // Automatic mapping syncs a stream to itself.
      out.source = out.sync = best;
    }
    // Marks the source as used, so later automatic choices pass it over in the first search.
    state.inputStreams[out.source].discard = false;
  }
}

void SetUpStreamCopy(const TaskState& state, int previewFlags, OutputStream& out, const InputStream& in) {
  AVStream* ost = out.stream;
  const AVStream* ist = in.stream;
  const AVOutputFormat* format = state.outputs[out.fileIndex]->context->oformat;
  if (ist->codecpar->extradata_size > INT32_MAX - 8)
    throw FFmpegException("icodec.extradata_size is invalid (too large)");
  // Saved because the parameter copy overwrites the tag set on the output.
  const uint32_t tag = ost->codecpar->codec_tag;
  if (avcodec_parameters_copy(ost->codecpar, ist->codecpar) < 0) throw FFmpegException("Could not alloc stream");
  const uint32_t inputTag = ist->codecpar->codec_tag;
  ost->codecpar->codec_tag = 0;
  // A tag set on the output wins. Otherwise the input's tag is kept when the format has no tag
  // table, when the table maps that tag back to the same codec, or when the format has no tag for
  // the codec; in any other case it stays 0.
  if (tag) {
    ost->codecpar->codec_tag = tag;
  } else if (!format->codec_tag || av_codec_get_id(format->codec_tag, inputTag) == ist->codecpar->codec_id ||
             !av_codec_get_tag(format->codec_tag, ist->codecpar->codec_id)) {
    ost->codecpar->codec_tag = inputTag;
  }
  // The copied stream starts with the input's time base, and the bitstream filter setup in
  // PrepareRun also starts from that time base for copies.
  ost->time_base = ist->time_base;
  ost->avg_frame_rate = ist->avg_frame_rate;
  ost->r_frame_rate = ist->r_frame_rate;
  switch (out.type) {
    case AVMEDIA_TYPE_AUDIO:
      // 256 is the neutral volume; any other value needs decoded audio.
      if (state.settings.pending.audioVolume != 256)
        throw FFmpegException("-acodec copy and -vol are incompatible (frames are not decoded)");
      if ((ost->codecpar->codec_id == AV_CODEC_ID_MP3 && ost->codecpar->block_align == 1) ||
          ost->codecpar->codec_id == AV_CODEC_ID_AC3)
        ost->codecpar->block_align = 0;
      break;
    case AVMEDIA_TYPE_VIDEO: {
      // Anything that works on decoded pictures (a connected hook, -vhook, or preview flags) rules
      // out video copy.
      if (state.hookConnected)
        throw FFmpegException("-vcodec copy and CustomHook are incompatible (frames are not decoded)");
      if (!state.settings.videoHooks.empty())
        throw FFmpegException("-vcodec copy and -vhook are incompatible (frames are not decoded)");
      if (previewFlags != 0)
        throw FFmpegException("-vcodec copy and PostHooks are incompatible (frames are not decoded)");
      // An aspect ratio already set on the output is kept; only an unset one (num 0) is taken from
      // the input.
      if (ost->sample_aspect_ratio.num == 0) ost->sample_aspect_ratio = ist->sample_aspect_ratio;
      break;
    }
    case AVMEDIA_TYPE_SUBTITLE:
      break;
    default:
      throw FFmpegException("invalid codec_type of output stream");
  }
}

void SetUpVideoEncoding(TaskState& state, OutputStream& out, InputStream& in) {
  AVCodecContext* enc = out.encoder.get();
  if (enc->pix_fmt == AV_PIX_FMT_NONE)
    throw FFmpegException("Video pixel format is unknown, stream cannot be encoded");
  const AVCodecParameters* par = in.stream->codecpar;
  // The encoder size defaults to the input size minus the crop bands: 720x576 with 8 cut on the
  // left and 8 on the right gives 704x576.
  const int croppedWidth = par->width - out.cropLeft - out.cropRight;
  const int croppedHeight = par->height - out.cropTop - out.cropBottom;
  if (enc->width <= 0 || enc->height <= 0) {
    enc->width = croppedWidth;
    enc->height = croppedHeight;
  }
  // Subsampled chroma needs sizes that are multiples of the subsampling: an odd
  // picture loses its last column or row (cropped, not scaled).
  if (const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(enc->pix_fmt)) {
    const int wStep = 1 << desc->log2_chroma_w;
    const int hStep = 1 << desc->log2_chroma_h;
    // With yuv420p (steps of 2 and 2), a cropped width of 705 becomes 704 and the extra column is
    // added to the right crop band; a width the user set is only rounded down.
    if (enc->width % wStep) {
      if (enc->width == croppedWidth) out.cropRight += enc->width % wStep;
      enc->width -= enc->width % wStep;
    }
    if (enc->height % hStep) {
      if (enc->height == croppedHeight) out.cropBottom += enc->height % hStep;
      enc->height -= enc->height % hStep;
    }
  }
  if (enc->sample_aspect_ratio.num == 0 && in.stream->sample_aspect_ratio.num > 0)
    enc->sample_aspect_ratio = in.stream->sample_aspect_ratio;
  out.video.filtered = MakeFrame();
  BuildVideoGraph(out, in, par->width, par->height, static_cast<AVPixelFormat>(par->format));
  // The graph decides the final size, so the encoder's width and height are read back from it.
  enc->width = out.video.graph.OutputWidth();
  enc->height = out.video.graph.OutputHeight();
}

// Does nothing unless pass 1 or pass 2 is flagged. The log name is prefix-N.log, with N the output
// stream's position across all outputs, cut to 1023 characters.
void SetUpTwoPass(TaskState& state, OutputStream& out, int streamNumber) {
  AVCodecContext* enc = out.encoder.get();
  if (!(enc->flags & (AV_CODEC_FLAG_PASS1 | AV_CODEC_FLAG_PASS2))) return;
  std::string name = Printf("%s-%d.log", state.settings.task.passLogFilePrefix.c_str(), streamNumber);
  if (name.size() > 1023) name.resize(1023);
  out.passLogName = name;
  // Encoders that keep their own statistics file (libx264's "stats") would write it
  // under a fixed name in the current folder, shared by every task running at once.
  if (enc->priv_data && av_opt_find(enc->priv_data, "stats", nullptr, 0, 0))
    av_opt_set(enc->priv_data, "stats", name.c_str(), 0);
  // With both pass flags set, pass 1 is taken. Pass 1 opens the log for writing; pass 2 reads the
  // whole file into a NUL-terminated av_malloc buffer in stats_in.
  if (enc->flags & AV_CODEC_FLAG_PASS1) {
    out.passLog.reset(std::fopen(name.c_str(), "wb"));
    if (!out.passLog) throw FFmpegException(Printf("Cannot write log file %s for pass-1 encoding", name.c_str()));
  } else {
    std::ifstream file(name, std::ios::binary);
    if (!file) throw FFmpegException(Printf("Cannot read file: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    enc->stats_in = static_cast<char*>(av_malloc(text.size() + 1));
    if (!enc->stats_in)
      throw FFmpegException(Printf("Could not allocate file buffer: Error reading log file \"%s\" for pass-2 encoding", name.c_str()));
    std::copy(text.begin(), text.end(), enc->stats_in);
    enc->stats_in[text.size()] = '\0';
  }
}

void OpenEncoders(TaskState& state) {
  for (auto& outPtr : state.outputStreams) {
    OutputStream& out = *outPtr;
    // Copied streams have no encoder to open.
    if (out.streamCopy) continue;
    AVCodecContext* enc = out.encoder.get();
    // An encoder chosen for the stream wins; otherwise the default encoder for the codec id is
    // used.
    const AVCodec* codec = out.encoderCodec ? out.encoderCodec : avcodec_find_encoder(enc->codec_id);
    if (out.type == AVMEDIA_TYPE_SUBTITLE) {
      // Text subtitle encoders start from the decoder's header (styles of the script).
      const InputStream& in = state.inputStreams[out.source];
      const AVCodecContext* dec = in.decoder.get();
      // Copied only when the encoder has no header yet, with one extra zero byte at the end; a
      // failed allocation leaves the header unset without an error.
      if (dec && dec->subtitle_header_size > 0 && !enc->subtitle_header) {
        enc->subtitle_header = static_cast<uint8_t*>(av_mallocz(dec->subtitle_header_size + 1));
        if (enc->subtitle_header) {
          std::copy(dec->subtitle_header, dec->subtitle_header + dec->subtitle_header_size, enc->subtitle_header);
          enc->subtitle_header_size = dec->subtitle_header_size;
        }
      }
      // Subtitle encoders work in microseconds and take the input's picture size.
      enc->time_base = AV_TIME_BASE_Q;
      enc->width = in.stream->codecpar->width;
      enc->height = in.stream->codecpar->height;
    }
    if (!codec)
      FailAfterMapping(state, Printf("Encoder (codec id %d) not found for output stream #%d.%d (%s)",
                                     static_cast<int>(enc->codec_id), out.fileIndex, out.index,
                                     MediaTypeName(out.type).c_str()));
    enc->thread_count = state.codecThreads;  // the value at the start of the run counts
    int result;
    {
      // Codec opening is serialised by the shared codec lock.
      std::lock_guard lock(CodecLock());
      result = avcodec_open2(enc, codec, nullptr);
    }
    if (result < 0)
      FailAfterMapping(state, Printf("Error while opening encoder for output stream #%d.%d (%s) - maybe incorrect "
                                     "parameters such as bit_rate, rate, width or height. Please check error log "
                                     "message to find out more detail information.",
                                     out.fileIndex, out.index, MediaTypeName(out.type).c_str()));
    state.figures.extradataBytes += enc->extradata_size;
    // The stream's parameters and time base are taken from the opened encoder, so they reflect
    // what avcodec_open2 settled on.
    if (avcodec_parameters_from_context(out.stream->codecpar, enc) < 0)
      FailAfterMapping(state, "Could not alloc stream");
    out.stream->time_base = enc->time_base;
    if (out.type == AVMEDIA_TYPE_VIDEO) {
      out.stream->avg_frame_rate = enc->framerate;
      out.stream->r_frame_rate = enc->framerate;
      out.stream->sample_aspect_ratio = enc->sample_aspect_ratio;
    }
    if (out.type == AVMEDIA_TYPE_AUDIO) {
      // Audio gets a sample FIFO in the encoder's sample format and channel count, with room for
      // 1024 samples at first, plus a work frame.
      out.audio.fifo.reset(av_audio_fifo_alloc(enc->sample_fmt, enc->ch_layout.nb_channels, 1024));
      out.audio.frame = MakeFrame();
      if (!out.audio.fifo) throw FFmpegException("av_fifo_alloc fail");
    }
  }
}

void OpenDecoders(TaskState& state) {
  for (InputStream& in : state.inputStreams) {
    // Only streams that feed an encoded output get a decoder.
    if (!in.decodingNeeded) continue;
    const AVCodecParameters* par = in.stream->codecpar;
    const std::string& named = state.inputs[in.fileIndex].decoderNames[in.streamIndex];
    // A decoder named for the stream is used when it can be found; otherwise the default decoder
    // for the codec id is used.
    const AVCodec* codec = named.empty() ? nullptr : avcodec_find_decoder_by_name(named.c_str());
    if (!codec) codec = avcodec_find_decoder(par->codec_id);
    if (!codec)
      FailAfterMapping(state, Printf("Decoder (codec id %d) not found for input stream #%d.%d (%s)",
                                     static_cast<int>(par->codec_id), in.fileIndex, in.streamIndex,
                                     MediaTypeName(par->codec_type).c_str()));
    CodecContextPtr dec(avcodec_alloc_context3(codec));
    if (!dec || avcodec_parameters_to_context(dec.get(), par) < 0)
      FailAfterMapping(state, Printf("Error while opening decoder for input stream #%d.%d (%s)", in.fileIndex,
                                     in.streamIndex, MediaTypeName(par->codec_type).c_str()));
    // Packets reach the decoder in the stream's time base.
    dec->pkt_timebase = in.stream->time_base;
    dec->thread_count = state.codecThreads;
    int result;
    {
      std::lock_guard lock(CodecLock());
      result = avcodec_open2(dec.get(), codec, nullptr);
    }
    if (result < 0)
      FailAfterMapping(state, Printf("Error while opening decoder for input stream #%d.%d (%s)", in.fileIndex,
                                     in.streamIndex, MediaTypeName(par->codec_type).c_str()));
    in.decoder = std::move(dec);
  }
}

void InitialTimestamps(TaskState& state) {
  for (InputStream& in : state.inputStreams) {
    const AVRational rate = in.stream->avg_frame_rate;
    in.pts = 0;
    // A stream with decoder delay starts that many frames early, in microseconds: 2 frames at 25/1
    // give -80000.
    if (rate.num > 0 && rate.den > 0 && in.stream->codecpar->video_delay > 0)
      in.pts = -llround(in.stream->codecpar->video_delay * 1e6 * rate.den / rate.num);
    in.nextPts = kTimeNotSet;
    in.atStart = true;
  }
}

void MapMetadata(TaskState& state) {
  // Output metadata keeps the keys it already has; input values only fill the missing ones.
  for (const MetadataMapEntry& map : state.settings.metadataMaps) {
    if (map.outFile < 0 || map.outFile >= static_cast<int>(state.outputs.size()))
      FailAfterMapping(state, Printf("Invalid output file index %d map_meta_data(%d,%d)", map.outFile, map.outFile, map.inFile));
    if (map.inFile < 0 || map.inFile >= static_cast<int>(state.inputs.size()))
      FailAfterMapping(state, Printf("Invalid input file index %d map_meta_data(%d,%d)", map.inFile, map.outFile, map.inFile));
    av_dict_copy(&state.outputs[map.outFile]->context->metadata, state.inputs[map.inFile].context->metadata,
                 AV_DICT_DONT_OVERWRITE);
  }
}

// A chapter copy until the output's context takes it.
struct ChapterFree {
  // Frees a copy that never reached the output, for example when a later allocation throws.
  void operator()(AVChapter* c) const {
    av_dict_free(&c->metadata);
    av_free(c);
  }
};
using ChapterPtr = std::unique_ptr<AVChapter, ChapterFree>;

// Chapters go only to outputs that have none yet, so each output takes the chapters of the first
// input that gives any in range.
void CopyChapters(TaskState& state) {
  for (InputFile& input : state.inputs) {
    AVFormatContext* in = input.context.get();
    if (in->nb_chapters == 0) continue;
    for (auto& outputPtr : state.outputs) {
      AVFormatContext* out = outputPtr->context.get();
      if (out->nb_chapters) continue;
      std::vector<ChapterPtr> chapters;
      for (unsigned c = 0; c < in->nb_chapters; ++c) {
        const AVChapter* chapter = in->chapters[c];
        // Chapters are shifted by the run start minus the input's offset and cut at the recording
        // time, both in the chapter's time base. With a start of 10 s in 1/1000 and an offset of 0
        // the shift is 10000, so a chapter from 8000 to 15000 becomes 0 to 5000.
        const int64_t shift = av_rescale_q(state.runStartTime - input.tsOffset, AV_TIME_BASE_Q, chapter->time_base);
        const int64_t limit = state.recordingTime == kRecordingTimeUnlimited
                                  ? INT64_MAX
                                  : av_rescale_q(state.recordingTime, AV_TIME_BASE_Q, chapter->time_base);
        // Chapters that end before the shift are skipped; the first chapter that starts past the
        // limit ends the scan.
        if (chapter->end < shift) continue;
        if (chapter->start - shift > limit) break;
        ChapterPtr copy(static_cast<AVChapter*>(av_mallocz(sizeof(AVChapter))));
        if (!copy) throw FFmpegException("av_mallocz fail");
        copy->id = chapter->id;
        copy->time_base = chapter->time_base;
        copy->start = std::max<int64_t>(0, chapter->start - shift);
        copy->end = std::min(limit, chapter->end - shift);
        av_dict_copy(&copy->metadata, chapter->metadata, 0);
        chapters.push_back(std::move(copy));
      }
      if (chapters.empty()) continue;
      // The chapters are released into the list only after every copy succeeded, so the context
      // gets all of them or none.
      auto** list = static_cast<AVChapter**>(av_malloc_array(chapters.size(), sizeof(AVChapter*)));
      if (!list) throw FFmpegException("av_realloc fail");
      for (std::size_t i = 0; i < chapters.size(); ++i) list[i] = chapters[i].release();
      out->chapters = list;
      out->nb_chapters = static_cast<unsigned>(chapters.size());
    }
  }
}

}  // namespace

void BuildVideoGraph(OutputStream& out, const InputStream& in, int width, int height, AVPixelFormat format) {
  AVCodecContext* enc = out.encoder.get();
  VideoGraphSpec spec;
  spec.inputWidth = width;
  spec.inputHeight = height;
  spec.inputFormat = format;
  // The stream's aspect ratio is preferred, and the codec parameters' ratio is used otherwise.
  spec.inputSampleAspect = in.stream->sample_aspect_ratio.num ? in.stream->sample_aspect_ratio
                                                               : in.stream->codecpar->sample_aspect_ratio;
  spec.timeBase = AV_TIME_BASE_Q;
  // Crop bands follow a size change in proportion, kept even.
  const AVCodecParameters* par = in.stream->codecpar;
  // A band scales with the new size over the configured size and is rounded down to even: a band
  // of 10 at height 576 becomes 10*288/576 = 5, then 4, at height 288. An unchanged or unknown
  // size keeps the band.
  auto scaled = [](int band, int now, int before) {
    return before > 0 && now != before ? (band * now / before) & ~1 : band;
  };
  spec.cropTop = scaled(out.cropTop, height, par->height);
  spec.cropBottom = scaled(out.cropBottom, height, par->height);
  spec.cropLeft = scaled(out.cropLeft, width, par->width);
  spec.cropRight = scaled(out.cropRight, width, par->width);
  spec.outputWidth = enc->width;
  spec.outputHeight = enc->height;
  spec.outputFormat = enc->pix_fmt;
  spec.scalerFlags = out.scalerFlags;
  spec.userFilters = out.filterText;
  std::string error;
  if (!out.video.graph.Build(spec, error))
    throw FFmpegException(error.empty() ? std::string("Error opening filters!") : "Error opening filters: " + error);
  // Records the input size and format the graph was built for.
  out.video.configuredWidth = width;
  out.video.configuredHeight = height;
  out.video.configuredFormat = format;
}

void PrepareRun(TaskState& state, int previewFlags) {
  // The pending start time, recording time and size limit become the run's values; a limited
  // recording time also sets the run's total duration.
  state.runStartTime = state.settings.pending.startTime;
  state.recordingTime = state.settings.pending.recordingTime;
  state.limitFileSize = state.settings.pending.limitFileSize;
  if (state.recordingTime != kRecordingTimeUnlimited) state.figures.totalDuration = state.recordingTime;
  BuildInputTable(state);
  MapStreams(state);
  int streamNumber = 0;
  for (auto& outPtr : state.outputStreams) {
    OutputStream& out = *outPtr;
    InputStream& in = state.inputStreams[out.source];
    av_dict_copy(&out.stream->metadata, in.stream->metadata, AV_DICT_DONT_OVERWRITE);
    out.stream->disposition = in.stream->disposition;
    if (out.streamCopy) {
      SetUpStreamCopy(state, previewFlags, out, in);
    } else {
      if (out.type == AVMEDIA_TYPE_VIDEO) SetUpVideoEncoding(state, out, in);
      // Each encoded output makes its source stream need decoding.
      in.decodingNeeded = true;
      out.encodingNeeded = true;
      SetUpTwoPass(state, out, streamNumber);
    }
    for (const std::string& name : out.bitstreamFilterNames) {
      // Only the name before '=' selects the filter; the rest of the entry is not used here.
      const std::string filterName = name.substr(0, name.find('='));
      const AVBitStreamFilter* filter = av_bsf_get_by_name(filterName.c_str());
      AVBSFContext* bsf = nullptr;
      if (!filter || av_bsf_alloc(filter, &bsf) < 0) throw FFmpegException(Printf("Unknown bitstream filter %s", name.c_str()));
      out.bitstreamFilters.emplace_back(bsf);
    }
    ++streamNumber;
  }
  // Decoders first: a subtitle encoder takes its decoder's header.
  OpenDecoders(state);
  OpenEncoders(state);
  // Filters are linked in chain order. Each filter takes the previous one's output parameters and
  // time base, starting from the stream's parameters and from the input (copy) or encoder time
  // base. The last filter's output becomes the stream's parameters.
  for (auto& outPtr : state.outputStreams) {
    OutputStream& out = *outPtr;
    AVCodecParameters* par = out.stream->codecpar;
    AVRational timeBase = out.streamCopy ? state.inputStreams[out.source].stream->time_base : out.encoder->time_base;
    for (BsfPtr& bsf : out.bitstreamFilters) {
      avcodec_parameters_copy(bsf->par_in, par);
      bsf->time_base_in = timeBase;
      if (av_bsf_init(bsf.get()) < 0) throw FFmpegException(Printf("Unknown bitstream filter %s", bsf->filter->name));
      par = bsf->par_out;
      timeBase = bsf->time_base_out;
    }
    if (!out.bitstreamFilters.empty()) avcodec_parameters_copy(out.stream->codecpar, par);
  }
  InitialTimestamps(state);
  MapMetadata(state);
  CopyChapters(state);
  // Headers come last, once the codec parameters, metadata and chapters are final; headerWritten
  // tells WriteTrailers which outputs need a trailer.
  for (int f = 0; f < static_cast<int>(state.outputs.size()); ++f) {
    OutputFile& output = *state.outputs[f];
    if (avformat_write_header(output.context.get(), nullptr) < 0)
      FailAfterMapping(state, Printf("Could not write header for output file #%d (incorrect codec parameters ?)", f));
    output.headerWritten = true;
  }
  DumpOutputs(state);
  LogMapping(state);
}

}  // namespace quadrel
