/*
 * Opens a task's next output file from the pending settings and undoes the work if the opening
 * stops short. OpenOutputFile refuses a name that SameFile matches to an input, picks the muxer
 * from a named format or from the file name, and allocates the format context. It appends the
 * OutputFile to state.outputs before creating streams, so CreateOutputStream can find it by index.
 * ChooseStreamKinds decides which of video, audio and subtitle get a stream, and
 * OutputUnderConstruction removes the output and its streams on every return before Keep. Pending
 * values it uses, such as the format name, time stamp, metadata and stream ids, are cleared so
 * they do not carry over to the next output.
 */
#include "engine/OutputOpener.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <filesystem>

#include "engine/CodecOptionSets.h"
#include "engine/FFmpegException.h"
#include "engine/FFmpegTask.h"
#include "engine/MetadataKeys.h"
#include "engine/OutputStreams.h"
#include "engine/TaskLog.h"
#include "engine/support/FFUtils.h"

namespace quadrel {
namespace {

// Strips a leading "file:" protocol prefix so the name can be compared as a path: "file:a.mp4"
// gives "a.mp4", and a "file:" anywhere else is kept.
std::string PlainPath(const std::string& name) { return name.rfind("file:", 0) == 0 ? name.substr(5) : name; }

// Which stream kinds a new output gets: those the muxer or the settings ask for, and
// only kinds the opened inputs have.
struct StreamKinds {
  bool video = false;
  bool audio = false;
  bool subtitle = false;
};

// A kind is asked for by stream copy, by a default codec of the muxer, or by a named codec. With
// inputs opened, it also needs at least one input stream of that kind whose discard is not
// AVDISCARD_ALL; with no inputs the request stands as is. A disable mark drops the kind last,
// whatever else asked for it.
StreamKinds ChooseStreamKinds(const TaskState& state, const AVOutputFormat* format) {
  const PendingSettings& pending = state.settings.pending;
  StreamKinds kinds;
  kinds.video = pending.video.streamCopy || format->video_codec != AV_CODEC_ID_NONE || !pending.video.codecName.empty();
  kinds.audio = pending.audio.streamCopy || format->audio_codec != AV_CODEC_ID_NONE || !pending.audio.codecName.empty();
  kinds.subtitle =
      pending.subtitle.streamCopy || format->subtitle_codec != AV_CODEC_ID_NONE || !pending.subtitle.codecName.empty();
  if (!state.inputs.empty()) {
    StreamKinds present;
    for (const InputFile& input : state.inputs)
      for (unsigned i = 0; i < input.context->nb_streams; ++i) {
        const AVStream* stream = input.context->streams[i];
        if (stream->discard == AVDISCARD_ALL) continue;
        switch (stream->codecpar->codec_type) {
          case AVMEDIA_TYPE_VIDEO: present.video = true; break;
          case AVMEDIA_TYPE_AUDIO: present.audio = true; break;
          case AVMEDIA_TYPE_SUBTITLE: present.subtitle = true; break;
          case AVMEDIA_TYPE_DATA:
          case AVMEDIA_TYPE_ATTACHMENT:
          case AVMEDIA_TYPE_UNKNOWN: break;
          default:
            // A media type outside the five listed cases stops the choice with an exception, which
            // escapes OpenOutputFile to its caller because only std::bad_alloc is caught there.
            throw FFmpegException("check_audio_video_sub_inputs fail: invalid codec_type of input file");
        }
      }
    kinds.video &= present.video;
    kinds.audio &= present.audio;
    kinds.subtitle &= present.subtitle;
  }
  if (pending.video.disable) kinds.video = false;
  if (pending.audio.disable) kinds.audio = false;
  if (pending.subtitle.disable) kinds.subtitle = false;
  return kinds;
}

// The output being opened: taken off the task again, with its streams, unless the
// opening reached its end (an early return or an exception alike).
class OutputUnderConstruction {
 public:
  explicit OutputUnderConstruction(TaskState& state) : state_(state) {}
  // Runs on any exit before Keep. Shrinking outputStreams back to firstStream drops exactly the
  // streams this output appended, which relies on this output being the last one and on its
  // streams being appended in order.
  ~OutputUnderConstruction() {
    if (kept_) return;
    state_.outputStreams.resize(state_.outputs.back()->firstStream);
    state_.outputs.pop_back();
  }
  OutputUnderConstruction(const OutputUnderConstruction&) = delete;
  OutputUnderConstruction& operator=(const OutputUnderConstruction&) = delete;
  void Keep() { kept_ = true; }

 private:
  TaskState& state_;
  bool kept_ = false;
};

}  // namespace

// First asks the filesystem whether both existing paths are one file, which catches links;
// otherwise it compares absolute, weakly canonical paths, so a not yet existing "out/../a.mp4"
// still matches "a.mp4". Errors go into ec instead of throwing, and an empty path never matches.
bool SameFile(const std::string& outputName, const std::string& inputName) {
  namespace fs = std::filesystem;
  const fs::path output(PlainPath(outputName));
  const fs::path input(PlainPath(inputName));
  std::error_code ec;
  if (fs::exists(output, ec) && fs::exists(input, ec) && fs::equivalent(output, input, ec)) return true;
  const fs::path a = fs::weakly_canonical(fs::absolute(output, ec), ec);
  const fs::path b = fs::weakly_canonical(fs::absolute(input, ec), ec);
  return !a.empty() && a == b;
}

// Returns the new number of outputs, so the first output opened gives 1. Returns before the output
// is pushed need no undo: the format context is freed by its owning pointer.
int OpenOutputFile(TaskState& state, const std::string& fileName, std::string& error) {
  PendingSettings& pending = state.settings.pending;
  try {
    if (static_cast<int>(state.outputs.size()) >= kMaxOutputFiles) {
      error = Printf("max output files %d reached", kMaxOutputFiles);
      return -1;
    }
    for (const InputFile& input : state.inputs)
      if (SameFile(fileName, input.fileName)) {
        error = Printf("Output file '%s' is the input file '%s': a source is never overwritten", fileName.c_str(),
                       input.fileName.c_str());
        return -1;
      }
    // the muxer
    const AVOutputFormat* format = nullptr;
    if (!pending.fileFormat.empty()) {
      format = av_guess_format(pending.fileFormat.c_str(), nullptr, nullptr);
      if (!format) {
        error = Printf("Requested output format '%s' is not a suitable output format", pending.fileFormat.c_str());
        // A rejected format name is dropped so it does not fail the next output as well.
        pending.fileFormat.clear();
        return -1;
      }
    } else {
      format = av_guess_format(nullptr, fileName.c_str(), nullptr);
      if (!format) {
        error = Printf("Unable to find a suitable output format for '%s'", fileName.c_str());
        return -1;
      }
    }
    // The format name applies to this output only.
    pending.fileFormat.clear();
    AVFormatContext* raw = nullptr;
    const int allocated = avformat_alloc_output_context2(&raw, format, nullptr, fileName.c_str());
    OutputContextPtr made(raw);
    if (allocated < 0 || !raw) throw FFmpegException("avformat_alloc_context failed");
    auto output = std::make_unique<OutputFile>();
    output->context = std::move(made);
    output->fileName = fileName;
    // Recorded before any stream is created, so the undo in OutputUnderConstruction knows where
    // this output's streams start.
    output->firstStream = static_cast<int>(state.outputStreams.size());
    AVFormatContext* context = raw;

    // streams
    const StreamKinds kinds = ChooseStreamKinds(state, format);
    // Kinds are chosen before the push, and the undo guard is made right after it, so every return
    // from here on removes the output again.
    state.outputs.push_back(std::move(output));
    const int fileIndex = static_cast<int>(state.outputs.size()) - 1;
    OutputUnderConstruction building(state);
    // Streams are created in video, audio, subtitle order, so an output wanting only audio and
    // subtitles gets audio as stream 0 and the subtitles as stream 1.
    const std::pair<bool, AVMediaType> order[] = {
        {kinds.video, AVMEDIA_TYPE_VIDEO}, {kinds.audio, AVMEDIA_TYPE_AUDIO}, {kinds.subtitle, AVMEDIA_TYPE_SUBTITLE}};
    for (const auto& [wanted, kind] : order) {
      if (!wanted) continue;
      try {
        CreateOutputStream(state, fileIndex, kind);
      } catch (const FFmpegException& e) {
        const char* prefix = kind == AVMEDIA_TYPE_VIDEO   ? "new_video_stream fail: %s"
                             : kind == AVMEDIA_TYPE_AUDIO ? "new_audio_stream fail: %s"
                                                          : "new_subtitle_stream fail: %s";
        // A stream error becomes the returned message with the kind's prefix, and the guard
        // removes the output and any streams already made.
        error = Printf(prefix, e.what());
        return -1;
      }
    }
    // The disable marks and names of kinds that got no stream belong to this output too.
    for (AVMediaType kind : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO, AVMEDIA_TYPE_SUBTITLE})
      pending.Kind(kind)->disable = false;

    // time stamp and metadata
    if (pending.recTimestamp) {
      av_dict_set_int(&context->metadata, "creation_time", 0, 0);
      char text[64];
      const time_t seconds = static_cast<time_t>(pending.recTimestamp);
      std::tm utc{};
      // The time stamp is read as seconds since the epoch and written in UTC with zero
      // microseconds: 86400 becomes 1970-01-02T00:00:00.000000Z.
      gmtime_r(&seconds, &utc);
      std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S.000000Z", &utc);
      av_dict_set(&context->metadata, "creation_time", text, 0);
      pending.recTimestamp = 0;
    }
    // Because av_dict_set replaces an existing key, going in reverse writes an entry nearer the
    // front after a later one with the same key, so the front one is kept.
    for (auto it = pending.metadata.rbegin(); it != pending.metadata.rend(); ++it)
      av_dict_set(&context->metadata, it->first.c_str(), it->second.c_str(), 0);
    pending.metadata.clear();
    ToGenericMetadataKeys(context->metadata);

    // the file
    if ((format->flags & AVFMT_NEEDNUMBER) && !av_filename_number_test(fileName.c_str())) {
      error = fileName + ": Number syntax expected in filename";
      return -1;
    }
    // Muxers with AVFMT_NOFILE do their own I/O and get no pb.
    if (!(format->flags & AVFMT_NOFILE)) {
      OutputIOPtr io;
      if (const int result = OpenOutputIO(io, fileName); result < 0) {
        error = ErrorText(fileName, result);
        return -1;
      }
      // The context only borrows the I/O handle. The OutputFile owns it from here, so it lives as
      // long as the output.
      context->pb = io.get();
      state.outputs.back()->io = std::move(io);
    }
    // muxer parameters
    context->max_delay = static_cast<int>(pending.muxMaxDelay * AV_TIME_BASE);
    av_opt_set_int(context, "preload", static_cast<int64_t>(pending.muxPreload * AV_TIME_BASE),
                   AV_OPT_SEARCH_CHILDREN);
    // A negative loop value leaves the muxer's own default in place.
    if (pending.loopOutput >= 0) av_opt_set_int(context, "loop", pending.loopOutput, AV_OPT_SEARCH_CHILDREN);
    context->flags |= AVFMT_FLAG_NONBLOCK;
    // Format options are applied last, so they can override the values set above.
    ApplyOptionSet(context, state.settings.formatOptions);
    // Stream ids are cleared only once the output is kept; a failed opening leaves them for the
    // next try.
    pending.streamIds.clear();
    building.Keep();
    return static_cast<int>(state.outputs.size());
  } catch (const std::bad_alloc&) {
    error = "Not enough memory";
    return -1;
  }
}

// New streams go to the output that OpenOutputFile added most recently.
void AddOutputStream(TaskState& state, AVMediaType kind) {
  if (state.outputs.empty()) throw FFmpegException("At least one output file must be specified");
  CreateOutputStream(state, static_cast<int>(state.outputs.size()) - 1, kind);
}

}  // namespace quadrel
